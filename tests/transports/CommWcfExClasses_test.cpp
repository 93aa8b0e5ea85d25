// The state machines of the web-service host and client transports on the
// virtual clock, with component classes the test plays: which component
// calls each CommAllow makes, what it answers, the monitor lines, the state
// reports, the connect timer, and the reports of each failure.
#include "TransportTestKit.h"

#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "transports/CommWcfExClienClass.h"
#include "transports/CommWcfExServClass.h"
#include "transports/Qor5ComExWcfClienClass.h"
#include "transports/Qor5ComExWcfHostClass.h"

#include <gtest/gtest.h>
#include <optional>

using namespace qor;
using namespace qortest;

namespace {

// What a played component records and how it answers.
struct Script
{
    // The component methods called, in order. Init and Send are not logged here; they leave their
    // traces in settings and sent.
    QStringList calls;
    QStringList settings;
    QStringList sent;
    // What the component's State() answers. The fakes change it on a successful open, close or
    // connect, and a test may set it directly to play the other side.
    qint16 state = CommOff;
    // An error set here is thrown at every matching call until it is reset, not just once.
    std::optional<RaisedError> openError, closeError, sendError, connectError;
    // Whether ConnectHost reaches a host. False means an attempt that ends without a connection
    // and without an exception.
    bool connectAnswer = false;
};

class FakeHost : public Qor5ComExWcfHostClass
{
public:
    // The script is held by reference, so it must outlive the fake, and a test can change the
    // answers after the component has been made.
    explicit FakeHost(Script &s) : script(s) {}
    QString Version() const override { return QStringLiteral("9.6.11.0"); }
    QString Address() const override { return QStringLiteral("localhost"); }
    qint32 Port() const override { return 8001; }
    bool Init(const QStringList &list) override
    {
        script.settings = list;
        return true;
    }
    // The call is logged before the error is thrown, and the state changes only after it. A failed
    // opening therefore shows in calls but leaves the state as it was.
    bool HostOpen(qint32) override
    {
        script.calls << QStringLiteral("HostOpen");
        if (script.openError)
            throw *script.openError;
        script.state = CommAsyn;
        return true;
    }
    // Same order as in HostOpen: a close that throws is logged, and the state stays what it was.
    bool HostClose() override
    {
        script.calls << QStringLiteral("HostClose");
        if (script.closeError)
            throw *script.closeError;
        script.state = CommOff;
        return true;
    }
    bool Send(const QString &text) override
    {
        if (script.sendError)
            throw *script.sendError;
        script.sent << text;
        return true;
    }
    qint16 State() const override { return script.state; }
    // The test's side: a client comes or goes.
    void clientConnects(bool yes)
    {
        // The state is set before the event is raised, so a transport that asks State() while
        // handling the event gets the new value.
        script.state = yes ? CommSync : CommAsyn;
        changeState(Variant(yes));
    }
    // An empty Variant, neither true nor false, stands for a further connection request. The state
    // does not change.
    void furtherRequest() { changeState(Variant()); }

