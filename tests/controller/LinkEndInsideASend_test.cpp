// The end of a device link asked for while the object's own send lets
// events run (a TCP transport turns the loop inside its send): the PMS
// connection closed, and the main window's end of all links ran inside that
// send. The LinkEnd, and the answer the program makes itself for a posting
// the device sent as the link ended, go out while the connection is open,
// without the link's end waiting for its reply time first: on a transport
// that turns the loop inside its send, and on the TCP server itself over the
// fake network on the virtual clock.
#include "ControllerRig.h"

#include "layers/ReceiveJournal.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommTcpServForm.h"
#include "transports/TransportTestKit.h"
#include "layers/SendResult.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace qor;
using namespace qortest;

namespace {

const QString kLinkStart = QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>");
const QString kLinkAlive = QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>");

// A transport that turns the event loop inside its send, as the TCP
// transports do after handing the bytes to the socket, and refuses a send
// once it is closed, as they do.
class TurningTransport : public StateTransport
{
public:
    using StateTransport::StateTransport;

    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override
    {
        if (state != CommSync) {
            refused << psBuffer;
            throw RaisedError(Comm_State, QStringLiteral("TurningTransport"),
                              QStringLiteral("Insufficient CommState:\"Off\""));
        }
        peerRead << psBuffer;
        readAt.push_back(EventLoop::current().monotonicMs());
        OnSend(psBuffer, piResult, psMonBuffer);
        if (onWrite)
            onWrite(psBuffer);
        EventLoop::current().pump(0);
        if (!endlessFor.isEmpty() && ElementOf(psBuffer) == endlessFor) {
            EventLoop &loop = EventLoop::current();
            const qint64 start = loop.monotonicMs();
            while (state == CommSync && loop.monotonicMs() - start < 60000)
                loop.pump(25);
            endlessEndedAt = loop.monotonicMs();
        }
        return true;
    }

    std::function<void(const QString &)> onWrite;
    // The send of a record of this name does not end while the connection
    // is open, as a framing that retries for ever (held a minute at most),
    // and when it ended.
    QString endlessFor;
    qint64 endlessEndedAt = -1;
    QStringList peerRead;
    std::vector<qint64> readAt;
    QStringList refused;
};

class TurningLayers : public TestLayers
{
public:
    std::unique_ptr<CommMainClass> CreateComm(ObjPropertyCol &, QString &, bool) override
    {
        auto t = std::make_unique<TurningTransport>(log);
        transport = t.get();
        turning = t.get();
        return t;
    }
    TurningTransport *turning = nullptr;
};

class LinkEndInsideASendTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        // The rig's layers are replaced by the turning ones.
        turningLayers.monSettings = layers.monSettings;
    }
    // The device object QOR1 built (again) over the configuration given
    // first, and brought alive.
    bool makeDevice(const QString &conf = ObjectConf()) { return makeObject(QStringLiteral("QOR1"), conf); }
    // The object of that name built (again) and brought alive: a device
    // link by the device's LinkAlive, a PMS link by the PMS's LinkStart and
    // LinkAlive.
    bool makeObject(const QString &name, const QString &conf = ObjectConf())
    {
        if (!confFile)
            confFile.emplace(conf);
        if (form)
            form->ReleaseJournal();
        form.reset();
        turningLayers.monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
        form = std::make_unique<QOR5Form>(&host, &turningLayers);
        QObject::connect(form->Error(), &QorErrorClass::Occurred, form.get(), [this](qint32 &, qint32 &) {
            QorErrorClass *e = form->Error();
            errors.push_back({e->LastErrorNum(), e->Source(), e->Description(), e->Action()});
        });
        col = ObjPropertyCol();
        col.set(QStringLiteral("ObjName"), Variant(name));
        col.set(QStringLiteral("PmsNum"), Variant(1));
        col.set(QStringLiteral("QorNum"), Variant(1));
        if (!form->Init(col, false))
            return false;
        const bool pms = name.startsWith(QLatin1String("PMS"));
        form->SetLinkAllow(LinkCommOn);
        if (pms)
            after(1, [this] { turningLayers.driver->Received(kLinkStart); });
        form->SetLinkAllow(LinkStart);
        if (!pms)
            turningLayers.driver->Received(kLinkAlive);
        form->SetLinkAllow(LinkAlive);
        if (pms)
            turningLayers.driver->Received(kLinkAlive);
        loop.pump(0);
        return form->LinkState() == LinkAlive;
    }
    TurningTransport &device() { return *turningLayers.turning; }
    // The records the device's peer read on this connection, but the link
    // records of the link's start.
    QStringList readNames() const
    {
        QStringList names;
        for (const QString &xml : turningLayers.turning->peerRead)
            if (const QString name = ElementOf(xml); name != u"LinkStart" && name != u"LinkAlive")
                names << name;
        return names;
    }
    void devicePosts()
    {
        turningLayers.driver->Received(
            QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" PostType=\"C\" RoomNum=\"1\" "
                           "TotalAmount=\"250\"/>"));
    }

    TurningLayers turningLayers;
};

} // namespace

