// The request queue on virtual time.
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"
#include "support/ZoneScope.h"

#include "layers/ParseMainClass.h"
#include "layers/QorQueueClass.h"
#include "core/QorErrorModule.h"
#include "core/TimerControl.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

// Exercises QorQueueClass as its owner would: SetQueue stores items with a reference, state,
// time-out and priority, GetQueue finds the best match and changes its state, and ClearQueue
// removes items. State 0 marks a free item. The queue gets its host and driver from the property
// collection passed to Init; errors travel through the driver to this sink, while time-outs and
// activations go to QueueSink. Matching of references and the stored start dates are also tested
// without the fixture. Virtual loops supply both the timers and the clock.
class RecordingDriverSink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(XmlDocClass *) override {}
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
    }
    void OnMonDisplay(qint32, const Variant &) override {}
    std::vector<ErrorLine> errors;
};

// Notes each event first and runs the optional handler afterwards, so a handler can already count
// the event that called it. Handlers may call back into the queue.
class QueueSink : public QorQueueEvents
{
public:
    struct TimeOut
    {
        QString ref;
        qint32 state;
        // Taken from the loop's monotonic time, which a change of the wall clock does not move.
        qint64 atMs;
    };
    void ReqTimeOut(const Variant &, double, const Variant &psActRef, qint32 piState) override
    {
        timeOuts.push_back({psActRef.toString(), piState, EventLoop::current().monotonicMs()});
        if (onTimeOut)
            onTimeOut();
    }
    void IsActive() override
    {
        ++active;
        if (onActive)
            onActive();
    }
    std::vector<TimeOut> timeOuts;
    int active = 0;
    std::function<void()> onActive;
    std::function<void()> onTimeOut;
};

class QueueTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("ParseClass"), Variant::object(&driver));
        driver.SetParseEvt(&driverSink);
        queue.SetEvents(&sink);
        // 1000 ms is the interval of the time-out check, so an overdue item is reported at the
        // next full check and not at its exact deadline.
        queue.Init(col, 1000);
    }
    // Takes the best item of the states in mask; its reference or "-".
    QString take(qint32 mask = 1, qint32 newState = 0)
    {
        Variant obj, ref;
        // This argument works both ways: the mask of wanted states goes in, and the state of the
        // item after the call comes out. Hence the copy of mask.
        qint32 old = mask;
        // GetQueue returns how many items match, so 0 means that none was found and ref holds no
        // result.
        if (queue.GetQueue(obj, ref, old, newState) == 0)
            return QStringLiteral("-");
        return ref.toString();
    }
    QStringList refs() const
    {
        QStringList out;
        for (int i = 0; i < queue.count(); ++i)
            if (queue.at(i).State != 0)
                out << queue.at(i).ActRef.toString();
        return out;
    }

    ObjPropertyCol col;
    ControlHost host;
    ParseMainClass driver;
    RecordingDriverSink driverSink;
    QueueSink sink;
    // Declared last and so destroyed first, while the host, driver and sink it was given still
    // exist.
    QorQueueClass queue;
};

} // namespace

TEST_F(QueueTest, NewQueueHoldsOneFreeItem)
{
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(take(), QStringLiteral("-"));
    EXPECT_EQ(queue.count(), 1);
    // SetQueue answers the zero-based index of the item. The free item is used first, so this is 0
    // and not 1.
    EXPECT_EQ(queue.SetQueue(QStringLiteral("r1"), QStringLiteral("A")), 0);
    EXPECT_EQ(queue.SetQueue(QStringLiteral("r2"), QStringLiteral("B")), 1);
    EXPECT_EQ(take(), QStringLiteral("A"));
    EXPECT_EQ(take(), QStringLiteral("B"));
    // The only item stays as a free item and is reused.
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.SetQueue(QStringLiteral("r3"), QStringLiteral("C")), 0);
}

