// The RIS driver over the BSC framing end to end on a pseudo-terminal pair:
// the real link controller with the layers the definitions create (the RIS
// driver, LLC_BSC, the serial transport) against a terminal scripted with
// pyserial that bids again half a second after the EOT of its first
// posting. The serial port hands over no bytes while its receive event is
// being handled, so the framing must not wait there for the EOT: the second
// bid is accepted at once and both postings reach the PMS side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// send_bid gives up after 5 s without the ACK of its ENQ or record.
const char *const Terminal = R"PY(
print('READY', flush=True)
time.sleep(0.3)
send_bid('30100010101354321000070,00000070,48000070,51')
time.sleep(0.5)
start = time.time()
send_bid('30100010102354322000010,00000020,00000030,00')
print('SECOND BID %.1f' % (time.time() - start), flush=True)
print('DONE', flush=True)
time.sleep(0.5)
)PY";

using RisBscPtyLink = PtyLinkTest;

TEST_F(RisBscPtyLink, ABidRightAfterTheEotOfTheLastExchangeIsAcceptedAtOnce)
{
    // The delivery's wait for the EOT is longer than the terminal waits for
    // an ACK.
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("RIS"), QString(),
                           QStringLiteral("<PROT Layer2=\"LLC_BSC\" ReInit_On_ExpEnq=\"N\"><LLC_BSC "
                                          "LLC_AlternatingACK=\"N\" LLC_ENQTimeOut=\"8000\"/></PROT>")),
        Terminal));
    const QString out = deviceOutput(QStringLiteral("DONE"));
    ASSERT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("SECOND BID 0."))) << out.toStdString();
    QStringList postings;
    SpinUntil(
        [&] {
            postings.clear();
            for (const QString &xml : host.toPms)
                if (xml.startsWith(QLatin1String("<PostSimple")))
                    postings.append(ActionText(xml));
            return postings.size() == 2;
        },
        10000);
    ASSERT_EQ(postings.size(), 2) << host.toPms.join(u'\n').toStdString();
    EXPECT_TRUE(postings[0].contains(QLatin1String(R"(RoomNum="101")"))) << postings[0].toStdString();
    EXPECT_TRUE(postings[1].contains(QLatin1String(R"(RoomNum="102")"))) << postings[1].toStdString();
    EXPECT_TRUE(postings[1].contains(QLatin1String(R"(TotalAmount="6000")"))) << postings[1].toStdString();
    endLink();
}

} // namespace
