// Routing between the objects of a hotel with two PMS and three device
// objects: which object a record reaches, and the routing note the sender's
// monitor shows.
#include "MultiPmsRig.h"

#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class RouteTest : public HotelTest
{
};

struct RouteCase
{
    const char *what;
    QString from;
    QString xml;
    QStringList reaches; // the objects whose drivers get the record
    QString note;        // part of the sender's routing note, or empty
};

TEST_F(RouteTest, RecordsReachTheObjectsTheirAttributesName)
{
    auto rec = [](const char *schema, std::initializer_list<std::pair<const char *, QString>> attrs) {
        return HotelTest::record(QString::fromLatin1(schema), attrs);
    };
    const RouteCase cases[] = {
        {"known path number", "QOR1", rec("CpAuthorSchema_I", {{"PathId", "2"}, {"WSNum", "7"}}), {"PMS2"}, {}},
        {"path number translated by SetPathId2", "QOR1", rec("CpAuthorSchema_I", {{"PathId", "H2"}, {"WSNum", "7"}}),
         {"PMS2"}, {}},
        {"path number without its attribute", "QOR1", rec("CpAuthorSchema_I", {{"PathId", "3"}, {"WSNum", "7"}}),
         {"PMS1"}, QStringLiteral("No valid \"PathId3\"-Attribute in ")},
        {"path number 0 is no path number", "QOR1", rec("CpAuthorSchema_I", {{"PathId", "0"}, {"WSNum", "7"}}),
         {"PMS1", "PMS2"}, QStringLiteral("No routing possible")},
        {"path number from WSNum", "QOR2", rec("CpAuthorSchema_I", {{"WSNum", "2"}}), {"PMS2"}, {}},
        {"guest number prefix 1", "QOR1",
         rec("PostRequestSchema_I", {{"GuestNum", "12345"}, {"WSNum", "7"}, {"TotalAmount", "5"}}), {"PMS1"}, {}},
        {"guest number prefix 2", "QOR1",
         rec("PostRequestSchema_I", {{"GuestNum", "2345"}, {"WSNum", "7"}, {"TotalAmount", "5"}}), {"PMS2"}, {}},
        {"nothing to route by", "QOR1", rec("GuestCheckdetailSchema_I", {{"CheckNum", "77"}}), {"PMS1", "PMS2"},
         QStringLiteral("No routing possible, sending the record to all PMS objects")},
        {"inquiry without payment method goes to every alive PMS", "QOR1",
         rec("PostInquirySchema_I", {{"WSNum", "7"}, {"PostInformation", "Smith"}}), {"PMS1", "PMS2"}, {}},
        {"posting without tables goes to the first alive PMS", "QOR1",
         rec("PostSimpleSchema_I", {{"WSNum", "7"}, {"PostType", "1"}, {"PaymentMethod", "VISA"}}), {"PMS1"}, {}},
        // The request type's bits are those of its nearest whole number,
        // halves to the even one: bit 32 routes by the prefix of
        // PostInformation, and a type beyond 32 bits has no such bit.
        {"request type 31.5 is 32", "QOR1",
         rec("PostSimpleSchema_I",
             {{"WSNum", "7"}, {"PostType", "1"}, {"PostInformation", "2345"}, {"RequestType", "31.5"}}),
         {"PMS2"}, {}},
        {"request type 32.5 is 32", "QOR1",
         rec("PostSimpleSchema_I",
             {{"WSNum", "7"}, {"PostType", "1"}, {"PostInformation", "2345"}, {"RequestType", "32.5"}}),
         {"PMS2"}, {}},
        {"request type beyond 32 bits: a posting for the first alive PMS", "QOR1",
         rec("PostSimpleSchema_I",
             {{"WSNum", "7"}, {"PostType", "1"}, {"PostInformation", "2345"}, {"RequestType", "1e10"}}),
         {"PMS1"}, {}},
        {"PMS: workstation 8", "PMS1", rec("KeyRequestSchema_O", {{"WSNum", "8"}, {"KeyType", "1"}}), {"QOR2"}, {}},
        {"PMS: default device object", "PMS1", rec("KeyRequestSchema_O", {{"WSNum", "9"}, {"KeyType", "1"}}),
         {"QOR3"}, QStringLiteral("\"WSNum9\"-Attribute not found in ")},
        {"PMS: no routing attribute", "PMS1", rec("GuestInSchema_O", {{"GuestNum", "4711"}, {"DefRef0", "1"}}),
         {"QOR1", "QOR2", "QOR3"}, {}},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.what);
        build();
        const QString element = ElementOf(c.xml);
        feed(c.from, c.xml);
        EXPECT_EQ(reached(element), c.reaches);
        if (!c.note.isEmpty())
            EXPECT_TRUE(monHas(c.from, c.note)) << c.note.toStdString();
        for (const Seen &e : errors)
            if (e.number != Parse_ItemNotFound) // a device answer without its request
                ADD_FAILURE() << e.object.toStdString() << ": " << e.descr.toStdString();
    }
}

