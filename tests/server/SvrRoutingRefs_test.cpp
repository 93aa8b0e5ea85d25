// The routing references of workstation requests: one per outstanding
// request, found by the answer and gone with it, expiring, capped and
// cleared at link end.
#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "layers/ParseMainClass.h"
#include "RecordingDriverEvents.h"
#include "server/SvrRoutingRefs.h"
#include "support/LayerTestKit.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

using DriverEvents = RecordingDriverEvents;

// Builds the record a workstation request would arrive as. WSNum, SequenceNum and KeyCoder are set
// even when the caller passes "", so a link record holds the three members with empty text instead
// of lacking them.
ActionValue Request(const char *action, const char *wsNum, const char *seq, const char *keyCoder = "")
{
    ActionRecord rec = ActionRecord::create(QStringLiteral("Qor_Gbl_Action")).value();
    // Requests towards the device side; link records carry their own name.
    const QString name = QString::fromLatin1(action);
    // "GuestIn" becomes "Qor_In_Action_GuestIn", while "LinkAlive" and "LinkStart" stay as they
    // are; the test on link records depends on that difference.
    rec.setMember(QStringLiteral("ActionName"),
                  Variant(name.startsWith(QStringLiteral("Link")) ? name : QStringLiteral("Qor_In_Action_") + name));
    rec.setMember(QStringLiteral("WSNum"), Variant(QString::fromLatin1(wsNum)));
    rec.setMember(QStringLiteral("SequenceNum"), Variant(QString::fromLatin1(seq)));
    rec.setMember(QStringLiteral("KeyCoder"), Variant(QString::fromLatin1(keyCoder)));
    return ActionValue(rec);
}

// Makes the smallest schema text that declares the given attributes. The ElementType is called "X"
// whatever the name, so here only the name on the Schema element tells two schemas apart. Both %1
// in the loop take the same attribute, one to declare it and one to use it.
QString Schema(const QString &name, const QStringList &attrs)
{
    QString text = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                  "<ElementType name=\"X\" model=\"closed\">")
                       .arg(name);
    for (const QString &attr : attrs)
        text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(attr);
    return text + QStringLiteral("</ElementType></Schema>");
}

// The tests write references with SetLastQorOut against the set out and look them up with
// GetLastQorOut against the set in. What the class reports on the way goes through driver into
// events, and time passes only when a test changes now.
class SvrRoutingRefsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        driver.SetParseEvt(&events);
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
        // Only KeyRequest and GuestIn get a schema, under the name GetRecSchemaName gives for such
        // a record. RoomStatus is left without one on purpose: its fields are the ones expected to
        // be cleared.
        for (const char *action : {"KeyRequest", "GuestIn"}) {
            const QString schema = GetRecSchemaName(Request(action, "", "").record());
            out.AddSchemaCache(Schema(schema, {QStringLiteral("WSNum"), QStringLiteral("SequenceNum"),
                                               QStringLiteral("KeyCoder")}));
        }
        // The lambda reads the member at each call, so adding to now moves the clock of refs at
        // once and no test has to wait.
        refs.setClock([this] { return now; });
    }

    // Looks a request up by action pattern, SequenceNum and WSNum, with no KeyCoder given. With
    // consume left at true a hit also removes the reference, so the same call repeated is a miss.
    // Check found and not just the result, since a miss can still return an index.
    Variant find(const char *pattern, const char *seq, const char *wsNum, bool &found, bool consume = true)
    {
        return refs
            .GetLastQorOut(QString::fromLatin1(pattern), QString(), Variant(), Variant(QString::fromLatin1(seq)),
                           Variant(QString::fromLatin1(wsNum)), in, driver, found, consume)
            .MsqIdx;
    }

    // Milliseconds. The start value has no meaning of its own; the tests use only distances from
    // it.
    qint64 now = 1000000;
    ParseMainClass driver;
    DriverEvents events;
    XmlDocClass out;
    XmlDocClass in;
    SvrRoutingRefs refs;
};