// The end of all links runs inside the send of a check-in to the device;
// the device posts as its link ends, and answers the LinkEnd 100 ms after it
// read it.
TEST_F(LinkEndInsideASendTest, TheLinkEndAndTheProgramsOwnAnswerGoWhileTheConnectionIsOpen)
{
    ASSERT_TRUE(makeDevice());
    bool ended = false;
    qint64 endAsked = -1;
    device().onWrite = [&](const QString &xml) {
        const QString name = ElementOf(xml);
        if (name == u"GuestIn" && !ended) {
            ended = true;
            // As the main window's end of all links, posted when the PMS
            // connection closed.
            loop.post([&] {
                endAsked = loop.monotonicMs();
                form->SetLinkAllow(LinkEnd);
                form->SetLinkAllow(LinkCommOff);
            });
        } else if (name == u"LinkEnd") {
            after(1, [&] { devicePosts(); });
            after(100, [&] { turningLayers.driver->Received(QStringLiteral("<LinkEnd/>")); });
        }
    };
    form->Send(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"1\"/>"), QOR5Form::PrioRouted);
    loop.pump(5000);

    ASSERT_TRUE(ended);
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    ASSERT_EQ(readNames().join(QLatin1Char(' ')).toStdString(), "GuestIn LinkEnd PostAnswer")
        << "refused once closed: " << device().refused.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(AttrOf(device().peerRead.last(), QStringLiteral("AnswerStat")), u"RY");
    EXPECT_TRUE(device().refused.isEmpty());
    // The LinkEnd goes as soon as the send under way is through, not after
    // the link's reply time.
    EXPECT_LT(device().readAt.at(device().readAt.size() - 2) - endAsked, 100);
}

// The end of all links runs inside a send that does not end while the
// connection is open (a framing that retries for ever): the link's end
// waits for it only the link's reply time (two seconds here), then goes
// with the send still under way and waits its reply time for the peer's
// LinkEnd, which cannot go before the send; the transport then closes, and
// that ends the send.
TEST_F(LinkEndInsideASendTest, ASendThatNeverEndsHoldsTheLinksEndOnlyItsReplyTime)
{
    ASSERT_TRUE(makeDevice());
    device().endlessFor = QStringLiteral("GuestIn");
    qint64 endAsked = -1;
    device().onWrite = [&](const QString &xml) {
        if (ElementOf(xml) == u"GuestIn")
            loop.post([&] {
                endAsked = loop.monotonicMs();
                form->SetLinkAllow(LinkEnd);
                form->SetLinkAllow(LinkCommOff);
            });
    };
    form->Send(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"1\"/>"), QOR5Form::PrioRouted);
    loop.pump(100);

    ASSERT_GE(endAsked, 0);
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    EXPECT_EQ(form->LinkAllow(), LinkCommOff);
    const qint64 held = device().endlessEndedAt - endAsked;
    EXPECT_GE(held, 2000) << "the end waited for the send its reply time";
    EXPECT_LE(held, 4100) << "the send held the end and the close longer than the two reply times";
    EXPECT_EQ(readNames().join(QLatin1Char(' ')).toStdString(), "GuestIn");
}

