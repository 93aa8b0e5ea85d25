// The OCV driver end to end over a pseudo-terminal pair: the real link
// controller with the layers the definitions create (OCV driver, BMP
// framing, serial transport) against a TV system scripted with pyserial.
// The link start sends the start record; a charge reaches the PMS side with
// its request header and is acknowledged through the send road; a guest
// look-up reaches the PMS side and its answer goes back under the request's
// sequence; a check-in reaches the system as the driver's own record.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const TvSystem = R"PY(
wait_record('00009999STRT')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('S0019999POST216   26PayTV Chn. B    925'))
wait_record('S0019999VER ')
port.write(frame('S0029999LOOK101   '))
wait_record('S0029999NAME101     4711Smith')
wait_record('00019999CHKI101   ')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using OcvPtyLink = PtyLinkTest;

TEST_F(OcvPtyLink, AChargeAndALookUpAreAnsweredAndACheckInReachesTheSystem)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(SerialDeviceConfig(QStringLiteral("OCV"), QString(), QLatin1String(BmpWithoutEnq)), TvSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="216")", R"(TotalAmount="925")", R"(ClearText="PayTV Chn. B")",
                             R"(PostNum="S0019999POST216   ")", R"(PostType="C")", R"(SalesOutlet="26")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    const QString inquiry = toPms(QStringLiteral("PostInquiry"));
    EXPECT_TRUE(inquiry.contains(QStringLiteral("PostNum=\"S0029999LOOK101   \""))) << inquiry.toStdString();
    EXPECT_TRUE(inquiry.contains(QStringLiteral("RequestType=\"208\""))) << inquiry.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"S0029999LOOK101   \">"
                              "<PostListItem RoomNum=\"101\" GuestNum=\"4711\" GuestName=\"Smith\"/></PostList>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4711\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
