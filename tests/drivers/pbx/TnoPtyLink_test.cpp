// The TNO driver end to end: the real link controller with the layers the
// definitions create (TNO driver, ACOM framing without check characters,
// serial transport) over a pseudo-terminal pair, against a switch scripted
// in Python. A check-in reaches the switch as its extension and name
// records, and the switch's call charge comes back as a posting for the
// PMS side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The switch: prints READY, then acknowledges every record (STX data ETX)
// and prints it; once a record that begins with the trigger (argv[2]) has
// come it sends its reply record (argv[3]) and ends once that is
// acknowledged, printing ACKED.
const char *const AcomSwitch = R"PY(
trigger, reply = sys.argv[2].encode('latin-1'), sys.argv[3].encode('latin-1')
print('READY', flush=True)
sent = False
deadline = time.time() + 30
while time.time() < deadline:
    buf += port.read(256)
    while buf:
        byte = buf[0]
        if byte == STX:
            end = buf.find(bytes([ETX]))
            if end < 0:
                break
            data = buf[1:end]; buf = buf[end + 1:]
            port.write(bytes([ACK]))
            print('REC ' + data.decode('latin-1'), flush=True)
            if data.startswith(trigger) and not sent:
                time.sleep(0.2)
                port.write(bytes([STX]) + reply + bytes([ETX])); sent = True
            continue
        buf = buf[1:]
        if byte == ACK and sent:
            print('ACKED', flush=True); sys.exit(0)
        if byte == ENQ:
            port.write(bytes([ACK]))
sys.exit(1)
)PY";

// A call charge of the newer layout: route R1, extension 2101, 17 seconds
// and 3 pulses on 31 December 2025 at 09:30.
const QString Call = QStringLiteral("01R1 021010049301234      xxxxxxxxxxx0 00030017311225" "0930");

using TnoPtyLinkTest = PtyLinkTest;

TEST_F(TnoPtyLinkTest, ACheckInReachesTheSwitchAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"TNO\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                       "<TNO TNO_ChargeFormat=\"1\"/></PARSE>"
                       "<PROT Layer2=\"LLC_ACOM\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\"><LLC_ACOM "
                       "LLC_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\" "
                       "ACOM_StartupMode=\"0\" ACOM_XOFF_ACK=\"0\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        AcomSwitch, {QStringLiteral("06"), Call}));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("REC 040010111\nREC 0600101Smith\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();

    EXPECT_EQ(
        toPms(QStringLiteral("PostSimple")).toStdString(),
        R"(<PostSimple Date="251231" DialedDigits="0049301234" Duration="000017" MeterPulse="3" PostRoute="R1" PostType="T" RoomNum="2101" Time="093000"/>)");
    endLink();
}

} // namespace
