// The LDG driver end to end over a pseudo-terminal pair: the real link
// controller with the layers the definitions create (LDG driver, BMP
// framing, serial transport) against a head end scripted with pyserial.
// The link start sends the start record; the head end's charge reaches the
// PMS side with its request head and the PMS's answer goes back as its
// acknowledgement; a bill display is answered by the guest list and the bill
// the PMS side sends; the driver acknowledges a room status itself, and a
// check-in and a check-out reach the head end as numbered records, the
// check-out after the check-in's acknowledgement.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const HeadEnd = R"PY(
wait_record('00009999STRT')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('S0019999POST101   26PayTV Chn. B    925'))
wait_record('S0019999VER ')
port.write(frame('S0029999HSKP101   3 '))
wait_record('S0029999VER ')
port.write(frame('S6179999DISP101        1'))
wait_record('S6170000NAME101   1     Smith')
wait_record('S6170001ITEM0104Movie')
wait_record('S6179999BAL     1250')
wait_record('00019999CHKI101   ')
port.write(frame('00019999VER '))
wait_record('00029999CHKO101   ')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using LdgPtyLink = PtyLinkTest;

TEST_F(LdgPtyLink, AChargeABillAndACheckInAndOutGoBetweenTheHeadEndAndThePms)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("LDG"), QStringLiteral("<LDG LDG_DBSwap_Option=\"0\"/>"), QLatin1String(BmpWithoutEnq)),
        HeadEnd));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="925")", R"(ClearText="PayTV Chn. B")",
                             R"(PostNum="S0019999POST101   ")", R"(PostType="C")", R"(SalesOutlet="26")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" RoomNum=\"101\" AnswerStat=\"OK\" "
                              "PostNum=\"S0019999POST101   \"/>"),
               QOR5Form::PrioLink);
    const QString status = toPms(QStringLiteral("RoomEquipment"));
    EXPECT_TRUE(status.contains(QStringLiteral("RoomStatus=\"3\""))) << status.toStdString();

    const QString inquiry = toPms(QStringLiteral("PostInquiry"));
    EXPECT_TRUE(inquiry.contains(QStringLiteral("PostNum=\"S6179999DISP101   \""))) << inquiry.toStdString();
    const QString request = toPms(QStringLiteral("GuestBillRequest"));
    EXPECT_TRUE(request.contains(QStringLiteral("PostNum=\"S617\""))) << request.toStdString();
    form->Send(QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"S6179999DISP101   \">"
                              "<PostListItem RoomNum=\"101\" GuestNum=\"1\" GuestName=\"Smith\"/></PostList>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" RoomNum=\"101\" "
                              "GuestNum=\"1\" BalanceAmount=\"12.50\" PostNum=\"S617\" AnswerStat=\"OK\">"
                              "<GuestBillItem ItemDescription=\"Movie\" ItemAmount=\"12.50\" ItemdisplayFlag=\"1\" "
                              "Date=\"260104\"/></GuestBillBalance>"),
               QOR5Form::PrioLink);

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"1\"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"101\" GuestShareflag=\"N\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    // The check-out waited for the acknowledgement, not the whole time.
    EXPECT_LT(out.indexOf(QStringLiteral("REC 00019999CHKI")), out.indexOf(QStringLiteral("REC 00029999CHKO")));
    endLink();
}

} // namespace
