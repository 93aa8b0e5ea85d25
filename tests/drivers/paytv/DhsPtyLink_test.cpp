// The DHS driver end to end over a pseudo-terminal pair: the real link
// controller with the layers the definitions create (DHS driver, BMP
// framing, serial transport) against a TV system scripted with pyserial.
// The link start sends both start records; a charge is acknowledged only
// when the PMS side's answer comes back; a check-in reaches the system with
// guest number and name; a request without its room is refused through the
// controller's send road.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const TvSystem = R"PY(
wait_record('00009999STRT')
wait_record('00019999RCVR')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('S0019999POST216   26PayTV Chn. B0000925'))
wait_record('S0019999VER ')
wait_record('00029999CHKI  4711101   Smith')
port.write(frame('S0029999LOOK      '))
wait_record('S0029999ERR 02')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using DhsPtyLink = PtyLinkTest;

TEST_F(DhsPtyLink, AChargeIsAcknowledgedWithThePmsAnswerAndABadRequestIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(SerialDeviceConfig(QStringLiteral("DHS"), QString(), QLatin1String(BmpWithoutEnq)), TvSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="216")", R"(TotalAmount="925")", R"(PostNum="S0019999POST216   ")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" RoomNum=\"216\" AnswerStat=\"OK\" "
                              "PostNum=\"S0019999POST216   \"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4711\" "
                              "GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
