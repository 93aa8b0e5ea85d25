// The A24 driver on the rig: the login dialogue and the two commands of each
// action typed after the switch's prompts, the session started again after a
// missing answer a bounded number of times, the kept action and the ended
// link, the resend at link start, and the password: enciphered in the file,
// masked on the monitor, the placeholder taken for none.
#include "drivers/common/DriverRig.h"

#include "core/CryptMethods.h"
#include "drivers/pbx/ParseA24Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Dc2 = QString(QChar(0x12));
const QString Em = QString(QChar(0x19));

// The switch's terminal: each record written is answered after 200 ms by
// the text its table gives; a record the table does not name, and every
// record once silent is set, gets no answer.
class TerminalSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        DriverSink::OnSend(psBuffer, piResult, psMonBuffer);
        if (silent || !driver)
            return;
        QString answer;
        if (psBuffer == QLatin1String("FIN") + Dc2)
            answer = QStringLiteral("FIN SESSION\r\n");
        else if (psBuffer == Em)
            answer = QStringLiteral("\r\nMOT DE PASSE? >");
        else if (psBuffer == Dc2 || psBuffer.endsWith(Dc2))
            answer = psBuffer.startsWith(QLatin1String("T ")) ? psBuffer.chopped(1) + QStringLiteral("\r\n>")
                                                              : QStringLiteral("\r\n>");
        if (answer.isEmpty())
            return;
        auto timer = loop->createTimer();
        Timer *raw = timer.get();
        raw->setInterval(200);
        raw->setTickHandler([this, raw, answer] {
            raw->setEnabled(false);
            driver->Received(answer);
        });
        raw->setEnabled(true);
        pending.push_back(std::move(timer));
    }
    ParseMainClass *driver = nullptr;
    EventLoop *loop = nullptr;
    bool silent = false;
    std::vector<std::unique_ptr<Timer>> pending;
};

