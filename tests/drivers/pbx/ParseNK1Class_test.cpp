// The NK1 driver on the rig: its commands as tables, the man-machine login
// (the password prompt answered with the stored password, masked on the
// monitor; the placeholder never typed; a refused login ending the link),
// the commands waiting for the login and for the switch's answer, both
// watches on the virtual clock.
#include "drivers/common/DriverRig.h"

#include "core/CryptMethods.h"
#include "core/EventLoop.h"
#include "drivers/pbx/ParseNK1Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The switch's man-machine port: it prints a line after every command, so
// that each command's wait ends.
class MmiSink : public DriverSink
{
public:
    // The reply is posted to the event loop, so it reaches Received only after OnSend has returned
    // and the driver is waiting for the switch. The base call comes first, so the record is
    // already in sent when the answer arrives.
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &mon) override
    {
        DriverSink::OnSend(psBuffer, piResult, mon);
        if (driver && answer)
            EventLoop::current().post([d = driver] { d->Received(QStringLiteral("EXECUTED\r\n< ")); });
    }
    // Not owned. It stays null until begin() sets it, and without it no reply is posted.
    ParseNK1Class *driver = nullptr;
    // Tests set this to false when they speak the switch's lines themselves or want a command to
    // stay unanswered.
    bool answer = true;
};

class Nk1Test : public DriverRig
{
protected:
    // Starts the driver with its password and room length, then makes mmi its event receiver. The
    // order matters: the driver must exist before the cast and before SetParseEvt, and tests read
    // what was sent, received and reported from mmi.
    void begin(const QString &password = QStringLiteral("secret1"), const QString &length = QStringLiteral("4"))
    {
        start(QStringLiteral("NK1"), RegisterPbxDrivers,
              QStringLiteral("NK1_Password=\"%1\" NK1_RoomNumLenght=\"%2\"").arg(password, length));
        nk1 = static_cast<ParseNK1Class *>(driver.get());
        mmi.driver = nk1;
        driver->SetParseEvt(&mmi);
    }
    // The word starts at 0, so a bit found in the returned value was set by this Send.
    qint32 sendNow(const QString &xml)
    {
        qint32 word = 0;
        driver->Send(xml, word);
        return word;
    }
    // The link start and the login: the prompt, the queued password taken
    // from the send road, the switch's next line.
    void login()
    {
        // A LinkStart is acted on in state -3, while in state 0 it announces nothing. The state is
        // therefore set before the record is sent.
        host.linkState = -3;
        sendNow(QStringLiteral("<LinkStart/>"));
        driver->Received(QStringLiteral("OSL PLEASE? "));
        ASSERT_EQ(queued(), QStringList{QStringLiteral("SendPassword")});
        // The password passes through OnSend like a command and would get the automatic EXECUTED
        // line. With answer off, the WELCOME line below is the one reply that ends the login.
        mmi.answer = false;
        sendNow(host.queued.back().record);
        host.queued.clear();
        driver->Received(QStringLiteral("\r\nWELCOME\r\n< "));
        ASSERT_EQ(nk1->mmiState(), ParseNK1Class::MmiReadyState);
        // From here the link counts as alive. Clearing mmi drops the records of the login, so the
        // tests count only what follows. The ASSERTs above leave just this function, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        host.linkState = 0;
        mmi.answer = true;
        mmi.clear();
    }
    // Returns only the records of this one action, since mmi is cleared first. The 500 ms on the
    // virtual clock let posted replies and short waits finish before the next action.
    QStringList commands(const QString &xml)
    {
        mmi.clear();
        sendNow(WithOutSchemaRef(xml));
        loop.advance(500);
        return mmi.sent;
    }
    // Counts received records that open with the given element name. The word boundary keeps a
    // longer name with the same beginning out of the count.
    qsizetype linkRecords(const QString &name) const
    {
        return mmi.received.filter(QRegularExpression(QStringLiteral("^<") + name + QStringLiteral("\\b"))).size();
    }

    MmiSink mmi;
    ParseNK1Class *nk1 = nullptr;
};

struct CommandCase
{
    const char *action;
    QStringList records;
};

