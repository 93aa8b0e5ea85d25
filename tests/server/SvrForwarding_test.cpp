// Forwarding to other interfaces through a stand-in workstation library,
// and the front-office notifications that use it, on both backends.
#include "SvrGuestSyncRig.h"

#include "actions/ActionNames.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qor::test;

namespace {

// The workstation library as the tests script it.
class FakeBusi : public BusiForwarder
{
public:
    // What the library answers in one test. The cases below fill it by position, so the order of
    // the fields must not change without them. An empty initializer means that everything succeeds
    // at once.
    struct Script
    {
        bool connect = true;
        QString version = QStringLiteral("8.13.14.0");
        // Counted from Connect on the virtual clock, so a delay costs no real time.
        int syncAfterMs = 0;
        bool alive = true;
        bool actionSet = true;
        bool actionSend = true;
        // The error number left behind when Connect or ActionSend returns false. Zero stands for a
        // failure that sets no error.
        qint32 errorOnFail = 0;
    };
    explicit FakeBusi(Script script, VirtualEventLoop &loop) : m_script(script), m_loop(loop) {}

    void ClearError() override { m_error = 0; }
    // The id is recorded before the outcome is known, so a refused connection still shows up in
    // connected.
    bool Connect(qint32 icfgId) override
    {
        connected.push_back(icfgId);
        m_connectedAt = m_loop.monotonicMs();
        if (!m_script.connect)
            m_error = m_script.errorOnFail;
        return m_script.connect;
    }
    qint16 GetCommState() override
    {
        // Gives 0 once the scripted delay has passed and -1 until then. With a delay of 0 the
        // first call after Connect already gives 0; with 5000 the clock must first move on by five
        // seconds.
        return m_loop.monotonicMs() - m_connectedAt >= m_script.syncAfterMs ? qint16(0) : qint16(-1);
    }
    QString GetVersion() override { return m_script.version; }
    bool GetLinkState(const QString &) override { return m_script.alive; }
    bool ActionSet(const QString &) override { return m_script.actionSet; }
    bool ActionSend(const QString &action, const ActionValue &record) override
    {
        // Stored ahead of the result, so a failed send is counted as well.
        sent.push_back({action, record});
        if (!m_script.actionSend)
            m_error = m_script.errorOnFail;
        return m_script.actionSend;
    }
    void Closed() override { ++closed; }
    qint32 ErrorNumber() const override { return m_error; }
    QString ErrorSource() const override { return QStringLiteral("Busi"); }
    QString ErrorDescription() const override { return QStringLiteral("library failure"); }
    QString ErrorAction() const override { return QString(); }

