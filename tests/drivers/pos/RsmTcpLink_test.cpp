// The RSM driver end to end over loopback TCP: the real link controller with
// the layers the definitions create (RSM driver, BMP framing, TCP client
// transport) on the Qt event loop, against an RSM POS scripted in Python
// that listens on a free port. The link starts with the driver's enquiry; a
// check the PMS refuses is not acknowledged, the next one it accepts is.
#include "drivers/common/TcpLinkTest.h"
#include "drivers/pos/PosBmpLink.h"

using namespace qor;
using namespace qortest;

namespace {

// The POS: on the enquiry of the link start it sends two checks, the second
// once the first was acknowledged by the framing; like a real POS it repeats
// a check that no acknowledgement followed (the framing drops a record that
// comes while it is still acknowledging the one before). It prints every
// record it gets and ends after the first acknowledgement of a check.
const char *const PosScript = R"PY(
pending = []
unacknowledged = None
sent_at = 0
def send_check(text):
    global unacknowledged, sent_at
    conn.sendall(frame(text)); unacknowledged = text; sent_at = time.time()
def on_control(byte):
    global unacknowledged
    # Each check goes out once the one before it was acknowledged.
    if byte == ACK:
        unacknowledged = None
        if pending:
            send_check(pending.pop(0))
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    if unacknowledged is not None and time.time() - sent_at > 3:
        send_check(unacknowledged)
    data = next_record(on_control)
    while data is not None:
        text = data.decode('latin-1')
        print('REC ' + text, flush=True)
        if text.startswith('EQ') and not pending:
            pending.append('CT102  4712   0302150012350000009900000000000000000008')
            send_check('CT101  4711   0302150012340000012500000000000000003007')
        elif text.startswith('RM'):
            print('DONE', flush=True); stay(3); sys.exit(0)
        data = next_record(on_control)
sys.exit(1)
)PY";

using RsmTcpLink = TcpLinkTest;

TEST_F(RsmTcpLink, ARefusedCheckIsNotAcknowledgedAndAnAcceptedOneIs)
{
    ASSERT_NO_FATAL_FAILURE(startLink(PosBmpLinkConfig(QStringLiteral("RSM"), TcpClientComm), PosScript));
    // Both checks reached the PMS side (a check the POS repeated, as its
    // acknowledgement was slow, may come twice).
    ASSERT_TRUE(SpinUntil(
        [this] {
            const QStringList checks = host.toPms.filter(QStringLiteral("<PostSimple"));
            return !checks.filter(QStringLiteral("PostNum=\"07\"")).isEmpty()
                && !checks.filter(QStringLiteral("PostNum=\"08\"")).isEmpty();
        },
        DeviceWaitMs))
        << output.toStdString() << host.toPms.join(u'\n').toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" PostNum=\"07\" AnswerStat=\"NG\" "
                              "ClearText=\"Room closed\"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" PostNum=\"08\" AnswerStat=\"OK\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC EQ00"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC RM08"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("REC RM07"))) << output.toStdString();
}

} // namespace