    Script &script;
};

class FakeClient : public Qor5ComExWcfClienClass
{
public:
    explicit FakeClient(Script &s) : script(s) {}
    QString Version() const override { return QStringLiteral("9.6.11.0"); }
    bool Init(const QStringList &list) override
    {
        script.settings = list;
        return true;
    }
    bool ClienInit() override
    {
        script.calls << QStringLiteral("ClienInit");
        script.state = CommAsyn;
        return true;
    }
    bool ClienClose() override
    {
        script.calls << QStringLiteral("ClienClose");
        if (script.closeError)
            throw *script.closeError;
        script.state = CommOff;
        return true;
    }
    bool ConnectHost(qint32 &) override
    {
        // The loop's time goes into the entry, for example "ConnectHost@100", so that a test can
        // check when an attempt was made and not only how many there were.
        script.calls << QStringLiteral("ConnectHost@") + QString::number(EventLoop::current().monotonicMs());
        if (script.connectError)
            throw *script.connectError;
        if (script.connectAnswer) {
            script.state = CommSync;
            // The event is raised inside the call, so the transport handles the new connection
            // before ConnectHost returns true.
            changeState(Variant(true));
        }
        return script.connectAnswer;
    }
    qint16 State() const override { return script.state; }
    Script &script;
};

class WcfHostRig : public ::testing::Test
{
protected:
    WcfHostRig()
    {
        // Replaces how the transport gets its component. The maker captures this fixture and is
        // set on the class, not on one transport.
        Qor5ComExWcfHostClass::setMaker([this] {
            auto fake = std::make_unique<FakeHost>(script);
            // The transport owns the fake; the fixture keeps only a plain pointer, which is valid
            // as long as the transport keeps the component and points to the last one made.
            fakeHost = fake.get();
            return std::unique_ptr<Qor5ComExWcfHostClass>(std::move(fake));
        });
        host.SetCommEvt(&sink);
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("WCF"));
        rig.setComm(QStringLiteral("Param"), QStringLiteral("localhost"));
        rig.setComm(QStringLiteral("Port"), QStringLiteral("8001"));
        rig.setKind(QStringLiteral("WCF"), QStringLiteral("SendTimeOut"), QStringLiteral("11000"));
        rig.setKind(QStringLiteral("WCF"), QStringLiteral("CloseTimeOut"), QStringLiteral("10000"));
        rig.setKind(QStringLiteral("WCF"), QStringLiteral("FastSend"), QStringLiteral("N"));
    }
    // Removes the maker, since it would otherwise keep a pointer to a destroyed fixture for the
    // tests that follow.
    ~WcfHostRig() override { Qor5ComExWcfHostClass::setMaker({}); }

    // Init and the first opening, with the records cleared.
    void open()
    {
        // The ASSERT macros leave only open(). If one fails, the clearing below is skipped and the
        // calling test goes on.
        ASSERT_TRUE(host.Init(rig.col));
        ASSERT_TRUE(host.CommAllow(CommSync));
        script.calls.clear();
        sink.clear();
    }

    TransportRig rig;
    // Declared before host, so the transport and the fake it owns are destroyed while the script
    // and the sink they refer to still exist.
    Script script;
    FakeHost *fakeHost = nullptr;
    RecordingCommSink sink;
    CommWcfExServClass host;
};

TEST_F(WcfHostRig, InitReadsTheItemsOfTheKindNodeAndShowsTheEndpoint)
{
    rig.setKind(QStringLiteral("WCF"), QStringLiteral("FastSend"), QStringLiteral("Y"));
    ASSERT_TRUE(host.Init(rig.col));
    // The order of the list is part of the contract with the component: address, port, an entry
    // that is empty here, the two time limits, then FastSend.
    EXPECT_EQ(script.settings, (QStringList{QStringLiteral("localhost"), QStringLiteral("8001"), QString(),
                                            QStringLiteral("11000"), QStringLiteral("10000"), QStringLiteral("Y")}));
    EXPECT_EQ(sink.lines(6),
              QStringList{QStringLiteral("Init CommWcfExServClass(V9.6.11.0/ws://localhost:8001/Qor5ComEx/Wcf)-->done")});
    // Init only makes and configures the component. Nothing is opened until CommAllow asks for it.
    EXPECT_EQ(host.State(), CommOff);
    EXPECT_TRUE(script.calls.isEmpty());
}

TEST_F(WcfHostRig, AMissingItemOfTheKindNodeFailsInit)
{
    // "WCF/S" reads the node WCF_S, which lacks FastSend.
    rig.setComm(QStringLiteral("Layer1"), QStringLiteral("WCF/S"));
    // The node gets two of its items and not FastSend. The complete node "WCF" from the fixture
    // must not fill the gap.
    rig.setKind(QStringLiteral("WCF_S"), QStringLiteral("SendTimeOut"), QStringLiteral("11000"));
    rig.setKind(QStringLiteral("WCF_S"), QStringLiteral("CloseTimeOut"), QStringLiteral("10000"));
    EXPECT_FALSE(host.Init(rig.col));
    ASSERT_EQ(sink.errors.size(), 1u);
    // Only the start of the source is checked, because the rest names where the lookup failed.
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommWcfExServClass/Init/")));
    EXPECT_EQ(sink.errors[0].msgBox, 53);
    EXPECT_EQ(sink.actions[0], QStringLiteral("Init unsuccessful!"));
}

