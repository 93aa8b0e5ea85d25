// The link controller's small properties, its error display and the PMS
// configuration values that reach the driver.
#include "monitor/MonLineTags.h"
#include "ControllerRig.h"

#include "core/RegionalSettings.h"
#include "core/UserPrompt.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class PropertiesTest : public ControllerTest
{
};

class RecordingPrompt : public UserPrompt
{
public:
    // Answers Ignore at once instead of waiting for a user, so a test can raise an error with a
    // message box and go on. What would have been shown is kept for the checks.
    int messageBox(const QString &text, int style, const QString &title) override
    {
        shown.push_back({text, style, title});
        return UserPrompt::Ignore;
    }
    // The braces in messageBox() fill these fields by position, so their order has to stay text,
    // style, title.
    struct Box
    {
        QString text;
        int style;
        QString title;
    };
    std::vector<Box> shown;
};

TEST_F(PropertiesTest, IdentityOfTheObject)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    EXPECT_EQ(form->ObjName(), u"PMS1");
    EXPECT_EQ(form->ObjType(), u"PMS");
    EXPECT_EQ(form->ObjNum(), 1);
    EXPECT_EQ(form->ObjInterfaceFamily(), u"PB");
    // The new description names no InterfaceFamily, and the family turns empty although it was PB
    // a line earlier: it is read from the driver's description at the call, not remembered by the
    // object.
    driver().desc.LoadXml(QStringLiteral("<LinkDescription/>"));
    EXPECT_TRUE(form->ObjInterfaceFamily().isEmpty());
    // Compares pointers: the collection must hold the very queue the controller sends from, not a
    // second one.
    EXPECT_EQ(form->SendQueue(), form->PropertyCol().object<QorQueueClass>(QStringLiteral("Qor5FormSendQ")));
}

TEST_F(PropertiesTest, TheWindowStaysWhileARunningServiceShutsDown)
{
    ASSERT_TRUE(make());
    EXPECT_TRUE(form->CanUnload());
    host.SetStartStopReq(StopShutDown | StopTerminateLinks);
    EXPECT_TRUE(form->CanUnload());
    // The shut-down request alone let the window go above, and a restart lets it go again below
    // with the service still in state 4. It takes the shut-down and the running service together
    // to hold it.
    host.serviceState = 4;
    EXPECT_FALSE(form->CanUnload());
    host.SetStartStopReq(StopRestart);
    EXPECT_TRUE(form->CanUnload());

    form->WindowActivated(false);
    EXPECT_EQ(host.clicks, 0);
    form->WindowActivated(true);
    EXPECT_EQ(host.clicks, 1);

    EXPECT_EQ(QOR5Form::MonBoxToolTip(QStringLiteral("AB")), u"HexCode: [41][42]");
    EXPECT_EQ(QOR5Form::MonBoxToolTip(QString()), u"Select Text to show HexCode!");
    // One character gives one bracket, so 40 brackets for 50 characters show that the tip stops
    // after the 40th.
    EXPECT_EQ(QOR5Form::MonBoxToolTip(QString(50, u'A')).count(u'['), 40);
}

TEST_F(PropertiesTest, AnErrorWithAMessageBoxIsShownWithTheObjectsTitle)
{
    RecordingPrompt prompt;
    UserPrompt *previous = UserPrompt::install(&prompt);
    ASSERT_TRUE(make());
    driver().OnError(Parse_Global, QStringLiteral("Drv/Parse"), QStringLiteral("bad"), QString(), 48);
    // The prompt is a local of this test and the ASSERT below leaves the function when it fails,
    // so the previous prompt is put back first.
    UserPrompt::install(previous);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].title, u"Error in [QOR5/QOR1]");
    EXPECT_EQ(prompt.shown[0].style, 48);
    EXPECT_EQ(prompt.shown[0].text, form->Error()->ErrMsg());
    // The error's line may stand anywhere among the monitor lines, so the loop gathers a match
    // over the whole list.
    bool monitorLine = false;
    for (const MonLine &m : mon)
        monitorLine |= m.type == MonErrMsg && m.value.toString() == form->Error()->ErrMsg();
    EXPECT_TRUE(monitorLine);
}

