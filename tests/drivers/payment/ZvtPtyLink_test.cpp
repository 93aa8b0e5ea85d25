// The ZVT driver end to end: the real link controller with the layers the
// definitions create (ZVT driver, ISO framing with its CRC, serial
// transport) on the Qt event loop, over a pseudo-terminal pair made by socat,
// against a payment terminal scripted in Python with pyserial. The terminal
// completes the registration, so the link comes up, and then runs a payment
// of 12.50 with a progress status and a status information byte for byte.
// Skipped when socat or pyserial is missing.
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
#include "transports/CommPortControl.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The terminal: frames DLE STX data DLE ETX and the CRC (Kermit, low byte
// first) both ways, with DLE doubled inside; acknowledges every frame with
// ACK. It prints each command it gets as hex digits.
const char *const TerminalScript = R"PY(
import sys, time, serial
DLE, STX, ETX, ACK = 0x10, 0x02, 0x03, 0x06
port = serial.Serial(sys.argv[1], 9600, timeout=0.05)
def crc(data):
    c = 0
    for b in data:
        c ^= b
        for _ in range(8):
            c = (c >> 1) ^ 0x8408 if c & 1 else c >> 1
    return c
def send(hexdigits):
    data = bytes.fromhex(hexdigits)
    c = crc(data + bytes([ETX]))
    port.write(bytes([DLE, STX]) + data.replace(bytes([DLE]), bytes([DLE, DLE])) + bytes([DLE, ETX, c & 0xFF, c >> 8]))
    time.sleep(0.15)