TEST_F(WcfHostRig, AnInvalidPeerListFailsInit)
{
    // The first entry is well formed and only the second is not. One bad entry rejects the whole
    // list, and the message quotes that entry.
    rig.setKind(QStringLiteral("WCF"), QStringLiteral("AllowedPeers"), QStringLiteral("10.0.0.0/8, hotel"));
    EXPECT_FALSE(host.Init(rig.col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Config_InvValue);
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("\"hotel\"")));
}

TEST_F(WcfHostRig, OpeningAndClosingCallWhatTheStateAsks)
{
    ASSERT_TRUE(host.Init(rig.col));
    sink.clear();
    // The first opening only opens.
    EXPECT_TRUE(host.CommAllow(CommSync));
    // The component starts Off, so there is nothing to close and HostOpen is the only call.
    EXPECT_EQ(script.calls, QStringList{QStringLiteral("HostOpen")});
    EXPECT_EQ(sink.lines(6), QStringList{QStringLiteral("Wcf.HostOpen=True")});
    EXPECT_TRUE(host.CommAllow(CommSync));
    // Asking for Sync again while the host is open calls nothing; the count is still the one
    // HostOpen.
    EXPECT_EQ(script.calls.size(), 1);

    // Asyn, then Sync while no client is there: closed and opened again.
    // Asyn itself changes nothing, and says so.
    EXPECT_FALSE(host.CommAllow(CommAsyn));
    EXPECT_EQ(script.calls.size(), 1);
    script.calls.clear();
    sink.clear();
    EXPECT_TRUE(host.CommAllow(CommSync));
    // Unlike the repeated Sync above, this one follows a request for Asyn, and that is what makes
    // it reopen the host.
    EXPECT_EQ(script.calls, (QStringList{QStringLiteral("HostClose"), QStringLiteral("HostOpen")}));
    // The close on the way to reopening gets no monitor line. Only a close asked for with Off is
    // shown.
    EXPECT_EQ(sink.lines(6), QStringList{QStringLiteral("Wcf.HostOpen=True")});

    // Off closes and answers False; the panel shows Off.
    sink.clear();
    EXPECT_FALSE(host.CommAllow(CommOff));
    EXPECT_EQ(sink.lines(6), QStringList{QStringLiteral("Wcf.HostClose=True")});
    EXPECT_EQ(sink.panel().last(), CommOff);
    EXPECT_TRUE(sink.states.empty()); // Asyn to Off is not raised
}

TEST_F(WcfHostRig, ClientsComingAndGoingAreShownAndRaised)
{
    open();
    // The fake turns Sync and raises true; the next line turns it back to Asyn and raises false.
    // Each must give one monitor line and one state report.
    fakeHost->clientConnects(true);
    fakeHost->clientConnects(false);
    EXPECT_EQ(sink.lines(6), (QStringList{QStringLiteral("CommWcfExServClass --> ConnectEvent"),
                                          QStringLiteral("CommWcfExServClass --> DisConnectEvent")}));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync, CommAsyn}));
}

TEST_F(WcfHostRig, AsynWhileConnectedCallsNothingAndCapsTheState)
{
    open();
    fakeHost->clientConnects(true);
    sink.clear();
    EXPECT_FALSE(host.CommAllow(CommAsyn));
    EXPECT_TRUE(script.calls.isEmpty());
    // The component still says Sync, because nothing was called on it. The transport answers with
    // the lower state it was asked to allow, and raises that change itself.
    EXPECT_EQ(host.State(), CommAsyn);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommAsyn}));
}

