// The encoder time-out of every door-lock driver that answers through the
// key-encoder pool, walked lock by lock: what an answer after the time-out
// gives, what a time-out of 0 means, when the time-out starts to run, what
// a LinkEnd does to it, and a time-out longer than an hour. Each table
// names every such lock; where a lock's description differs from the rule
// of the rest it carries the lock's words. Every answer comes after the
// loop has turned, as an encoder's does.
#include "drivers/doorlock/DoorLockRig.h"

#include "actions/XmlLogicModule.h"
#include "core/RegionalSettings.h"
#include "drivers/doorlock/DoorLockDrivers.h"
#include "drivers/doorlock/EncoderLockDriver.h"
#include "drivers/doorlock/KeyEncoderPool.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace qor;
using namespace qortest;

namespace {

// Every door lock that answers through the key-encoder pool.
const QStringList PoolLocks
    = QStringLiteral("CKS FNT HLS HT24 IHV ILU MIA MIW MST NM9 SLK TES TLP VC1 VC2 VC3 VCT YAL").split(u' ');

// Locks whose descriptions know no encoder time-out (CKS's line guard has a
// test of its own).
const std::map<QString, const char *> WithoutTimeOut = {
    {"CKS", "the request stays busy; the controller's CancelRequest after the time-out frees it"},
    {"MST", "A pending request that never gets an answer is simply replaced"},
};

bool Skipped(const QString &code)
{
    return WithoutTimeOut.count(code) > 0;
}

// The trace of one lock's case: the lock and its rule in its own words.
std::string LockRule(const QString &code, const char *words)
{
    return (code + QStringLiteral(": ") + QString::fromUtf8(words)).toStdString();
}

const QChar TwoStepSeparator(0x00B3);
const QChar Nul(0);

QString TwoStep(const QStringList &fields)
{
    return TwoStepSeparator + fields.join(TwoStepSeparator) + TwoStepSeparator;
}

// A VCT lock-server answer to a key request for the encoder, result 0.
QString VctAnswer(const QString &encoder)
{
    QString record = QString(10, u'H') + QChar(char16_t(4)) + QString(7, Nul) + u'0' + QString(512, Nul);
    record += QString(541 - record.size(), Nul) + (encoder + QString(10, Nul)).left(10) + QString(32, Nul);
    return record;
}

// The encoder's answer "key made" for a request on encoder 1, given the
// records the driver wrote for the request.
using AnswerOf = std::function<QString(const QStringList &sent)>;

const std::map<QString, AnswerOf> &Answers()
{
    static const std::map<QString, AnswerOf> answers = {
        {"FNT", [](const QStringList &) { return QStringLiteral("WS7             FI10"); }},
        {"HLS", [](const QStringList &) { return QStringLiteral("KA|KC1|WS7|ASOK"); }},
        {"HT24",
         [](const QStringList &) {
             return TwoStep({QStringLiteral("CN1"), QStringLiteral("1")});
         }},
        {"IHV",
         [](const QStringList &) {
             return TwoStep({QStringLiteral("1"), QStringLiteral("CI")});
         }},
        {"ILU", [](const QStringList &) { return QStringLiteral("0140018PSUCCESS"); }},
        {"MIA", [](const QStringList &) { return QStringLiteral("PI 010"); }},
        {"MIW", [](const QStringList &sent) { return QStringLiteral("1101") + sent.value(0).mid(4, 4) + "000"; }},
        {"NM9", [](const QStringList &) { return QStringLiteral("RIC010"); }},
        {"SLK", [](const QStringList &) { return QStringLiteral("62010200100"); }},
        {"TES", [](const QStringList &) { return QStringLiteral("GG"); }},
        {"TLP", [](const QStringList &) { return QStringLiteral("CCA;TA1;RC0;"); }},
        {"VC1", [](const QStringList &) { return QStringLiteral("1100000000000000000"); }},
        {"VC2", [](const QStringList &) { return QStringLiteral("00010"); }},
        {"VC3", [](const QStringList &) { return QStringLiteral("00010"); }},
        {"VCT", [](const QStringList &) { return VctAnswer(QStringLiteral("1")); }},
        {"YAL", [](const QStringList &) { return QStringLiteral("41A00"); }},
    };
    return answers;
}

class KeyPoolTimeOutTest : public DoorLockRig
{
protected:
    // The driver, its link not started yet.
    void begin(const QString &code)
    {
        driver.reset();
        QString attrs = QStringLiteral(R"(SingleThread="N")");
        if (code == QLatin1String("SLK"))
            attrs += QStringLiteral(R"( SLK_Password="secret")");
        start(code, RegisterDoorLockDrivers, attrs);
    }
    // The link started as the lock starts it: SLK's is alive 4 s after the
    // lock system's init answer.
    void link(const QString &code)
    {
        startLink();
        if (code == QLatin1String("SLK")) {
            receive(QStringLiteral("550102"));
            loop.advance(4100);
        }
        host.linkState = 1;
        sink.clear();
    }
    // VC2 serves only the key types D and O.
    QString lockKeyRequest(const QString &code) const
    {
        return keyRequest(code == QLatin1String("VC2") ? QStringLiteral("D") : QStringLiteral("N"));
    }
    void setTimeOut(int seconds)
    {
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(seconds));
        ASSERT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
    }
    // The request for encoder 1, written to the encoder.
    QStringList request(const QString &code)
    {
        const QStringList sent = send(lockKeyRequest(code));
        EXPECT_FALSE(sent.isEmpty()) << "the request goes to the encoder";
        EXPECT_TRUE(sink.received.isEmpty()) << sink.received.value(0).toStdString();
        return sent;
    }
    // Whether encoder 1 (as the lock names it) still holds its request.
    bool holds() const
    {
        const KeyEncoderPool &pool = dynamic_cast<const EncoderLockDriver &>(*driver).pool();
        // ILU's direct line serves every request as "0", TES's one encoder
        // is the line itself.
        for (const char *name : {"1", "01", "001", "0", "TES"}) {
            if (pool.knows(QLatin1String(name)))
                return pool.busy(QLatin1String(name));
        }
        return false;
    }
};

