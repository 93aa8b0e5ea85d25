// The M1G driver end to end: the real link controller with the layers the
// definitions create (M1G driver, M1G framing, TCP client transport) against
// a switch scripted in Python on a loopback port. Every frame is
// acknowledged with its own sequence number both ways; a check-in reaches
// the switch as its tagged record, and the switch's call charge comes back
// as a posting for the PMS side.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const M1gSwitch = R"PY(
SOH = 1
def m1g(seq, text):
    return bytes([SOH]) + seq + bytes([STX]) + text.encode('latin-1') + bytes([ETX])
sent = False
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    while True:
        start = buf.find(bytes([SOH]))
        end = buf.find(bytes([ETX]), start + 1) if start >= 0 else -1
        if start < 0 or end < 0:
            break
        frame = buf[start:end + 1]; buf = buf[end + 1:]
        seq, text = frame[1:4], frame[5:-1].decode('latin-1')
        if text.startswith('93'):
            if sent and seq == b'000':
                print('ACKED', flush=True); stay(3); sys.exit(0)
            continue
        print('REC ' + seq.decode() + ' ' + text, flush=True)
        conn.sendall(m1g(seq, '93'))
        if text.startswith('CI,') and not sent:
            time.sleep(0.2)
            conn.sendall(m1g(b'000', 'TC,EX101,CO001244,FLF,DA05012026,TI1306,DU600,NU0123')); sent = True
sys.exit(1)
)PY";

using M1gTcpLinkTest = TcpLinkTest;

TEST_F(M1gTcpLinkTest, ACheckInIsAcknowledgedAndACallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"M1G\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
                       "<M1G M1G_PortSelection=\"3\"/><Language Lang_Default=\"0\"/></PARSE>"
                       "<PROT Layer2=\"LLC_M1G\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_M1G LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\"/></PROT>"
                       "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
        M1gSwitch));
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Smith\" "
                              "GuestNum=\"4711\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 000 CI,EX101,NLSmith,NF,NH,LA0,RE4711,"))) << output.toStdString();
    EXPECT_EQ(toPms(QStringLiteral("PostSimple")).toStdString(),
              R"(<PostSimple Date="260105" DialedDigits="0123" Duration="001000" PostCalltype="F" PostType="C" RoomNum="101" Time="130600" TotalAmount="1244"/>)");
    endLink();
}

} // namespace