// The index is a 16-bit number: the item that would be number 32768 is the
// overflow error of SetQueue, which answers 0; the failure is reported and
// SetQueue goes on, so that item is stored and taken like any other, and the
// items stored before it keep theirs.
TEST_F(QueueTest, AnIndexBeyondSixteenBitsIsTheOverflowOfSetQueueAndTheItemIsStored)
{
    // Fills the indexes 0 to 32767, the last of which is the largest signed 16-bit number.
    for (int i = 0; i < 32768; ++i)
        ASSERT_EQ(queue.SetQueue(i, QStringLiteral("A")), i);
    EXPECT_TRUE(driverSink.errors.empty());
    EXPECT_EQ(queue.SetQueue(32768, QStringLiteral("B")), 0);
    ASSERT_EQ(driverSink.errors.size(), 1u);
    EXPECT_EQ(driverSink.errors[0].number, qor::System_Overflow);
    EXPECT_TRUE(driverSink.errors[0].source.startsWith(QStringLiteral("QorQueueClass/SetQueue/")));
    EXPECT_EQ(queue.at(0).ActRef.toString(), QStringLiteral("A"));
    EXPECT_EQ(queue.at(32767).QueueObj.toString(), QStringLiteral("32767"));
    // The 32768 items from the loop and the one whose index overflowed.
    ASSERT_EQ(queue.count(), 32769);
    EXPECT_EQ(queue.at(32768).ActRef.toString(), QStringLiteral("B"));
    Variant obj;
    Variant ref(QStringLiteral("B"));
    qint32 state = 1;
    // One item matches "B"; the result is the number of matches and not the item's position.
    EXPECT_EQ(queue.GetQueue(obj, ref, state, 0), 1);
    EXPECT_EQ(obj.toString(), QStringLiteral("32768"));
    EXPECT_FALSE(refs().contains(QStringLiteral("B")));
}

TEST(QueueRefs, ReferenceMatchesWholeFieldsOnly)
{
    // A reference is a list of fields separated by bars, and the wanted one must equal its leading
    // fields. A plain text search would find "12" in "112" and "123|x". "A|7" matches "A|7|9",
    // since the item may have more fields, but not "A|77". An empty wanted reference matches every
    // item, while an empty item matches just the empty reference.
    const struct
    {
        const char *item;
        const char *ref;
        bool matches;
    } cases[] = {
        {"12", "12", true},      {"112", "12", false},   {"123|x", "12", false}, {"12|x", "12", true},
        {"A|77", "A|7", false},  {"A|7", "A|7", true},   {"A|7|9", "A|7", true}, {"GuestIn", "", true},
        {"", "", true},          {"", "G", false},       {"guestin", "GuestIn", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QorQueueClass::MatchesActRef(QString::fromUtf8(c.item), QString::fromUtf8(c.ref)), c.matches)
            << c.item << " / " << c.ref;
}

TEST(QueueRefs, LikePatternKnowsOnlyTheStar)
{
    EXPECT_TRUE(QorQueueClass::LikeActRef(QStringLiteral("KEY12"), QStringLiteral("KEY*")));
    EXPECT_TRUE(QorQueueClass::LikeActRef(QStringLiteral("KEY"), QStringLiteral("KEY*")));
    EXPECT_FALSE(QorQueueClass::LikeActRef(QStringLiteral("XKEY"), QStringLiteral("KEY*")));
    // "#" and "?" are no placeholders for a digit or a character here; they match themselves and
    // nothing else.
    EXPECT_TRUE(QorQueueClass::LikeActRef(QStringLiteral("A#1"), QStringLiteral("A#1")));
    EXPECT_FALSE(QorQueueClass::LikeActRef(QStringLiteral("A51"), QStringLiteral("A#1")));
    EXPECT_FALSE(QorQueueClass::LikeActRef(QStringLiteral("AB"), QStringLiteral("A?")));
    // An opening bracket without its partner is plain text too and does not spoil the pattern.
    EXPECT_TRUE(QorQueueClass::LikeActRef(QStringLiteral("a[b].c"), QStringLiteral("a[*c")));
    // After the action name a "*" is itself: a peer's WSNum "*" is no wildcard.
    EXPECT_TRUE(QorQueueClass::LikeActRef(QStringLiteral("KeyRequest|WSNum3"), QStringLiteral("Key*|WSNum3")));
    EXPECT_FALSE(QorQueueClass::LikeActRef(QStringLiteral("KeyRequest|WSNum3"), QStringLiteral("Key*|WSNum*")));
    EXPECT_TRUE(QorQueueClass::LikeActRef(QStringLiteral("KeyRequest|WSNum*"), QStringLiteral("Key*|WSNum*")));
}

namespace {

// The pattern as a regular expression: the reading that the matcher must
// give for every reference and pattern.
bool likeByExpression(const QString &itemRef, const QString &pattern)
{
    const qsizetype bar = pattern.indexOf(u'|');
    // Splitting at the stars leaves the literal pieces, which are escaped one by one. "a**b" gives
    // an empty middle piece and so two ".*" in a row, which match the same texts as one.
    QStringList parts = (bar < 0 ? pattern : pattern.left(bar)).split(u'*');
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    QString rx = parts.join(QStringLiteral(".*"));
    if (bar >= 0)
        rx += QRegularExpression::escape(pattern.mid(bar));
    // Anchored, because the whole reference must match and not a part of it. The option lets ".*"
    // run over line breaks as well.
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx), QRegularExpression::DotMatchesEverythingOption);
    // An invalid expression counts as no match. Half a surrogate pair in the pattern or in the
    // item ends as no match too, as the last rows of the table below expect.
    return re.isValid() && re.match(itemRef).hasMatch();
}

} // namespace

