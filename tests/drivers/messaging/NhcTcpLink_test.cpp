// The NHC guest-messaging driver end to end over loopback TCP: the real link
// controller with the layers the definitions create (NHC driver, NHC
// framing, TCP client transport on Qt sockets) on the Qt event loop, against
// a message system scripted in Python that frames its packets by their
// length field. Its heartbeat is answered, its message request is
// acknowledged and reaches the PMS side, whose message text goes back as a
// block on HI, and a check-in reaches it on LO with its sequence number.
#include "drivers/common/TcpLinkTest.h"
#include "drivers/messaging/NhcDeviceScript.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const MessageSystem = R"PY(
def read_more():
    receive()
def write(data):
    conn.sendall(data)
last_beat = 0
def idle():
    # Heartbeats on both channels every 2 s, none asking for an answer.
    global last_beat
    if time.time() - last_beat > 2:
        conn.sendall(nhc(packet(b'HI', 2, b'\x00zz')) + nhc(packet(b'LO', 2, b'\x00zz')))
        last_beat = time.time()
conn.sendall(nhc(packet(b'HI', 2, b'\x01AB')))
answer = next_packet()
show(answer)
if answer != packet(b'HI', 2, b'\x00\x00\x01AB'):
    print('BADBEAT', flush=True); sys.exit(2)
print('BEATOK', flush=True)
guest = b'4711'.ljust(15)
conn.sendall(nhc(packet(b'HI', 1, b'*N015' + guest)))
if show(next_packet()) != b'30000':
    sys.exit(3)
print('REQACKED', flush=True)
for i in range(3):
    data = show(next_packet())
conn.sendall(nhc(packet(b'HI', 1, b'30000')))
data = show(next_packet())
conn.sendall(nhc(packet(b'LO', 1, b'30000', b'000000')))
print('DONE', flush=True)
# The system stays on the line, with its heartbeats, until the program
# leaves it (the test's end) or a few seconds passed, so the link is
# still up when the test looks.
end = time.time() + 3
while time.time() < end:
    idle()
    try:
        if not conn.recv(512):
            break
    except socket.timeout:
        pass
)PY";

using NhcTcpLink = TcpLinkTest;

TEST_F(NhcTcpLink, HeartbeatsMessagesAndACheckInCrossTheLink)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Messaging\">"
            "<PARSE FktLogo=\"NHC\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
            "ParseCharSet=\"1252\" CharPlaceHolder_Def=\"|||\"><NHC NHC_ACKRecordTimeout=\"1000\" "
            "NHC_HI_HeartbeatWaitTimeout=\"8000\" NHC_HI_HeartbeatLinkEndTimeout=\"30000\" "
            "NHC_LO_HeartbeatWaitTimeout=\"8000\" NHC_LO_HeartbeatLinkEndTimeout=\"30000\"/>"
            "<Language Lang_Default=\"EN\"/><VIP VIP_Default=\"0\"/></PARSE>"
            "<PROT Layer2=\"LLC_NHC\" CheckSum=\"CKS_XOR\" RecBuffTimeOut=\"500\" RecMaxLength=\"64000\" "
            "MaxStackCount=\"32\" ReInit_On_ExpEnq=\"N\"><LLC_NHC NHC_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"5000\" "
            "LLC_SendRetries=\"3\"/></PROT>"
            "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>"),
        (QLatin1String(NhcDeviceHelpers) + QLatin1String(MessageSystem)).toLatin1().constData()));
    ASSERT_TRUE(waitForDevice(QStringLiteral("REQACKED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("BEATOK"))) << output.toStdString();
    const QString request = toPms(QStringLiteral("GuestMessRequest"));
    EXPECT_TRUE(request.contains(QStringLiteral(R"(GuestNum="4711")"))) << request.toStdString();
    EXPECT_TRUE(request.contains(QStringLiteral(R"(PostNum="*N0154711           ")"))) << request.toStdString();

    form->Send(QStringLiteral("<GuestMessText xmlns=\"x-schema:GuestMessTextSchema_O\" GuestNum=\"4711\" "
                              "PostNum=\"*N0154711           \"><GuestMessTextItem MessageId=\"9\" "
                              "MessageText=\"Please call the desk\"/></GuestMessText>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4711\" "
                              "GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("PKT HI 1 +N0154711"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("PKT HI 1 -N2764711"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Please call the desk"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("PKT HI 1 ,N0204711"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("PKT LO 1 #$A4534711           Smith"))) << output.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive) << output.toStdString();
}

} // namespace