TEST_F(WcfHostRig, SendGoesOnlyWhileAClientIsConnected)
{
    open();
    // A non-zero start value shows what Send does to it: a refused send adds 1 and keeps the rest,
    // 0x100 to 0x101, while a successful one sets it to 0.
    qint32 result = 0x100;
    EXPECT_FALSE(host.Send(QStringLiteral("LA|"), result, QStringLiteral("LA|")));
    EXPECT_EQ(result, 0x101);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Insufficient CommState:\"Asyn\" to send:\"LA|\""));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    // The refused send is reported to the sink as well, so whoever waits for the outcome hears of
    // it.
    ASSERT_EQ(sink.sent.size(), 1u);

    fakeHost->clientConnects(true);
    sink.clear();
    result = 0x100;
    EXPECT_TRUE(host.Send(QStringLiteral("LA|"), result, QStringLiteral("LA|")));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(script.sent, QStringList{QStringLiteral("LA|")});
    EXPECT_EQ(sink.lines(10), QStringList{QStringLiteral("LA|")});

    // A send the component cannot deliver.
    script.sendError = RaisedError(Comm_Global, QStringLiteral("Qor5ComExWcfHostClass/Send"), QStringLiteral("late"));
    sink.clear();
    result = 0;
    EXPECT_FALSE(host.Send(QStringLiteral("LA|"), result, QStringLiteral("LA|")));
    EXPECT_EQ(result, 1);
    ASSERT_EQ(sink.errors.size(), 1u);
    // The transport puts its own class and method in front of the source the component gave, so
    // the path reads from the outside in.
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommWcfExServClass/Send/Qor5ComExWcfHostClass/Send"));
    EXPECT_EQ(sink.sent.size(), 1u);

    // An empty buffer sends nothing.
    sink.clear();
    result = 0x100;
    EXPECT_FALSE(host.Send(QString(), result, QString()));
    // Neither cleared nor raised: for an empty buffer the result keeps its value. Send still
    // answers False and the sink still gets its one report, but no error.
    EXPECT_EQ(result, 0x100);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(sink.sent.size(), 1u);
}

TEST_F(WcfHostRig, AFurtherConnectionRequestIsReportedWithoutABox)
{
    open();
    fakeHost->clientConnects(true);
    sink.clear();
    // Comes while a client is connected. It is an error report only, and the standing connection
    // raises no state change.
    fakeHost->furtherRequest();
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Connect);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommWcfExServClass/ConnectionRequest"));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Reconnect for already connected port"));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Connection to localhost:8001 will be closed"));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    EXPECT_TRUE(sink.states.empty());
}

TEST_F(WcfHostRig, OpenAndCloseFailuresAreReportedByKind)
{
    // One row for each way a failure is treated: a missing registration gets its own advice and
    // box, another opening error the general text, and a failed close no action and no box.
    const struct
    {
        bool onClose;
        qint32 number;
        QString descr;
        QString action;
        qint32 box;
    } cases[] = {
        {false, WcfUrl_NotRegistered, QStringLiteral("no rights"),
         QStringLiteral("Maybe restart of Qor5 with Admin privileges will solve the problem!"), 48},
        {false, Comm_Connect, QStringLiteral("in use"), QStringLiteral("CommAllow unsuccessful!"), 53},
        {true, Comm_Close, QStringLiteral("Error on WcfHostClose:\r\n(hangs)"), QString(), -1},
    };
    for (const auto &c : cases) {
        // The fakes share this script, so the error and state left by the previous row must go
        // before the next transport is made.
        script = Script();
        sink.clear();
        CommWcfExServClass transport;
        transport.SetCommEvt(&sink);
        ASSERT_TRUE(transport.Init(rig.col));
        // For a close the component throws just "hangs", and the transport must wrap it into
        // "Error on WcfHostClose:\r\n(hangs)". Opening errors keep their text unchanged.
        const RaisedError error(c.number, QStringLiteral("Qor5ComExWcfHostClass/X"),
                                c.onClose ? QStringLiteral("hangs") : c.descr);
        if (c.onClose) {
            // A close can fail only after a successful opening, so the host is opened first and
            // the error set afterwards.
            ASSERT_TRUE(transport.CommAllow(CommSync));
            script.closeError = error;
            EXPECT_FALSE(transport.CommAllow(CommOff));
        } else {
            script.openError = error;
            EXPECT_FALSE(transport.CommAllow(CommSync));
        }
        ASSERT_EQ(sink.errors.size(), 1u) << c.number;
        EXPECT_EQ(sink.errors[0].number, c.number);
        EXPECT_EQ(sink.errors[0].source,
                  QStringLiteral("CommWcfExServClass/CommAllow(%1)/Qor5ComExWcfHostClass/X")
                      .arg(c.onClose ? QStringLiteral("Off") : QStringLiteral("Sync")));
        EXPECT_EQ(sink.errors[0].descr, c.descr);
        EXPECT_EQ(sink.actions[0], c.action);
        EXPECT_EQ(sink.errors[0].msgBox, c.box);
    }
}