TEST(QueueRefs, LikePatternReadsAsTheExpressionOfItsStars)
{
    // One character outside the basic plane, stored as the two units 0xD83D and 0xDE00. The
    // strings high and low hold one half each, which is not valid text by itself.
    const QString pair = QStringLiteral("\U0001F600");
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    struct Case
    {
        QString item;
        QString pattern;
        bool like;
    };
    // The literal pieces must follow one another without overlap: "a*a" needs two letters, and
    // "aba" is one short for "*ab*ab*". The last piece must also reach the end: in "abcbc" the
    // first "bc" does not, the second does, so a matcher that settles for the first would fail. A
    // star must not stand between the halves of one pair either.
    const Case cases[] = {
        {QString(), QString(), true},
        {QStringLiteral("a"), QString(), false},
        {QString(), QStringLiteral("*"), true},
        {QStringLiteral("anything|at all"), QStringLiteral("*"), true},
        {QStringLiteral("ab"), QStringLiteral("a**b"), true},
        {QStringLiteral("a"), QStringLiteral("a*a"), false},
        {QStringLiteral("aa"), QStringLiteral("a*a"), true},
        {QStringLiteral("abcbc"), QStringLiteral("a*bc"), true},
        {QStringLiteral("abcb"), QStringLiteral("a*bc"), false},
        {QStringLiteral("xaybzc"), QStringLiteral("*a*b*c"), true},
        {QStringLiteral("xaybz"), QStringLiteral("*a*b*c"), false},
        {QStringLiteral("abab"), QStringLiteral("*ab*ab*"), true},
        {QStringLiteral("aba"), QStringLiteral("*ab*ab*"), false},
        {QStringLiteral("Key"), QStringLiteral("key*"), false},
        // Characters of regular expressions stand for themselves.
        {QStringLiteral("a.c"), QStringLiteral("a.c"), true},
        {QStringLiteral("abc"), QStringLiteral("a.c"), false},
        {QStringLiteral("a+b"), QStringLiteral("a+*"), true},
        {QStringLiteral("aab"), QStringLiteral("a+b"), false},
        {QStringLiteral("(x)[y]{2}^$?"), QStringLiteral("(x)*{2}^$?"), true},
        {QStringLiteral("a\\d"), QStringLiteral("a\\*"), true},
        {QStringLiteral("a1"), QStringLiteral("a\\d"), false},
        // Line breaks and NUL inside a reference are characters like others.
        {QStringLiteral("a\nb\r\nc"), QStringLiteral("a*c"), true},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb"), true},
        {QString::fromUtf16(u"a\0b", 3), QString::fromUtf16(u"a\0*", 3), true},
        // The qualifiers after the first bar are literal, a second bar too.
        {QStringLiteral("|"), QStringLiteral("|"), true},
        {QStringLiteral("ab"), QStringLiteral("a|*"), false},
        {QStringLiteral("a|b"), QStringLiteral("a|*"), false},
        {QStringLiteral("a|*"), QStringLiteral("a|*"), true},
        {QStringLiteral("xa|b|c"), QStringLiteral("*a|b|c"), true},
        {QStringLiteral("a|b|c"), QStringLiteral("*|c"), true},
        {QStringLiteral("a|b|c"), QStringLiteral("*|b"), false},
        {QStringLiteral("Key|x|"), QStringLiteral("K*y|x|"), true},
        // Characters beyond the basic plane, whole or torn.
        {QStringLiteral("\u00FCber"), QStringLiteral("\u00FC*"), true},
        {pair + QStringLiteral("x"), QStringLiteral("*x"), true},
        {pair, pair, true},
        {pair, QStringLiteral("*") + low, false},
        {pair, high + QStringLiteral("*"), false},
        {high, high, false},
        {high, QStringLiteral("*"), false},
        {QStringLiteral("A") + low, QStringLiteral("A*"), false},
        {pair, high + QStringLiteral("*") + low, false},
    };
    for (const Case &c : cases) {
        // The expression is checked against the written answer as well, so an error shared by both
        // methods cannot pass unseen.
        EXPECT_EQ(likeByExpression(c.item, c.pattern), c.like) << qPrintable(c.item) << " / " << qPrintable(c.pattern);
        EXPECT_EQ(QorQueueClass::LikeActRef(c.item, c.pattern), c.like)
            << qPrintable(c.item) << " / " << qPrintable(c.pattern);
    }
}