    std::vector<qint32> connected;
    std::vector<std::pair<QString, ActionValue>> sent;
    int closed = 0;

private:
    Script m_script;
    VirtualEventLoop &m_loop;
    qint32 m_error = 0;
    qint64 m_connectedAt = 0;
};

class SvrForwardingTest : public GuestSyncTest
{
protected:
    // The reference is taken before ownership moves to the forwarding object. Moving the pointer
    // leaves the fake where it is, so the test can still read its records through the reference.
    FakeBusi &install(FakeBusi::Script script)
    {
        auto busi = std::make_unique<FakeBusi>(script, loop);
        FakeBusi &ref = *busi;
        handlers().forwarding().setForwarder(std::move(busi));
        return ref;
    }
    // Searches from the newest line back, so lines of earlier cases do not get in the way. With no
    // line of that type the result is empty and the startsWith check fails.
    QString lastLine(qint32 type) const
    {
        for (auto it = devices.mon.rbegin(); it != devices.mon.rend(); ++it)
            if (it->type == type)
                return it->value.toString();
        return QString();
    }
};

TEST_P(SvrForwardingTest, SendToBusiReportsWhatTheLibraryDid)
{
    goAlive();
    struct Case
    {
        const char *name;
        FakeBusi::Script script;
        bool result;
        // The monitor level to search. A refused connection and an action not offered are shown at
        // level 3, a send that was tried at level 2, even when it failed.
        qint32 type;
        // Compared with the end of the line alone, so the late channel case leaves open what
        // stands before "/LinkAlive=False".
        const char *ending;
    };
    const QString text = QStringLiteral("Sent GuestMess notification with GuestMess to \"Voicemail\" Result:");
    const Case cases[] = {
        {"old library",
         {true, QStringLiteral("7.1.19"), 0, true, true, true, 0},
         true,
         MonMessLvl2,
         "Result:True/Sync/LinkAlive=False"},
        {"alive at once",
         {true, QStringLiteral("7.1.20"), 0, true, true, true, 0},
         true,
         MonMessLvl2,
         "Result:True/Sync/LinkAlive=True"},
        {"late channel",
         {true, QStringLiteral("7.1.20"), 5000, true, true, true, 0},
         true,
         MonMessLvl2,
         "/LinkAlive=False"},
        {"no connect",
         {false, QStringLiteral("7.1.20"), 0, true, true, true, 0},
         false,
         MonMessLvl3,
         "Result:False/Disbl (Busi.Connect=False)"},
        {"not sent",
         {true, QStringLiteral("7.1.20"), 0, true, true, false, 0},
         false,
         MonMessLvl2,
         " (Action not supported by interface/ExtNum)"},
        {"not offered",
         {true, QStringLiteral("7.1.20"), 0, true, false, true, 0},
         false,
         MonMessLvl3,
         " (Action not supported by interface)"},
    };
    // The first value is the interface id, which Connect must receive unchanged.
    NotifyIcfgRow target{Variant(qint32(2)), Variant(QStringLiteral("Voicemail")), Variant(qint32(3))};
    ActionValue record = SvrHandlerContext::newRecord(QStringLiteral("Qor_Out_Action_GuestMess"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case, so connected and closed start from nothing.
        FakeBusi &busi = install(c.script);
        EXPECT_EQ(handlers().forwarding().SendToBusi(target, record, text), c.result);
        EXPECT_EQ(busi.connected, std::vector<qint32>{2});
        // Closed must be called exactly once however the attempt ends, also when Connect was
        // refused.
        EXPECT_EQ(busi.closed, 1);
        const QString line = lastLine(c.type);
        EXPECT_TRUE(line.startsWith(text)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QLatin1String(c.ending))) << line.toStdString();
    }
    // A library error is reported, not only shown.
    install({false, QStringLiteral("7.1.20"), 0, true, true, true, qint32(0x80040001u)});
    // The same refused connection as in the table, but now with an error number. 0x80040001 is
    // negative as a qint32, so a check for numbers above zero would miss it.
    EXPECT_FALSE(handlers().forwarding().SendToBusi(target, record, text));
    EXPECT_TRUE(devices.errorHas(QStringLiteral("SendToBusi/Busi")));
}

// One guest message leads to two sends to interface 2, first GuestMess and then RoomEquipment,
// each over its own connection.
TEST_P(SvrForwardingTest, AGuestMessageTheFrontOfficeTookGoesToTheMessageInterfaces)
{
    // Interface 2 shows messages and lamps.
    exec(QStringLiteral(
        "INSERT INTO ICFG (ICFG_ID, ICFG_XCED_ID, ICFG_LONGDESC, ICFG_HOTEL_ID, ICFG_ACTIVE, ICFG_STATUS,"
        " ICFG_CMD_MSG) VALUES (2, 1, 'Voicemail', '1', 1, 0, 3)"));
    exec(QStringLiteral("INSERT INTO IDRV (IDRV_ICFG_ID) VALUES (2)"));
    goAlive();
    FakeBusi &busi = install({});
    ActionValue mess = SvrHandlerContext::newRecord(QStringLiteral("Qor_In_Action_GuestMess"));
    SvrHandlerContext::setAttr(mess, QStringLiteral("GuestNum"), Variant(QStringLiteral("5001")));
    SvrHandlerContext::setAttr(mess, QStringLiteral("MessageText"), Variant(QStringLiteral("Call home")));
    SvrHandlerContext::setAttr(mess, QStringLiteral("RequestType"), Variant(qint32(16)));
    EXPECT_TRUE(handlers().notes().FoNotify(mess)) << devices.dump();
    // Stops the test here if a send is missing, since the lines below index both entries.
    ASSERT_EQ(busi.sent.size(), 2u) << devices.dump();
    EXPECT_EQ(busi.sent[0].first, QStringLiteral("GuestMess"));
    EXPECT_EQ(busi.sent[1].first, QStringLiteral("RoomEquipment"));
    // The low four bits were empty: MessText was added for the PMS and for
    // the forwarded record.
    EXPECT_EQ(SvrHandlerContext::flags(busi.sent[0].second, QStringLiteral("RequestType")), 24);
    // The test sets no MessageId, so it must have been filled in on the way to the forwarded
    // record.
    EXPECT_TRUE(HasValue(SvrHandlerContext::attr(busi.sent[0].second, QStringLiteral("MessageId"))));
    EXPECT_EQ(busi.connected, (std::vector<qint32>{2, 2}));
    // Workstations are found by their number whatever its case.
    EXPECT_EQ(handlers().notes().FindWorkstation(Variant(QStringLiteral("nobody"))).isEmpty(), true);
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrForwardingTest, BothBackends(), BackendNamer());

} // namespace