TEST_F(PropertiesTest, APmsConfigurationGivesTheDriverItsTimeOuts)
{
    struct Case
    {
        const char *eft;
        const char *dls;
        const char *flags;
        const char *defRef1;
        // DefRef1 as the driver gets it. 45 * 50% = 22.5 becomes 22 and 47 * 50% = 23.5 becomes
        // 24, halves going to the even number; the send time-out is then 40% of the rounded 22,
        // which is 8.8. Flags 130 are 128 + 2, and with the 128 the DLS time-out follows after a
        // bar: 30|60. A percentage with an empty DefRef1 has nothing to work on and ends at the
        // default 90.
        const char *expected;
        const char *line;
    };
    const Case cases[] = {
        {"150%", "30", "2", "60", "90", "Calculate EftReqTimeOut: 60sec. * 150% = 90sec."},
        {"50%", "30", "2", "45", "22", "Calculate EftSendTimeOut: EftReqTimeOut * 40% = 8.8sec."},
        {"50%", "30", "2", "47", "24", "Calculate EftReqTimeOut: 47sec. * 50% = 24sec."},
        {"30", "60", "130", "", "30|60", "Static DlsReqTimeOut definition in ConfXml = 60sec."},
        {"80%", "30", "2", "", "90",
         "EftReqTimeOut not initialized via \"LinkPmsConf\" --> set EftReqTimeOut=\"90\" (default)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"CSB", "EFT_RequestTimeout", c.eft},
                                                             {"CSB", "DLS_RequestTimeout", c.dls}})));
        // RequestType holds the flags that decide what of the configuration reaches the driver, so
        // the description has to be in place before Send().
        driver().desc.LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\" RequestType=\"%1\"/>")
                                  .arg(QString::fromLatin1(c.flags)));
        bringAlive();
        driver().sent.clear();
        // No loop.pump() follows: at link priority the record is expected at the driver when
        // Send() returns.
        form->Send(QStringLiteral("<LinkPmsConf Date=\"260101\" Time=\"120000\" DefRef1=\"%1\" DefRef2=\"v\"/>")
                       .arg(QString::fromLatin1(c.defRef1)),
                   QOR5Form::PrioLink);
        ASSERT_EQ(sentNames(), std::vector<QString>{"LinkPmsConf"});
        EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("DefRef1")), QString::fromLatin1(c.expected));
        EXPECT_TRUE(AttrOf(driver().sent[0], QStringLiteral("DefRef2")).isEmpty()) << "flag 4 is not set";
        EXPECT_TRUE(hasMonText(QString::fromLatin1(c.line)));
    }
}

// The PMS's and the configuration's numbers are read by the regional
// settings: with a comma as decimal separator "60,5" is 60.5 seconds,
// taken as the whole number 60.
TEST_F(PropertiesTest, ThePmsTimeOutIsReadByTheRegionalSettings)
{
    struct Case
    {
        const char *eft;
        const char *defRef1;
        // The time is rounded before the percentage is applied: 61,5 becomes 62 and 62 * 150% =
        // 93, whereas 61.5 * 150% = 92.25 would end at 92.
        const char *expected;
        const char *line;
    };
    const Case cases[] = {
        {"150%", "60,5", "90", "Calculate EftReqTimeOut: 60,5sec. * 150% = 90sec."},
        {"150%", "61,5", "93", "Calculate EftReqTimeOut: 61,5sec. * 150% = 93sec."},
        {"30,4", "", "30", "Static EftReqTimeOut definition in ConfXml = 30sec."},
    };
    // The separator is a global setting. The member initialiser reads the old one before the
    // constructor body sets the comma, and the destructor restores it even when an ASSERT leaves
    // the test early.
    struct CommaSeparator
    {
        const QString before = GetNumSeparator();
        CommaSeparator() { SetNumSeparator(QStringLiteral(",")); }
        ~CommaSeparator() { SetNumSeparator(before); }
    } comma;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"CSB", "EFT_RequestTimeout", c.eft},
                                                             {"CSB", "DLS_RequestTimeout", "30"}})));
        driver().desc.LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\" RequestType=\"2\"/>"));
        bringAlive();
        driver().sent.clear();
        form->Send(QStringLiteral("<LinkPmsConf Date=\"260101\" Time=\"120000\" DefRef1=\"%1\"/>")
                       .arg(QString::fromLatin1(c.defRef1)),
                   QOR5Form::PrioLink);
        ASSERT_EQ(sentNames(), std::vector<QString>{"LinkPmsConf"});
        EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("DefRef1")), QString::fromLatin1(c.expected));
        EXPECT_TRUE(hasMonText(QString::fromLatin1(c.line)));
    }
}

TEST_F(PropertiesTest, ADriverWithoutConfigurationFlagsGetsNoPmsConfiguration)
{
    ASSERT_TRUE(make());
    // 8 contains neither the bit 2 nor the bit 4, so the record is dropped, and without an error.
    driver().desc.LoadXml(QStringLiteral("<LinkDescription RequestType=\"8\"/>"));
    bringAlive();
    driver().sent.clear();
    form->Send(QStringLiteral("<LinkPmsConf Date=\"260101\" Time=\"120000\" DefRef1=\"60\"/>"), QOR5Form::PrioLink);
    EXPECT_TRUE(driver().sent.empty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
