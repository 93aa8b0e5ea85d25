// A point-of-sale system that hangs up the moment the program has
// acknowledged its posting, one posting after another: the RSM driver with
// its BMP framing on the real link controller over loopback TCP. The line
// falls while the framing is still handing the check up, so the check is in
// the receive queue when the transport reports the close. Every posting
// must reach the PMS side, once.
#include "drivers/common/TcpLinkTest.h"
#include "drivers/pos/PosBmpLink.h"

using namespace qor;
using namespace qortest;

namespace {

constexpr int Postings = 50;

// The POS: for each of its connections it acknowledges every framed record,
// answers the driver's enquiry of the link start with one check (its number
// the last two digits, from 10 on) after the moment it takes to send it, and
// closes the connection as soon as the program's ACK for the check came.
const char *const PosScript = R"PY(
for n in range(int(sys.argv[2])):
    if n > 0:
        conn, _ = server.accept(); conn.settimeout(0.05); buf = b''
    sent = False
    def on_control(byte):
        global sent
        if byte == ACK and sent:
            conn.close(); print('HUNG UP %d' % n, flush=True); sent = None
    while sent is not None:
        receive()
        data = next_record(on_control)
        while data is not None and sent is not None:
            text = data.decode('latin-1')
            print('REC ' + text[:4], flush=True)
            if text.startswith('EQ') and not sent:
                time.sleep(0.05)
                conn.sendall(frame('CT101  4711   03021500123400000125000000000000000030%02d' % (n + 10))); sent = True
            data = next_record(on_control)
)PY";

// Whether a record of the queue still waits or is being handed on.
bool Busy(const QorQueueClass &queue)
{
    for (int i = 0; i < queue.count(); ++i)
        if (queue.at(i).State != 0)
            return true;
    return false;
}

using PosHangUp = TcpLinkTest;

TEST_F(PosHangUp, EveryPostingReachesThePmsOnce)
{
    const QString code
        = QLatin1String(PythonWaitPrelude) + QLatin1String(TcpDeviceScriptStart) + QLatin1String(PosScript);
    device.start(python, {QStringLiteral("-c"), code, QString::number(port), QString::number(Postings)});
    ASSERT_TRUE(device.waitForStarted(10000));
    ASSERT_TRUE(readDevice(device, QStringLiteral("LISTENING"), WaitMs));
    auto postings = [this](const QString &number) {
        return host.toPms.filter(QStringLiteral("<PostSimple")).filter(QStringLiteral("PostNum=\"%1\"").arg(number));
    };
    for (int n = 0; n < Postings; ++n) {
        ASSERT_NO_FATAL_FAILURE(commOn(PosBmpLinkConfig(QStringLiteral("RSM"), TcpClientComm)));
        ASSERT_NO_FATAL_FAILURE(comeAlive());
        const QString number = QString::number(n + 10);
        const QString mark = QStringLiteral("HUNG UP %1\n").arg(n);
        ASSERT_TRUE(SpinUntil(
            [&] {
                output += QString::fromLatin1(device.readAllStandardOutput());
                return output.contains(mark) && !postings(number).isEmpty() && !Busy(*form->ReceiveQueue());
            },
            DeviceWaitMs))
            << "posting " << n << "\n" << output.toStdString() << host.toPms.join(u'\n').toStdString();
        ASSERT_EQ(postings(number).size(), 1) << "posting " << n << "\n" << postings(number).join(u'\n').toStdString();
        endLink();
    }
    EXPECT_EQ(host.toPms.filter(QStringLiteral("<PostSimple")).size(), Postings);
}

} // namespace
