// The MIA driver end to end over loopback TCP: the real link controller with
// the layers the definitions create (MIA driver, BMP framing, TCP client
// transport on Qt sockets) on the Qt event loop, against a key encoder
// scripted in Python. A key request reaches the encoder as its DIC record
// and the encoder's reply comes back as the KeyAnswer for the PMS side.
#include "drivers/common/DriverRig.h"
#include "drivers/common/PmsSideHost.h"
#include "transports/LocalServers.h"

#include "app/LinkClasses.h"
#include "controller/ControllerHost.h"
#include "controller/ControllerLayers.h"
#include "controller/QOR5Form.h"
#include "core/EventLoop.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "monitor/LinkStateNames.h"
#include "transports/TcpSocketPort.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The encoder: a TCP server that acknowledges every framed record (STX data
// ETX xor); a DIC record of 197 characters for encoder 07 is answered with
// "PI 070" (card made), and the script ends once that is acknowledged.
const char *const EncoderScript = R"PY(
import socket, sys, time
STX, ETX, ACK = 2, 3, 6
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', int(sys.argv[1]))); server.listen(1)
print('LISTENING', flush=True)
server.settimeout(30)
conn, _ = server.accept(); conn.settimeout(0.05)
def frame(text):
    body = text.encode('latin-1') + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check])
buf = b''; sent = False; deadline = time.time() + 30
while time.time() < deadline:
    try:
        data = conn.recv(512)
        if not data:
            break
        buf += data
    except socket.timeout:
        pass
    while buf:
        if buf[0] == ACK:
            buf = buf[1:]
            if sent:
                print('ACKED', flush=True); sys.exit(0)
            continue
        if buf[0] != STX:
            buf = buf[1:]; continue
        end = buf.find(bytes([ETX]))
        if end < 0 or len(buf) < end + 2:
            break
        record = buf[1:end].decode('latin-1'); buf = buf[end + 2:]
        conn.sendall(bytes([ACK]))
        print('REC %d %s' % (len(record), record[:6]), flush=True)
        if record.startswith('DIC073') and len(record) == 197 and not sent:
            time.sleep(0.2)
            conn.sendall(frame('PI 070')); sent = True
sys.exit(1)
)PY";

TEST(MiaTcpLink, AKeyRequestReachesTheEncoderAndItsReplyComesBackAsTheKeyAnswer)
{
    const QString python = PythonWithModule(QStringLiteral("socket"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    RegisterQtTcpSocketClass();
    InitFktLogoList();
    DriverFactory::instance().clear();
    RegisterLinkClasses();
    const quint16 port = FreeLoopbackPort();
    QProcess encoder;
    encoder.start(python, {QStringLiteral("-c"), QLatin1String(EncoderScript), QString::number(port)});
    ASSERT_TRUE(encoder.waitForStarted(10000));
    QString output;
    ASSERT_TRUE(SpinUntil([&] {
        output += QString::fromLatin1(encoder.readAllStandardOutput());
        return output.contains(QStringLiteral("LISTENING"));
    }));
    ConfFile conf(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Key encoders\">"
            "<PARSE FktLogo=\"MIA\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
            "Simulation=\"N\"><MIA/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")
            .arg(port));
    PmsSideHost host;
    ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    col.set(QStringLiteral("PmsNum"), Variant(1));
    col.set(QStringLiteral("QorNum"), Variant(1));
    {
        QOR5Form form(&host, &DefinitionLayers::instance());
        ASSERT_TRUE(form.Init(col, false));
        form.SetLinkAllow(LinkCommOn);
        ASSERT_TRUE(SpinUntil([&] { return form.LinkState() >= LinkCommOn; })) << form.LinkState();
        form.SetLinkAllow(LinkStart);
        form.SetLinkAllow(LinkAlive);
        ASSERT_TRUE(SpinUntil([&] { return form.LinkState() == LinkAlive; })) << form.LinkState();

        form.Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"12\" KeyCoder=\"7\" "
                                 "KeyType=\"D\" KeyCount=\"1\" WSNum=\"4\"/>"),
                  QOR5Form::PrioLink);
        ASSERT_TRUE(SpinUntil(
            [&] {
                output += QString::fromLatin1(encoder.readAllStandardOutput());
                return output.contains(QStringLiteral("ACKED")) || encoder.state() == QProcess::NotRunning;
            },
            20000))
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("REC 197 DIC073"))) << output.toStdString();
        QString keyAnswer;
        ASSERT_TRUE(SpinUntil([&] {
            for (const QString &xml : host.toPms)
                if (xml.startsWith(QStringLiteral("<KeyAnswer")))
                    keyAnswer = ActionText(xml);
            return !keyAnswer.isEmpty();
        }));
        for (const char *part : {R"(AnswerStat="OK")", R"(RoomNum="12")", R"(KeyCoder="7")", R"(WSNum="4")"})
            EXPECT_TRUE(keyAnswer.contains(QLatin1String(part))) << part << " in " << keyAnswer.toStdString();
        form.SetLinkAllow(LinkCommOff);
    }
    EventLoop::current().pump(100);
    if (encoder.state() != QProcess::NotRunning) {
        encoder.kill();
        encoder.waitForFinished(5000);
    }
}

} // namespace
