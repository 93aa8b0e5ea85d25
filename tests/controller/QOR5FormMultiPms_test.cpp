// What a device object serving two PMS objects does with their answers:
// guest inquiries merged, refused postings offered to the next PMS, cross
// postings, and one data resynchronisation for the device.
#include "MultiPmsRig.h"

#include "actions/AnswerStatus.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class MultiPmsTest : public HotelTest
{
protected:
    // A guest inquiry of workstation 7 at QOR1, sent to both PMS objects.
    void inquire(const QString &maxGuests = QString())
    {
        feed(QStringLiteral("QOR1"),
             record(QStringLiteral("PostInquirySchema_I"),
                    {{"WSNum", "7"}, {"PostInformation", "Smith"}, {"MaximumGuestsNum", maxGuests}}));
        ASSERT_EQ(reached(QStringLiteral("PostInquiry")), (QStringList{"PMS1", "PMS2"}));
    }
    // A posting answer; its schema names no workstation, so the PMS hands
    // it to every device object.
    QString answer(const char *status)
    {
        return record(QStringLiteral("PostAnswerSchema_O"), {{"AnswerStat", QString::fromLatin1(status)}});
    }
    QStringList toDevice(const QString &element) const { return sentTo(QStringLiteral("QOR1"), element); }
};

