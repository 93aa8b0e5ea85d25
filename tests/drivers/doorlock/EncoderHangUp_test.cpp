// Key encoders that hang up the moment the program has acknowledged their
// key answer, one key after another: the MIA driver with its BMP framing on
// the real link controller, over loopback TCP and over a pseudo-terminal.
// The line falls while the framing is still handing the answer up (its
// acknowledgement goes out with the event loop running), so the answer is
// in the receive queue when the transport reports the close. Every key
// must reach the PMS side as made ("OK"), once, and never as "NR".
#include "drivers/common/HangUpPeer.h"
#include "drivers/common/PtyLinkTest.h"
#include "drivers/pos/PosBmpLink.h"

#include <functional>

using namespace qor;
using namespace qortest;

namespace {

constexpr int Keys = 50;

const QString KeyRequest = QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"12\" "
                                          "KeyCoder=\"7\" KeyType=\"D\" KeyCount=\"1\" WSNum=\"4\"/>");

QString MiaConfig(const QString &comm)
{
    return QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Key encoders\">"
                          "<PARSE FktLogo=\"MIA\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                          "Simulation=\"N\"><MIA/></PARSE>")
           + QLatin1String(BmpWithoutEnq) + comm + QStringLiteral("<MON/></QOR1><PMS1/></QOR5>");
}

// The key answers that went to the PMS side since from, in the tables' form.
QStringList KeyAnswers(const PmsSideHost &host, qsizetype from = 0)
{
    QStringList answers;
    for (qsizetype i = from; i < host.toPms.size(); ++i)
        if (host.toPms.at(i).startsWith(QLatin1String("<KeyAnswer")))
            answers << ActionText(host.toPms.at(i));
    return answers;
}

// One key: the request sent, the wait until the encoder hung up and no
// request is left waiting in the send queue (so no late "NR" can follow),
// and the answers that came for it.
template<class Stage>
QStringList OneKey(Stage &stage, const std::function<bool()> &hungUp)
{
    const qsizetype before = stage.host.toPms.size();
    stage.form->Send(KeyRequest, QOR5Form::PrioLink);
    EXPECT_TRUE(SpinUntil([&] { return hungUp() && !QueueBusy(*stage.form->SendQueue())
                                       && !KeyAnswers(stage.host, before).isEmpty(); },
                          20000))
        << stage.output.toStdString();
    return KeyAnswers(stage.host, before);
}

// The encoder on TCP: it answers the key record (DIC, 197 characters,
// encoder 07) with "PI 070" (card made) and hangs up on its ACK.
const char *const TcpEncoder = R"PY(
def answer(n, record):
    print('REC %d %s' % (len(record), record[:6]), flush=True)
    return 'PI 070' if record.startswith('DIC073') else None
hang_up_after_ack(int(sys.argv[2]), answer)
)PY";

using TcpEncoderHangUp = TcpHangUpTest;

TEST_F(TcpEncoderHangUp, EveryKeyEndsOkAtThePmsOnce)
{
    ASSERT_NO_FATAL_FAILURE(startHangUpDevice(TcpEncoder, Keys));
    for (int key = 0; key < Keys; ++key) {
        ASSERT_NO_FATAL_FAILURE(commOn(MiaConfig(TcpClientComm)));
        ASSERT_NO_FATAL_FAILURE(comeAlive());
        const QString mark = QStringLiteral("HUNG UP %1\n").arg(key);
        const QStringList answers = OneKey(*this, [&] {
            output += QString::fromLatin1(device.readAllStandardOutput());
            return output.contains(mark);
        });
        ASSERT_EQ(answers.size(), 1) << "key " << key << ": " << answers.join(u'\n').toStdString();
        ASSERT_TRUE(answers.first().contains(QLatin1String(R"(AnswerStat="OK")")))
            << "key " << key << ": " << answers.first().toStdString();
        endLink();
    }
    // Each key was asked for once.
    EXPECT_EQ(output.count(QStringLiteral("REC 197 DIC073")), Keys) << output.toStdString();
    EXPECT_EQ(KeyAnswers(host).size(), Keys);
}

// The encoder on its serial line: the same answer, and the port closed as
// soon as the program's ACK for it came.
const char *const SerialEncoder = R"PY(
answered = False
def on_control(byte):
    global answered
    if byte == ACK and answered:
        port.close(); print('HUNG UP', flush=True); sys.exit(0)
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record(on_control)
    if data is not None and data.decode('latin-1').startswith('DIC073') and not answered:
        time.sleep(0.05)
        port.write(frame('PI 070')); answered = True
sys.exit(1)
)PY";

class SerialEncoderHangUp : public PtyLinkTest
{
public:
    using DeviceLinkStage::form;
    using DeviceLinkStage::host;
    using DeviceLinkStage::output;

protected:
    // A new pair of pseudo-terminals for the next key: the encoder's close
    // ends the pair.
    void newPair()
    {
        for (QProcess *p : {&script, &pair})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        QFile::remove(ours);
        QFile::remove(theirs);
        pair.start(QStandardPaths::findExecutable(QStringLiteral("socat")),
                   {QStringLiteral("pty,raw,echo=0,link=") + ours, QStringLiteral("pty,raw,echo=0,link=") + theirs});
        ASSERT_TRUE(SpinUntil([this] { return QFileInfo::exists(ours) && QFileInfo::exists(theirs); }, WaitMs));
        const QString device = QFileInfo(ours).canonicalFilePath();
        CommPortControl::setDeviceResolver([device](qint16) { return device; });
    }
};

TEST_F(SerialEncoderHangUp, EveryKeyEndsOkAtThePmsOnce)
{
    for (int key = 0; key < Keys; ++key) {
        if (key > 0)
            ASSERT_NO_FATAL_FAILURE(newPair());
        output.clear();
        ASSERT_NO_FATAL_FAILURE(startLink(MiaConfig(SerialComm), SerialEncoder));
        const QStringList answers = OneKey(*this, [&] {
            output += QString::fromLatin1(script.readAllStandardOutput());
            return output.contains(QStringLiteral("HUNG UP"));
        });
        ASSERT_EQ(answers.size(), 1) << "key " << key << ": " << answers.join(u'\n').toStdString();
        ASSERT_TRUE(answers.first().contains(QLatin1String(R"(AnswerStat="OK")")))
            << "key " << key << ": " << answers.first().toStdString();
        EXPECT_EQ(output.count(QStringLiteral("REC DIC073")), 1) << output.toStdString();
        endLink();
    }
    EXPECT_EQ(KeyAnswers(host).size(), Keys);
}

} // namespace
