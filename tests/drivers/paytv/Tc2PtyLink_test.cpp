// The Telecentre driver end to end over a pseudo-terminal pair: the real
// link controller with the layers the definitions create (TC2 driver, FDX
// framing, serial transport) against a pay-TV system scripted with
// pyserial. The link start sends "003"; the system's charge reaches the PMS
// side; a check-in reaches the system as its record; the system's bill-view
// request goes to the PMS and the PMS's bill comes back as the bill records;
// the system's enquiry "005" is answered with "003" through the
// controller's send road.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const TvSystem = R"PY(
wait_record('003')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('520101     99      011002paytv test               20060330094900'))
wait_record('100101     99      Smith')
port.write(frame('300101     99      1'))
wait_record('301101     99              1')
wait_record('302101     99      1MB 20260104       12.50Bar')
wait_record('303101     99      1        12.5000001')
port.write(frame('005'))
wait_record('003')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using Tc2PtyLink = PtyLinkTest;

TEST_F(Tc2PtyLink, AChargeACheckInABillViewAndAnEnquiry)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("TC2"), QStringLiteral("<TC2 TC2_Version=\"3\" BillViewMultiply=\"1\"/>"),
                           QStringLiteral("<PROT Layer2=\"LLC_FDX\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\">"
                                          "<LLC_FDX/></PROT>")),
        TvSystem));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    EXPECT_EQ(
        posting.toStdString(),
        R"(<PostSimple ClearText="paytv test" Date="060330" MinibarArtNum="1" MinibarArticle="1002" PostType="M" RoomNum="101" Time="094900"/>)");
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"99\" "
                              "GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    EXPECT_EQ(toPms(QStringLiteral("GuestBillRequest")).toStdString(),
              R"(<GuestBillRequest GuestNum="99" RoomNum="101"/>)");
    form->Send(QStringLiteral("<GuestBillBalance xmlns=\"x-schema:GuestBillBalanceSchema_O\" RoomNum=\"101\" "
                              "GuestNum=\"99\" BalanceAmount=\"12.50\" AnswerStat=\"OK\">"
                              "<GuestBillItem ItemAmount=\"12.50\" ItemdisplayFlag=\"1\" ItemDescription=\"Bar\" "
                              "DepartmentCode=\"MB\" Date=\"260104\"/></GuestBillBalance>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
