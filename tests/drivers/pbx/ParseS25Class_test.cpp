// The S25 driver on the rig: the control-character login, "HBA", the room
// and the class-of-service string, the switch's two echoes of the room and
// its prompt; the bar and unbar strings by the class of service; a missing
// echo starting the session again with a login.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseS25Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Soh = QString(QChar(0x01));
const QString Si = QString(QChar(0x0f));

// The switch: the two login characters answered with ">", the class of
// service answered with the room's echo and answer and ">" (or, with
// echoOnce, one appearance of the room only).
class TerminalSink : public DriverSink
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        DriverSink::OnSend(psBuffer, piResult, psMonBuffer);
        if (!driver)
            return;
        QString answer;
        if (psBuffer == Soh || psBuffer == Si)
            answer = QStringLiteral("\r\n>");
        else if (psBuffer.startsWith(QLatin1String(",BG=")))
            answer = echoOnce ? room + QStringLiteral(" OK\r\n>")
                              : room + QStringLiteral(" ") + room + QStringLiteral(" OK\r\n>");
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
    QString room = QStringLiteral("204");
    bool echoOnce = false;
    std::vector<std::unique_ptr<Timer>> pending;
};

class S25Test : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("S25"), RegisterPbxDrivers, QStringLiteral(R"(S25_CommandTimeout="3000")"));
        terminal.driver = driver.get();
        terminal.loop = &loop;
        driver->SetParseEvt(&terminal);
        ClearLinkParseRec(QStringLiteral("QOR1"));
        host.linkState = LinkAlive;
    }
    QStringList sendAction(const char *xml, qint32 *result = nullptr)
    {
        terminal.clear();
        qint32 word = 0;
        driver->Send(OutDoc(xml), word);
        if (result)
            *result = word;
        return terminal.sent;
    }
    TerminalSink terminal;
};

TEST_F(S25Test, CheckInsAndCheckOutsSetTheBarOrUnbarString)
{
    const QStringList login = {Soh, Si};
    EXPECT_EQ(sendAction(R"(<GuestIn RoomNum="204" ClassofService="2"/>)"),
              login + QStringList({"HBA", "204", ",BG=9;"}));
    struct Case
    {
        const char *action;
        QStringList records;
    };
    // The session stays open: no login before the next ones.
    const Case cases[] = {
        {R"(<GuestIn RoomNum="204" ClassofService="0"/>)", {"HBA", "204", ",BG=11;"}},
        {R"(<GuestIn RoomNum="204" ClassofService="*0"/>)", {"HBA", "204", ",BG=11;"}},
        {R"(<GuestIn RoomNum="204"/>)", {"HBA", "204", ",BG=11;"}},
        {R"(<GuestOut RoomNum="204"/>)", {"HBA", "204", ",BG=11;"}},
        {R"(<GuestOut RoomNum="204" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="204" GuestShareflag="Y" SwapFlag="Y"/>)", {"HBA", "204", ",BG=11;"}},
    };
    for (const Case &c : cases) {
        qint32 result = 0;
        EXPECT_EQ(sendAction(c.action, &result), c.records) << c.action;
        EXPECT_EQ(result, 0) << c.action;
        EXPECT_TRUE(terminal.errors.empty()) << c.action;
    }
    setOption(QStringLiteral("_COS_Bar"), QStringLiteral("205"));
    setOption(QStringLiteral("_COS_Unbar"), QStringLiteral("120"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(sendAction(R"(<GuestIn RoomNum="204" ClassofService="1"/>)").last(), QStringLiteral(",BG=120;"));
    qint32 result = 0;
    EXPECT_TRUE(sendAction(R"(<GuestIn RoomNum="204" ClassofService="X"/>)", &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
}

TEST_F(S25Test, OneEchoOfTheRoomIsNotEnoughAndTheSessionStartsAgain)
{
    terminal.echoOnce = true;
    qint32 result = 0;
    const QStringList sent = sendAction(R"(<GuestOut RoomNum="204"/>)", &result);
    // Four logins, each ending in the wait for the second echo, then given up.
    EXPECT_EQ(sent.count(Soh), 4);
    EXPECT_EQ(sent.count(QStringLiteral(",BG=11;")), 4);
    EXPECT_EQ(result & 0x20, 0x20);
    EXPECT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
}

} // namespace
