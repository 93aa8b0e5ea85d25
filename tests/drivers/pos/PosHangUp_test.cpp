// A point-of-sale system that hangs up the moment the program has
// acknowledged its posting, one posting after another: the RSM driver with
// its BMP framing on the real link controller over loopback TCP. The line
// falls while the framing is still handing the check up, so the check is in
// the receive queue when the transport reports the close. Every posting
// must reach the PMS side, once.
#include "drivers/common/HangUpPeer.h"
#include "drivers/pos/PosBmpLink.h"

using namespace qor;
using namespace qortest;

namespace {

constexpr int Postings = 50;

// The POS: it answers the driver's enquiry of the link start with one
// check (its number the last two digits, from 10 on) and hangs up on its
// ACK.
const char *const PosScript = R"PY(
def answer(n, text):
    print('REC ' + text[:4], flush=True)
    return 'CT101  4711   03021500123400000125000000000000000030%02d' % (n + 10) if text.startswith('EQ') else None
hang_up_after_ack(int(sys.argv[2]), answer)
)PY";

using PosHangUp = TcpHangUpTest;

TEST_F(PosHangUp, EveryPostingReachesThePmsOnce)
{
    ASSERT_NO_FATAL_FAILURE(startHangUpDevice(PosScript, Postings));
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
                return output.contains(mark) && !postings(number).isEmpty() && !QueueBusy(*form->ReceiveQueue());
            },
            DeviceWaitMs))
            << "posting " << n << "\n" << output.toStdString() << host.toPms.join(u'\n').toStdString();
        ASSERT_EQ(postings(number).size(), 1) << "posting " << n << "\n" << postings(number).join(u'\n').toStdString();
        endLink();
    }
    EXPECT_EQ(host.toPms.filter(QStringLiteral("<PostSimple")).size(), Postings);
}

} // namespace