TEST_F(SvrRoutingRefsTest, EachOutstandingRequestHasItsOwnReferenceAndItGoesWithTheAnswer)
{
    ActionValue first = Request("GuestIn", "WS1", "1");
    ActionValue second = Request("GuestIn", "WS1", "2");
    ASSERT_TRUE(refs.SetLastQorOut(first, Variant(qint32(3)), out, driver));
    ASSERT_TRUE(refs.SetLastQorOut(second, Variant(qint32(3)), out, driver));
    // Two requests give 3 because the element kept for link records is counted too. It is also why
    // the count is 1 after Clear.
    EXPECT_EQ(refs.count(), 3);
    bool found = false;
    EXPECT_EQ(find("GuestIn", "1", "WS1", found).integerValue(), 3);
    EXPECT_TRUE(found);
    // The answer took its reference along; the other request's stays.
    find("GuestIn", "1", "WS1", found);
    EXPECT_FALSE(found);
    // A miss is not silent: it leaves a monitor line of type 2. Only the start of its text is
    // compared, so the details after it may change.
    ASSERT_FALSE(events.mon.empty());
    EXPECT_EQ(events.mon.back().type, 2);
    EXPECT_TRUE(events.mon.back().value.toString().startsWith(QStringLiteral("Routing reference not found")));
    find("GuestIn", "2", "WS1", found);
    EXPECT_TRUE(found);
}

// Link records share one element instead of adding their own: LinkAlive stores 4, LinkStart
// overwrites it with 5, and the count stays 1. A lookup that matches no request then returns that
// 5 with found false.
TEST_F(SvrRoutingRefsTest, LinkRecordsGoToTheFirstElementWhichAnswersWhenNothingMatches)
{
    ActionValue link = Request("LinkAlive", "", "");
    ASSERT_TRUE(refs.SetLastQorOut(link, Variant(qint32(4)), out, driver));
    ActionValue again = Request("LinkStart", "", "");
    ASSERT_TRUE(refs.SetLastQorOut(again, Variant(qint32(5)), out, driver));
    EXPECT_EQ(refs.count(), 1);
    // Starts as true so that the check below proves the lookup itself writes false.
    bool found = true;
    EXPECT_EQ(find("KeyRequest", "9", "WS9", found).integerValue(), 5);
    EXPECT_FALSE(found);
}

// SetLastQorOut changes the request it is given. RoomStatus has no schema in out, so WS1, 7 and K1
// are all emptied, yet the request is still accepted.
TEST_F(SvrRoutingRefsTest, FieldsTheSchemaLacksAreClearedInTheRequest)
{
    ActionValue unknown = Request("RoomStatus", "WS1", "7", "K1");
    ASSERT_TRUE(refs.SetLastQorOut(unknown, Variant(qint32(2)), out, driver));
    for (const char *name : {"WSNum", "SequenceNum", "KeyCoder"})
        EXPECT_TRUE(GetActionAttr(unknown, Variant(QString::fromLatin1(name))).toString().isEmpty()) << name;
}

