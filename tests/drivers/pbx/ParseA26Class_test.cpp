// The A26 driver on the rig: actions to the switch's terminal commands, each
// answered by any text of the switch or written once more after the command
// time-out; the session at link start by ReInit_On_LnkErr; the password and
// date prompts answered through the send queue, the password never shown
// and kept enciphered; call charges on the charge port.
#include "drivers/common/DriverRig.h"

#include "core/CryptMethods.h"
#include "drivers/pbx/ParseA26Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Em = QString(QChar(25));
const QString Dc4 = QString(QChar(20));

// The switch's terminal: every command written is answered after answerMs
// with the text its table gives (the prompt ">" by default); silent lets
// every command go unanswered.
class TerminalSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        DriverSink::OnSend(psBuffer, piResult, psMonBuffer);
        if (silent || !driver)
            return;
        const QString answer = answers.value(psBuffer, QStringLiteral(">"));
        pending = loop->createTimer();
        pending->setInterval(answerMs);
        pending->setTickHandler([this, answer] {
            pending->setEnabled(false);
            driver->Received(answer);
        });
        pending->setEnabled(true);
    }
    ParseMainClass *driver = nullptr;
    EventLoop *loop = nullptr;
    QHash<QString, QString> answers;
    bool silent = false;
    int answerMs = 300;
    std::unique_ptr<Timer> pending;
};

class A26Test : public DriverRig
{
protected:
    void startPort(const char *port, const QString &more = QString())
    {
        start(QStringLiteral("A26"), RegisterPbxDrivers,
              QStringLiteral(R"(A26_PortSelection="%1" A26_CommandTimeout="2000" A26_Login_Password="k" )").arg(port)
                  + more);
        terminal.driver = driver.get();
        terminal.loop = &loop;
        driver->SetParseEvt(&terminal);
    }
    void setReInit(const char *value)
    {
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QLatin1String(value));
        ASSERT_TRUE(driver->Init(col));
    }
    QStringList sendAction(const QString &xml, qint32 *result = nullptr)
    {
        terminal.clear();
        qint32 word = 0;
        driver->Send(xml, word);
        if (result)
            *result = word;
        return terminal.sent;
    }
    QStringList receiveText(const QString &record)
    {
        terminal.clear();
        driver->Received(record);
        QStringList actions;
        for (const QString &xml : terminal.received)
            actions.append(ActionText(xml));
        return actions;
    }
    bool linkAliveRaised() const
    {
        for (const QString &xml : terminal.received)
            if (xml.startsWith(QLatin1String("<LinkAlive")))
                return true;
        return false;
    }
    ParseA26Class &a26() { return static_cast<ParseA26Class &>(*driver); }
    TerminalSink terminal;
};

