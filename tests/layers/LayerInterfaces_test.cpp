// The abstract layers: relays, defaults and release.
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "layers/CommMainSvrClass.h"
#include "layers/ParseMainClass.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"

#include <QPointer>

using namespace qor;
using namespace qortest;

namespace {

class LayerInterfaces : public VirtualTimeTest
{
};

// A framing whose Send waits, the way a framing waits for its handshake.
class WaitingFraming : public ProtMainClass
{
public:
    bool Send(const QString &Buffer, qint32 &piResult, const QString & = QString()) override
    {
        BusyScope busy(this);
        OnSend(Buffer, piResult);
        EventLoop::current().pump(200);
        return true;
    }
};

// A framing that has something to report when it is let go.
class ReportingFraming : public ProtMainClass
{
public:
    int reports = 0;

protected:
    void reportAtRelease() override
    {
        ++reports;
        OnError(Prot_Global, QStringLiteral("Frm/Release"), QStringLiteral("record not sent"));
    }
};

} // namespace

TEST_F(LayerInterfaces, ALayerReportsToItsOwnerAtItsReleaseAndThenNoMore)
{
    auto *framing = new ReportingFraming;
    QPointer<ProtMainClass> alive(framing);
    RecordingProtSink sink;
    framing->SetProtEvt(&sink);
    framing->release();
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("record not sent"));
    // The sink is let go after the report; a second release reports nothing.
    framing->OnError(Prot_Global, QStringLiteral("Frm/Late"), QStringLiteral("late"));
    framing->release();
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(framing->reports, 1);
    loop.advance(1);
    EXPECT_FALSE(alive);
}

TEST_F(LayerInterfaces, FramingOnSendShowsTheBytesWhenNoMonitorTextIsGiven)
{
    ProtMainClass framing;
    RecordingProtSink sink;
    framing.SetProtEvt(&sink);
    qint32 result = 0;
    framing.OnSend(QStringLiteral("frame"), result);
    framing.OnSend(QStringLiteral("frame"), result, QStringLiteral("masked"));
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].mon, QStringLiteral("frame"));
    EXPECT_EQ(sink.sent[1].mon, QStringLiteral("masked"));
}

TEST_F(LayerInterfaces, HandlerWritesBackTheSendResult)
{
    ProtMainClass framing;
    RecordingProtSink sink;
    sink.forward = [](const QString &, qint32 &result, const QString &) { result |= SendCommFailed; };
    framing.SetProtEvt(&sink);
    qint32 result = 0;
    framing.OnSend(QStringLiteral("x"), result);
    EXPECT_EQ(result, SendCommFailed);
}

TEST_F(LayerInterfaces, ErrorWithoutMessageBoxArgumentShowsNone)
{
    ProtMainClass framing;
    RecordingProtSink sink;
    framing.SetProtEvt(&sink);
    framing.OnError(Prot_Global, QStringLiteral("X/"), QStringLiteral("d"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].msgBox, -1);
}

TEST_F(LayerInterfaces, NothingIsRaisedWithoutSubscriber)
{
    ProtMainClass framing;
    qint32 result = 0;
    framing.OnSend(QStringLiteral("x"), result);
    framing.OnReceived(QStringLiteral("x"));
    framing.OnError(1, QString(), QString());
    EXPECT_EQ(result, 0);
}

TEST_F(LayerInterfaces, AbstractMembersAnswerFalseOrEmpty)
{
    ObjPropertyCol col;
    qint32 result = 0;
    ProtMainClass framing;
    EXPECT_FALSE(framing.Init(col));
    EXPECT_FALSE(framing.Send(QStringLiteral("x"), result));
    EXPECT_EQ(framing.ReplyTimeOut(), 0);

    ParseMainClass driver;
    EXPECT_FALSE(driver.Init(col));
    EXPECT_EQ(driver.XmlOut(), nullptr);
    EXPECT_EQ(driver.GetMonMask(QStringLiteral("x")), QString());

    CommMainClass transport;
    Variant id = 5;
    EXPECT_FALSE(transport.Init(col));
    EXPECT_FALSE(transport.CommAllow(CommSync));
    EXPECT_FALSE(transport.Query(QStringLiteral("select 1")));
    EXPECT_FALSE(transport.GetNextId(QStringLiteral("T"), id));
    EXPECT_EQ(id, Variant(5));
    EXPECT_FALSE(transport.FieldExist(QStringLiteral("F")));
    EXPECT_FALSE(transport.NextRec());
    EXPECT_FALSE(transport.PostSimple(nullptr, 0, nullptr));
    EXPECT_FALSE(transport.MorAction(nullptr));
    EXPECT_TRUE(transport.ReadField(QStringLiteral("F")).isEmpty());

    CommMainSvrClass server;
    EXPECT_FALSE(server.Init(QStringLiteral("4711"), col));
    EXPECT_EQ(server.Connect(), 0);
    EXPECT_EQ(server.MsqName(0), QString());
}

TEST_F(LayerInterfaces, ReleaseWaitsUntilTheLayersOwnWaitHasReturned)
{
    auto *framing = new WaitingFraming;
    QPointer<ProtMainClass> alive(framing);
    RecordingProtSink sink;
    // The link ends while the send still waits: the owner releases the layer
    // from inside the wait.
    sink.forward = [&](const QString &, qint32 &, const QString &) {
        EventLoop::current().post([framing] { framing->release(); });
    };
    framing->SetProtEvt(&sink);
    qint32 result = 0;
    EXPECT_TRUE(framing->Send(QStringLiteral("x"), result));
    ASSERT_TRUE(alive);
    EXPECT_TRUE(framing->isReleased());
    loop.advance(1);
    EXPECT_FALSE(alive);
}

TEST_F(LayerInterfaces, IdleLayerIsReleasedFromTheLoop)
{
    auto *framing = new ProtMainClass;
    QPointer<ProtMainClass> alive(framing);
    framing->release();
    EXPECT_TRUE(alive);
    loop.advance(1);
    EXPECT_FALSE(alive);
}

TEST(SendResult, FailureMaskAndKeepFlag)
{
    EXPECT_TRUE(IsSendFailed(SendEnqExpired));
    EXPECT_TRUE(IsSendFailed(SendOtherError | SendNakExpired));
    EXPECT_FALSE(IsSendFailed(SendCommFailed | SendKeepParseRec));
    EXPECT_TRUE(HasParseRecFlag(0x21));
    EXPECT_EQ(ClearParseRecFlag(0x2D), 0x0D);
}
