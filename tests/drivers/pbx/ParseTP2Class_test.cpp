// The TP2 driver on the rig: the command of each action, the dialogue with
// a scripted switch (login request, password masked on the monitor,
// command, logout), its bounded waits on the virtual clock, the command
// kept when the login fails, a command that comes while a dialogue runs,
// and the lines of the charge port.
#include "drivers/common/DriverRig.h"

#include "core/EventLoop.h"
#include "drivers/pbx/ParseTP2Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Etx = QString(QChar(0x03));
const QString PasswordRequest = QStringLiteral("P            PASSWORD:>");

// The switch's command interface: the login request is answered with the
// password request, the password, the command and the logout with a
// prompt; silent stays quiet.
class SwitchSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &mon) override
    {
        DriverSink::OnSend(psBuffer, piResult, mon);
        if (silent || !driver)
            return;
        const QString reply = psBuffer == Etx && !loggedIn ? PasswordRequest : QStringLiteral(">");
        loggedIn = psBuffer == Etx ? !loggedIn : loggedIn;
        QPointer<ParseMainClass> target = driver;
        EventLoop::current().post([target, reply] {
            if (target)
                target->Received(reply);
        });
    }
    ParseMainClass *driver = nullptr;
    bool silent = false;
    bool loggedIn = false;
};

class Tp2Test : public DriverRig
{
protected:
    void begin(const QString &port = QStringLiteral("1"), const QString &password = QStringLiteral("geheim"))
    {
        start(QStringLiteral("TP2"), RegisterPbxDrivers,
              QStringLiteral("TP2_PortSelection=\"%1\" TP2_Password=\"%2\"").arg(port, password));
        switchSink.driver = driver.get();
        driver->SetParseEvt(&switchSink);
        host.linkState = LinkAlive;
        ClearLinkParseRec(QStringLiteral("QOR1"));
    }
    void TearDown() override { ClearLinkParseRec(QStringLiteral("QOR1")); }
    qint32 sendNow(const QString &xml)
    {
        switchSink.clear();
        qint32 word = 0;
        driver->Send(xml, word);
        loop.advance(1000);
        return word;
    }
    QStringList commands(const QString &xml)
    {
        sendNow(WithOutSchemaRef(xml));
        return switchSink.sent.filter(QRegularExpression(QStringLiteral("^CHA ")));
    }
    QStringList roots() const { return RootNames(switchSink.received); }
    ParseTP2Class *tp2() const { return static_cast<ParseTP2Class *>(driver.get()); }
    // The actions raised for a line of the switch.
    QStringList line(const QString &text)
    {
        switchSink.clear();
        driver->Received(text);
        QStringList actions;
        for (const QString &xml : switchSink.received)
            actions.append(ActionText(xml));
        return actions;
    }

    SwitchSink switchSink;
};

struct CommandCase
{
    const char *action;
    const char *command; // empty: none
};

