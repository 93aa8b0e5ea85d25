// The Yale vending driver end to end over a pseudo-terminal pair: the real
// link controller with the BSC framing and the serial transport against a
// vending machine scripted with pyserial. Its guest inquiry reaches the PMS
// side, the PMS's guest list goes back as the machine's reply, and the sale
// that follows is posted on the guest's room.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const Machine = R"PY(
print('READY', flush=True)
time.sleep(0.3)
send_bid('011123456789012345')
reply = wait_record('012')
print('REPLY ' + reply, flush=True)
send_bid('013123456789012345030007')
print('DONE', flush=True)
time.sleep(1)
)PY";

using YavPtyLink = PtyLinkTest;

TEST_F(YavPtyLink, AnInquiryIsAnsweredFromTheGuestListAndTheSalePosted)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("YAV"), QString(),
                           QStringLiteral("<PROT Layer2=\"LLC_BSC\" ReInit_On_ExpEnq=\"N\"><LLC_BSC LLC_AlternatingACK=\"N\"/></PROT>")),
        Machine));
    const QString inquiry = toPms(QStringLiteral("PostInquiry"));
    EXPECT_TRUE(inquiry.contains(QStringLiteral("PostInformation=\"123456789012345\""))) << inquiry.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"011123456789012345\">"
                              "<PostListItem RoomNum=\"101\" GuestNum=\"4711\" NoPost=\"N\"/></PostList>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("REPLY 01212345678901234501"))) << out.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="300")", R"(SalesOutlet="7")", R"(WSNum="01")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    endLink();
}

} // namespace
