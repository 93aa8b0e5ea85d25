// The Servitron minibar driver end to end over a pseudo-terminal pair: the
// real link controller with the BMP framing and the serial transport
// against a minibar scripted with pyserial, whose consumption reaches the
// PMS side as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const Minibar = R"PY(
print('READY', flush=True)
time.sleep(0.3)
record = 'BCR00013100000000x0071058' + '-' * 18 + '000150' + 'CHK00042' + '-' * 5 + '2--' + 'Mineral water 0.5l '
port.write(frame(record))
end = time.time() + 10
while time.time() < end:
    buf += port.read(64)
    if bytes([ACK]) in buf:
        print('ACKED', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using SvtPtyLink = PtyLinkTest;

TEST_F(SvtPtyLink, AConsumptionIsPosted)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("SVT"), QString(), QLatin1String(BmpWithoutEnq)),
        Minibar));
    EXPECT_TRUE(deviceOutput(QStringLiteral("ACKED")).contains(QStringLiteral("ACKED"))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="131")", R"(TotalAmount="-150")", R"(CheckNum="CHK00042")", R"(SalesOutlet="B")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    endLink();
}

} // namespace