struct Rule
{
    const char *outcome;
    const char *reason; // the lock's own words
};

TEST_F(KeyPoolTimeOutTest, AnAnswerAfterTheTimeOutIsAnsweredFromTheRequestTheEncoderLastHeld)
{
    // The rule of the rest: the KeyAnswer is made from the stored request.
    const std::map<QString, Rule> exceptions = {
        {"HT24", {"shown", "meets a free entry and only produces the \"unused encoder\" line"}},
        {"IHV",
         {"shown", "An answer that arrives after the time-out meets a free entry and only produces the "
                   "\"unused encoder\" line"}},
        {"NM9",
         {"dropped", "When the entry is not Busy: show (message type 5) \"Warning: Received record for unused "
                     "encoder\""}},
        {"ILU", {"dropped", "When the entry is not busy: show \"Warning: Received record for unused encoder\""}},
        {"HLS", {"dropped", "an entry that is not busy shows \"Warning: Received record for unused encoder\""}},
        {"TES",
         {"dropped", "When mbKeyBusy is clear, show (message type 5) \"Warning: Received command for "
                     "unexpected encoder\" and stop"}},
    };
    const std::map<QString, const char *> lines = {
        {"HT24", "Warning: Received CN1-Record for unused encoder"},
        {"IHV", "Warning: Received CI-Record for unused encoder"},
        {"NM9", "Warning: Received record for unused encoder"},
        {"ILU", "Warning: Received record for unused encoder"},
        {"HLS", "Warning: Received record for unused encoder"},
        {"TES", "Warning: Received command for unexpected encoder"},
    };
    for (const QString &code : PoolLocks) {
        if (Skipped(code))
            continue;
        const auto it = exceptions.find(code);
        SCOPED_TRACE(LockRule(code, it == exceptions.end() ? "still produces a KeyAnswer from the stored request"
                                                           : it->second.reason));
        begin(code);
        link(code);
        setTimeOut(5);
        const QStringList sent = request(code);
        // NM9 first cancels the card at the encoder and waits 5 s more.
        loop.advance(code == QLatin1String("NM9") ? 12000 : 7000);
        ASSERT_FALSE(holds()) << "the time-out freed the encoder";
        EXPECT_TRUE(sink.received.isEmpty()) << "nothing is answered on expiry";
        const QStringList answers = receive(Answers().at(code)(sent));
        if (it == exceptions.end()) {
            ASSERT_EQ(answers.size(), 1);
            EXPECT_TRUE(answers[0].startsWith(QStringLiteral("<KeyAnswer"))) << answers[0].toStdString();
            EXPECT_TRUE(answers[0].contains(QStringLiteral(R"(RoomNum="12")"))) << answers[0].toStdString();
        } else {
            EXPECT_TRUE(answers.isEmpty()) << answers.value(0).toStdString();
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QString::fromUtf8(lines.at(code))));
        }
    }
}

