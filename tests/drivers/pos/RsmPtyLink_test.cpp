// The RSM driver end to end: the real link controller with the layers the
// definitions create (RSM driver, BMP framing, serial transport) on the Qt
// event loop, over a pseudo-terminal pair made by socat, against an RSM POS
// scripted in Python with pyserial. The link starts with the driver's
// enquiry, the POS's check reaches the PMS side as PostSimple and is
// acknowledged once the PMS accepted it, and a check-in goes to the POS as a
// numbered guest record. Skipped when socat or pyserial is missing.
#include "drivers/common/PtyLinkTest.h"
#include "drivers/pos/PosBmpLink.h"

using namespace qor;
using namespace qortest;

namespace {

// The POS: waits for the enquiry of the link start, sends its check, then
// waits for the acknowledgement and the guest record.
const char *const PosScript = R"PY(
wait_record('EQ')
port.write(frame('CT101  4711   0302150012340000012500000000000000003007'))
wait_record('RM07')
wait_record('AD101')
time.sleep(0.2)
print('DONE', flush=True)
)PY";

using RsmPtyLinkTest = PtyLinkTest;

TEST_F(RsmPtyLinkTest, ACheckIsPostedAndAcknowledgedAndACheckInReachesThePos)
{
    ASSERT_NO_FATAL_FAILURE(startLink(PosBmpLinkConfig(QStringLiteral("RSM")), PosScript));

    const QString posting = toPms(QStringLiteral("PostSimple"));
    ASSERT_FALSE(posting.isEmpty()) << deviceOutput(QStringLiteral("never")).toStdString();
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="1550")", R"(PostNum="07")", R"(CheckNum="001234")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" PostNum=\"07\" AnswerStat=\"OK\"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"4711\" "
                              "GuestName=\"Miller\" GuestDeparture=\"260110\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    ASSERT_TRUE(output.contains(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC EQ00"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC RM07"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC AD101  4711   Miller          0260110140001")))
        << output.toStdString();
    endLink();
}

} // namespace
