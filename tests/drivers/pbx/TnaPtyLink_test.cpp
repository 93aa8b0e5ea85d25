// The TNA driver end to end: the real link controller with the layers the
// definitions create (TNA driver, ACOM framing, serial transport) over a
// pseudo-terminal pair, against a Bosch ACOM switch scripted in Python with
// pyserial that frames its records STX, data, ETX without a check. A
// check-in reaches the switch as its line record, and the switch's charge
// record comes back as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
def next_acom():
    global buf
    buf += port.read(64)
    s = buf.find(bytes([STX]))
    e = buf.find(bytes([ETX]), s + 1) if s >= 0 else -1
    if s < 0 or e < 0:
        return None
    data = buf[s + 1:e].decode('latin-1'); buf = buf[e + 1:]
    port.write(bytes([ACK]))
    print('REC ' + data, flush=True)
    return data
charge = '0200 00101012345999888       00020075'
print('READY', flush=True)
deadline = time.time() + 30
sent = False
while time.time() < deadline:
    if sent and bytes([ACK]) in buf:
        print('ACKED', flush=True); sys.exit(0)
    rec = next_acom()
    if rec is not None and rec.startswith('01') and not sent:
        time.sleep(0.2)
        buf = buf.replace(bytes([ACK]), b'')
        port.write(bytes([STX]) + charge.encode('latin-1') + bytes([ETX])); sent = True
sys.exit(1)
)PY";

using TnaPtyLinkTest = PtyLinkTest;

TEST_F(TnaPtyLinkTest, ACheckInGoesOutAndTheSwitchsChargeIsPosted)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"TNA\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<TNA TNA_PortMode=\"0\" TNA_SendLength=\"9\" TNA_ChargeFormat=\"0\"/></PARSE>"
            "<PROT Layer2=\"LLC_ACOM\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\"><LLC_ACOM "
            "LLC_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\" ACOM_StartupMode=\"0\" "
            "ACOM_XOFF_ACK=\"0\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SwitchScript));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 010010101\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field :
         {"RoomNum=\"101\"", "DialedDigits=\"012345999888\"", "MeterPulse=\"2\"", "Duration=\"000115\"", "PostType=\"T\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