// MIW answers a late answer only while no newer request has taken the
// encoder's sequence number.
TEST_F(KeyPoolTimeOutTest, MiwAnswersALateAnswerOnlyWithTheSequenceOfTheLastRequest)
{
    begin(QStringLiteral("MIW"));
    link(QStringLiteral("MIW"));
    const QStringList first = request(QStringLiteral("MIW"));
    loop.advance(11000);
    ASSERT_FALSE(holds());
    const QStringList second = request(QStringLiteral("MIW"));
    ASSERT_NE(first.value(0).mid(4, 4), second.value(0).mid(4, 4));
    loop.advance(11000);
    EXPECT_TRUE(receive(Answers().at(QStringLiteral("MIW"))(first)).isEmpty()) << "the older sequence";
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received command with wrong sequence number")));
    EXPECT_EQ(receive(Answers().at(QStringLiteral("MIW"))(second)).size(), 1);
}

TEST_F(KeyPoolTimeOutTest, ATimeOutOfZeroFreesTheEncoderAtTheFirstTick)
{
    // The rule of the rest: the deadline is the request's start, so the
    // once-a-second check frees the encoder at its first tick.
    const std::map<QString, const char *> exceptions = {
        {"VC2", "A request time-out of 0 gives a timer interval of 0, which never fires: the slot then waits for an "
                "answer or a CancelRequest"},
        {"NM9", "with ReqState 1, keep Busy, set ReqState 2 ... the deadline is StartTime plus 5 seconds when "
                "ReqState is 2"},
    };
    for (const QString &code : PoolLocks) {
        if (Skipped(code))
            continue;
        const auto it = exceptions.find(code);
        SCOPED_TRACE(LockRule(code, it == exceptions.end() ? "freed at the first tick" : it->second));
        begin(code);
        link(code);
        setTimeOut(0);
        const QStringList sent = request(code);
        loop.advance(500);
        EXPECT_TRUE(holds()) << "still held before the first tick";
        loop.advance(600);
        if (it == exceptions.end()) {
            EXPECT_FALSE(holds());
            continue;
        }
        if (code == QLatin1String("NM9")) {
            EXPECT_TRUE(holds()) << "the cancel goes to the encoder first";
            EXPECT_EQ(queued(), QStringList{QStringLiteral("CCL01")});
            loop.advance(5000);
            EXPECT_FALSE(holds());
            continue;
        }
        loop.advance(600 * 1000);
        EXPECT_TRUE(holds()) << "waits for the answer";
        EXPECT_EQ(receive(Answers().at(code)(sent)).size(), 1);
        EXPECT_FALSE(holds());
        // Or for the cancel.
        request(code);
        loop.advance(600 * 1000);
        send(QStringLiteral(
            R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="7" PathId="1" KeyCoder="1"/>)"));
        EXPECT_FALSE(holds());
    }
}

// DefRef1 becomes a whole number of seconds, halves going to the even
// neighbour.
TEST_F(KeyPoolTimeOutTest, AHalfSecondInDefRef1GoesToTheEvenWholeSecond)
{
    const struct
    {
        const char *defRef1;
        qint32 seconds;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"0.5", 0}, {"-2.5", -2}, {"1.5", 2}};
    for (const QString &code : PoolLocks) {
        if (Skipped(code))
            continue;
        SCOPED_TRACE(code.toStdString());
        begin(code);
        for (const auto &c : cases) {
            send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(c.defRef1)));
            EXPECT_TRUE(sink.errors.empty()) << c.defRef1;
            EXPECT_EQ(dynamic_cast<const EncoderLockDriver &>(*driver).pool().timeOutSeconds(), c.seconds) << c.defRef1;
        }
    }
}