TEST(QueueRefs, LikePatternAgreesWithTheExpressionOnManyTexts)
{
    // Short texts of a few letters, stars, bars and expression characters,
    // so that matches, near misses and repeated pieces all occur often.
    const QString alphabet = QStringLiteral("ab*|.\n\\");
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    const auto text = [&](int longest) {
        QString t;
        // bounded() excludes its upper limit. The added 1 lets the longest length occur, and 0
        // gives an empty text.
        for (int n = int(random.bounded(longest + 1)); n > 0; --n)
            t += alphabet.at(int(random.bounded(int(alphabet.size()))));
        return t;
    };
    int matches = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString pattern = text(6);
        QString item = text(8);
        // Every fourth item made from the pattern, so that many match.
        if (i % 4 == 0)
            item = QString(pattern).replace(u'*', text(2));
        // The expression decides even for items made from the pattern. The replacement also
        // changes stars behind the first bar, which are literal, so such an item need not match.
        const bool expected = likeByExpression(item, pattern);
        matches += expected ? 1 : 0;
        ASSERT_EQ(QorQueueClass::LikeActRef(item, pattern), expected)
            << qPrintable(item) << " / " << qPrintable(pattern);
    }
    // Guards the test itself: if hardly any text matched, a matcher that answers false throughout
    // would nearly pass.
    EXPECT_GT(matches, 2000);
}

TEST_F(QueueTest, SingleItemPerReferenceLeavesOtherReferencesAlone)
{
    queue.SetQueue(1, QStringLiteral("A|7"));
    queue.SetQueue(2, QStringLiteral("A|77"));
    queue.SetQueue(3, QStringLiteral("B"));
    // With false as the third argument the new item replaces those with the same reference. The
    // old "A|7" goes and the new one stands at the end, while "A|77" is another reference.
    queue.SetQueue(4, QStringLiteral("A|7"), false);
    EXPECT_EQ(refs(), (QStringList{QStringLiteral("A|77"), QStringLiteral("B"), QStringLiteral("A|7")}));
    // An empty reference is no reference: the queue is not emptied.
    queue.SetQueue(5, QString(), false);
    queue.SetQueue(6, Variant(), false);
    EXPECT_EQ(refs(), (QStringList{QStringLiteral("A|77"), QStringLiteral("B"), QStringLiteral("A|7"), QString()}));
}

TEST_F(QueueTest, ClearQueueByReferenceAndWhole)
{
    // Clearing a new queue answers 1 although it holds just the free item, and that item stays.
    EXPECT_EQ(queue.ClearQueue(), 1);
    EXPECT_EQ(queue.count(), 1);
    queue.SetQueue(1, QStringLiteral("12"));
    queue.SetQueue(2, QStringLiteral("112"));
    queue.SetQueue(3, QStringLiteral("12|x"));
    // "12" and "12|x" go because their first field is 12; "112" stays.
    EXPECT_EQ(queue.ClearQueue(QStringLiteral("12")), 2);
    EXPECT_EQ(refs(), QStringList{QStringLiteral("112")});
    // Passing an empty reference differs from passing none: it clears nothing and answers 0, while
    // the call without an argument clears the whole queue.
    EXPECT_EQ(queue.ClearQueue(Variant()), 0);
    EXPECT_EQ(queue.ClearQueue(QString()), 0);
    EXPECT_EQ(refs(), QStringList{QStringLiteral("112")});
    EXPECT_EQ(queue.ClearQueue(), 1);
    EXPECT_EQ(queue.count(), 1);
    EXPECT_EQ(queue.at(0).State, 0);
}