TEST_F(MultiPmsTest, AnswersToOneInquiryAreMergedOnceAllAreIn)
{
    struct Case
    {
        const char *what;
        QString first, second;
        QString maxGuests;
        QString element; // what the device gets
        int guests;
    };
    const Case cases[] = {
        {"answer and list", answer("NF"), guestList(3, {{"WSNum", "7"}}), {}, "PostList", 3},
        {"list and answer", guestList(3, {{"WSNum", "7"}}), answer("NF"), {}, "PostList", 3},
        {"two answers", answer("NF"), answer("NF"), {}, "PostAnswer", 0},
        {"4 and 5 guests, limit 6 of two PMS", guestList(4, {{"WSNum", "7"}}), guestList(5, {{"WSNum", "7"}}), {},
         "PostList", 6},
        {"4 and 4 guests, at most 5 asked", guestList(4, {{"WSNum", "7"}}), guestList(4, {{"WSNum", "7"}}), "5",
         "PostList", 5},
        // The number asked is rounded half to even; one beyond 32 bits cuts
        // no list.
        {"4 and 4 guests, 5.5 asked is 6", guestList(4, {{"WSNum", "7"}}), guestList(4, {{"WSNum", "7"}}), "5.5",
         "PostList", 6},
        {"4 and 4 guests, 6.5 asked is 6", guestList(4, {{"WSNum", "7"}}), guestList(4, {{"WSNum", "7"}}), "6.5",
         "PostList", 6},
        {"4 and 4 guests, a number beyond 32 bits asked", guestList(4, {{"WSNum", "7"}}),
         guestList(4, {{"WSNum", "7"}}), "1e10", "PostList", 8},
        // The limit is a ceiling: a first list beyond it takes no more.
        {"8 and 5 guests, limit 6", guestList(8, {{"WSNum", "7"}}), guestList(5, {{"WSNum", "7"}}), {}, "PostList", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build();
        inquire(c.maxGuests);
        clearSeen();
        feed(QStringLiteral("PMS1"), c.first);
        EXPECT_TRUE(toDevice(QStringLiteral("PostAnswer")).isEmpty() && toDevice(QStringLiteral("PostList")).isEmpty())
            << "held until the other PMS answers";
        feed(QStringLiteral("PMS2"), c.second);
        EXPECT_TRUE(toDevice(c.element == u"PostList" ? QStringLiteral("PostAnswer") : QStringLiteral("PostList")).isEmpty());
        const QStringList got = toDevice(c.element);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(guests(got[0]), c.guests) << got[0].toStdString();
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(MultiPmsTest, AnInquiryThatOnePmsLeavesUnansweredIsAnsweredAfterTheWait)
{
    build();
    inquire();
    clearSeen();
    feed(QStringLiteral("PMS1"), guestList(2, {{"WSNum", "7"}}));
    loop.pump(QOR5Form::MultiPmsMergeWaitMs - 3000);
    EXPECT_TRUE(toDevice(QStringLiteral("PostList")).isEmpty());
    loop.pump(4000);
    const QStringList got = toDevice(QStringLiteral("PostList"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(guests(got[0]), 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].object, u"QOR1");
    EXPECT_EQ(errors[0].number, Parse_ReqTimeOut);
    EXPECT_TRUE(errors[0].descr.contains(QStringLiteral("PMS2"))) << errors[0].descr.toStdString();

    // A late answer of the other PMS is not passed on: the device has its
    // answer. A later one is.
    clearSeen();
    feed(QStringLiteral("PMS2"), guestList(1, {{"WSNum", "7"}}));
    EXPECT_TRUE(toDevice(QStringLiteral("PostList")).isEmpty());
    EXPECT_TRUE(monHas(QStringLiteral("QOR1"), QStringLiteral("came after the merged answer")));
    feed(QStringLiteral("PMS2"), guestList(1, {{"WSNum", "7"}}));
    EXPECT_EQ(toDevice(QStringLiteral("PostList")).size(), 1);

    // Guests that carry no path number cannot route a posting: it goes to
    // the PMS objects in turn.
    clearSeen();
    feed(QStringLiteral("QOR1"),
         record(QStringLiteral("PostRequestSchema_I"), {{"WSNum", "7"}, {"TotalAmount", "5"}, {"PostListItemNum", "2"}}));
    EXPECT_EQ(reached(QStringLiteral("PostRequest")), QStringList{"PMS1"});
    EXPECT_TRUE(monHas(QStringLiteral("QOR1"), QStringLiteral("PostListItemNum=\"2\" for PosRef=\"WSNum=\"7\"\"")));
    EXPECT_TRUE(errors.empty());
}

TEST_F(MultiPmsTest, ANewInquiryOfTheWorkstationDropsTheAnswersHeldForItsLastOne)
{
    build();
    inquire();
    feed(QStringLiteral("PMS1"), guestList(5, {{"WSNum", "7"}}));
    clearSeen();
    inquire();
    feed(QStringLiteral("PMS1"), guestList(1, {{"WSNum", "7"}}));
    feed(QStringLiteral("PMS2"), guestList(1, {{"WSNum", "7"}}));
    const QStringList got = toDevice(QStringLiteral("PostList"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(guests(got[0]), 2);
    // Nothing is left waiting for the first inquiry.
    loop.pump(QOR5Form::MultiPmsMergeWaitMs + 1000);
    EXPECT_EQ(toDevice(QStringLiteral("PostList")).size(), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MultiPmsTest, ARefusedPostingIsOfferedToTheNextPms)
{
    struct Case
    {
        const char *what;
        const char *second; // PMS2's answer
        const char *status; // what the device gets
        QString paths;
    };
    const Case cases[] = {{"PMS2 takes it", "OK", "OK", {}}, {"both refuse", "NF", "NF", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build();
        feed(QStringLiteral("QOR1"), record(QStringLiteral("PostSimpleSchema_I"),
                                            {{"WSNum", "7"}, {"PostType", "1"}, {"PaymentMethod", "VISA"}}));
        ASSERT_EQ(reached(QStringLiteral("PostSimple")), QStringList{"PMS1"});
        clearSeen();
        feed(QStringLiteral("PMS1"), answer("NF"));
        EXPECT_TRUE(toDevice(QStringLiteral("PostAnswer")).isEmpty());
        EXPECT_EQ(reached(QStringLiteral("PostSimple")), QStringList{"PMS2"});
        EXPECT_TRUE(monHas(QStringLiteral("QOR1"), QStringLiteral("\"PostSimple\" was sent to PMS2 object")));
        feed(QStringLiteral("PMS2"), answer(c.second));
        const QStringList got = toDevice(QStringLiteral("PostAnswer"));
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(AttrOf(got[0], QStringLiteral("AnswerStat")), QString::fromLatin1(c.status));
        if (!c.paths.isEmpty())
            EXPECT_EQ(AttrOf(got[0], QStringLiteral("PathId")), c.paths);
    }
}

TEST_F(MultiPmsTest, ARefusedPostingThatCannotGoOnIsAnswered)
{
    build();
    feed(QStringLiteral("QOR1"),
         record(QStringLiteral("PostSimpleSchema_I"), {{"WSNum", "7"}, {"PostType", "1"}, {"PaymentMethod", "VISA"}}));
    clearSeen();
    // The device's schemas are gone: the posting cannot be made again.
    driver(QStringLiteral("QOR1")).in.ClearSchemaCache(QString());
    feed(QStringLiteral("PMS1"), answer("NF"));
    EXPECT_TRUE(reached(QStringLiteral("PostSimple")).isEmpty());
    const QStringList got = toDevice(QStringLiteral("PostAnswer"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(AttrOf(got[0], QStringLiteral("AnswerStat")), u"NF");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].object, u"QOR1");
    EXPECT_EQ(errors[0].action, u"Refusal sent to the device");
}

TEST_F(MultiPmsTest, AnAcceptedPostingIsCrossPostedToThePmsOfItsOutlet)
{
    struct Case
    {
        const char *what;
        const char *status;
        bool crossPosted;
    };
    const Case cases[] = {{"accepted", "OK", true}, {"refused", "NF", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build(WithAttrs(HotelConf(), {{QStringLiteral("QOR1"), QStringLiteral("AddXPost"), QStringLiteral("1")}}));
        feed(QStringLiteral("PMS1"), QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef6=\"VISA,20:21|ROOM\" RoomPayMethod=\"ROOM\"/>"));
        feed(QStringLiteral("PMS2"), QStringLiteral("<LinkPmsConf PathId=\"2\" DefRef6=\"CASH\"/>"));
        clearSeen();
        // A room posting of outlet 12 for path 1.
        feed(QStringLiteral("QOR1"), record(QStringLiteral("PostRequestSchema_I"), {{"WSNum", "7"},
                                                                                    {"TotalAmount", "5"},
                                                                                    {"GuestNum", "14711"},
                                                                                    {"SalesOutlet", "12"},
                                                                                    {"PaymentMethod", "ROOM"}}));
        ASSERT_EQ(reached(QStringLiteral("PostRequest")), QStringList{"PMS1"});
        clearSeen();
        feed(QStringLiteral("PMS1"), answer(c.status));
        ASSERT_EQ(toDevice(QStringLiteral("PostAnswer")).size(), 1);
        EXPECT_EQ(AttrOf(toDevice(QStringLiteral("PostAnswer"))[0], QStringLiteral("AnswerStat")),
                  QString::fromLatin1(c.status));
        const QStringList cross = sentTo(QStringLiteral("PMS2"), QStringLiteral("PostRequest"));
        if (!c.crossPosted) {
            EXPECT_TRUE(cross.isEmpty());
            continue;
        }
        ASSERT_EQ(cross.size(), 1);
        EXPECT_EQ(AttrOf(cross[0], QStringLiteral("PaymentMethod")), u"90");
        EXPECT_TRUE(AttrOf(cross[0], QStringLiteral("GuestNum")).isEmpty());
        EXPECT_TRUE(monHas(QStringLiteral("QOR1"),
                           QStringLiteral("AddXPost detected: add posting to PathId=\"2\" / PaymentMethod=\"90\"")));
        // The cross posting's answer stays with the controller.
        clearSeen();
        feed(QStringLiteral("PMS2"), answer("OK"));
        EXPECT_TRUE(toDevice(QStringLiteral("PostAnswer")).isEmpty());
        EXPECT_TRUE(monHas(QStringLiteral("QOR1"), QStringLiteral("AddXPost successful: PathId=\"2\" / PaymentMethod=\"90\"")));
    }
}

TEST_F(MultiPmsTest, TheGuestCheckOfACrossPostedCheckGoesToBothPms)
{
    // QOR1 takes the path number from the check number: check 1 is path 1.
    build(WithAttrs(HotelConf(), {{QStringLiteral("QOR1"), QStringLiteral("AddXPost"), QStringLiteral("2")},
                                  {QStringLiteral("QOR1"), QStringLiteral("GetPathId"), QStringLiteral("CheckNum")}}));
    feed(QStringLiteral("PMS1"), QStringLiteral("<LinkPmsConf PathId=\"1\" DefRef6=\"VISA,20:21|ROOM\" RoomPayMethod=\"ROOM\"/>"));
    feed(QStringLiteral("PMS2"), QStringLiteral("<LinkPmsConf PathId=\"2\" DefRef6=\"CASH\"/>"));
    feed(QStringLiteral("QOR1"), record(QStringLiteral("PostRequestSchema_I"), {{"WSNum", "7"},
                                                                                {"TotalAmount", "5"},
                                                                                {"CheckNum", "1"},
                                                                                {"SalesOutlet", "12"},
                                                                                {"PaymentMethod", "ROOM"}}));
    ASSERT_EQ(reached(QStringLiteral("PostRequest")), QStringList{"PMS1"});
    feed(QStringLiteral("PMS1"), answer("OK"));
    ASSERT_EQ(sentTo(QStringLiteral("PMS2"), QStringLiteral("PostRequest")).size(), 1);
    feed(QStringLiteral("PMS2"), answer("OK"));
    clearSeen();

    const QString check = record(QStringLiteral("GuestCheckdetailSchema_I"), {{"CheckNum", "1"}});
    feed(QStringLiteral("QOR1"), check);
    EXPECT_EQ(reached(QStringLiteral("GuestCheckdetail")), (QStringList{"PMS1", "PMS2"}));
    EXPECT_TRUE(monHas(QStringLiteral("QOR1"),
                       QStringLiteral("AddXGuestCheck detected: \"GuestCheckdetail\" was sent to PMS2 object")));
    EXPECT_TRUE(errors.empty());
    // Once: the cross posting is done with.
    clearSeen();
    feed(QStringLiteral("QOR1"), check);
    EXPECT_EQ(reached(QStringLiteral("GuestCheckdetail")), QStringList{"PMS1"});
}

TEST_F(MultiPmsTest, TheDeviceSeesOneDataResynchronisation)
{
    build();
    struct Step
    {
        const char *from;
        const char *element;
        int starts; // what QOR1 has been given so far
        int ends;
    };
    const Step steps[] = {
        {"PMS1", "DataresyncEnd", 0, 1}, // while none runs: passes, the count goes below 0
        {"PMS1", "DataresyncStart", 1, 1}, {"PMS2", "DataresyncStart", 1, 1}, {"PMS2", "DataresyncEnd", 1, 1},
        {"PMS1", "DataresyncEnd", 1, 2},   {"PMS2", "DataresyncStart", 2, 2},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.from) + " " + s.element);
        feed(QString::fromLatin1(s.from), record(QString::fromLatin1(s.element) + QStringLiteral("Schema_O"), {}));
        EXPECT_EQ(toDevice(QStringLiteral("DataresyncStart")).size(), s.starts);
        EXPECT_EQ(toDevice(QStringLiteral("DataresyncEnd")).size(), s.ends);
    }
}

} // namespace
