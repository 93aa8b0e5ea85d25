// The VCT driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (VCT driver, the "LLC_VCT" framing,
// TCP client transport on Qt sockets) on the Qt event loop, against a lock
// server scripted in Python. The login at link start is accepted, a key
// request reaches the server as its 566-character key command, and the
// server's answer comes back as the KeyAnswer for the PMS side.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The lock server: reads framed records (18-byte envelope, command at byte
// 10, little-endian payload length at bytes 14 and 15), accepts the login
// and answers a key command for encoder 7 with result "0".
const char *const LockServerScript = R"PY(
def envelope(kind, payload):
    n = len(payload)
    return b'VCTHEADER0' + bytes([kind, 0, 0, 0, n % 256, n // 256, 0, 0]) + payload
def records():
    global buf
    while len(buf) >= 18:
        n = buf[14] + 256 * buf[15]
        if len(buf) < 18 + n:
            return
        record = buf[:18 + n]; buf = buf[18 + n:]
        yield record
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    for record in records():
        kind = record[10]
        print('REC %d %d' % (kind, len(record) - 18), flush=True)
        if kind == 1:
            conn.sendall(envelope(1, record[18:] [:40] + bytes(4)))
        elif kind == 4:
            encoder = record[18 + 513 + 10:18 + 513 + 20].rstrip(b'\0').decode('latin-1')
            text = record[18:18 + 513].decode('latin-1')
            print('KEY %s %s' % (encoder, text[:1]), flush=True)
            payload = b'0' + b'\x1eR432'.ljust(512, b'\0')
            payload = payload.ljust(541 - 18, b'\0') + encoder.encode('latin-1').ljust(10, b'\0') + bytes(32)
            time.sleep(0.2)
            conn.sendall(envelope(4, payload))
            print('ANSWERED', flush=True)
            time.sleep(1)
            stay(3); sys.exit(0)
sys.exit(1)
)PY";

using VctTcpLink = TcpLinkTest;

TEST_F(VctTcpLink, TheLoginBringsTheLinkUpAndAKeyRequestComesBackAsItsKeyAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(LockServerScript));
    ASSERT_NO_FATAL_FAILURE(
        commOn(QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Lock server\">"
                              "<PARSE FktLogo=\"VCT\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                              "Simulation=\"N\"><VCT SingleThread=\"N\" VCT_LicenseCode=\"LIC-1\"/></PARSE>"
                              "<PROT Layer2=\"LLC_VCT\"/>"
                              "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")));
    // The link is started when the server accepts the login; then, as the
    // main window does once the PMS links are up, it is allowed alive.
    form->SetLinkAllow(LinkStart);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == LinkStart; }, WaitMs)) << form->LinkState();
    form->SetLinkAllow(LinkAlive);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == LinkAlive; }, WaitMs)) << form->LinkState();
    readDevice(device, QStringLiteral("REC 1"), WaitMs);
    EXPECT_TRUE(output.contains(QStringLiteral("REC 1 44"))) << output.toStdString();

    form->Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"432\" KeyCoder=\"7\" "
                              "KeyType=\"N\" WSNum=\"4\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("ANSWERED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC 4 565"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("KEY 7 I"))) << output.toStdString();
    const QString keyAnswer = toPms(QStringLiteral("KeyAnswer"));
    ASSERT_FALSE(keyAnswer.isEmpty());
    for (const char *part : {R"(AnswerStat="OK")", R"(RoomNum="432")", R"(KeyCoder="7")", R"(WSNum="4")"})
        EXPECT_TRUE(keyAnswer.contains(QLatin1String(part))) << part << " in " << keyAnswer.toStdString();
}

} // namespace