TEST_F(QueueTest, HigherPriorityThenEarlierDeadlineThenEarlierStart)
{
    // The last argument is the priority. "low" is stored first and starts 10 ms earlier, yet 4
    // comes before 0.
    queue.SetQueue(1, QStringLiteral("low"), true, 1, Variant(), nullptr, 0);
    loop.advance(10);
    queue.SetQueue(2, QStringLiteral("high"), true, 1, Variant(), nullptr, 4);
    EXPECT_EQ(take(), QStringLiteral("high"));
    EXPECT_EQ(take(), QStringLiteral("low"));

    queue.SetQueue(1, QStringLiteral("untimed"));
    // With equal priority an item with a deadline goes before one without, although the latter was
    // stored first.
    queue.SetQueue(2, QStringLiteral("timed"), true, 1, 30);
    EXPECT_EQ(take(), QStringLiteral("timed"));
    EXPECT_EQ(take(), QStringLiteral("untimed"));

    // One hour back, as dates count in days. Passed as the start date, it puts the second item
    // ahead of the one stored before it.
    double early = DateTimeToAutomationDate(loop.now()) - 1.0 / 24;
    queue.SetQueue(1, QStringLiteral("later"));
    queue.SetQueue(2, QStringLiteral("earlier"), true, 1, Variant(), &early);
    EXPECT_EQ(take(), QStringLiteral("earlier"));
}

TEST_F(QueueTest, OrdinalSelectsTheNthMatch)
{
    for (const char *r : {"a", "b", "c"})
        queue.SetQueue(0, QString::fromUtf8(r));
    Variant obj;
    // An array as reference holds the wanted reference and a zero-based ordinal. The empty text
    // fits all three items, so ordinal 1 selects "b".
    Variant ref = Variant::array({QString(), 1});
    qint32 old = 1;
    EXPECT_EQ(queue.GetQueue(obj, ref, old, 1), 3);
    // The reference found is written back into the first element, so the array must be built anew
    // for the next search.
    EXPECT_EQ(ref.elements()[0].toString(), QStringLiteral("b"));
    ref = Variant::array({QString(), 5});
    old = 1;
    // Ordinal 5 lies beyond the three matches. The number of matches still comes back, but no item
    // is freed, although the new state is 0.
    EXPECT_EQ(queue.GetQueue(obj, ref, old, 0), 3);
    EXPECT_EQ(queue.count(), 3);
}

TEST_F(QueueTest, StateMaskFindsAndReportsActualState)
{
    // States are single bits, so that a mask can ask for several at once.
    queue.SetQueue(0, QStringLiteral("w"), true, 2);
    queue.SetQueue(0, QStringLiteral("x"), true, 4);
    Variant obj, ref;
    qint32 state = 2;
    EXPECT_EQ(queue.GetQueue(obj, ref, state, 2), 1);
    EXPECT_EQ(queue.count(), 2);
    // 6 is 2 + 4 and matches both items, hence the result 2. The best of them is "w", which this
    // call moves from state 2 to 4.
    state = 6;
    // The first call left "w" in ref, which would narrow the second search to that reference.
    ref = Variant();
    EXPECT_EQ(queue.GetQueue(obj, ref, state, 4), 2);
    EXPECT_EQ(ref.toString(), QStringLiteral("w"));
    // The mask 6 has been replaced by the state that "w" has after the call.
    EXPECT_EQ(state, 4);
}

TEST_F(QueueTest, ItemWithoutTimeOutIsNeverReported)
{
    // A time-out of 0 and an empty one both mean that there is no deadline.
    queue.SetQueue(0, QStringLiteral("a"), true, 4, 0);
    queue.SetQueue(0, QStringLiteral("b"), true, 4, Variant());
    loop.advance(3600 * 1000);
    EXPECT_TRUE(sink.timeOuts.empty());
    // The 5 is there to be overwritten: for an item without a deadline the argument must come back
    // empty.
    Variant obj, ref, timeOut = 5;
    qint32 old = 4;
    queue.GetQueue(obj, ref, old, 4, &timeOut);
    EXPECT_TRUE(timeOut.isEmpty());
}