// DefRef1 is read by the regional settings: with the decimal comma "3,5"
// is three and a half seconds, 4 as a whole number, for every lock with a
// pool.
TEST_F(KeyPoolTimeOutTest, DefRef1IsReadByTheRegionalSettings)
{
    const RegionalSettings saved = RegionalSettings::current();
    RegionalSettings comma = saved;
    comma.decimalSeparator = QStringLiteral(",");
    comma.groupSeparator = QStringLiteral(".");
    for (const QString &code : PoolLocks) {
        if (Skipped(code))
            continue;
        SCOPED_TRACE(code.toStdString());
        begin(code);
        RegionalSettings::setCurrent(comma);
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="3,5"/>)"));
        RegionalSettings::setCurrent(saved);
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_EQ(dynamic_cast<const EncoderLockDriver &>(*driver).pool().timeOutSeconds(), 4);
    }
}

// Half a second is no second: VC3 frees the encoder at the first tick, as
// with a time-out of 0; two and a half seconds hold it for two.
TEST_F(KeyPoolTimeOutTest, Vc3HoldsTheEncoderForTheEvenWholeSecondsOfDefRef1)
{
    begin(QStringLiteral("VC3"));
    link(QStringLiteral("VC3"));
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="0.5"/>)"));
    // Half a second before the next tick, which frees it.
    loop.advance(500);
    request(QStringLiteral("VC3"));
    loop.advance(600);
    EXPECT_FALSE(holds()) << "freed at the first tick";

    send(QStringLiteral(R"(<LinkPmsConf DefRef1="2.5"/>)"));
    request(QStringLiteral("VC3"));
    loop.advance(2000);
    EXPECT_TRUE(holds());
    // The third tick finds two seconds passed; three would hold it longer.
    loop.advance(1000);
    EXPECT_FALSE(holds()) << "freed after two seconds, not three";
}

// VC3 and VCT start with a time-out of 0: the encoder is free at the first
// tick, and its answer still reaches the PMS.
TEST_F(KeyPoolTimeOutTest, Vc3AndVctAnswerFromTheEntryAfterTheirStartingTimeOutOfZero)
{
    for (const char *name : {"VC3", "VCT"}) {
        const QString code = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        begin(code);
        link(code);
        const QStringList sent = request(code);
        loop.advance(2500);
        ASSERT_FALSE(holds());
        const QStringList answers = receive(Answers().at(code)(sent));
        ASSERT_EQ(answers.size(), 1);
        EXPECT_TRUE(answers[0].contains(QStringLiteral(R"(RoomNum="12")"))) << answers[0].toStdString();
    }
}

TEST_F(KeyPoolTimeOutTest, TheTimeOutRunsOnlyOnceTheLinkHasStarted)
{
    // The rule of the rest: the once-a-second check is enabled when the
    // driver has answered the PMS's LinkStart.
    const std::map<QString, const char *> exceptions = {
        {"VC2", "The timer runs only while a request waits"},
    };
    for (const QString &code : PoolLocks) {
        if (Skipped(code))
            continue;
        const auto it = exceptions.find(code);
        SCOPED_TRACE(LockRule(code, it == exceptions.end() ? "enabled when the driver reports LinkStart" : it->second));
        begin(code);
        host.linkState = 1;
        setTimeOut(5);
        request(code);
        loop.advance(60 * 1000);
        if (it != exceptions.end()) {
            EXPECT_FALSE(holds()) << "its time-out runs from the request";
            continue;
        }
        EXPECT_TRUE(holds()) << "no time-out before the link has started";
        // Once started, the first tick finds the deadline passed (NM9 then
        // waits 5 s for its cancel).
        link(code);
        loop.advance(code == QLatin1String("NM9") ? 6100 : 1100);
        EXPECT_FALSE(holds());
    }
}

