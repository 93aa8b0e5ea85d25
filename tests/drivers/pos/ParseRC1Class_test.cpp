// The Remanco and Omron point-of-sale driver on the rig: the enquiries
// answered through the send road, inquiries and postings of "*"-ended
// fields, void postings, Omron postings by payment method, and the answers.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A posting head (date 260105, time 1405, outlet 1, check 4711, user 007)
// and the fields.
QString Posting(const QString &fields)
{
    // The literals line up with the head the driver reads by position up to the first "*": 1405 is
    // raised as Time 140500, and 4711 returns both in CheckNum and inside PostNum. Everything
    // after that star is counted as "*"-ended fields, so a test varies only those.
    return QStringLiteral("03") + QStringLiteral("260105") + QStringLiteral("1405") + QStringLiteral("1")
           + QStringLiteral("4711") + QStringLiteral("007") + u'*' + fields;
}

class Rc1Test : public DriverRig
{
protected:
    void SetUp() override
    {
        // Table 9999 marks a posting as void for this driver, which the void case further down
        // relies on. "_" is the umlaut flag that one of the guest names below contains.
        start(QStringLiteral("RC1"), RegisterPosDrivers,
              QStringLiteral("RC1_UmlauteFlag=\"_\" RC1_TableNumForVoidPostings=\"9999\""));
    }
    // Gives the one action a record raised. With none or several it gives a text such as "(0
    // actions)", so that the contains checks fail with a readable message instead of indexing an
    // empty list.
    QString posted(const QString &record)
    {
        const QStringList raised = receive(record);
        return raised.size() == 1 ? raised[0] : QStringLiteral("(%1 actions)").arg(raised.size());
    }
};

TEST_F(Rc1Test, EnquiriesAreAnsweredThroughTheSendRoad)
{
    const std::pair<const char *, const char *> cases[] = {{"*", "*"}, {"00", "50*"}, {"05", "55*"}};
    for (const auto &[in, out] : cases) {
        // The queue keeps what earlier records left there, so it is emptied for each case to leave
        // only this answer to compare.
        host.queued.clear();
        EXPECT_TRUE(receive(QLatin1String(in)).isEmpty());
        EXPECT_EQ(queued(), QStringList{QLatin1String(out)}) << in;
        EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Write to send queue: ") + QLatin1String(out)));
    }
    // The text of a DataThrough goes out as it stands, so an answer that is already complete gets
    // no second star.
    EXPECT_EQ(send(QStringLiteral(R"(<DataThrough Cryptogram="50*"/>)")), QStringList{QStringLiteral("50*")});
}

TEST_F(Rc1Test, InquiriesAndPostingsOfTheSystemGoToThePms)
{
    // PostNum keeps the record without its closing star. The answer to the PMS's list is built
    // from it later, so the leading 02 has to survive.
    EXPECT_EQ(receive(QStringLiteral("02101*")),
              QStringList{QStringLiteral(
                  R"(<PostInquiry MaximumGuestsNum="4" PostInformation="101" PostNum="02101" RequestType="12"/>)")});
    // The "I/" in front of the name is dropped before the name becomes PostInformation. value(0)
    // gives an empty string when nothing was raised, so the check fails rather than crashes.
    EXPECT_TRUE(receive(QStringLiteral("02I/SMITH*")).value(0).contains(QStringLiteral("PostInformation=\"SMITH\"")));
    // The name field is 13 characters wide, with the guest's number in the last one: "SMITH",
    // seven blanks and 2 give GuestName SMITH and item 2. Subtotal1 is the total without the tip,
    // 900 - 130 = 770, and table 0003 loses its zeros. PostNum joins 03, check, room, tip and
    // total.
    EXPECT_EQ(
        posted(Posting(QStringLiteral("101*SMITH       2*130*900**0003*"))),
        QStringLiteral(
            R"(<PostRequest CheckNum="4711" Date="260105" GuestName="SMITH" PostInformation="101" PostListItemNum="2" )"
            R"(PostNum="03*4711*101*130*900" PostType="C" RequestType="12" SalesOutlet="1" Subtotal1="770" )"
            R"(TableNum="3" Time="140500" Tip="130" TotalAmount="900" UserID="007"/>)"));
    struct Case
    {
        const char *line;
        const char *item;
        const char *name; // nullptr: no GuestName
    };
    // A name without a digit at its end means guest 1. A number before the slash is taken as a
    // room and cut off, so 12/SMITH gives SMITH, while the letter in A/SMITH leaves the name
    // whole. The name with "_" still selects guest 2 but is not passed on as a name.
    const Case cases[] = {
        {"SMITH", "1", "SMITH"}, {"MUELLER_2", "2", nullptr}, {"12/SMITH", "1", "SMITH"}, {"A/SMITH", "1", "A/SMITH"}};
    for (const Case &c : cases) {
        const QString raised = posted(Posting(QStringLiteral("101*%1*130*900**3*").arg(QLatin1String(c.line))));
        EXPECT_TRUE(raised.contains(QStringLiteral("PostListItemNum=\"%1\"").arg(QLatin1String(c.item))))
            << raised.toStdString();
        if (c.name)
            EXPECT_TRUE(raised.contains(QStringLiteral("GuestName=\"%1\"").arg(QLatin1String(c.name))))
                << raised.toStdString();
        else
            EXPECT_FALSE(raised.contains(QStringLiteral("GuestName"))) << raised.toStdString();
    }
    // A void posting is passed on negated.
    const QString voided = posted(Posting(QStringLiteral("101*SMITH*130*900**9999*")));
    // Total and tip change sign together, so the subtotal stays their difference: -900 - (-130) =
    // -770.
    for (const char *part : {R"(TotalAmount="-900")", R"(Tip="-130")", R"(Subtotal1="-770")"})
        EXPECT_TRUE(voided.contains(QLatin1String(part))) << part << " in " << voided.toStdString();
    // The fourth field is required.
    EXPECT_TRUE(receive(Posting(QStringLiteral("101*SMITH*130"))).isEmpty());
    // Asserted rather than expected, because the next check indexes the first error.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error, record will be ignored, mandatory fields are missing."));
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Required field is missing. Record will be ignored.")));
}