TEST_F(QueueTest, DeadlineRulesOfWaitingAndSentItems)
{
    // Both items get 100 seconds, but the waiting one (state 1) is reported at the check of 61
    // seconds and the sent one (state 4) at 101 seconds.
    queue.SetQueue(0, QStringLiteral("waiting"), true, 1, 100);
    queue.SetQueue(0, QStringLiteral("sent"), true, 4, 100);
    queue.ActiveEvent(false);
    loop.advance(59000);
    EXPECT_TRUE(sink.timeOuts.empty());
    loop.advance(2000);
    ASSERT_EQ(sink.timeOuts.size(), 1u);
    EXPECT_EQ(sink.timeOuts[0].ref, QStringLiteral("waiting"));
    EXPECT_EQ(sink.timeOuts[0].state, 1);
    EXPECT_EQ(sink.timeOuts[0].atMs, 61000);
    // Its deadline is now 40 s after its start.
    EXPECT_NEAR((queue.at(0).TimeOutTime - queue.at(0).StartTime) * 86400, 40.0, 0.01);
    // Removes the reported item, so the second report can come just from the sent one. The next
    // step ends at 99 seconds, still before its deadline.
    queue.ClearQueue(QStringLiteral("waiting"));
    loop.advance(38000);
    EXPECT_EQ(sink.timeOuts.size(), 1u);
    loop.advance(2000);
    ASSERT_EQ(sink.timeOuts.size(), 2u);
    EXPECT_EQ(sink.timeOuts[1].ref, QStringLiteral("sent"));
    EXPECT_EQ(sink.timeOuts[1].atMs, 101000);
    // Every timed item reported: the check stops.
    EXPECT_FALSE(queue.reqTimeOutRunning());
}

TEST_F(QueueTest, ClockChangeNeitherFiresNorDelaysADeadline)
{
    queue.SetQueue(0, QStringLiteral("sent"), true, 4, 30);
    // Judged by the wall clock, the 30 seconds would be long over. Just 5 seconds have really
    // passed, so nothing may be reported.
    loop.setWallClock(loop.now().addDays(1));
    loop.advance(5000);
    EXPECT_TRUE(sink.timeOuts.empty());
    // Now the clock stands a day behind. With 5 + 26 = 31 seconds passed, the item is due all the
    // same.
    loop.setWallClock(loop.now().addDays(-2));
    loop.advance(26000);
    EXPECT_EQ(sink.timeOuts.size(), 1u);
}

TEST_F(QueueTest, RemainingSecondsAndNewDeadline)
{
    queue.SetQueue(0, QStringLiteral("r"), true, 4, 30);
    loop.advance(10000);
    Variant obj, ref, timeOut;
    qint32 old = 4;
    // With an empty time-out argument the call reads the remaining time: 30 seconds less the 10
    // that have passed. The state stays at 4.
    queue.GetQueue(obj, ref, old, 4, &timeOut);
    EXPECT_NEAR(timeOut.doubleValue(), 20.0, 0.01);
    // A date moves the deadline.
    timeOut = Variant::date(DateTimeToAutomationDate(loop.now()) + 5.0 / 86400);
    queue.GetQueue(obj, ref, old, 4, &timeOut);
    loop.advance(6000);
    EXPECT_EQ(sink.timeOuts.size(), 1u);
}

TEST_F(QueueTest, BusyQueueDoesNotPostponeTheTimeOutCheck)
{
    // A second timed item stored now and then, and its remaining time read
    // more often than the check's interval, must not keep restarting the
    // check: the first item still times out on time.
    queue.SetQueue(0, QStringLiteral("sent"), true, 4, 5);
    queue.SetQueue(0, QStringLiteral("busy"), true, 4, 600);
    Variant obj, ref, timeOut;
    // 100 steps of 100 ms make 10 seconds, with ten reads in each interval of the check and a new
    // timed item in every second.
    for (int i = 0; i < 100; ++i) {
        loop.advance(100);
        qint32 old = 4;
        // Emptied in each pass, so that the call reads the remaining time and does not get an old
        // value as input.
        timeOut = Variant();
        queue.GetQueue(obj, ref, old, 4, &timeOut);
        if (i % 10 == 0)
            queue.SetQueue(0, QStringLiteral("more%1").arg(i), true, 4, 600);
    }
    ASSERT_FALSE(sink.timeOuts.empty());
    EXPECT_EQ(sink.timeOuts[0].ref, QStringLiteral("sent"));
    // The deadline of 5 seconds plus at most one check interval of a second.
    EXPECT_LE(sink.timeOuts[0].atMs, 6000);
}

TEST_F(QueueTest, BusyQueueDoesNotHoldBackTheActivationTick)
{
    // A reader that looks at the queue every millisecond, before the
    // activation tick is due, must not keep restarting the tick: the
    // waiting item is announced in every interval.
    TimerControl reader(QStringLiteral("reader"));
    reader.setInterval(1);
    QObject::connect(&reader, &TimerControl::tick, &reader, [&] {
        Variant obj, ref;
        qint32 old = 2;
        // Asks for state 2 while the stored item has state 1, so the reader finds nothing and the
        // item stays waiting.
        queue.GetQueue(obj, ref, old, 2);
    });
    // Started before the item is stored, so in each millisecond the reader's tick comes ahead of
    // the activation tick.
    reader.setEnabled(true);
    queue.SetQueue(0, QStringLiteral("rec"));
    loop.advance(5);
    // One announcement for each millisecond, repeated as long as nobody takes the item.
    EXPECT_EQ(sink.active, 5);
    EXPECT_EQ(refs(), QStringList{QStringLiteral("rec")});
}