// SLK's time-out watcher is enabled by the alive timer, after the lock
// system's init answer, not by the LinkStart itself.
TEST_F(KeyPoolTimeOutTest, SlkTimesOutOnlyOnceItsLinkIsAlive)
{
    begin(QStringLiteral("SLK"));
    startLink();
    host.linkState = 1;
    setTimeOut(5);
    request(QStringLiteral("SLK"));
    loop.advance(60 * 1000);
    EXPECT_TRUE(holds());
    receive(QStringLiteral("550102"));
    loop.advance(3900);
    EXPECT_TRUE(holds());
    loop.advance(1200);
    EXPECT_FALSE(holds());
}

TEST_F(KeyPoolTimeOutTest, ALinkEndStopsTheTimeOutOnlyWhereTheLockSaysSo)
{
    // The rule of the rest: nothing disables the check again.
    const std::map<QString, const char *> exceptions = {
        {"TES", "LinkEnd: disable moSendTimeout"},
    };
    for (const QString &code : PoolLocks) {
        if (Skipped(code))
            continue;
        const auto it = exceptions.find(code);
        SCOPED_TRACE(LockRule(code, it == exceptions.end() ? "the timer keeps running" : it->second));
        begin(code);
        link(code);
        setTimeOut(5);
        host.linkState = -5; // the object ends
        send(QStringLiteral("<LinkEnd/>"));
        host.linkState = 1;
        request(code);
        loop.advance(60 * 1000);
        if (it == exceptions.end()) {
            EXPECT_FALSE(holds());
            continue;
        }
        EXPECT_TRUE(holds()) << "freed only by an answer or a cancel";
        // "After a LinkEnd the time-out no longer frees a busy encoder until
        // the next LinkStart is answered."
        link(code);
        loop.advance(1100);
        EXPECT_FALSE(holds());
    }
}

// A time-out longer than an hour holds the encoder for the whole time (a
// departure: the once-a-second check of the lock's description takes such a
// deadline for one of the day before and adds a day to the time of day, so
// TES's 7200 s would free the encoder at the first tick, and IHV's 100000 s
// 13600 s after a request made before 20:13:20, never after a later one).
TEST_F(KeyPoolTimeOutTest, ATimeOutOfMoreThanAnHourHoldsTheEncoderForTheWholeTime)
{
    const struct
    {
        const char *code;
        int seconds;
    } cases[] = {{"IHV", 100000}, {"TES", 7200}};
    for (const auto &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        SCOPED_TRACE(c.code);
        begin(code);
        link(code);
        setTimeOut(c.seconds);
        request(code);
        loop.advance(2000);
        EXPECT_TRUE(holds()) << "not freed at the first tick";
        loop.advance((c.seconds - 10) * 1000);
        EXPECT_TRUE(holds());
        loop.advance(12 * 1000);
        EXPECT_FALSE(holds());
    }
}

// CKS keeps one request on its line and has no time-out of its own; where
// the controller's CancelRequest does not come (the link is not alive), a
// guard of 300 s frees the line so that the next request is not held for
// ever (a departure).
TEST_F(KeyPoolTimeOutTest, CksFreesAnUnansweredLineAfterItsGuardOrAtTheCancel)
{
    start(QStringLiteral("CKS"), RegisterDoorLockDrivers, QStringLiteral(R"(CKS_Delay_After_KeyAnswer="2000")"));
    link(QStringLiteral("CKS"));
    const QString first = QStringLiteral(
        R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" RoomNum="1234567" PathId="1" KeyType="N" WSNum="3"/>)");
    const QString second = QString(first).replace(QStringLiteral(R"(WSNum="3")"), QStringLiteral(R"(WSNum="4")"));
    ASSERT_EQ(send(first).size(), 1);
    EXPECT_TRUE(send(second).isEmpty());
    loop.advance(299 * 1000);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the next request waits";
    loop.advance(2000);
    ASSERT_EQ(sink.sent.size(), 1) << "the guard has freed the line";
    EXPECT_EQ(sink.sent[0].mid(18, 2), QStringLiteral("04"));
    // The controller's cancel frees it at once.
    EXPECT_TRUE(send(first).isEmpty());
    send(QStringLiteral(R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="4" PathId="1"/>)"));
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(18, 2), QStringLiteral("03"));
    // A LinkEnd in the pause after a reply does not leave the line held:
    // no cancel would come for a request that was answered.
    receive(QStringLiteral("0000000000") + QStringLiteral("00") + QString(14, u'0') + QStringLiteral("03")
            + QStringLiteral("5D"));
    ASSERT_EQ(sink.received.size(), 1);
    host.linkState = -5;
    send(QStringLiteral("<LinkEnd/>"));
    host.linkState = 1;
    EXPECT_TRUE(send(second).isEmpty()) << "the pause";
    loop.advance(2100);
    EXPECT_EQ(sink.sent.size(), 1);
}

