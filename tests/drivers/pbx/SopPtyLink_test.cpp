// The SOP driver end to end: the real link controller with the layers the
// definitions create (SOP driver, BLK framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// The link comes alive once the switch acknowledges the synchronisation
// record, a check-out reaches the switch as its numbered command, and the
// switch's charge record comes back as a posting that the driver
// acknowledges.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The switch: records end with CR both ways; every record of the driver
// that is not an acknowledgement is answered with ACK. Once the check-out
// of room 101 has come it sends a charge record and ends when the driver
// acknowledges it with ACK and the digit 0.
const char *const SwitchScript = R"PY(
CR = 13
line = b''
digits = '0049301234'.ljust(20)
charge = '220001000101' + digits + '0000001234' + '251231' + '2359' + '000090' + '0000012' + 'X'
sent = False
deadline = time.time() + 30
while time.time() < deadline:
    line += port.read(256)
    while bytes([CR]) in line:
        record, line = line.split(bytes([CR]), 1)
        text = record.decode('latin-1')
        print('REC ' + text.replace('\x06', '<ACK>'), flush=True)
        if text.startswith('\x06'):
            if sent and text == '\x060':
                print('ACKED', flush=True); sys.exit(0)
            continue
        port.write(bytes([ACK, CR]))
        if text.startswith('01') and text.endswith('101') and not sent:
            time.sleep(0.2)
            port.write(charge.encode('latin-1') + bytes([CR])); sent = True
sys.exit(1)
)PY";

// The link goes to Start only once the switch has acknowledged the
// synchronisation, a second or more after the link start: the stage waits
// for Start before it allows Alive.
class SopPtyLinkTest : public PtyLinkTest
{
protected:
    void startSopLink(const QString &configXml)
    {
        qor::InitFktLogoList();
        qor::DriverFactory::instance().clear();
        qor::RegisterLinkClasses();
        const QString code
            = QLatin1String(PythonWaitPrelude) + QLatin1String(DeviceScriptStart) + QLatin1String(SwitchScript);
        script.start(python, QStringList{QStringLiteral("-c"), code, theirs});
        ASSERT_TRUE(script.waitForStarted(10000));
        ASSERT_NO_FATAL_FAILURE(commOn(configXml));
        form->SetLinkAllow(qor::LinkStart);
        ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == qor::LinkStart; }, WaitMs))
            << "link state " << form->LinkState();
        form->SetLinkAllow(qor::LinkAlive);
        ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == qor::LinkAlive; }, WaitMs))
            << "link state " << form->LinkState();
    }
};

TEST_F(SopPtyLinkTest, TheSwitchAcknowledgesTheSyncACheckOutAndItsChargeComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startSopLink(QStringLiteral(
        "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
        "<PARSE FktLogo=\"SOP\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
        "ReInit_On_LnkErr=\"Y\"><SOP SOP_CommandTimeout=\"3\"/><Language Lang_Default=\"EN\"/></PARSE>"
        "<PROT Layer2=\"LLC_BLK\" CheckSum=\"N\" ReInit_On_ExpEnq=\"N\"><LLC_BLK BLK_SendStartCharacter=\"0\" "
        "BLK_SendStopCharacter=\"0\" BLK_ReceiveStartCharacter=\"0\" BLK_ReceiveStopCharacter=\"0\" "
        "BLK_ReceiveOnTimeout=\"N\"/></PROT>"
        "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
        "<PMS1/></QOR5>")));

    form->Send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 99"))) << output.toStdString();
    // The synchronisation's acknowledgement set the numbering to 0.
    EXPECT_TRUE(output.contains(QStringLiteral("REC 010000   101"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field :
         {"RoomNum=\"101\"", "TotalAmount=\"1234\"", "DialedDigits=\"0049301234\"", "Date=\"251231\"",
          "Time=\"235900\"", "Duration=\"000130\"", "MeterPulse=\"12\"", "PostType=\"T\"", "PostRoute=\"X\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
