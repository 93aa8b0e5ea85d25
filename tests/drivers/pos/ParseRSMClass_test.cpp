// The RSM point-of-sale driver on the rig: guest records with their
// sequence numbers, the database swap, checks to PostSimple and their
// acknowledgement only once the PMS accepted them, the POS's error records
// and enquiries, the hold of a numbered record while the POS acknowledged a
// number ahead (on the virtual clock), the alive enquiry every minute and
// the link start.
#include "drivers/common/DriverRig.h"

#include "core/EventLoop.h"
#include "drivers/pos/ParseRSMClass.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Joins the records into one text, so that a failed comparison prints them legibly. An empty list
// gives an empty text, which the cases without a record are compared with.
std::string Shown(const QStringList &records)
{
    return records.join(QStringLiteral("|")).toStdString();
}

class RsmTest : public DriverRig
{
protected:
    void startWith(const QString &attrs = QString())
    {
        start(QStringLiteral("RSM"), RegisterPosDrivers, attrs);
        // The cast holds because RSM was just started. The pointer is only borrowed from driver,
        // so it is taken anew after each start.
        rsm = static_cast<ParseRSMClass *>(driver.get());
    }
    QStringList sendDoc(const char *xml) { return send(SchemaDoc(xml)); }
    ParseRSMClass *rsm = nullptr;
};

TEST_F(RsmTest, GuestRecordsCarryTheNextSequenceNumber)
{
    struct Case
    {
        const char *doc;
        // The record without its two-digit number; empty where nothing may be sent.
        const char *record;
    };
    // The room is cut or filled to 5 characters, the guest number to 7 and the name to 16. A
    // departure of 2601 is filled up to 260100, and a missing one becomes the current day, 260105.
    // Class of service 0 turns a check-in into the DF record of a check-out, and with SwapFlag "Y"
    // either kind of DF is left out.
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101" GuestNum="4711" GuestName="Miller" GuestFormattedname="Mr Miller" GuestDeparture="260110"/>)",
         "AD101  4711   Mr Miller       02601101400"},
        {R"(<GuestdataChange RoomNum="1234567890" GuestNum="G1" GuestName="Smith" GuestDeparture="2601"/>)",
         "AD12345G1     Smith           02601001400"},
        {R"(<GuestIn RoomNum="101" GuestNum="4711"/>)", "AD101  4711                   02601051400"},
        {R"(<GuestIn RoomNum="101" GuestNum="4711" ClassofService="0"/>)", "DF101  4711   "},
        {R"(<GuestIn RoomNum="101" GuestNum="4711" ClassofService="0" SwapFlag="Y"/>)", ""},
        {R"(<GuestOut RoomNum="101" GuestNum="4711"/>)", "DF101  4711   "},
        {R"(<GuestOut RoomNum="101" GuestNum="4711" SwapFlag="N"/>)", "DF101  4711   "},
        {R"(<GuestOut RoomNum="101" GuestNum="4711" SwapFlag="Y"/>)", ""},
    };
    startWith();
    int number = 0;
    for (const Case &c : cases) {
        const QString record = QString::fromUtf8(c.record);
        // Only a record that goes out advances the count, so the eight cases end at 06. If a
        // suppressed record used up a number, the cases after it would fail.
        const QStringList expected
            = record.isEmpty() ? QStringList()
                               : QStringList{record + QStringLiteral("%1").arg(++number, 2, 10, QLatin1Char('0'))};
        EXPECT_EQ(Shown(sendDoc(c.doc)), Shown(expected)) << c.doc;
    }
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(RsmTest, SequenceNumbersTheSwapAndTheEnquiry)
{
    startWith();
    for (int i = 0; i < 5; ++i)
        sendDoc(R"(<GuestOut RoomNum="101"/>)");
    // The enquiry carries the current number without advancing it.
    EXPECT_EQ(Shown(sendDoc(R"(<DataThrough Cryptogram="EQ"/>)")), Shown({QStringLiteral("EQ05")}));
    // An enquiry that already has a number goes out as it is; only the bare "EQ" gets the current
    // one.
    EXPECT_EQ(Shown(sendDoc(R"(<DataThrough Cryptogram="EQ01"/>)")), Shown({QStringLiteral("EQ01")}));
    // The start of the swap still takes the next number, 06, and sets the count back to 0
    // afterwards. The first guest record of the swap is therefore 01.
    EXPECT_EQ(Shown(sendDoc(R"(<DataresyncStart/>)")), Shown({QStringLiteral("DB06")}));
    EXPECT_EQ(rsm->sequenceNumber(), 0);
    EXPECT_EQ(Shown(sendDoc(R"(<GuestOut RoomNum="101"/>)")), Shown({QStringLiteral("DF101         01")}));
    EXPECT_EQ(Shown(sendDoc(R"(<DataresyncEnd/>)")), Shown({QStringLiteral("XF02")}));
    // Two numbers are used since the reset, so 97 more records bring the count to 99. The next one
    // wraps to 00, as the number has only two digits.
    for (int i = 0; i < 97; ++i)
        sendDoc(R"(<GuestOut RoomNum="101"/>)");
    EXPECT_EQ(Shown(sendDoc(R"(<DataresyncEnd/>)")), Shown({QStringLiteral("XF00")}));
    EXPECT_TRUE(sendDoc(R"(<KeyRequest KeyType="1"/>)").isEmpty());
}