// The time-out is weighed at each tick with the time-out of that moment:
// a LinkPmsConf while a request is on its encoder moves its deadline, later
// and sooner.
TEST_F(KeyPoolTimeOutTest, ALinkPmsConfMovesTheDeadlineOfTheRequestOnItsEncoder)
{
    // The rule of the rest: deadline = time-out + start time, at each tick.
    const std::map<QString, const char *> exceptions = {
        {"VC2", "set the interval to the request time-out x 1000 ms and enable the timer"},
    };
    for (const QString &code : PoolLocks) {
        if (Skipped(code) || exceptions.count(code) > 0)
            continue;
        SCOPED_TRACE(LockRule(code, "deadline = time-out + start time, evaluated at each tick"));
        // NM9 first cancels the card at the encoder: its expiry is the
        // cancel record.
        const bool nm9 = code == QLatin1String("NM9");
        const auto expired = [&] { return nm9 ? queued().contains(QStringLiteral("CCL01")) : !holds(); };
        begin(code);
        link(code);
        host.queued.clear();
        setTimeOut(5);
        request(code);
        loop.advance(2000);
        setTimeOut(30);
        loop.advance(26000);
        EXPECT_FALSE(expired()) << "28 s after the request, the time-out is 30 s";
        loop.advance(3500);
        EXPECT_TRUE(expired()) << "past 30 s";

        begin(code);
        link(code);
        host.queued.clear();
        setTimeOut(30);
        request(code);
        loop.advance(2500);
        EXPECT_FALSE(expired());
        setTimeOut(1);
        loop.advance(1000);
        EXPECT_TRUE(expired()) << "the next tick finds the 1 s time-out passed";
    }
}