// The end of all links inside a send that does not end while the
// connection is open, on either side: the end goes with the send still under
// way, its LinkEnd waits behind that send, and the close follows. That
// LinkEnd was for the connection that closed: the next connection carries
// only its own link's records, the LinkStart of a device link first, the
// link description of a PMS link first, and the link comes up. The peer
// answers a LinkEnd as the end of the link it is in.
TEST_F(LinkEndInsideASendTest, ALinkEndLeftBehindASendGoesWithTheConnectionThatClosed)
{
    struct Case
    {
        const char *object;
        const char *endless;
        // What the peer sends once the next connection is open, and how it
        // answers a record it reads.
        QString opening;
        std::map<QString, QString> answers;
        std::string nextConnection;
    };
    const QString linkEnd = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>");
    const Case cases[] = {
        {"QOR1",
         "<GuestIn RoomNum=\"101\" GuestNum=\"1\"/>",
         QString(),
         {{QStringLiteral("LinkStart"), kLinkAlive}, {QStringLiteral("LinkEnd"), linkEnd}},
         "LinkStart LinkAlive"},
        {"PMS1",
         "<PostSimple PostType=\"C\" RoomNum=\"1\" TotalAmount=\"250\"/>",
         kLinkStart,
         {{QStringLiteral("LinkAlive"), kLinkAlive}, {QStringLiteral("LinkEnd"), linkEnd}},
         "LinkDescription LinkAlive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object);
        confFile.reset();
        ASSERT_TRUE(makeObject(QString::fromLatin1(c.object)));
        const QString endless = QString::fromLatin1(c.endless);
        device().endlessFor = ElementOf(endless);
        bool ended = false;
        device().onWrite = [&](const QString &xml) {
            const QString name = ElementOf(xml);
            if (name == device().endlessFor && !std::exchange(ended, true)) {
                loop.post([&] {
                    form->SetLinkAllow(LinkEnd);
                    form->SetLinkAllow(LinkCommOff);
                });
            } else if (const auto it = c.answers.find(name); it != c.answers.end()) {
                const QString answer = it->second;
                after(1, [this, answer] { turningLayers.driver->Received(answer); });
            }
        };
        form->Send(endless, QOR5Form::PrioRouted);
        loop.pump(100);
        ASSERT_TRUE(ended);
        ASSERT_EQ(form->LinkState(), LinkCommOff);
        ASSERT_GE(device().endlessEndedAt, 0) << "the close ended the send";

        const qsizetype closedAt = device().peerRead.size();
        form->SetLinkAllow(LinkCommOn);
        ASSERT_EQ(form->LinkState(), LinkCommOn);
        if (!c.opening.isEmpty())
            after(1, [this, &c] { turningLayers.driver->Received(c.opening); });
        form->SetLinkAllow(LinkStart);
        loop.pump(100);
        form->SetLinkAllow(LinkAlive);
        loop.pump(100);

        QStringList next;
        for (qsizetype i = closedAt; i < device().peerRead.size(); ++i)
            next << ElementOf(device().peerRead.at(i));
        EXPECT_EQ(next.join(QLatin1Char(' ')).toStdString(), c.nextConnection);
        EXPECT_EQ(form->LinkState(), LinkAlive);
        EXPECT_TRUE(device().refused.isEmpty()) << device().refused.join(QLatin1Char(' ')).toStdString();
    }
}

// The device posts as it reads the LinkEnd and hangs up right after: the
// program's answer to the posting cannot go, is kept in the
// device object's journal, and goes once at the next link, after the
// object was built again.
TEST_F(LinkEndInsideASendTest, AnOwnAnswerThatCannotGoGoesOnceAtTheNextLinkAfterTheRebuild)
{
    ASSERT_TRUE(makeDevice(ObjectConf({{"COMM", "Layer1", "TCP/S"}, {"COMM", "RecJournal", "Y"}})));
    const QString journal = ReceiveJournal::FileName(confFile->path(), QStringLiteral("QOR1"));
    device().onWrite = [&](const QString &xml) {
        if (ElementOf(xml) == u"LinkEnd")
            after(1, [&] {
                devicePosts();
                device().setState(CommOff);
            });
    };
    form->SetLinkAllow(LinkEnd);
    loop.pump(100);
    form->SetLinkAllow(LinkCommOff);
    loop.pump(100);
    EXPECT_EQ(readNames().join(QLatin1Char(' ')).toStdString(), "LinkEnd") << "the answer could not go";
    EXPECT_GT(QFileInfo(journal).size(), 0) << "kept";

    ASSERT_TRUE(makeDevice());
    loop.pump(100);
    ASSERT_EQ(readNames().join(QLatin1Char(' ')).toStdString(), "PostAnswer");
    const auto answer = std::find_if(device().peerRead.cbegin(), device().peerRead.cend(),
                                     [](const QString &x) { return ElementOf(x) == u"PostAnswer"; });
    ASSERT_NE(answer, device().peerRead.cend());
    EXPECT_EQ(AttrOf(*answer, QStringLiteral("AnswerStat")), u"RY");
    EXPECT_EQ(AttrOf(*answer, QStringLiteral("RoomNum")), u"1");
    EXPECT_EQ(QFileInfo(journal).size(), 0) << "settled";
    form->SetLinkAllow(LinkEnd);
    form->SetLinkAllow(LinkCommOff);
    ASSERT_TRUE(makeDevice());
    loop.pump(100);
    EXPECT_EQ(readNames().join(QLatin1Char(' ')).toStdString(), "") << "sent once";
}

namespace {

class TcpServerLinkEndTest : public ControllerTest
{
protected:
    TcpServerLinkEndTest()
    {
        FakeNet::get() = FakeNet();
        ControlHost::registerControlClass(TcpSocketPort::ClassId, [](const QString &name, QObject *parent) {
            return new FakeSocketPort(name, parent);
        });
    }
    ~TcpServerLinkEndTest() override { RegisterQtTcpSocketClass(); }
    void TearDown() override
    {
        timers.clear();
        form.reset();
        loop.pump(0);
    }
    FakeSocketPort *socket(int index) const
    {
        return static_cast<FakeSocketPort *>(tcpLayers.tcp->hostWindow()->element(index));
    }
    // What the device's peer was sent, as element names.
    QStringList peerRead() const
    {
        static const QRegularExpression element(QStringLiteral("<([A-Za-z]+)[ />]"));
        QStringList names;
        const QString text = QString::fromLatin1(socket(1)->written.join());
        for (auto it = element.globalMatch(text); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }

    TcpServerLayers tcpLayers;
};

} // namespace

// As seen under load: the main window's end of all links, after the PMS
// connection closed, runs inside the server's send of a check-in; the device
// posts as its link ends and answers the LinkEnd 100 ms later. Its LinkEnd
// and the program's "retry" answer to the posting reach it before the
// connection closes, and the link's end does not first wait its reply time.
TEST_F(TcpServerLinkEndTest, TheLinkEndInsideTheServersSendGoesWhileTheConnectionIsOpen)
{
    confFile.emplace(WithAttrs(ObjectConf({{"COMM", "Layer1", "TCP/S"},
                                           {"COMM", "Port", "5001"},
                                           {"COMM", "Param", "LOCAL"},
                                           {"COMM", "CheckState", "Y"}}),
                               {})
                         .replace(QStringLiteral("\"/><MON/></QOR1>"),
                                  QStringLiteral("\"><TCP_S SendTimeOut=\"0\"/></COMM><MON/></QOR1>")));
    form = std::make_unique<QOR5Form>(&host, &tcpLayers);
    QObject::connect(form->Error(), &QorErrorClass::Occurred, form.get(), [this](qint32 &, qint32 &) {
        QorErrorClass *e = form->Error();
        errors.push_back({e->LastErrorNum(), e->Source(), e->Description(), e->Action()});
    });
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
    col.set(QStringLiteral("PmsNum"), Variant(1));
    col.set(QStringLiteral("QorNum"), Variant(1));
    ASSERT_TRUE(form->Init(col, false));
    form->SetLinkAllow(LinkCommOn);
    socket(0)->request(QStringLiteral("127.0.0.1"), 40001);
    loop.pump(10);
    ASSERT_EQ(form->LinkState(), LinkCommOn);
    form->SetLinkAllow(LinkStart);
    socket(1)->peerSends("<LinkAlive Date=\"260101\" Time=\"120000\"/>");
    loop.pump(10);
    form->SetLinkAllow(LinkAlive);
    loop.pump(10);
    ASSERT_EQ(form->LinkState(), LinkAlive);
    socket(1)->written.clear();

    bool ended = false;
    tcpLayers.framing->onSend = [&] {
        if (std::exchange(ended, true))
            return;
        loop.post([&] {
            after(5, [&] {
                socket(1)->peerSends("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" PostType=\"C\" "
                                     "RoomNum=\"1\" TotalAmount=\"250\"/>");
            });
            after(100, [&] { socket(1)->peerSends("<LinkEnd/>"); });
            form->SetLinkAllow(LinkEnd);
            form->SetLinkAllow(LinkCommOff);
        });
    };
    form->Send(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"1\"/>"), QOR5Form::PrioRouted);
    loop.pump(5000);

    ASSERT_TRUE(ended);
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    EXPECT_EQ(peerRead().join(QLatin1Char(' ')).toStdString(), "GuestIn LinkEnd PostAnswer");
    EXPECT_TRUE(QString::fromLatin1(socket(1)->written.join()).contains(QStringLiteral("AnswerStat=\"RY\"")));
    EXPECT_FALSE(std::any_of(errors.begin(), errors.end(), [](const ErrorSeen &e) {
        return e.descr.startsWith(QStringLiteral("Insufficient CommState"));
    })) << "nothing refused at the close";
}
