// The GTF driver end to end: the real link controller with the layers the
// definitions create (GTF driver, BMP framing, serial transport) on the Qt
// event loop, over a pseudo-terminal pair made by socat, against a register
// scripted in Python with pyserial. The register's guest inquiry reaches
// the PMS side as PostInquiry, and the PMS's PostList comes back to the
// register as its answer record. Skipped when socat or pyserial is missing.
#include "drivers/common/DriverRig.h"
#include "drivers/common/PmsSideHost.h"
#include "transports/LocalServers.h"

#include "app/LinkClasses.h"
#include "controller/ControllerHost.h"
#include "controller/ControllerLayers.h"
#include "controller/QOR5Form.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "monitor/LinkStateNames.h"
#include "transports/CommPortControl.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The register: acknowledges every framed record (STX data ETX xor) and
// prints it; it asks for the guests of room 101 every two seconds until an
// answer comes, and ends once its answer is acknowledged.
const char *const RegisterScript = R"PY(
import sys, time, serial
STX, ETX, ACK, ENQ = 2, 3, 6, 5
port = serial.Serial(sys.argv[1], 9600, timeout=0.05)
def frame(text):
    body = text.encode('latin-1') + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check])
buf = b''; answered = False; asked = 0; deadline = time.time() + 30
while time.time() < deadline:
    if not answered and time.time() - asked > 2:
        port.write(frame('ANF200605141944250101010004000000002505015000100255037')); asked = time.time()
    buf += port.read(256)
    while buf:
        if buf[0] == ENQ:
            port.write(bytes([ACK])); buf = buf[1:]; continue
        if buf[0] == ACK:
            buf = buf[1:]; continue
        if buf[0] != STX:
            buf = buf[1:]; continue
        end = buf.find(bytes([ETX]))
        if end < 0 or len(buf) < end + 2:
            break
        data = buf[1:end]; buf = buf[end + 2:]
        port.write(bytes([ACK]))
        print('REC ' + data.decode('latin-1'), flush=True)
        if data.startswith(b'ANT'):
            answered = True
            time.sleep(0.2); print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

constexpr int WaitMs = 15000;

TEST(GtfPtyLink, AnInquiryOfTheRegisterIsAnsweredFromThePmsGuestList)
{
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    const QString python = PythonWithModule(QStringLiteral("serial"));
    if (socat.isEmpty() || python.isEmpty())
        GTEST_SKIP() << "socat or python3-serial is not installed";
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("qor")), theirs = dir.filePath(QStringLiteral("register"));
    QProcess pair, script;
    pair.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + ours, QStringLiteral("pty,raw,echo=0,link=") + theirs});
    ASSERT_TRUE(SpinUntil([&] { return QFileInfo::exists(ours) && QFileInfo::exists(theirs); }, WaitMs));
    const QString device = QFileInfo(ours).canonicalFilePath();
    CommPortControl::setDeviceResolver([device](qint16) { return device; });

    InitFktLogoList();
    DriverFactory::instance().clear();
    RegisterLinkClasses();
    ConfFile conf(QStringLiteral(
        "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Register\">"
        "<PARSE FktLogo=\"GTF\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
        "ParseCharSet=\"1252\"><GTF/></PARSE>"
        "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
        "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
        "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
        "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
        "<PMS1/></QOR5>"));
    script.start(python, {QStringLiteral("-c"), QLatin1String(RegisterScript), theirs});
    ASSERT_TRUE(script.waitForStarted(10000));
    PmsSideHost host;
    ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    col.set(QStringLiteral("PmsNum"), Variant(1));
    col.set(QStringLiteral("QorNum"), Variant(1));
    {
        QOR5Form form(&host, &DefinitionLayers::instance());
        ASSERT_TRUE(form.Init(col, false));
        form.SetLinkAllow(LinkCommOn);
        form.SetLinkAllow(LinkStart);
        form.SetLinkAllow(LinkAlive);
        ASSERT_TRUE(SpinUntil([&] { return form.LinkState() == LinkAlive; }, WaitMs)) << form.LinkState();

        QString inquiry;
        ASSERT_TRUE(SpinUntil(
            [&] {
                for (const QString &xml : host.toPms)
                    if (xml.startsWith(QStringLiteral("<PostInquiry")))
                        inquiry = ActionText(xml);
                return !inquiry.isEmpty();
            },
            WaitMs));
        EXPECT_TRUE(inquiry.contains(QStringLiteral(R"(PostInformation="101")"))) << inquiry.toStdString();
        form.Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" "
                                 "PostNum=\"ANF200605141944250101010004000000002505015000100255037\">"
                                 "<PostListItem RoomNum=\"101\" GuestName=\"Smith\"/></PostList>"),
                  QOR5Form::PrioLink);
        QString output;
        ASSERT_TRUE(SpinUntil(
            [&] {
                output += QString::fromLatin1(script.readAllStandardOutput());
                return output.contains(QStringLiteral("DONE")) || script.state() == QProcess::NotRunning;
            },
            20000))
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("REC ANT1037Smith               "))) << output.toStdString();
        form.SetLinkAllow(LinkCommOff);
    }
    EventLoop::current().pump(100);
    CommPortControl::setDeviceResolver({});
    for (QProcess *p : {&script, &pair}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

} // namespace