class WcfClientRig : public ::testing::Test
{
protected:
    WcfClientRig() : rig(QStringLiteral("PMS1"))
    {
        // No pointer to the fake is kept here. A test that needs the component gets it through
        // client.wcf().
        Qor5ComExWcfClienClass::setMaker([this] {
            return std::unique_ptr<Qor5ComExWcfClienClass>(std::make_unique<FakeClient>(script));
        });
        client.SetCommEvt(&sink);
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("WCF"));
        rig.setComm(QStringLiteral("Param"), QStringLiteral("localhost"));
        rig.setComm(QStringLiteral("Port"), QStringLiteral("8001"));
        // The login items are present but empty, which Init accepts. An item that is absent
        // altogether is a different case and fails Init.
        item(QStringLiteral("SendTimeOut"), QStringLiteral("3000"));
        item(QStringLiteral("CloseTimeOut"), QStringLiteral("10000"));
        item(QStringLiteral("HostUser"), QString());
        item(QStringLiteral("HostPwd"), QString());
        item(QStringLiteral("HostDomain"), QString());
        item(QStringLiteral("ClientBaseAddr"), QStringLiteral("localhost"));
        item(QStringLiteral("ClientBasePort"), QStringLiteral("80"));
        // Detail 3 is the highest level at which a failed attempt shows only its number; at 4 its
        // text is added.
        rig.settings.set(QStringLiteral("./QOR5/PMS1/MON"), QStringLiteral("MonDetail"), QStringLiteral("3"));
    }
    ~WcfClientRig() override { Qor5ComExWcfClienClass::setMaker({}); }

    void item(const QString &attr, const QString &value) { rig.setKind(QStringLiteral("WCF"), attr, value); }
    // Leaves out ClienInit and ClienClose, so that the size is the number of connection attempts.
    QStringList attempts() const { return script.calls.filter(QStringLiteral("ConnectHost@")); }
    qint64 now() const { return rig.loop.monotonicMs(); }

    TransportRig rig;
    Script script;
    RecordingCommSink sink;
    CommWcfExClienClass client;
};

TEST_F(WcfClientRig, InitHandsTheLoginOverWithThePasswordInPlainText)
{
    // A stored password may be encrypted, plain or empty. The encrypted one must arrive decrypted,
    // and the other two must pass through unchanged.
    const struct
    {
        QString stored;
        QString passed;
    } cases[] = {
        {EncryptText(QStringLiteral("pa|ss"), GetDefCryptParam(), CryptForm_Base64), QStringLiteral("pa|ss")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        item(QStringLiteral("HostUser"), c.passed.isEmpty() ? QString() : QStringLiteral("front"));
        item(QStringLiteral("HostPwd"), c.stored);
        ASSERT_TRUE(client.Init(rig.col));
        ASSERT_EQ(script.settings.size(), 9);
        // By position, entry 5 is the user, 6 the password and 8 the client's address and port
        // joined as "localhost:80".
        EXPECT_EQ(script.settings[6], c.passed);
        EXPECT_EQ(script.settings[8], QStringLiteral("localhost:80"));
        EXPECT_EQ(script.settings[5], c.passed.isEmpty() ? QString() : QStringLiteral("front"));
    }
    // The sink is not cleared between the passes, so this covers the monitor lines of all three
    // Inits: the decrypted password must not show up in any.
    for (const MonLine &line : sink.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("pa|ss")));
}