class A24Test : public DriverRig
{
protected:
    void startWith(const QString &password = QStringLiteral("k9"))
    {
        start(QStringLiteral("A24"), RegisterPbxDrivers,
              QStringLiteral(R"(A24_CommandTimeout="2000" A24_Login_Password="%1")").arg(password));
        terminal.driver = driver.get();
        terminal.loop = &loop;
        driver->SetParseEvt(&terminal);
        ClearLinkParseRec(QStringLiteral("QOR1"));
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
    bool raised(const char *root) const
    {
        for (const QString &xml : terminal.received)
            if (xml.startsWith(QLatin1Char('<') + QLatin1String(root)))
                return true;
        return false;
    }
    ParseA24Class &a24() { return static_cast<ParseA24Class &>(*driver); }
    TerminalSink terminal;
};

QStringList Login(const char *password)
{
    return {QStringLiteral("FIN") + Dc2, Em, QLatin1String(password), Dc2};
}

TEST_F(A24Test, ACheckInLogsInThenTypesItsTwoCommands)
{
    startWith();
    host.linkState = LinkAlive;
    const QStringList sent = sendAction(
        OutDoc(R"(<GuestIn RoomNum=" 101 " GuestFormattedname="Abcd Efgh" GuestName="X" GuestLanguage="EN"/>)"));
    const QString name = QStringLiteral("Abcd Efgh") + QString(8, u' ');
    EXPECT_EQ(sent, Login("k9") + QStringList({Dc2, "T 101,CS1=8" + Dc2, "MAN NFR=101,NOM=\"" + name + ",E.\"" + Dc2}));
    // The password is masked where the monitor shows it.
    ASSERT_GE(terminal.shown.size(), 3);
    EXPECT_EQ(terminal.shown[2], QStringLiteral("***MASKED-DATA***"));
    EXPECT_EQ(a24().sessionState(), ParseA24Class::Idle);
    EXPECT_TRUE(terminal.errors.empty());

    // The session stays open: the next action starts without login.
    struct Case
    {
        const char *action;
        QStringList records;
    };
    const Case cases[] = {
        {R"(<GuestdataChange RoomNum="101" ClassofService="*0"/>)",
         {Dc2, "T 101,CS1=16" + Dc2, "MAN NFR=101,NOM=\"" + QString(17, u' ') + ",E.\"" + Dc2}},
        {R"(<GuestdataChange RoomNum="101" GuestName="Lee" ClassofService="3"/>)",
         {Dc2, "T 101,CS1=8" + Dc2, "MAN NFR=101,NOM=\"" + QStringLiteral("Lee").leftJustified(17) + ",E.\"" + Dc2}},
        {R"(<GuestdataChange RoomNum="101"/>)",
         {Dc2, "T 101,CS1=16" + Dc2, "MAN NFR=101,NOM=\"" + QString(17, u' ') + ",E.\"" + Dc2}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="N"/>)", {}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)",
         {Dc2, "T 101,CS1=16" + Dc2, "MAN NFR=-101" + Dc2}},
        {R"(<GuestOut RoomNum="101"/>)", {Dc2, "T 101,CS1=16" + Dc2, "MAN NFR=-101" + Dc2}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sendAction(OutDoc(c.action)), c.records) << c.action;
        EXPECT_TRUE(terminal.errors.empty()) << c.action;
    }
    qint32 result = 0;
    EXPECT_TRUE(sendAction(OutDoc(R"(<GuestdataChange RoomNum="101" ClassofService="X"/>)"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
}

TEST_F(A24Test, AMissingAnswerLogsInAgainAndTheFifthTryGivesUpKeepingTheAction)
{
    startWith();
    host.linkState = LinkAlive;
    terminal.silent = true;
    qint32 result = 0;
    const QDateTime before = loop.now();
    const QString checkIn = OutDoc(R"(<GuestIn RoomNum="101" GuestName="Lee"/>)");
    const QStringList sent = sendAction(checkIn, &result);
    // Four logins, each a command time-out apart, then the action is given up.
    EXPECT_EQ(sent, QStringList({"FIN" + Dc2, "FIN" + Dc2, "FIN" + Dc2, "FIN" + Dc2}));
    EXPECT_EQ(result & 0x20, 0x20);
    EXPECT_LT(before.msecsTo(loop.now()), 5 * 2000 + 2000) << "the waits are bounded";
    QString kept;
    ASSERT_TRUE(GetLinkParseRec(QStringLiteral("QOR1"), kept));
    EXPECT_EQ(kept, checkIn);
    EXPECT_TRUE(raised("LinkEnd"));

    // At the next link start the kept action goes again first.
    terminal.silent = false;
    host.linkState = LinkStartReq;
    const QStringList resent = sendAction(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(resent.mid(0, 4), Login("k9"));
    EXPECT_EQ(resent.size(), 7);
    EXPECT_TRUE(raised("LinkAlive"));
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
}

TEST_F(A24Test, TheLinkStartRepeatsTheKeptActionOnlyWithY)
{
    startWith();
    host.linkState = LinkAlive;
    terminal.silent = true;
    const QString checkIn = OutDoc(R"(<GuestIn RoomNum="101" GuestName="Lee"/>)");
    sendAction(checkIn);
    ASSERT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
    host.linkState = LinkStartReq;
    // "X": one pass, then alive and the kept action dropped.
    setReInit("X");
    sendAction(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(raised("LinkAlive"));
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
    // "Y": passes until a restart is asked for; the action stays kept.
    setReInit("Y");
    host.linkState = LinkAlive;
    sendAction(checkIn);
    host.linkState = LinkStartReq;
    std::unique_ptr<Timer> stop = loop.createTimer();
    stop->setTickHandler([] { SetStartStopReqHook([] { return 4; }); });
    stop->setInterval(25000);
    stop->setEnabled(true);
    const QStringList sent = sendAction(QStringLiteral("<LinkStart/>"));
    SetStartStopReqHook({});
    EXPECT_GT(sent.size(), 4);
    EXPECT_FALSE(raised("LinkAlive"));
    EXPECT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
    // "N": nothing is kept.
    ClearLinkParseRec(QStringLiteral("QOR1"));
    setReInit("N");
    host.linkState = LinkAlive;
    sendAction(checkIn);
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
    EXPECT_FALSE(raised("LinkEnd"));
}

TEST_F(A24Test, ThePasswordIsEncipheredAndThePlaceholderCountsAsNone)
{
    startWith();
    const QString stored = ReadConf(typePath(), QStringLiteral("A24_Login_Password"));
    EXPECT_TRUE(IsCrypted(Variant(stored))) << stored.toStdString();
    for (const MonLine &line : terminal.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("k9")));

    startWith(QStringLiteral("[Jsuzo Lmitxepe]"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(
        terminal.hasMon(MonErrMsg, QStringLiteral("Error: the login password (A24_Login_Password) is not configured")));
    host.linkState = LinkAlive;
    qint32 result = 0;
    EXPECT_TRUE(sendAction(OutDoc(R"(<GuestIn RoomNum="101"/>)"), &result).isEmpty())
        << "the placeholder is never typed";
    EXPECT_EQ(result & 0x20, 0x20);
}

} // namespace