// With length 4 the room is padded or cut to four characters: 101 becomes "101 " and 123456
// becomes "1234". CBEX then adds two blanks and the category, AWU one blank and the time as "07
// 30", without seconds or date. Class 0 turns CBEX into SBEX. In RoomEquipment a class with a star
// gives no category command, and a shared GuestOut sends one only when SwapFlag is Y.
TEST_F(Nk1Test, ActionsBecomeTheirCommands)
{
    begin();
    ASSERT_NO_FATAL_FAILURE(login());
    const std::vector<CommandCase> cases = {
        {"<GuestIn RoomNum=\"101\"/>", {"CBEX 101   1"}},
        {"<GuestIn RoomNum=\"101\" ClassofService=\"*0\"/>", {"SBEX 101   1"}},
        {"<GuestIn RoomNum=\"101\" ClassofService=\"0\"/>", {"SBEX 101   1"}},
        {"<GuestIn RoomNum=\"101\" ClassofService=\"2\"/>", {"CBEX 101   1"}},
        {"<GuestOut RoomNum=\"101\"/>", {"SBEX 101   1"}},
        {"<GuestOut RoomNum=\"101\" GuestShareflag=\"Y\" SwapFlag=\"N\"/>", {}},
        {"<GuestOut RoomNum=\"101\" GuestShareflag=\"Y\" SwapFlag=\"Y\"/>", {"SBEX 101   1"}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"*2\" MessageLightstatus=\"1\"/>", {"AMSG 101 "}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"0\" MessageLightstatus=\"0\"/>",
         {"SBEX 101   1", "DMSG 101 "}},
        {"<RoomEquipment RoomNum=\"101\" ClassofService=\"1\"/>", {"CBEX 101   1"}},
        {"<WakeupSet RoomNum=\"12\" Time=\"073000\" Date=\"260106\"/>", {"AWU  12   07 30"}},
        {"<WakeupSet RoomNum=\"12\" Time=\"0715\"/>", {"AWU  12   07 15"}},
        {"<WakeupClear RoomNum=\"12\"/>", {"CWU  12  "}},
        {"<WakeupClear RoomNum=\"123456\"/>", {"CWU  1234"}},
        {"<DataThrough Cryptogram=\"CWU  12\"/>", {}},
    };
    for (const CommandCase &c : cases) {
        EXPECT_EQ(commands(QString::fromUtf8(c.action)), c.records) << c.action;
        // An empty record list is also what a failed action would give, so each case must pass
        // without a reported error as well.
        for (const ErrorLine &e : mmi.errors)
            ADD_FAILURE() << e.descr.toStdString();
    }
}

// With length 5, room 101 takes two padding blanks, and two fixed blanks follow before the
// category, which makes four in "CBEX 101    7". The category is set after begin() without another
// Init and still reaches the record.
TEST_F(Nk1Test, TheRoomFieldFollowsTheConfiguredLengthAndTheCategoryItsItem)
{
    begin(QStringLiteral("secret1"), QStringLiteral("5"));
    setOption(QStringLiteral("_CheckInOut_Category"), QStringLiteral("7"));
    ASSERT_NO_FATAL_FAILURE(login());
    EXPECT_EQ(commands(QStringLiteral("<GuestIn RoomNum=\"101\"/>")), QStringList{QStringLiteral("CBEX 101    7")});
    EXPECT_EQ(commands(QStringLiteral("<RoomEquipment RoomNum=\"1\" MessageLightstatus=\"1\"/>")),
              QStringList{QStringLiteral("AMSG 1    ")});
}