// HT24 and IHV: each exchange with the encoder starts the entry's time
// anew, the operator wait after the answer is left to the answer, and a
// cancel during that wait frees the encoder while the answer still goes.
TEST_F(KeyPoolTimeOutTest, TheTwoStepLocksRestartTheirTimeAtEachExchangeAndLeaveTheOperatorWaitAlone)
{
    const struct
    {
        const char *code;
        QString ex;
        QString answer;
    } locks[] = {
        {"HT24", TwoStep({QStringLiteral("EX"), QStringLiteral("1")}),
         TwoStep({QStringLiteral("CN1"), QStringLiteral("1")})},
        {"IHV", TwoStep({QStringLiteral("1"), QStringLiteral("EX")}),
         TwoStep({QStringLiteral("1"), QStringLiteral("CI")})},
    };
    const QString cancel = QStringLiteral(
        R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="7" PathId="1" KeyCoder="1"/>)");
    for (const auto &lock : locks) {
        const QString code = QString::fromLatin1(lock.code);
        SCOPED_TRACE(lock.code);
        // The encoder's EX sets the start time to now: 5 s run from there.
        begin(code);
        link(code);
        setTimeOut(5);
        request(code);
        loop.advance(4000);
        host.queued.clear();
        receive(lock.ex);
        EXPECT_EQ(queued().size(), 1) << "the key record";
        loop.advance(3000);
        EXPECT_TRUE(holds()) << "7 s after the request, 3 s after the key record";
        EXPECT_TRUE(receive(lock.answer).isEmpty()) << "the operator wait";
        loop.advance(3100);
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RoomNum="12")"))) << sink.received[0].toStdString();
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(AnswerStat="OK")")));
        EXPECT_FALSE(holds());

        // An entry in state 3 is left to Received: the wait crosses the
        // deadline and the answer still goes.
        begin(code);
        link(code);
        setTimeOut(5);
        request(code);
        receive(lock.ex);
        loop.advance(4000);
        receive(lock.answer);
        loop.advance(2500);
        EXPECT_TRUE(holds()) << "a tick past the deadline, in the operator wait";
        EXPECT_TRUE(sink.received.isEmpty());
        loop.advance(700);
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RoomNum="12")"))) << sink.received[0].toStdString();
        EXPECT_FALSE(holds());

        // A cancel during the wait frees the entry: the next request goes,
        // and the answer of the first still reaches the PMS with its own
        // request.
        begin(code);
        link(code);
        request(code);
        EXPECT_TRUE(send(keyRequest(QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("13"))).isEmpty());
        receive(lock.ex);
        receive(lock.answer);
        loop.advance(1000);
        send(cancel);
        loop.advance(10);
        EXPECT_EQ(sink.sent.size(), 1) << "the waiting request's EX";
        EXPECT_TRUE(holds()) << "busy with the second request";
        loop.advance(2100);
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RoomNum="12")"))) << sink.received[0].toStdString();
        EXPECT_TRUE(holds()) << "the second request keeps the encoder";
        // Its own exchange goes on.
        host.queued.clear();
        receive(lock.ex);
        ASSERT_EQ(queued().size(), 1);
        EXPECT_TRUE(queued()[0].contains(QStringLiteral("13")));
        receive(lock.answer);
        loop.advance(3100);
        ASSERT_EQ(sink.received.size(), 1);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral(R"(RoomNum="13")"))) << sink.received[0].toStdString();
        EXPECT_FALSE(holds());
    }
}

// Single-encoder mode: every encoder name is entry 0, so a CancelRequest
// naming any encoder frees the line, for each lock whose cancel looks the
// encoder up in its table.
TEST_F(KeyPoolTimeOutTest, InSingleEncoderModeACancelNamingAnyEncoderFreesTheLine)
{
    // Locks that keep one request of their own and free it at any cancel
    // (CKS, VC2, TES) or have no SingleThread option are not in the table.
    const QStringList locks = QStringLiteral("FNT HLS HT24 IHV ILU MIA MIW NM9 SLK TLP VC1 VC3 VCT YAL").split(u' ');
    const QString cancel = QStringLiteral(
        R"(<CancelRequest xmlns="x-schema:CancelRequestSchema_O" WSNum="7" PathId="1" KeyCoder="2"/>)");
    for (const QString &code : locks) {
        const bool nm9 = code == QLatin1String("NM9");
        SCOPED_TRACE(LockRule(code, nm9 ? "ReqState 1: keep Busy set, set ReqState 2 ... raise OnSend with the "
                                          "cancel record"
                                        : "GetEncoderIndex in single-encoder mode returns 0: the entry is freed"));
        driver.reset();
        QString attrs = QStringLiteral(R"(SingleThread="Y")");
        if (code == QLatin1String("SLK"))
            attrs += QStringLiteral(R"( SLK_Password="secret")");
        start(code, RegisterDoorLockDrivers, attrs);
        link(code);
        request(code);
        ASSERT_TRUE(holds());
        const QStringList sent = send(cancel);
        sink.clear();
        if (nm9) {
            // The card on the line is stopped at its own encoder.
            EXPECT_EQ(sent, QStringList{QStringLiteral("CCL01")});
            EXPECT_TRUE(holds());
            loop.advance(6100);
        }
        EXPECT_FALSE(holds()) << "the cancel named encoder 2";
        EXPECT_FALSE(send(keyRequest(QStringLiteral("N"), QStringLiteral("3"))).isEmpty()) << "the line is free";
        EXPECT_FALSE(sink.hasMon(MonErrMsg, EncoderIndexError()));
    }
}

} // namespace
