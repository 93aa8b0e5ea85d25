// The M.E.N. video driver end to end over a pseudo-terminal pair: the real
// link controller with the layers the definitions create (MEN driver, BSC
// framing, serial transport) against a video system scripted with
// pyserial. The system's date request is answered by the driver itself
// through its send road, its charge reaches the PMS side, and a check-in
// reaches the system as its record.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const VideoSystem = R"PY(
print('READY', flush=True)
time.sleep(0.3)
send_bid('01')
answer = wait_record('02')
print('ANSWER %d' % len(answer), flush=True)
send_bid('30101  28.01.9710:21:01-0001000017.900')
wait_record('10101  ')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using MenPtyLink = PtyLinkTest;

TEST_F(MenPtyLink, TheDateRequestIsAnsweredAChargePostedAndACheckInSent)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("MEN"), QString(), QStringLiteral("<PROT Layer2=\"LLC_BSC\" ReInit_On_ExpEnq=\"N\"/>")),
        VideoSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));
    ASSERT_TRUE(deviceOutput(QStringLiteral("ANSWER")).contains(QStringLiteral("ANSWER 18"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="1790")", R"(Date="970128")", R"(Time="102101")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"1\" "
                              "GuestName=\"Smith\" GuestDeparture=\"260131\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