// The routing settings are kept between records and follow a change of
// the configuration while the objects run.
TEST_F(RouteTest, RoutingFollowsAChangeOfTheConfiguration)
{
    build();
    const QString keyRequest
        = record(QStringLiteral("KeyRequestSchema_O"), {{"WSNum", "8"}, {"KeyType", "1"}, {"RoomNum", "101"}});
    const QString cpAuthor = record(QStringLiteral("CpAuthorSchema_I"), {{"PathId", "1"}, {"WSNum", "2"}});
    feed(QStringLiteral("PMS1"), keyRequest);
    feed(QStringLiteral("QOR2"), cpAuthor);
    EXPECT_EQ(reached(QStringLiteral("KeyRequest")), QStringList{QStringLiteral("QOR2")});
    EXPECT_EQ(reached(QStringLiteral("CpAuthor")), QStringList{QStringLiteral("PMS2")});

    WriteConf(GetRootPath() + QStringLiteral("/PMS1"), QStringLiteral("RouteBy"), false, QStringLiteral("RoomNum"));
    WriteConf(GetRootPath() + QStringLiteral("/PMS1"), QStringLiteral("RoomNum101"), false, QStringLiteral("QOR1"));
    WriteConf(GetRootPath() + QStringLiteral("/QOR2"), QStringLiteral("GetPathId"), false, QStringLiteral("PathId"));
    clearSeen();
    feed(QStringLiteral("PMS1"), keyRequest);
    feed(QStringLiteral("QOR2"), cpAuthor);
    EXPECT_EQ(reached(QStringLiteral("KeyRequest")), QStringList{QStringLiteral("QOR1")});
    EXPECT_EQ(reached(QStringLiteral("CpAuthor")), QStringList{QStringLiteral("PMS1")});
}

TEST_F(RouteTest, APathNumberIsWrittenIntoTheRecord)
{
    build();
    feed(QStringLiteral("QOR2"), record(QStringLiteral("CpAuthorSchema_I"), {{"WSNum", "2"}}));
    const QStringList sent = sentTo(QStringLiteral("PMS2"), QStringLiteral("CpAuthor"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(AttrOf(sent[0], QStringLiteral("PathId")), u"2");
}

TEST_F(RouteTest, ARecordValueThatCannotNameAnAttributeIsReportedAndStillAnswered)
{
    // Device side: a guest number whose prefix is no path number goes to
    // the default object, which answers it.
    build();
    feed(QStringLiteral("QOR1"),
         record(QStringLiteral("PostRequestSchema_I"), {{"GuestNum", "A123"}, {"WSNum", "7"}, {"TotalAmount", "5"}}));
    EXPECT_EQ(reached(QStringLiteral("PostRequest")), QStringList{"PMS1"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].object, u"QOR1");
    EXPECT_EQ(errors[0].number, Parse_InvAttrValue);
    EXPECT_TRUE(errors[0].descr.contains(QStringLiteral("PathId=\"A\""))) << errors[0].descr.toStdString();

    // PMS side: a workstation that is no plain name is refused with a
    // local answer instead of being looked up.
    for (const char *ws : {"7 8", "../X", "7\"/>"}) {
        SCOPED_TRACE(ws);
        build();
        feed(QStringLiteral("PMS1"),
             record(QStringLiteral("KeyRequestSchema_O"), {{"WSNum", QString::fromLatin1(ws)}, {"KeyType", "1"}}));
        EXPECT_TRUE(reached(QStringLiteral("KeyRequest")).isEmpty());
        const QStringList answers = sentTo(QStringLiteral("PMS1"), QStringLiteral("KeyAnswer"));
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(AttrOf(answers[0], QStringLiteral("AnswerStat")), u"DN");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].number, Parse_InvAttrValue);
    }
}

TEST_F(RouteTest, APmsRecordForNoProcessIsAnsweredAndOneWithoutDestinationIsAnError)
{
    build();
    feed(QStringLiteral("PMS1"), record(QStringLiteral("KeyRequestSchema_O"), {{"WSNum", "5"}, {"KeyType", "1"}}));
    EXPECT_TRUE(reached(QStringLiteral("KeyRequest")).isEmpty());
    EXPECT_EQ(sentTo(QStringLiteral("PMS1"), QStringLiteral("KeyAnswer")).size(), 1);
    EXPECT_TRUE(monHas(QStringLiteral("PMS1"), QStringLiteral("\"NoProcess\" feature detected for WSNum=\"5\"")));
    EXPECT_TRUE(errors.empty());

    // PMS2 has neither WSNum9 nor a default.
    build();
    feed(QStringLiteral("PMS2"), record(QStringLiteral("KeyRequestSchema_O"), {{"WSNum", "9"}, {"KeyType", "1"}}));
    EXPECT_TRUE(reached(QStringLiteral("KeyRequest")).isEmpty());
    EXPECT_TRUE(monHas(QStringLiteral("PMS2"), QStringLiteral("Processing impossible")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Config_InvValue);
    EXPECT_TRUE(errors[0].descr.startsWith(QStringLiteral("\"WSNum9\"-Attribute and \"WSNumX\"-Attribute not found in ")))
        << errors[0].descr.toStdString();
}

TEST_F(RouteTest, TheLinkStateOfAnotherObjectIsReadByName)
{
    build();
    EXPECT_EQ(form(QStringLiteral("QOR1")).GetObjLinkState(QStringLiteral("PMS2")), LinkAlive);
    form(QStringLiteral("PMS2")).SetLinkAllow(LinkCommOn);
    EXPECT_EQ(form(QStringLiteral("QOR1")).GetObjLinkState(QStringLiteral("PMS2")),
              form(QStringLiteral("PMS2")).LinkState());
    EXPECT_NE(form(QStringLiteral("PMS2")).LinkState(), LinkAlive);
    EXPECT_EQ(form(QStringLiteral("QOR1")).GetObjLinkState(QStringLiteral("XYZ1")), LinkCommOff);
    EXPECT_EQ(form(QStringLiteral("QOR1")).GetObjLinkState(QStringLiteral("PMS9")), LinkCommOff);

    // A PMS that is not alive is left out of the posting's route.
    feed(QStringLiteral("QOR1"),
         record(QStringLiteral("PostInquirySchema_I"), {{"WSNum", "7"}, {"PostInformation", "Smith"}}));
    EXPECT_EQ(reached(QStringLiteral("PostInquiry")), QStringList{"PMS1"});
}

} // namespace