TEST_F(Nk1Test, LinkStartAnnouncesTheSchemasAndComesAliveAfterTheLogin)
{
    begin();
    host.linkState = 0;
    sendNow(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(mmi.received.isEmpty()) << "no link start while the link is alive";
    host.linkState = -3;
    sendNow(QStringLiteral("<LinkStart/>"));
    // One link record and seven more follow each other here, the last naming DataResync. LinkAlive
    // is not among them, because it waits for the end of the login.
    ASSERT_EQ(mmi.received.size(), 8);
    EXPECT_TRUE(mmi.received[0].contains(QLatin1String("InterfaceFamily=\"PB\"")));
    EXPECT_TRUE(mmi.received[0].contains(QLatin1String("VerNum=\"1.1\"")));
    EXPECT_TRUE(mmi.received[7].contains(QLatin1String("DataResync")));
    EXPECT_EQ(linkRecords(QStringLiteral("LinkAlive")), 0);

    mmi.clear();
    driver->Received(QStringLiteral("OSL PLEASE? "));
    ASSERT_EQ(queued(), QStringList{QStringLiteral("SendPassword")});
    // The prompt does not type the password at once. It puts a SendPassword record into the host's
    // queue with priority 4, and the real text appears only when that record is sent.
    EXPECT_EQ(host.queued.back().priority, 4);
    EXPECT_TRUE(mmi.hasMon(MonMessLvl4, QStringLiteral("Wrote record to queue: SendPassword")));
    mmi.answer = false;
    sendNow(host.queued.back().record);
    EXPECT_EQ(mmi.sent, QStringList{QStringLiteral("secret1")});
    // The sink keeps two lists: sent holds what goes to the switch, shown what the monitor may
    // display. The loop below also searches every monitor line for the clear password.
    EXPECT_EQ(mmi.shown, QStringList{QStringLiteral("***MASKED-DATA***")});
    for (const MonLine &line : mmi.mon)
        EXPECT_FALSE(line.value.toString().contains(QLatin1String("secret1")));
    // Sending the password does not complete the login. The switch's next line does, even one that
    // holds nothing but its "< " prompt.
    EXPECT_EQ(linkRecords(QStringLiteral("LinkAlive")), 0);
    driver->Received(QStringLiteral("\r\n< "));
    EXPECT_EQ(linkRecords(QStringLiteral("LinkAlive")), 1);
}

TEST_F(Nk1Test, ASwitchThatNeverPromptsComesAliveWhenTheLoginWatchRunsOut)
{
    begin();
    sendNow(QStringLiteral("<LinkStart/>"));
    // The two steps enclose the 30 s limit: nothing at 29.9 s, LinkAlive by 30.1 s. The driver is
    // then ready for commands although no password was asked for.
    loop.advance(29900);
    EXPECT_EQ(linkRecords(QStringLiteral("LinkAlive")), 0);
    loop.advance(200);
    EXPECT_EQ(linkRecords(QStringLiteral("LinkAlive")), 1);
    EXPECT_EQ(nk1->mmiState(), ParseNK1Class::MmiReadyState);
}

TEST_F(Nk1Test, APlainPasswordIsStoredEncipheredAndUsedDeciphered)
{
    begin(QStringLiteral("secret1"));
    // begin() has already run the start that enciphers the value, so the configuration is read
    // back rather than the text passed in.
    const QString stored = ReadConf(typePath(), QStringLiteral("NK1_Password"));
    EXPECT_TRUE(IsCrypted(Variant(stored))) << stored.toStdString();
    EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), QStringLiteral("secret1"));

    // The first start may have left its own write in this list. Emptying it makes the next check
    // speak only about the second Init.
    host.refreshed.clear();
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(host.refreshed.isEmpty()) << "an enciphered value is not written again";
    // Typed in clear by hand: enciphered and written back at the next start.
    setOption(QStringLiteral("_Password"), QStringLiteral("other2"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(host.refreshed, QStringList{typePath()});
    EXPECT_EQ(DecryptText(ReadConf(typePath(), QStringLiteral("NK1_Password")), GetDefCryptParam()),
              QStringLiteral("other2"));
    ASSERT_NO_FATAL_FAILURE(login());
}

TEST_F(Nk1Test, ThePlaceholderIsNoPasswordAndIsNeverTyped)
{
    for (const QString &password : {QStringLiteral("[Jsuzo Lmitxepe]"), QString()}) {
        begin(password);
        host.linkState = -3;
        sendNow(QStringLiteral("<LinkStart/>"));
        // Drops the link start's records so that the error count below covers the two prompts
        // alone. The second prompt must add neither a queue entry nor another error.
        mmi.clear();
        driver->Received(QStringLiteral("OSL PLEASE? "));
        driver->Received(QStringLiteral("OSL PLEASE? "));
        EXPECT_TRUE(host.queued.empty());
        ASSERT_EQ(mmi.errors.size(), 1u) << "one report per link start";
        EXPECT_TRUE(mmi.errors[0].descr.contains(QLatin1String("NK1_Password is not configured")));
        // The same record that would type the password is given directly here, so the refusal is
        // checked in Send too and not just at the prompt.
        sendNow(QStringLiteral("<DataThrough Cryptogram=\"SendPassword\"/>"));
        EXPECT_TRUE(mmi.sent.isEmpty());
        driver.reset();
    }
}

TEST_F(Nk1Test, ARefusedLoginEndsTheLinkAfterThreePasswords)
{
    begin();
    host.linkState = -3;
    sendNow(QStringLiteral("<LinkStart/>"));
    mmi.answer = false;
    // The first three prompts each queue a password, and the fourth ends the link with one error.
    // Nothing is taken from the queue here, so the count goes by prompts answered, not by
    // passwords sent. The prompt is found although another line precedes it in the same piece.
    for (int i = 0; i < 4; ++i)
        driver->Received(QStringLiteral("PASSWORD WRONG\r\nOSL PLEASE? "));
    EXPECT_EQ(queued().size(), 3);
    EXPECT_EQ(linkRecords(QStringLiteral("LinkEnd")), 1);
    ASSERT_EQ(mmi.errors.size(), 1u);
    EXPECT_TRUE(mmi.errors[0].descr.contains(QLatin1String("refused the login 3 times")));
}

TEST_F(Nk1Test, TheSwitchsPromptsGetTheirAnswers)
{
    begin();
    ASSERT_NO_FATAL_FAILURE(login());
    driver->Received(QStringLiteral("NEW CATEGORY? "));
    ASSERT_EQ(queued(), QStringList{QStringLiteral("SendEmptyFrame")});
    mmi.answer = false;
    // The SendEmptyFrame record goes out as one send with empty text, which differs from sending
    // nothing: the expected list has one entry.
    EXPECT_EQ(commands(host.queued.back().record), QStringList{QString()});

    driver->Received(QStringLiteral("OSL PLEASE? NEW CATEGORY? "));
    EXPECT_EQ(queued().last(), QStringLiteral("SendPassword")) << "the password prompt goes first";

    mmi.clear();
    driver->Received(QStringLiteral("MMI ALREADY IN USE"));
    EXPECT_EQ(linkRecords(QStringLiteral("LinkEnd")), 1);
}

TEST_F(Nk1Test, ACommandWaitsForTheLoginAndForTheSwitchsAnswer)
{
    begin();
    host.linkState = -3;
    sendNow(QStringLiteral("<LinkStart/>"));
    mmi.clear();
    mmi.answer = false;
    bool prompted = false;
    // Posted before the Send below, because that call returns only after both waits. The prompt
    // can therefore arrive only while the driver runs the event loop inside Send.
    EventLoop::current().post([&] {
        // The switch prompts while the command waits; its password goes
        // after it from the send road, so the login ends by the watch.
        driver->Received(QStringLiteral("OSL PLEASE? "));
        prompted = true;
    });
    const qint64 before = loop.monotonicMs();
    sendNow(WithOutSchemaRef(QStringLiteral("<WakeupClear RoomNum=\"12\"/>")));
    EXPECT_TRUE(prompted);
    EXPECT_EQ(mmi.sent, QStringList{QStringLiteral("CWU  12  ")});
    // 30 s for the login (the watch restarted by the prompt), 30 s for the
    // unanswered command, which then counts as done.
    EXPECT_GE(loop.monotonicMs() - before, 60000);
    EXPECT_LE(loop.monotonicMs() - before, 61000);
    // Running out of time is a monitor message, not an error, and the send state returns to idle
    // so that a later command can go out.
    EXPECT_TRUE(mmi.hasMon(MonMessLvl4, QStringLiteral("Send - Timeout - State: Closed")));
    EXPECT_EQ(nk1->sendState(), ParseNK1Class::SendIdle);
    for (const ErrorLine &e : mmi.errors)
        ADD_FAILURE() << e.descr.toStdString();
}

TEST_F(Nk1Test, LinkRecordsOnlyInTheirStates)
{
    begin();
    // In these three states both records pass without any reaction. In state -3 a LinkAlive is
    // answered with a LinkStart, and in state -5 a LinkEnd with a LinkEnd.
    for (const qint16 state : {qint16(0), qint16(-1), qint16(-2)}) {
        host.linkState = state;
        mmi.clear();
        sendNow(QStringLiteral("<LinkAlive/>"));
        sendNow(QStringLiteral("<LinkEnd/>"));
        EXPECT_TRUE(mmi.received.isEmpty()) << state;
    }
    host.linkState = -3;
    sendNow(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(linkRecords(QStringLiteral("LinkStart")), 1);
    mmi.clear();
    host.linkState = -5;
    sendNow(QStringLiteral("<LinkEnd/>"));
    EXPECT_EQ(linkRecords(QStringLiteral("LinkEnd")), 1);
}

TEST_F(Nk1Test, BadActionsAndSettingsAreNumberedErrors)
{
    begin();
    ASSERT_NO_FATAL_FAILURE(login());
    const qint32 word
        = sendNow(WithOutSchemaRef(QStringLiteral("<RoomEquipment RoomNum=\"1\" MessageLightstatus=\"on\"/>")));
    // Bit 0x40 in the result marks the failed action: the lamp value "on" is not a number. The
    // error's source names Send as the place.
    EXPECT_TRUE(word & 0x40);
    ASSERT_EQ(mmi.errors.size(), 1u);
    EXPECT_TRUE(mmi.errors[0].source.startsWith(QLatin1String("ParseNK1Class/Send")));

    mmi.clear();
    // A room length that is not a number makes Init return false and report one error with message
    // number 50. The option must be spelled just as the driver reads it.
    setOption(QStringLiteral("_RoomNumLenght"), QStringLiteral("four"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_EQ(mmi.errors.size(), 1u);
    EXPECT_EQ(mmi.errors[0].msgBox, 50);
}

} // namespace