TEST_F(A26Test, ActionsBecomeTerminalCommands)
{
    startPort("1");
    struct Case
    {
        const char *action;
        QStringList commands;
    };
    const Case cases[] = {
        {R"(<GuestIn RoomNum="0101 "/>)", {"CAT NA=0101,CS=12;"}},
        {R"(<GuestOut RoomNum="101"/>)", {"CAT NA=101,CS=16;"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="N"/>)", {}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {"CAT NA=101,CS=16;"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2" DoNotdisturb="0" MessageLightstatus="1"/>)",
         {"CAT NA=101,CS=21;", "RNPD NA=101;", "LPS NA=101,ALU=+;"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*2" DoNotdisturb="1" MessageLightstatus="0"/>)",
         {"CAT NA=101,CS=12;", "LPS NA=101,ALU=-;"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", {"CAT NA=101,CS=16;"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="1"/>)", {"CAT NA=101,CS=22;"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="7"/>)", {"CAT NA=101,CS=12;"}},
        {R"(<DataThrough Cryptogram="SendStopRequest"/>)", {"FIN;"}},
        {R"(<DataThrough Cryptogram="SendStartRequest"/>)", {Em}},
        {R"(<DataThrough Cryptogram="SendDateTime"/>)", {"DAT DJ=26, DM=01, DA=05, HH=12, HM=00, HS=00;"}},
        {R"(<DataThrough Cryptogram="CAT NA=101,CS=12;"/>)", {}},
    };
    for (const Case &c : cases) {
        qint32 result = 0;
        EXPECT_EQ(sendAction(OutDoc(c.action), &result), c.commands) << c.action;
        EXPECT_EQ(result, 0) << c.action;
        EXPECT_EQ(a26().sendState(), ParseA26Class::Idle) << c.action;
        EXPECT_TRUE(terminal.errors.empty()) << c.action;
    }
}

TEST_F(A26Test, AnUnansweredCommandIsWrittenTwiceThenGivenUp)
{
    startPort("1");
    terminal.silent = true;
    const QDateTime before = loop.now();
    qint32 result = 0;
    // The first command goes twice, a command time-out apart; the others of
    // the action are then not written.
    EXPECT_EQ(sendAction(OutDoc(R"(<RoomEquipment RoomNum="101" ClassofService="1" DoNotdisturb="0"/>)"), &result),
              QStringList({"CAT NA=101,CS=22;", "CAT NA=101,CS=22;"}));
    EXPECT_EQ(result & 0x20, 0x20);
    EXPECT_GE(before.msecsTo(loop.now()), 4000);
    EXPECT_LT(before.msecsTo(loop.now()), 5000);
    // Without the link-error handling the further commands go all the same.
    setReInit("N");
    EXPECT_EQ(
        sendAction(OutDoc(R"(<RoomEquipment RoomNum="101" ClassofService="1" DoNotdisturb="0"/>)"), &result).size(), 4);
}

TEST_F(A26Test, TheSessionAtLinkStartFollowsTheLinkErrorHandling)
{
    startPort("1");
    // Answered: FIN; and EM, then LinkAlive.
    host.linkState = LinkStartReq;
    EXPECT_EQ(sendAction(QStringLiteral("<LinkStart/>")), QStringList({"FIN;", Em}));
    EXPECT_TRUE(linkAliveRaised());

    terminal.silent = true;
    // "N": EM still goes after the unanswered FIN;, and the link is alive.
    setReInit("N");
    EXPECT_EQ(sendAction(QStringLiteral("<LinkStart/>")), QStringList({"FIN;", "FIN;", Em, Em}));
    EXPECT_TRUE(linkAliveRaised());
    // "X": one pass, EM not sent, alive all the same.
    setReInit("X");
    EXPECT_EQ(sendAction(QStringLiteral("<LinkStart/>")), QStringList({"FIN;", "FIN;"}));
    EXPECT_TRUE(linkAliveRaised());
    // "Y": passes until a shut down is asked for, never alive.
    setReInit("Y");
    std::unique_ptr<Timer> stop = loop.createTimer();
    stop->setTickHandler([] { SetStartStopReqHook([] { return 2; }); });
    stop->setInterval(9000);
    stop->setEnabled(true);
    const QStringList sent = sendAction(QStringLiteral("<LinkStart/>"));
    SetStartStopReqHook({});
    EXPECT_GE(sent.size(), 4);
    EXPECT_EQ(sent.count(QStringLiteral("FIN;")), sent.size());
    EXPECT_FALSE(linkAliveRaised());
}

TEST_F(A26Test, ThePromptsAreAnsweredThroughTheSendQueueAndThePasswordIsNeverShown)
{
    startPort("1");
    // The password typed in clear is enciphered in the file.
    const QString stored = ReadConf(typePath(), QStringLiteral("A26_Login_Password"));
    EXPECT_TRUE(IsCrypted(Variant(stored))) << stored.toStdString();

    driver->Received(QStringLiteral("\r\nMOT DE PASSE?>"));
    ASSERT_EQ(queued(), QStringList{QStringLiteral("SendStartOK")});
    EXPECT_EQ(host.queued.back().priority, 2);
    EXPECT_EQ(sendAction(host.queued.back().record), QStringList{QStringLiteral("k") + Dc4});
    EXPECT_EQ(terminal.shown, QStringList{QStringLiteral("***MASKED-DATA***") + Dc4});
    for (const MonLine &line : terminal.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("k") + Dc4));

    driver->Received(QStringLiteral("NIVEAU>"));
    EXPECT_EQ(queued().last(), QStringLiteral("SendDateTime"));
    // The switch ends the session by itself: a new one is asked for; after
    // our own FIN; it is not.
    host.queued.clear();
    driver->Received(QStringLiteral("FIN SESSION>"));
    EXPECT_EQ(queued(), QStringList({"SendStopRequest", "SendStartRequest"}));
    sendAction(OutDoc(R"(<DataThrough Cryptogram="SendStopRequest"/>)"));
    host.queued.clear();
    driver->Received(QStringLiteral("FIN SESSION>"));
    EXPECT_TRUE(host.queued.empty());
    // Both texts: the password prompt only.
    driver->Received(QStringLiteral("MOT DE PASSE? FIN SESSION"));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("SendStartOK")});
}

