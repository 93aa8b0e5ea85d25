// The Toshiba CATV center and VDE drivers end to end over a pseudo-terminal
// pair: the real link controller with the layers the definitions create
// (TOV over the BMP framing, VDE over the BSC framing, the serial
// transport) against a head end scripted with pyserial. TOV: the start
// record "10", a charge and a resynchronisation request to the PMS side, a
// check-in as the TV-right record. VDE: a pay-bar charge, the bill view from
// the head end's request through the PMS's guest list and bill to the
// folio totals, and a check-in.
#include "drivers/common/PtyLinkTest.h"

#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

const char *const ToshibaCenter = R"PY(
wait_record('10')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('0800000000101991234'))
wait_record('0200003450012')
port.write(frame('20'))
print('DONE', flush=True)
time.sleep(0.5)
)PY";

const char *const VdeHeadEnd = R"PY(
print('READY', flush=True)
time.sleep(0.3)
send_bid('PAYBAR\r101\r960912\r12:34\rMinibar\r12,50\r')
send_bid('ROOMBILL?\r0012\r')
wait_record('ROOMBILL\r0012\r20.00\r0.00\r0.00\r3.00\r\r\r\r\r\r\r')
wait_record('CHECKIN\r0007\rRossi\rAnna\r')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using TovVdePtyLink = PtyLinkTest;

TEST_F(TovVdePtyLink, TheToshibaCenterPostsAChargeAndTakesACheckIn)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(SerialDeviceConfig(QStringLiteral("TOV"), QString(), QLatin1String(BmpWithoutEnq)), ToshibaCenter));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="1234")", R"(SalesOutlet="99")", R"(PostType="C")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"12\" GuestGroupNum=\"345\" "
                              "Tvright=\"1\"/>"),
               QOR5Form::PrioLink);
    EXPECT_TRUE(toPms(QStringLiteral("DataResync")).contains(QStringLiteral("RequestType=\"264\"")));
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

TEST_F(TovVdePtyLink, TheVdeHeadEndPostsAndShowsTheBillTotals)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(
            QStringLiteral("VDE"), QString(),
            QStringLiteral(
                "<PROT Layer2=\"LLC_BSC\" ReInit_On_ExpEnq=\"N\"><LLC_BSC LLC_AlternatingACK=\"N\"/></PROT>")),
        VdeHeadEnd));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="1250")", R"(ClearText="Minibar")", R"(Date="960912")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();

    ASSERT_FALSE(toPms(QStringLiteral("PostInquiry")).isEmpty()) << output.toStdString();
    // The request as the PMS gets it, to be given back in its answers.
    QString postNum;
    static const QRegularExpression attr(QStringLiteral("PostNum=\"([^\"]*)\""));
    for (const QString &xml : host.toPms)
        if (xml.startsWith(QLatin1String("<PostInquiry")))
            postNum = attr.match(xml).captured(1);
    ASSERT_TRUE(postNum.startsWith(QLatin1String("ROOMBILL?"))) << postNum.toStdString();
    form->Send(
        QStringLiteral("<PostList xmlns=\"x-schema:PostListSchema_O\" PostNum=\"%1\"><PostListItem RoomNum=\"12\" "
                       "GuestNum=\"99\" VideoRight=\"1\"/></PostList>")
            .arg(postNum),
        QOR5Form::PrioLink);
    const QString request = toPms(QStringLiteral("GuestBillRequest"));
    EXPECT_TRUE(request.contains(QStringLiteral("GuestNum=\"99\""))) << request.toStdString();
    form->Send(QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" RoomNum=\"12\" "
                              "GuestNum=\"99\" BalanceAmount=\"23\" PostNum=\"%1\">"
                              "<GuestBillItem ItemAmount=\"20.00\" ItemdisplayFlag=\"1\" FolioNum=\"1\"/>"
                              "<GuestBillItem ItemAmount=\"3.00\" ItemdisplayFlag=\"1\" FolioNum=\"9\"/>"
                              "</GuestBillBalance>")
                   .arg(postNum),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"7\" GuestNum=\"99\" "
                              "GuestName=\"Rossi\" GuestFirstname=\"Anna\" Tvright=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