TEST_F(WcfClientRig, AMissingPasswordItemFailsInit)
{
    // The item is removed, not emptied. An empty HostPwd means no password, while a missing one is
    // an error in the settings.
    rig.settings.remove(rig.commPath() + QStringLiteral("/WCF"), QStringLiteral("HostPwd"));
    EXPECT_FALSE(client.Init(rig.col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.actions[0], QStringLiteral("Init unsuccessful!"));
}

TEST_F(WcfClientRig, AttemptsFollowAfter100MsAndEvery7sUntilOff)
{
    ASSERT_TRUE(client.Init(rig.col));
    const qint64 start = now();
    EXPECT_TRUE(client.CommAllow(CommSync));
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("Wcf.ClienInit=True"));
    // One millisecond short of the delay nothing may have happened; the next one brings the first
    // attempt, at start + 100.
    rig.loop.advance(99);
    EXPECT_TRUE(attempts().isEmpty());
    rig.loop.advance(1);
    EXPECT_EQ(attempts(), QStringList{QStringLiteral("ConnectHost@%1").arg(start + 100)});
    // connectAnswer is false and nothing was thrown, which the transport shows as a time-out.
    EXPECT_EQ(sink.lines(6).last(),
              QStringLiteral("CommWcfExClienClass --> requesting Host connection failed (TimeOut)"));
    // The interval counts from the first attempt, so the second falls at start + 100 + 7000 =
    // start + 7100.
    rig.loop.advance(7000);
    EXPECT_EQ(attempts().size(), 2);
    EXPECT_EQ(attempts().last(), QStringLiteral("ConnectHost@%1").arg(start + 7100));

    // Off stops the attempts and answers True.
    EXPECT_TRUE(client.CommAllow(CommOff));
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("Wcf.ClienClose=True"));
    EXPECT_FALSE(client.ConnectTimerOn());
    // Long enough for four more attempts at 7 seconds each, had the timer stayed on.
    rig.loop.advance(30000);
    EXPECT_EQ(attempts().size(), 2);
    // Failed attempts and the final Off raise no state, because no connection ever stood.
    EXPECT_TRUE(sink.states.empty());
}

TEST_F(WcfClientRig, AConnectionStandsAndTheHostEndingItIsRaised)
{
    ASSERT_TRUE(client.Init(rig.col));
    script.connectAnswer = true;
    ASSERT_TRUE(client.CommAllow(CommSync));
    rig.loop.advance(100);
    EXPECT_EQ(client.State(), CommSync);
    // The connection stops the timer. The 20 seconds below would otherwise hold two more attempts.
    EXPECT_FALSE(client.ConnectTimerOn());
    EXPECT_TRUE(sink.lines(6).contains(QStringLiteral("CommWcfExClienClass --> ConnectEvent")));
    rig.loop.advance(20000);
    EXPECT_EQ(attempts().size(), 1);

    // The host ends it: shown and raised, no new attempt by itself.
    script.state = CommAsyn;
    // Plays the host's side: the state has been set first, as a real change would, then the event
    // is raised through the component's base class.
    static_cast<WcfComponent *>(client.wcf())->OnChangeState(Variant(false));
    EXPECT_TRUE(sink.lines(6).contains(QStringLiteral("CommWcfExClienClass --> DisConnectEvent")));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync, CommAsyn}));
    // The timer is not started again by the loss of the connection, so the count stays at the one
    // attempt that succeeded.
    rig.loop.advance(20000);
    EXPECT_EQ(attempts().size(), 1);
}

