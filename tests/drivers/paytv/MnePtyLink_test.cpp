// The MNE driver end to end over a pseudo-terminal pair: the real link
// controller with the layers the definitions create (MNE driver, BMP
// framing, serial transport) against a TV system scripted with pyserial.
// A charge is acknowledged once the PMS side answered it, a check-in
// reaches the system as the driver's own record, and a message deletion
// without its message number is refused through the send road.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const TvSystem = R"PY(
wait_record('00009999STRT')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('S0019999POST101   26PayTV Chn. B        0000925'))
wait_record('S0019999VER ')
wait_record('00019999CHKI101   ')
port.write(frame('S0029999MSGD00000118      '))
wait_record('S0029999ERR 11')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using MnePtyLink = PtyLinkTest;

TEST_F(MnePtyLink, AChargeIsAcknowledgedWithThePmsAnswerAndABadDeletionIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(SerialDeviceConfig(QStringLiteral("MNE"), QString(), QLatin1String(BmpWithoutEnq)), TvSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="925")", R"(PostNum="S0019999POST101   ")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" RoomNum=\"101\" AnswerStat=\"OK\" "
                              "PostNum=\"S0019999POST101   \"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4711\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