TEST_F(Rc1Test, OmronPostingsNotPaidToTheRoomGoByPaymentMethod)
{
    // Starts another driver in place of the one from SetUp. With the room payment method left
    // empty, payment 01 does not count as charged to the room.
    start(QStringLiteral("OMR"), RegisterPosDrivers, QStringLiteral("OMR_RoomPaymethod=\"\""));
    // Fields 7 to 24: covers 2, subtotals 500, 300, 100, service 0, tax 70, payment 01.
    const QString tail = QStringLiteral("2*0*0*0*500*300*100*0*0*0*70*0*0*0*0*0*0*01*");
    // The total in field 4 matches the fields of the tail: 500 + 300 + 100 + 70 = 970. Payment 01
    // is raised as PaymentMethod 1, without its zero.
    const QString byPayment = posted(Posting(QStringLiteral("101*SMITH 1*0*970**3*") + tail));
    for (const char *part : {R"(RequestType="1")", R"(PaymentMethod="1")", R"(Covers="2")", R"(Subtotal1="500")",
                             R"(Subtotal3="100")", R"(Tax1="70")"})
        EXPECT_TRUE(byPayment.contains(QLatin1String(part))) << part << " in " << byPayment.toStdString();
    // The posting does name SMITH, but a posting that goes by payment method leaves the guest out.
    EXPECT_FALSE(byPayment.contains(QStringLiteral("GuestName")));
    // The PMS's list of room payment methods replaces the empty option while the link runs. 01
    // matches the 1 in "1,9", so the same posting now goes to the room with its guest.
    send(QStringLiteral(R"(<LinkPmsConf RoomPayMethod="1,9"/>)"));
    const QString toRoom = posted(Posting(QStringLiteral("101*SMITH 1*0*970**3*") + tail));
    EXPECT_TRUE(toRoom.contains(QStringLiteral("RequestType=\"12\""))) << toRoom.toStdString();
    EXPECT_TRUE(toRoom.contains(QStringLiteral("GuestName=\"SMITH\"")));
    // The link start is answered in this state, so it is set before the record is sent. The two
    // drivers differ here in the RequestType of their first action, 1025 for OMR and 1024 for RC1.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"1025\""))) << sink.received[0].toStdString();
    start(QStringLiteral("RC1"), RegisterPosDrivers);
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"1024\""))) << sink.received[0].toStdString();
}

TEST_F(Rc1Test, ThePmsAnswersBecomeTheSystemsRecords)
{
    const QString items = QStringLiteral(
        R"(<PostListItem RoomNum="101" GuestName="Smith"/><PostListItem RoomNum="101" GuestName="Jones"/>)");
    const QString list = QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)");
    // The names go out in capitals. The first fills 13 characters, the second 12 with its number 2
    // in the thirteenth, which is the place where a posting carries the guest's number back.
    EXPECT_EQ(send(list.arg(QStringLiteral("02101"), items)),
              QStringList{QStringLiteral("52101*") + QStringLiteral("SMITH").leftJustified(13) + u'*'
                          + QStringLiteral("JONES").leftJustified(12) + QStringLiteral("2*")});
    // Asked by name, the list shows the room before each name. This is the same "101/SMITH" form
    // whose room is cut off again when it returns in a posting.
    EXPECT_TRUE(
        send(list.arg(QStringLiteral("02SMITH"), items)).value(0).startsWith(QStringLiteral("52SMITH*101/SMITH")));
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    // An accepted posting returns its PostNum with 03 turned into 53, so the system can match
    // check, room and amounts.
    EXPECT_EQ(send(answer.arg(QStringLiteral("03*4711*101*130*900"), QStringLiteral(R"(AnswerStat="OK")"))),
              QStringList{QStringLiteral("53*4711*101*130*900")});
    // A posting the PMS refuses is refused to the system.
    EXPECT_EQ(send(answer.arg(QStringLiteral("03*4711*101*130*900"),
                              QStringLiteral(R"(AnswerStat="CO" ClearText="Credit limit")"))),
              QStringList{QStringLiteral("51") + QStringLiteral("CREDIT LIMIT").leftJustified(15) + u'*'});
    // An inquiry is answered by the list, so a bare OK for an 02 record sends nothing.
    EXPECT_TRUE(send(answer.arg(QStringLiteral("02101"), QStringLiteral(R"(AnswerStat="OK")"))).isEmpty());
}

} // namespace