TEST_F(QueueTest, HandlerMayStoreANewTimedItem)
{
    queue.SetQueue(0, QStringLiteral("first"), true, 4, 2);
    // Runs inside the queue's own time-out check, so both the removal and the new item change the
    // queue while it reports. The size test limits this to one new item.
    sink.onTimeOut = [&] {
        queue.ClearQueue(QStringLiteral("first"));
        if (sink.timeOuts.size() == 1)
            queue.SetQueue(0, QStringLiteral("second"), true, 4, 2);
    };
    // Leaves room for both deadlines of 2 seconds and for the full check that follows each of
    // them.
    loop.advance(6000);
    ASSERT_EQ(sink.timeOuts.size(), 2u);
    EXPECT_EQ(sink.timeOuts[1].ref, QStringLiteral("second"));
}

TEST_F(QueueTest, ActivationTickAndEventLock)
{
    // Taking the item ends the announcements, which is why the count stays at 1 below.
    sink.onActive = [&] { take(); };
    queue.ActiveEvent(false);
    queue.SetQueue(0, QStringLiteral("rec"));
    loop.advance(10);
    EXPECT_EQ(sink.active, 0);
    // The item stored under the lock is announced after the release without another SetQueue.
    queue.ActiveEvent(true);
    loop.advance(10);
    EXPECT_EQ(sink.active, 1);
    EXPECT_EQ(refs(), QStringList());
    loop.advance(10);
    EXPECT_EQ(sink.active, 1);
}

TEST_F(QueueTest, IntervalIsBounded)
{
    QorQueueClass q1, q2;
    QString name1 = QStringLiteral("timA"), name2;
    // An interval of 0 is raised to 1000 ms, and 70000 is cut to 65535.
    q1.Init(col, 0, name1);
    q2.Init(col, 70000, name2);
    EXPECT_EQ(q1.reqTimeOutInterval(), 1000);
    EXPECT_EQ(q2.reqTimeOutInterval(), 65535);
    // The name is handed back: the one left unset is built from ObjName, "QOR1", while "timA" is
    // kept. Both timers are found at the host under the name plus their own ending.
    EXPECT_EQ(name2, QStringLiteral("timQOR1QorQueue"));
    EXPECT_NE(host.findControl(QStringLiteral("timA_ReqTimeOut")), nullptr);
    EXPECT_NE(host.findControl(QStringLiteral("timQOR1QorQueue_ActiveTimer")), nullptr);
}

TEST_F(QueueTest, BadTimeOutIsReportedThroughTheDriver)
{
    // "soon" is no number. The error is reported with the message box value -1, and the item is
    // stored nevertheless.
    queue.SetQueue(0, QStringLiteral("r"), true, 4, QStringLiteral("soon"));
    ASSERT_EQ(driverSink.errors.size(), 1u);
    EXPECT_TRUE(driverSink.errors[0].source.startsWith(QStringLiteral("QorQueueClass/SetQueue/")));
    EXPECT_EQ(driverSink.errors[0].msgBox, -1);
    EXPECT_EQ(refs(), QStringList{QStringLiteral("r")});
}

// ---- The date an item is stored with ----

