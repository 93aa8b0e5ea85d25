// The request time-out watcher on virtual time.
#include "support/VirtualTime.h"

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "layers/QorReqTimeOutClass.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

// Drives a QorReqTimeOutClass on a virtual clock, so time-outs of many seconds pass without
// waiting. The fixture is its own event receiver: SetUp registers it and starts the watcher off
// with a 1000 ms interval, tests hand in requests and advance loop, and ReqExpired logs what ran
// out as "ident=ActionName" in expired. That list is then compared along with the watcher's count,
// running state and known identifications.
class WatcherTest : public VirtualTimeTest, public QorReqTimeOutEvents
{
protected:
    void SetUp() override
    {
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR3"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        watcher.SetEvents(this);
        watcher.Init(col, 1000);
    }
    void ReqExpired(const ActionRecord &poQorGbl, double, const Variant &psActIdent) override
    {
        // A record without an ActionName is logged with nothing after the "=", instead of reading
        // an absent member.
        expired << psActIdent.toString() + QLatin1Char('=')
                       + poQorGbl.member(QStringLiteral("ActionName")).value_or(Variant()).toString();
    }
    static ActionRecord request(const QString &actionName)
    {
        ActionRecord r = *ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
        r.setMember(QStringLiteral("ActionName"), actionName);
        return r;
    }
    bool enabled(const QString &ident)
    {
        Variant v = ident;
        return watcher.Enabled(v);
    }

    ObjPropertyCol col;
    // Declared before watcher and so destroyed after it: SetUp put this object's address into the
    // properties the watcher was given.
    ControlHost host;
    QorReqTimeOutClass watcher;
    QStringList expired;
};

} // namespace

TEST_F(WatcherTest, RequestExpiresOnceAfterItsTimeOut)
{
    Variant start;
    watcher.StartReq(request(QStringLiteral("KeyCreate")), 30, QStringLiteral("K|101"), start);
    EXPECT_EQ(start.kind(), Variant::Kind::Date);
    EXPECT_TRUE(enabled(QStringLiteral("K|101")));
    // The tick at exactly 30 s does not yet report a 30 s request; the one at 31 s does.
    loop.advance(30000);
    EXPECT_TRUE(expired.isEmpty());
    loop.advance(1000);
    EXPECT_EQ(expired, QStringList{QStringLiteral("K|101=KeyCreate")});
    EXPECT_FALSE(enabled(QStringLiteral("K|101")));
    EXPECT_FALSE(watcher.isRunning());
    loop.advance(5000);
    EXPECT_EQ(expired.size(), 1);
}

TEST_F(WatcherTest, MiddleRequestOutlivesTwoThatExpireInOneTick)
{
    watcher.StartReq(request(QStringLiteral("A")), 5, QStringLiteral("a"));
    watcher.StartReq(request(QStringLiteral("B")), 60, QStringLiteral("b"));
    watcher.StartReq(request(QStringLiteral("C")), 5, QStringLiteral("c"));
    EXPECT_EQ(watcher.count(), 3);
    // "a" and "c" run out in the same tick, so removing "a" must neither skip "c" nor take "b"
    // from between them.
    loop.advance(6000);
    EXPECT_EQ(expired, (QStringList{QStringLiteral("a=A"), QStringLiteral("c=C")}));
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_TRUE(enabled(QStringLiteral("b")));
}

TEST_F(WatcherTest, StopAndGetByIdentification)
{
    watcher.StartReq(request(QStringLiteral("A")), 60, QStringLiteral("12"));
    watcher.StartReq(request(QStringLiteral("B")), 60, QStringLiteral("112"));
    // An unknown identification yields a record of the usual type with an empty ActionName, and
    // both requests stay.
    Variant ident = QStringLiteral("99");
    ActionRecord none = watcher.StopReq(ident);
    EXPECT_EQ(none.typeName(), QStringLiteral("Qor_Gbl_Action"));
    EXPECT_TRUE(none.member(QStringLiteral("ActionName"))->isEmpty());
    EXPECT_TRUE(watcher.isRunning());

    // With an empty identification GetReq picks the request started first and writes its
    // identification back into ident.
    ident = Variant();
    EXPECT_EQ(watcher.GetReq(ident, true).member(QStringLiteral("ActionName"))->toString(), QStringLiteral("A"));
    EXPECT_EQ(ident.toString(), QStringLiteral("12"));
    // "12" stops its own request, not the one of "112".
    EXPECT_EQ(watcher.StopReq(QStringLiteral("12")).member(QStringLiteral("ActionName"))->toString(),
              QStringLiteral("A"));
    EXPECT_TRUE(enabled(QStringLiteral("112")));
    watcher.StartReq(request(QStringLiteral("C")), 60, QStringLiteral("7"));
    // An empty identification ends the whole watch: "112" and "7" were both left, the last started
    // comes back, and neither expires later.
    EXPECT_EQ(watcher.StopReq(QString()).member(QStringLiteral("ActionName"))->toString(), QStringLiteral("C"));
    EXPECT_FALSE(watcher.isRunning());
    loop.advance(120000);
    EXPECT_TRUE(expired.isEmpty());
}

TEST_F(WatcherTest, StartTimeAndIntervalRules)
{
    Variant start = QStringLiteral("no date");
    watcher.StartReq(request(QStringLiteral("A")), 10, QStringLiteral("a"), start);
    EXPECT_EQ(start.kind(), Variant::Kind::Date);
    // A start in the past brings the deadline nearer.
    Variant past = Variant::fromDateTime(loop.now().addSecs(-8));
    watcher.StartReq(request(QStringLiteral("B")), 10, QStringLiteral("b"), past);
    // Started 8 s ago with 10 s allowed, "b" is due in 2 s and is reported by the tick at 3 s,
    // while "a" still has 7 s.
    loop.advance(3000);
    EXPECT_EQ(expired, QStringList{QStringLiteral("b=B")});

    QorReqTimeOutClass other;
    // An interval of 0 falls back to 1000, and one above 65535 is cut to that limit.
    other.Init(col, 0);
    EXPECT_EQ(other.interval(), 1000);
    other.Init(col, 70000);
    EXPECT_EQ(other.interval(), 65535);
}

TEST_F(WatcherTest, RecordOfAnotherTypeIsRefused)
{
    ActionRecord other = *ActionRecord::create(QStringLiteral("Qor_Out_Action_CancelRequest"));
    // The record's type is checked before anything is started, so a refused request leaves the
    // watcher idle.
    EXPECT_THROW(watcher.StartReq(other, 10, QStringLiteral("x")), RaisedError);
    EXPECT_FALSE(watcher.isRunning());
}