TEST_F(Tp2Test, ActionsBecomeTheirCommands)
{
    begin();
    const std::vector<CommandCase> cases = {
        {"<GuestIn RoomNum=\"101\" GuestFormattedname=\"Smith, John\" ClassofService=\"1\"/>",
         "CHA STNASSN:OSTN=101,NATA=Y,NAME=Smith**John,COS#=26,DGI?=N;\r"},
        {"<GuestIn RoomNum=\" 101 \" GuestName=\"Mil;ler\"/>",
         "CHA STNASSN:OSTN=101,NATA=Y,NAME=Mil*ler,COS#=26,DGI?=N;\r"},
        {"<GuestIn RoomNum=\"101\"/>", "CHA STNASSN:OSTN=101,NATA=Y,NAME=*,COS#=26,DGI?=N;\r"},
        {"<GuestIn RoomNum=\"101\" ClassofService=\"*0\"/>", "CHA STNASSN:OSTN=101,NATA=Y,NAME=*,COS#=25,DGI?=N;\r"},
        {"<GuestdataChange RoomNum=\"101\" GuestName=\"Bo\" GuestShareflag=\"N\" ClassofService=\"0\"/>",
         "CHA STNASSN:OSTN=101,NATA=Y,NAME=Bo,COS#=25,DGI?=N;\r"},
        {"<GuestOut RoomNum=\"101\"/>", "CHA STNASSN:OSTN=101,NATA=Y,NAME=*,COS#=25,DGI?=N;\r"},
        {"<GuestOut RoomNum=\"101\" GuestShareflag=\"Y\"/>", ""},
        {"<GuestOut RoomNum=\"101\" GuestShareflag=\"Y\" SwapFlag=\"Y\"/>",
         "CHA STNASSN:OSTN=101,NATA=Y,NAME=*,COS#=25,DGI?=N;\r"},
        {"<WakeupSet RoomNum=\"205\" Time=\"063000\"/>", "CHA ALMDATA:WFEA=Y,WUNU=205,ENDI=E,WTIM=0630;\r"},
        {"<WakeupSet RoomNum=\"205\" Time=\"63\"/>", "CHA ALMDATA:WFEA=Y,WUNU=205,ENDI=E,WTIM=6300;\r"},
        {"<WakeupSet RoomNum=\"205\"/>", ""},
        {"<WakeupClear RoomNum=\"205\"/>", "CHA ALMDATA:WFEA=Y,WUNU=205,ENDI=D;\r"},
    };
    for (const CommandCase &c : cases) {
        const QStringList sent = commands(QString::fromUtf8(c.action));
        EXPECT_EQ(sent, *c.command ? QStringList{QString::fromUtf8(c.command)} : QStringList()) << c.action;
        EXPECT_TRUE(switchSink.errors.empty()) << c.action;
        EXPECT_EQ(tp2()->sessionState(), ParseTP2Class::Idle);
    }
    commands(QStringLiteral("<WakeupSet RoomNum=\"205\"/>"));
    EXPECT_TRUE(switchSink.sent.isEmpty());
    EXPECT_TRUE(
        switchSink.hasMon(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent.")));
}

TEST_F(Tp2Test, OneDialoguePerCommandWithThePasswordMasked)
{
    begin();
    sendNow(WithOutSchemaRef(QStringLiteral("<WakeupClear RoomNum=\"205\"/>")));
    EXPECT_EQ(switchSink.sent, QStringList({Etx, QStringLiteral("geheim\r"),
                                            QStringLiteral("CHA ALMDATA:WFEA=Y,WUNU=205,ENDI=D;\r"), Etx}));
    EXPECT_EQ(switchSink.shown.value(1), QStringLiteral("**********\r"));
    for (const MonLine &line : switchSink.mon)
        EXPECT_FALSE(line.value.toString().contains(QLatin1String("geheim")));
    EXPECT_TRUE(switchSink.hasMon(
        MonMessLvl4, QStringLiteral("Received password request - State: WaitForLoginRequestAnswer -> SendPassword")));
    EXPECT_TRUE(switchSink.hasMon(MonMessLvl4, QStringLiteral("Received prompt - State: ??? -> Closed")));
    // The stored password is enciphered; a request while idle is ignored.
    EXPECT_TRUE(ReadConf(typePath(), QStringLiteral("TP2_Password")).startsWith(QLatin1String("MorCrypt")));
    switchSink.clear();
    driver->Received(PasswordRequest);
    EXPECT_TRUE(switchSink.mon.empty());
}

TEST_F(Tp2Test, ASilentSwitchEndsTheDialogueAfterTwoLoginRequestsAndTheCommandIsKept)
{
    begin();
    switchSink.silent = true;
    const QString checkIn = WithOutSchemaRef(QStringLiteral("<GuestIn RoomNum=\"101\"/>"));
    const qint64 before = loop.monotonicMs();
    const qint32 word = sendNow(checkIn);
    EXPECT_EQ(switchSink.sent, QStringList({Etx, Etx}));
    EXPECT_TRUE(HasParseRecFlag(word));
    EXPECT_LE(loop.monotonicMs() - before, 22000) << "two login waits of 10 s";
    QString kept;
    ASSERT_TRUE(GetLinkParseRec(QStringLiteral("QOR1"), kept));
    EXPECT_EQ(WithoutSchemaRef(kept), WithoutSchemaRef(checkIn));
    EXPECT_EQ(roots(), QStringList{QStringLiteral("LinkEnd")});

    // The next link start sends it again, then reports the link alive.
    switchSink.silent = false;
    host.linkState = LinkStartReq;
    sendNow(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(switchSink.sent.filter(QRegularExpression(QStringLiteral("^CHA "))).size(), 1);
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
}

TEST_F(Tp2Test, ThePlaceholderIsNeverSentAsPassword)
{
    begin(QStringLiteral("1"), QStringLiteral("[Jsuzo Lmitxepe]"));
    const qint32 word = sendNow(WithOutSchemaRef(QStringLiteral("<GuestIn RoomNum=\"101\"/>")));
    EXPECT_EQ(switchSink.sent, QStringList{Etx});
    EXPECT_TRUE(HasParseRecFlag(word));
    EXPECT_TRUE(
        switchSink.hasMon(MonErrMsg, QStringLiteral("Error: TP2_Password is not configured - login not possible")));
}

TEST_F(Tp2Test, ACommandThatComesDuringADialogueGoesAfterIt)
{
    begin();
    const QString first = WithOutSchemaRef(QStringLiteral("<WakeupClear RoomNum=\"1\"/>"));
    const QString second = WithOutSchemaRef(QStringLiteral("<WakeupClear RoomNum=\"2\"/>"));
    bool posted = false;
    EventLoop::current().post([&] {
        qint32 word = 0;
        driver->Send(second, word);
        posted = true;
    });
    sendNow(first);
    EXPECT_TRUE(posted);
    EXPECT_EQ(switchSink.sent.filter(QRegularExpression(QStringLiteral("^CHA "))),
              QStringList({QStringLiteral("CHA ALMDATA:WFEA=Y,WUNU=1,ENDI=D;\r"),
                           QStringLiteral("CHA ALMDATA:WFEA=Y,WUNU=2,ENDI=D;\r")}));
    EXPECT_EQ(switchSink.sent.count(Etx), 4) << "two whole dialogues";
}

TEST_F(Tp2Test, LinkStartOnEachPort)
{
    begin();
    host.linkState = LinkStartReq;
    sendNow(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(switchSink.received.size(), 1 + 6 + 1);
    EXPECT_TRUE(switchSink.received[0].contains(QLatin1String("VerNum=\"1.2\"")));
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));
    driver.reset();

    begin(QStringLiteral("2"));
    host.linkState = LinkStartReq;
    sendNow(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(switchSink.received.size(), 1 + 5 + 1);
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));
    host.linkState = LinkAlive;
    EXPECT_TRUE(commands(QStringLiteral("<PostAnswer RoomNum=\"1\" AnswerStat=\"OK\"/>")).isEmpty());
    EXPECT_TRUE(switchSink.sent.isEmpty());
}

struct LineCase
{
    const char *line;
    const char *action; // empty: none
};

TEST_F(Tp2Test, ChargePortLinesBecomeActions)
{
    begin(QStringLiteral("2"));
    const std::vector<LineCase> cases = {
        {"*101      07/06    0    5002                  15:30     0:04 0001    0.49       ",
         "<PostSimple Date=\"260105\" DialedDigits=\"5002\" Duration=\"000004\" MeterPulse=\"1\" PostRoute=\"07/06\" "
         "PostType=\"T\" RoomNum=\"101\" Time=\"153000\"/>"},
        {"*101      101           *751#                 15:58               ROOM_ST       ",
         "<RoomEquipment RoomNum=\"101\" RoomStatus=\"1\"/>"},
        {"*101      101           *781920               19:18               ROOM_ST       ",
         "<WakeupSet Date=\"260105\" RequestType=\"16\" RoomNum=\"101\" Time=\"192000\"/>"},
        {"*101      101           *780630               19:18               ROOM_ST       ",
         "<WakeupSet Date=\"260106\" RequestType=\"16\" RoomNum=\"101\" Time=\"063000\"/>"},
        {"*101      101           *85312                19:18               ROOM_ST       ",
         "<PostSimple Date=\"260105\" MinibarArtNum=\"3\" MinibarArticle=\"12\" PostType=\"M\" RoomNum=\"101\" "
         "Time=\"120000\"/>"},
        {"*101      101           *99                   19:18               ROOM_ST       ", ""},
        {"*101      101                                 16:15               WUP_OK        ",
         "<WakeupResult AnswerStat=\"OK\" Date=\"260105\" RequestType=\"16\" RoomNum=\"101\" Time=\"161500\"/>"},
        {"*101      101                                 16:15               WUP_ALM       ",
         "<WakeupResult AnswerStat=\"NR\" Date=\"260105\" RequestType=\"16\" RoomNum=\"101\" Time=\"161500\"/>"},
        {"*1/1      07/06    0    5002                  15:30     0:04 0001    0.49       ", ""},
        {"101       07/06    0    5002                  15:30     0:04 0001    0.49       ", ""},
        {"*101", ""},
        {">", ""},
    };
    for (const LineCase &c : cases) {
        const QStringList actions = line(QString::fromUtf8(c.line));
        EXPECT_EQ(actions, *c.action ? QStringList{QString::fromUtf8(c.action)} : QStringList()) << c.line;
        EXPECT_TRUE(switchSink.errors.empty()) << c.line;
    }
}

TEST_F(Tp2Test, MinibarDataByItsLength)
{
    begin(QStringLiteral("2"));
    setOption(QStringLiteral("_MinibarDataLength"), QStringLiteral("4"));
    ASSERT_TRUE(driver->Init(col));
    const QString head = QStringLiteral("*101      101           *85");
    const auto code = [&](const char *data) {
        return line((head + QString::fromLatin1(data)).leftJustified(66, u' ') + QStringLiteral("ROOM_ST"));
    };
    EXPECT_EQ(code("9312"),
              QStringList{QStringLiteral("<PostSimple Date=\"260105\" MinibarArtNum=\"3\" MinibarArticle=\"12\" "
                                         "PostType=\"M\" RoomNum=\"101\" Time=\"120000\"/>")});
    EXPECT_EQ(code("5450"),
              QStringList{QStringLiteral("<PostSimple Date=\"260105\" PostType=\"C\" RoomNum=\"101\" SalesOutlet=\"5\" "
                                         "Time=\"120000\" TotalAmount=\"450\"/>")});
}

} // namespace