TEST_F(WcfClientRig, AFailedAttemptShowsItsNumberAndTheTextAboveDetailThree)
{
    // Each detail level gets a transport of its own, with the setting written before its Init.
    for (const QString &detail : {QStringLiteral("3"), QStringLiteral("4")}) {
        rig.settings.set(QStringLiteral("./QOR5/PMS1/MON"), QStringLiteral("MonDetail"), detail);
        sink.clear();
        CommWcfExClienClass transport;
        transport.SetCommEvt(&sink);
        ASSERT_TRUE(transport.Init(rig.col));
        script.connectError = RaisedError(Comm_Connect, QStringLiteral("Qor5ComExWcfClienClass/ConnectHost"),
                                          QStringLiteral("refused"));
        ASSERT_TRUE(transport.CommAllow(CommSync));
        rig.loop.advance(100);
        // The part common to both levels. Detail 3 closes it with ")", detail 4 with "):" and the
        // component's text on a new line.
        const QString head = QStringLiteral("CommWcfExClienClass --> requesting Host connection failed (SystemErrNum:") +
                             QString::number(Comm_Connect);
        EXPECT_EQ(sink.lines(6).last(), detail == QLatin1String("4") ? head + QStringLiteral("):\r\nrefused")
                                                                      : head + QStringLiteral(")"));
        // An ordinary failed attempt is only shown on the monitor. It is not reported as an error,
        // and the timer stays on for the next try.
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_TRUE(transport.ConnectTimerOn());
        // Stops the timer before this transport goes out of scope, and the reset below keeps the
        // error from reaching the next pass.
        transport.CommAllow(CommOff);
        script.connectError.reset();
    }
}

TEST_F(WcfClientRig, AnUnregisteredCallbackStopsTheAttemptsWithAReport)
{
    ASSERT_TRUE(client.Init(rig.col));
    // Differs from an ordinary failed attempt only in the error number. Repeating would not help
    // against a missing registration, so the transport reports it and gives up.
    script.connectError = RaisedError(WcfUrl_NotRegistered, QStringLiteral("Qor5ComExWcfClienClass/ConnectHost"),
                                      QStringLiteral("not registered"));
    ASSERT_TRUE(client.CommAllow(CommSync));
    rig.loop.advance(100);
    ASSERT_EQ(sink.errors.size(), 1u);
    // The attempt runs from the timer and not inside CommAllow, so the source names ConnectTimer,
    // and CommAllow itself had already answered True.
    EXPECT_EQ(sink.errors[0].source,
              QStringLiteral("CommWcfExClienClass/ConnectTimer/Qor5ComExWcfClienClass/ConnectHost"));
    EXPECT_EQ(sink.errors[0].msgBox, 48);
    EXPECT_FALSE(client.ConnectTimerOn());
    rig.loop.advance(30000);
    EXPECT_EQ(attempts().size(), 1);
}

TEST_F(WcfClientRig, AFailedCloseIsLoggedWithoutABox)
{
    ASSERT_TRUE(client.Init(rig.col));
    ASSERT_TRUE(client.CommAllow(CommSync));
    // Set after the opening, so that only the close fails.
    script.closeError = RaisedError(Comm_Close, QStringLiteral("Qor5ComExWcfClienClass/Close"), QStringLiteral("hangs"));
    // A close that succeeds answers True here, so False is what tells the caller that it failed.
    EXPECT_FALSE(client.CommAllow(CommOff));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error on WcfClienClose:\r\n(hangs)"));
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommWcfExClienClass/CommAllow(Off)/Qor5ComExWcfClienClass/Close"));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    // The timer is off although the close failed, so no attempt follows on a client that was told
    // to stop.
    EXPECT_FALSE(client.ConnectTimerOn());
}

} // namespace