TEST_F(A26Test, ASwitchThatKeepsAskingForThePasswordIsAnsweredThreeTimes)
{
    startPort("1");
    for (int i = 0; i < 5; ++i)
        driver->Received(QStringLiteral("MOT DE PASSE?>"));
    EXPECT_EQ(host.queued.size(), 3u);
    EXPECT_TRUE(terminal.hasMon(MonErrMsg, QStringLiteral("Error: the switch refused the login password 3 times")));
    // A new session opening answers again.
    sendAction(OutDoc(R"(<DataThrough Cryptogram="SendStartRequest"/>)"));
    driver->Received(QStringLiteral("MOT DE PASSE?>"));
    EXPECT_EQ(host.queued.size(), 4u);
}

TEST_F(A26Test, WithoutAPasswordThePromptIsNotAnswered)
{
    start(QStringLiteral("A26"), RegisterPbxDrivers, QStringLiteral(R"(A26_PortSelection="1")"));
    EXPECT_EQ(ReadConf(typePath(), QStringLiteral("A26_Login_Password")), QString());
    driver->Received(QStringLiteral("MOT DE PASSE?>"));
    EXPECT_TRUE(host.queued.empty());
    EXPECT_TRUE(
        sink.hasMon(MonErrMsg, QStringLiteral("Error: the login password (A26_Login_Password) is not configured")));
    EXPECT_TRUE(send(OutDoc(R"(<DataThrough Cryptogram="SendStartOK"/>)")).isEmpty());
}

TEST_F(A26Test, TheChargePortReadsCallChargesAndWritesNothing)
{
    startPort("2");
    // XON, kind 1, room at 5, the number at 33, seconds at 56, units at 61,
    // the time at 80.
    QString record = QString(QChar(17)) + QStringLiteral("1  00101");
    record = record.leftJustified(32, u' ') + QStringLiteral("004930123456789012");
    record = record.leftJustified(55, u' ') + QStringLiteral("00123") + QStringLiteral("0039");
    record = record.leftJustified(79, u' ') + QStringLiteral("193559");
    EXPECT_EQ(
        receiveText(record),
        ActionTexts(
            {R"(<PostSimple RoomNum="00101" DialedDigits="004930123456789012" Duration="000203" MeterPulse="39" Time="193559" Date="260105" PostType="T"/>)"}));
    record[1] = u'2';
    EXPECT_TRUE(receiveText(record).isEmpty());
    EXPECT_TRUE(sendAction(OutDoc(R"(<GuestIn RoomNum="101"/>)")).isEmpty());
    host.linkState = LinkEndReq;
    EXPECT_TRUE(sendAction(QStringLiteral("<LinkEnd/>")).isEmpty());
    host.linkState = LinkStartReq;
    EXPECT_TRUE(sendAction(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(linkAliveRaised());
}

} // namespace