namespace {

// The date a new item is stored with now.
double storedDate(QorQueueClass &queue)
{
    queue.SetQueue(0, QStringLiteral("d"));
    // After a ClearQueue the one free item is reused, so the last item is the one just stored.
    // Clearing again below leaves the queue ready for the next reading.
    const double date = queue.at(queue.count() - 1).StartTime;
    queue.ClearQueue();
    return date;
}

qint64 utcMs(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

TEST(QueueDates, StoredDateIsTheLocalTimeAcrossOffsetChanges)
{
    struct Case
    {
        const char *zone;
        qint64 change; // a change of the zone's offset
    };
    const Case cases[] = {
        // Summer time begins and ends, on whole hours of UTC.
        {"Europe/Berlin", utcMs(QDate(2026, 3, 29), QTime(1, 0))},
        {"Europe/Berlin", utcMs(QDate(2026, 10, 25), QTime(1, 0))},
        // Half an hour forward at half past a UTC hour.
        {"Australia/Lord_Howe", utcMs(QDate(2026, 10, 3), QTime(15, 30))},
        {"UTC", utcMs(QDate(2026, 1, 1), QTime(0, 0))},
    };
    for (const Case &c : cases) {
        // Sets the local zone for this row; the dates below are local times and depend on it.
        qortest::ZoneScope zone(c.zone);
        // Makes sure that the zone data really change the offset at this very millisecond, as the
        // row would test nothing otherwise. The UTC row has no change and is left out.
        if (QLatin1String(c.zone) != QLatin1String("UTC")) {
            ASSERT_NE(QDateTime::fromMSecsSinceEpoch(c.change - 1).offsetFromUtc(),
                      QDateTime::fromMSecsSinceEpoch(c.change).offsetFromUtc())
                << c.zone;
        }
        // Starts 150 seconds before the change. 150 steps of 999 ms end 150 ms short of it, the
        // next step lands 850 ms behind it, and the rest runs on for about as long again.
        VirtualEventLoop loop(QDateTime::fromMSecsSinceEpoch(c.change - 150000));
        ScopedEventLoop scope(&loop);
        // The same queue is used across the change, so a value kept from an earlier reading would
        // show as a wrong date.
        QorQueueClass queue;
        // Steps of just under a second and then of a second, so that the
        // readings fall on both sides of every minute and of the change.
        for (int i = 0; i < 300; ++i) {
            // The dates are compared exactly, without a tolerance.
            EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(loop.now()))
                << c.zone << " " << qPrintable(loop.now().toString(Qt::ISODateWithMs));
            loop.advance(i < 150 ? 999 : 1000);
        }
    }
}

TEST(QueueDates, StoredDateFollowsClockChangesAndTheLoopInForce)
{
    qortest::ZoneScope zone("Europe/Berlin");
    // One second before midnight, so the two seconds below lead into the day on which summer time
    // begins.
    VirtualEventLoop local(QDateTime(QDate(2026, 3, 28), QTime(23, 59, 59)));
    ScopedEventLoop scope(&local);
    QorQueueClass queue;
    EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(local.now()));
    // Over midnight, back a day, forward into summer time, a few seconds
    // back inside the same minute.
    local.advance(2000);
    EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(local.now()));
    EXPECT_EQ(local.now().date(), QDate(2026, 3, 29));
    local.setWallClock(local.now().addDays(-1));
    EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(local.now()));
    // In Berlin the clock goes from 2:00 to 3:00 that day, so this is the first minute of summer
    // time.
    local.setWallClock(QDateTime(QDate(2026, 3, 29), QTime(3, 0, 30)));
    EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(local.now()));
    // From 3:00:30 to 3:00:10: the clock runs back without leaving the minute.
    local.setWallClock(local.now().addSecs(-20));
    EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(local.now()));

    // A loop on UTC in the same minute: its own time of day, not Berlin's.
    VirtualEventLoop utc(local.now().toUTC());
    {
        ScopedEventLoop utcScope(&utc);
        EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(utc.now()));
        // Makes sure that the two loops really differ; otherwise the check above would also pass
        // with Berlin's time.
        EXPECT_NE(DateTimeToAutomationDate(utc.now()), DateTimeToAutomationDate(local.now()));
    }
    // The inner scope has ended, so the same queue must follow the Berlin loop again.
    EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(local.now()));
}

TEST(QueueDates, DatesBeforeTheirDayZeroAndBefore1970)
{
    qortest::ZoneScope zone("UTC");
    // Both starts lie two seconds before a midnight: that of 1 January 1970, where milliseconds
    // since the epoch turn from negative to positive, and that of 30 December 1899, day zero of
    // the stored dates.
    for (const QDateTime &start : {QDateTime(QDate(1969, 12, 31), QTime(23, 59, 58), Qt::UTC),
                                   QDateTime(QDate(1899, 12, 29), QTime(23, 59, 58), Qt::UTC)}) {
        VirtualEventLoop loop(start);
        ScopedEventLoop scope(&loop);
        QorQueueClass queue;
        // Readings 750 ms apart: three fall before midnight and three after it, the first of these
        // at 2250 ms.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(storedDate(queue), DateTimeToAutomationDate(loop.now()))
                << qPrintable(loop.now().toString(Qt::ISODateWithMs));
            loop.advance(750);
        }
    }
}