buf = b''; acks = 0; paying = False
deadline = time.time() + 40
while time.time() < deadline:
    buf += port.read(256)
    while buf:
        if buf[0] == ACK:
            buf = buf[1:]; continue
        if not buf.startswith(bytes([DLE, STX])):
            buf = buf[1:]; continue
        end = -1; i = 2
        while i < len(buf) - 1:
            if buf[i] == DLE and buf[i + 1] == DLE:
                i += 2; continue
            if buf[i] == DLE and buf[i + 1] == ETX:
                end = i; break
            i += 1
        if end < 0 or len(buf) < end + 4:
            break
        data = buf[2:end].replace(bytes([DLE, DLE]), bytes([DLE])); buf = buf[end + 4:]
        port.write(bytes([ACK]))
        record = data.hex().upper()
        print('REC ' + record, flush=True)
        if record.startswith('0600'):
            send('800000'); send('060F00')
        elif record.startswith('0601'):
            paying = True
            send('800000'); send('04FF010E')
            d = '2700' + '04000000001250' + '0B000123' + '0E2612' + '22F0F84111111111111111' + '1940'
            send('040F' + '%02X' % (len(d) // 2) + d)
        elif record == '800000' and paying:
            acks += 1
            if acks == 2:
                send('060F00')
            elif acks == 3:
                print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

// Upper limit in milliseconds for a single wait. The scripted terminal ends by itself after 40
// seconds, so the steps together have to fit into that time.
constexpr int WaitMs = 20000;

// Holds two processes, socat with the terminal pair and Python with the scripted terminal, and the
// link under test. SetUp() builds the line and directs the serial port to it; the test body starts
// the terminal and then the link.
class ZvtPtyLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        python = PythonWithModule(QStringLiteral("serial"));
        // Skipping here keeps the test body from running, but gtest still calls TearDown(), which
        // therefore has to cope with processes that were never started.
        if (socat.isEmpty() || python.isEmpty())
            GTEST_SKIP() << "socat or python3-serial is not installed";
        ours = dir.filePath(QStringLiteral("qor"));
        theirs = dir.filePath(QStringLiteral("terminal"));
        // Raw mode without echo is needed because the frames contain control bytes such as 02, 03
        // and 10, which a terminal line would otherwise interpret or send back.
        pair.start(socat,
                   {QStringLiteral("pty,raw,echo=0,link=") + ours, QStringLiteral("pty,raw,echo=0,link=") + theirs});
        // socat creates the links some time after its start. Waiting for both matters because
        // canonicalFilePath() gives an empty string for a path that does not exist yet.
        ASSERT_TRUE(SpinUntil([this] { return QFileInfo::exists(ours) && QFileInfo::exists(theirs); }, WaitMs));
        const QString device = QFileInfo(ours).canonicalFilePath();
        // Whatever port number the configuration names, the resolver returns our end of the pair.
        // The path is captured by value, so it does not depend on this method's locals.
        CommPortControl::setDeviceResolver([device](qint16) { return device; });
    }
    void TearDown() override
    {
        // The link goes first, while the line it uses still exists. The resolver is global and is
        // reset so that later tests get the ordinary device names.
        form.reset();
        CommPortControl::setDeviceResolver({});
        // The terminal is stopped before socat, whose line it has open. Waiting after the kill
        // keeps a QProcess from being destroyed while its program is still running.
        for (QProcess *p : {&script, &pair}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    QString output()
    {
        // Reading empties the process's buffer, so the text is added to what came before. Without
        // that, a command seen in one check would be lost to the next.
        m_output += QString::fromLatin1(script.readAllStandardOutput());
        return m_output;
    }

    QTemporaryDir dir;
    QString python, ours, theirs, m_output;
    QProcess pair, script;
    // Optional because the configuration text is only known in the test body; it then stays until
    // the fixture is destroyed, after the link.
    std::optional<ConfFile> conf;
    PmsSideHost host;
    ObjPropertyCol col;
    std::unique_ptr<QOR5Form> form;
};

TEST_F(ZvtPtyLinkTest, ThePaymentOfARegisteredTerminalIsAnswered)
{
    InitFktLogoList();
    // The factory is shared by the whole program, so it is emptied before the classes are
    // registered anew.
    DriverFactory::instance().clear();
    RegisterLinkClasses();
    // Port 1 leads to the pseudo-terminal through the resolver set in SetUp(). The password
    // reappears in the registration record checked below.
    conf.emplace(QStringLiteral(
        "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Terminal\">"
        "<PARSE FktLogo=\"ZVT\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
        "ReInit_On_LnkErr=\"Y\"><ZVT ZVT_Password=\"123456\" ZVT_ReceiptPrintoutHandling=\"T\"/></PARSE>"
        "<PROT Layer2=\"ISO\" CheckSum=\"CKS_CRCB\"/>"
        "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,2\" CheckState=\"N\"/><MON/></QOR1>"
        "<PMS1/></QOR5>"));
    // With -c the path that follows the script text becomes sys.argv[1], the port the terminal
    // opens.
    script.start(python, {QStringLiteral("-c"), QLatin1String(TerminalScript), theirs});
    ASSERT_TRUE(script.waitForStarted(10000));

    form = std::make_unique<QOR5Form>(&host, &DefinitionLayers::instance());
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    col.set(QStringLiteral("PmsNum"), Variant(1));
    col.set(QStringLiteral("QorNum"), Variant(1));
    ASSERT_TRUE(form->Init(col, false));
    // The link is raised in steps, each waited for before the next is allowed. Here a higher state
    // counts too, as the link may already have gone past LinkCommOn.
    form->SetLinkAllow(LinkCommOn);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() >= LinkCommOn; }, WaitMs)) << form->LinkState();
    form->SetLinkAllow(LinkStart);
    // Started once the terminal has completed the registration.
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == LinkStart; }, WaitMs))
        << form->LinkState() << output().toStdString();
    // The record is the command 0600, the length 06, the password 123456 in three bytes, then 38
    // and 0978: 3 + 1 + 2 bytes match the length.
    EXPECT_TRUE(output().contains(QStringLiteral("REC 060006123456380978"))) << output().toStdString();
    form->SetLinkAllow(LinkAlive);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == LinkAlive; }, WaitMs)) << form->LinkState();

    form->Send(QStringLiteral("<CpPayOnly xmlns=\"x-schema:CpPayOnlySchema_O\" TotalAmount=\"12.50\" SequenceNum=\"5\" "
                              "GuestNum=\"77\" WSNum=\"2\" PathId=\"1\"/>"),
               QOR5Form::PrioLink);
    QString answer;
    // The answer is picked out of everything sent up so far by its element and by AnswerStat="OK",
    // so other messages in between, such as progress, do not end the wait.
    ASSERT_TRUE(SpinUntil(
        [&] {
            for (const QString &xml : host.toPms)
                if (xml.startsWith(QStringLiteral("<CpPayOnly")) && xml.contains(QStringLiteral("AnswerStat=\"OK\"")))
                    answer = ActionText(xml);
            return !answer.isEmpty();
        },
        WaitMs))
        << output().toStdString() << host.toPms.join(u'\n').toStdString();
    // Card number, expiry date and transaction number come from fields 22, 0E and 0B of the
    // terminal's 040F record. That record has no sequence or workstation number, so those two must
    // have been kept from the request.
    for (const char *part : {R"(CreditcardNum="4111111111111111")", R"(ExpyDate="2612")", R"(TransNum="000123")",
                             R"(SequenceNum="5")", R"(WSNum="2")"})
        EXPECT_TRUE(answer.contains(QLatin1String(part))) << part << " in " << answer.toStdString();
    // 12.50 goes out as twelve digits of hundredths, 000000001250. With field 19 and the empty
    // container 0600 the data has 1 + 6 + 2 + 2 = 11 bytes, hence 0B.
    EXPECT_TRUE(output().contains(QStringLiteral("REC 06010B040000000012501940") + QStringLiteral("0600")))
        << output().toStdString();
    // The terminal prints DONE at the third 800000 it receives during the payment, so this proves
    // that 04FF, 040F and 060F were each acknowledged.
    ASSERT_TRUE(SpinUntil([&] { return output().contains(QStringLiteral("DONE")); }, WaitMs)) << output().toStdString();
    form->SetLinkAllow(LinkCommOff);
    form.reset();
    // Gives the event loop 100 ms to deal with what closing the link left behind, while the
    // fixture's objects still exist.
    EventLoop::current().pump(100);
}

} // namespace