TEST_F(RsmTest, AChargedCheckIsPostedAndAcknowledgedOnlyWhenAccepted)
{
    startWith();
    // After room and guest come outlet 03, covers 02, serving time 15 and check 001234. The 07 at
    // the end becomes PostNum, the number by which the POS expects its acknowledgement.
    const QString check = QStringLiteral("CT101  4711   0302150012340000012500000000000000003007");
    const QStringList posted = receive(check);
    // TotalAmount is added up from the subtotals, 1250 + 300 = 1550. The check stays
    // unacknowledged until the PMS's answer arrives.
    EXPECT_EQ(
        Shown(posted),
        Shown({ActionText(QStringLiteral(
            R"(<PostSimple RoomNum="101" GuestNum="4711" SalesOutlet="03" Covers="2" ServingTime="15" CheckNum="001234" Subtotal1="1250" Subtotal3="300" TotalAmount="1550" PostNum="07" PostType="C" Date="260105" Time="120000"/>)"))}));
    const QStringList noCovers = receive(QStringLiteral("CT101  4711   0300150012340000012500000000000000003008"));
    ASSERT_EQ(noCovers.size(), 1);
    // Covers of 00 are passed on as 0 and not left out.
    EXPECT_TRUE(noCovers.first().contains(QStringLiteral(R"(Covers="0")"))) << noCovers.first().toStdString();
    EXPECT_EQ(Shown(sendDoc(R"(<PostAnswer PostNum="07" AnswerStat="OK"/>)")), Shown({QStringLiteral("RM07")}));
    // A refused check is not acknowledged as taken.
    EXPECT_TRUE(sendDoc(R"(<PostAnswer PostNum="07" AnswerStat="NG" ClearText="Room closed"/>)").isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Posting 07 refused by the PMS (NG): Room closed")));
    // An empty status is not an acceptance, so no RM goes out for it either.
    EXPECT_TRUE(sendDoc(R"(<PostAnswer PostNum="07" AnswerStat=""/>)").isEmpty());
}

TEST_F(RsmTest, ErrorRecordsEnquiriesAndSwapRequestsOfThePos)
{
    startWith();
    // The text is filled to 43 characters because the record is read by position, with its number
    // 12 in the last two.
    const QString error
        = QStringLiteral("ER") + QStringLiteral("Printer out of paper").leftJustified(43) + QStringLiteral("12");
    EXPECT_EQ(Shown(receive(error)),
              Shown({ActionText(QStringLiteral(
                  R"(<RoomEquipment ClearText="2026.01.05  12:00:00 : Printer out of paper" PrinterPort="0"/>)"))}));
    // No answer of the PMS is awaited for an error record, so its acknowledgement is queued at
    // once, unlike that of a check.
    EXPECT_EQ(Shown(queued()), Shown({QStringLiteral("RM12")}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Wrote record to queue: RM12")));
    host.queued.clear();
    EXPECT_TRUE(receive(QStringLiteral("EQ17")).isEmpty());
    // The enquiry waits in the queue without a number, and the POS's own 17 is not repeated.
    EXPECT_EQ(Shown(queued()), Shown({QStringLiteral("EQ")}));
    EXPECT_EQ(Shown(receive(QStringLiteral("DB"))),
              Shown({ActionText(QStringLiteral(R"(<DataResync RequestType="264" Date="260105" Time="120000"/>)"))}));
    // An unknown type and records cut short are passed over without an action.
    for (const char *other : {"XX12", "R", "CX"})
        EXPECT_TRUE(receive(QString::fromUtf8(other)).isEmpty()) << other;
}

TEST_F(RsmTest, ARecordWaitsWhileThePosAcknowledgedANumberAhead)
{
    startWith();
    // The option is the longest wait in seconds. It is set before reinit so that the driver works
    // with it.
    setOption(QStringLiteral("_CheckSeqNum"), QStringLiteral("60"));
    reinit();
    for (int i = 0; i < 5; ++i)
        sendDoc(R"(<GuestOut RoomNum="101"/>)");
    // Five records are out, so the next would be 06. An acknowledgement of 08 is ahead of that and
    // holds the record back.
    receive(QStringLiteral("RM08"));
    // Released by the POS's acknowledgement of 05 during the wait.
    const qint64 start = loop.monotonicMs();
    // The acknowledgement is posted before sending, because sendDoc returns only once the record
    // is released. The wait runs the event loop, which delivers the posted call.
    EventLoop::current().post([this] { driver->Received(QStringLiteral("RM05")); });
    EXPECT_EQ(Shown(sendDoc(R"(<GuestOut RoomNum="101"/>)")), Shown({QStringLiteral("DF101         06")}));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Sending delayed due to sequence error: 8/6")));
    EXPECT_LT(loop.monotonicMs() - start, 1000);
    // Without an acknowledgement it goes out after the configured wait.
    receive(QStringLiteral("RM09"));
    const qint64 held = loop.monotonicMs();
    EXPECT_EQ(Shown(sendDoc(R"(<GuestOut RoomNum="101"/>)")), Shown({QStringLiteral("DF101         07")}));
    // Number 07 is held by the 09, and with nothing to release it the full 60 seconds pass on the
    // virtual clock.
    EXPECT_GE(loop.monotonicMs() - held, 60000);
    // A "DB" of the POS releases at once; a number exactly 50 ahead holds nothing.
    receive(QStringLiteral("RM58"));
    const qint64 fifty = loop.monotonicMs();
    sendDoc(R"(<GuestOut RoomNum="101"/>)");
    // The next number is 08, and 58 - 8 = 50 is no longer taken as ahead. With numbers that wrap
    // at 99, a distance this large could as well lie behind.
    EXPECT_LT(loop.monotonicMs() - fifty, 1000);
    receive(QStringLiteral("RM12"));
    const qint64 swap = loop.monotonicMs();
    // Here 12 is ahead of 09, so the record would wait if the POS did not ask for the swap.
    EventLoop::current().post([this] { driver->Received(QStringLiteral("DB")); });
    sendDoc(R"(<GuestOut RoomNum="101"/>)");
    EXPECT_LT(loop.monotonicMs() - swap, 1000);
}

TEST_F(RsmTest, TheLinkStartsWithAnEnquiryAndStaysWatched)
{
    startWith();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // No record has been numbered yet, so the enquiry that opens the link carries 00.
    EXPECT_EQ(Shown(sink.sent), Shown({QStringLiteral("EQ00")}));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received.first().startsWith(QStringLiteral("<LinkDescription")));
    EXPECT_TRUE(ActionText(sink.received.first()).contains(QStringLiteral(R"(VerNum="1.1")")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // LinkDescription comes first and LinkAlive last, with ten actions between them.
    EXPECT_EQ(sink.received.size(), 2 + 10);

    // A refused enquiry with a framing that gives up at once: no LinkAlive.
    sink.sendResultBits = 4;
    host.reInitOnExpEnq = 2;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_FALSE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Both settings go back to 0, so that the sends below succeed again.
    sink.sendResultBits = 0;
    host.reInitOnExpEnq = 0;

    // LinkAlive below Start asks for the link start and the database swap,
    // then the enquiry goes out every minute.
    send(QStringLiteral("<LinkAlive/>"));
    // The link state is still the one requested at the start, so both the link start and the swap
    // are asked for.
    EXPECT_EQ(RootNames(sink.received), (QStringList{QStringLiteral("LinkStart"), QStringLiteral("DataResync")}));
    host.linkState = LinkAlive;
    host.queued.clear();
    // Just past one minute gives the first enquiry. At 91 seconds there is still only one, and at
    // 122 the second has come.
    loop.advance(61000);
    EXPECT_EQ(Shown(queued()), Shown({QStringLiteral("EQ")}));
    loop.advance(30000);
    EXPECT_EQ(queued().size(), 1);
    loop.advance(31000);
    EXPECT_EQ(queued().size(), 2);
    // Alive again: only the swap; with the option "N" not even that.
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("DataResync")});
    setOption(QStringLiteral("_DbSwapAtStartup"), QStringLiteral("N"));
    reinit();
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_TRUE(sink.received.isEmpty());
    // In this state the end of the link is told to the POS with CD and reported back as LinkEnd.
    host.linkState = LinkEndReq;
    EXPECT_EQ(Shown(send(QStringLiteral("<LinkEnd/>"))), Shown({QStringLiteral("CD")}));
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkEnd")});
}

} // namespace
