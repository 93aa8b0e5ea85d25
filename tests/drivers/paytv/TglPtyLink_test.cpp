// The Guestlink driver end to end over a pseudo-terminal pair: the real link
// controller with the layers the definitions create (TGL driver, BMP
// framing, serial transport) against a TV system scripted with pyserial.
// The link start sends the start record; the system's charge reaches the
// PMS side with its request header, the PMS's answer goes back as the
// acknowledgement of that request, the driver acknowledges a room status
// itself, and a check-in reaches the system as its numbered record.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const TvSystem = R"PY(
wait_record('00009999STRT')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('S0019999POST101   26PayTV Chn. B    925'))
wait_record('S0019999VER ')
port.write(frame('S0029999HSKP101   3 '))
wait_record('S0029999VER ')
wait_record('00019999CHKI101   ')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using TglPtyLink = PtyLinkTest;

TEST_F(TglPtyLink, AChargeIsPostedAndAnsweredAndACheckInReachesTheSystem)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("TGL"), QStringLiteral("<TGL TGL_DBSwap_Option=\"0\"/>"), QLatin1String(BmpWithoutEnq)),
        TvSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="925")", R"(ClearText="PayTV Chn. B")",
                             R"(PostNum="S0019999POST101   ")", R"(PostType="C")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" RoomNum=\"101\" AnswerStat=\"OK\" "
                              "PostNum=\"S0019999POST101   \"/>"),
               QOR5Form::PrioLink);
    const QString status = toPms(QStringLiteral("RoomEquipment"));
    EXPECT_TRUE(status.contains(QStringLiteral("RoomStatus=\"3\""))) << status.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