TEST_F(SvrRoutingRefsTest, TheNewestMatchWinsAndKeyPatternsMatchEveryKeyAction)
{
    ActionValue a = Request("KeyRequest", "WS1", "", "K1");
    ActionValue b = Request("KeyRequest", "WS2", "", "K1");
    ASSERT_TRUE(refs.SetLastQorOut(a, Variant(qint32(1)), out, driver));
    // Gives the two references different times, so that "newest" is decided by the clock.
    now += 2000;
    ASSERT_TRUE(refs.SetLastQorOut(b, Variant(qint32(2)), out, driver));
    bool found = false;
    // Without a WSNum any workstation matches, the newer one first.
    EXPECT_EQ(refs.GetLastQorOut(QStringLiteral("Key*"), QString(), Variant(QStringLiteral("K1")), Variant(), Variant(),
                                 in, driver, found, false)
                  .MsqIdx.integerValue(),
              2);
    // WS1 rules out the newer reference of WS2, so the older one with index 1 is found. Both
    // lookups pass false for consume; otherwise the first would change what the second can see.
    EXPECT_EQ(refs.GetLastQorOut(QStringLiteral("Key*"), QString(), Variant(QStringLiteral("K1")), Variant(),
                                 Variant(QStringLiteral("WS1")), in, driver, found, false)
                  .MsqIdx.integerValue(),
              1);
    // [!D] takes the R, since it is any character but D, and ? takes the a. In the next pattern
    // [R] takes the R, but # needs a digit and meets e, so there is no match. In the last one ##
    // takes 1 and 2.
    EXPECT_TRUE(SvrRoutingRefs::LikeMatch(QStringLiteral("KeyRead"), QStringLiteral("Key[!D]e?d")));
    EXPECT_FALSE(SvrRoutingRefs::LikeMatch(QStringLiteral("KeyRead"), QStringLiteral("Key[R]#ad")));
    EXPECT_TRUE(SvrRoutingRefs::LikeMatch(QStringLiteral("Post12"), QStringLiteral("Post##")));
}

TEST_F(SvrRoutingRefsTest, ReferencesExpireAreCappedAndGoAtLinkEnd)
{
    // Two references, kept for 60000 ms. The link element does not use up a place: a and b are
    // both accepted and c is the first to be refused.
    refs.setLimits(2, 60000);
    ActionValue a = Request("GuestIn", "WS1", "1");
    ActionValue b = Request("GuestIn", "WS1", "2");
    ActionValue c = Request("GuestIn", "WS1", "3");
    ASSERT_TRUE(refs.SetLastQorOut(a, Variant(qint32(1)), out, driver));
    ASSERT_TRUE(refs.SetLastQorOut(b, Variant(qint32(1)), out, driver));
    EXPECT_FALSE(refs.SetLastQorOut(c, Variant(qint32(1)), out, driver));
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].source, QStringLiteral("ParseSvrClass/SetLastQorOut"));
    // 61000 ms is past the limit for both references. The lookup then misses, and c, refused
    // before, finds a place.
    now += 61000;
    bool found = true;
    find("GuestIn", "1", "WS1", found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(refs.SetLastQorOut(c, Variant(qint32(1)), out, driver));
    refs.Clear();
    EXPECT_EQ(refs.count(), 1);
}

// The bounds as they stand, on the virtual clock: 1024 outstanding requests
// are routed and the next is refused; a reference is still found shortly
// before its 30 minutes and is gone shortly after.
TEST_F(SvrRoutingRefsTest, TheBoundsAre1024ReferencesKeptForThirtyMinutes)
{
    // The number makes each SequenceNum different, so the loop leaves 1024 separate references.
    for (int i = 1; i <= 1024; ++i) {
        ActionValue request = Request("GuestIn", "WS1", QByteArray::number(i).constData());
        ASSERT_TRUE(refs.SetLastQorOut(request, Variant(qint32(1)), out, driver)) << i;
    }
    ActionValue tooMany = Request("GuestIn", "WS1", "1025");
    EXPECT_FALSE(refs.SetLastQorOut(tooMany, Variant(qint32(1)), out, driver));
    EXPECT_EQ(events.errors.size(), 1u);

    refs.Clear();
    ActionValue request = Request("GuestIn", "WS1", "1");
    ASSERT_TRUE(refs.SetLastQorOut(request, Variant(qint32(7)), out, driver));
    const qint64 written = now;
    bool found = false;
    // 1799 seconds after writing, then 1801 further down, one second on either side of the limit.
    // Both lookups leave the reference in place; if the first consumed it, the second miss would
    // say nothing about expiry.
    now = written + (30 * 60 - 1) * 1000;
    EXPECT_EQ(find("GuestIn", "1", "WS1", found, false).integerValue(), 7);
    EXPECT_TRUE(found) << "still kept at 29:59";
    now = written + (30 * 60 + 1) * 1000;
    find("GuestIn", "1", "WS1", found, false);
    EXPECT_FALSE(found) << "gone at 30:01";
}

} // namespace
