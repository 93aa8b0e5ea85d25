#include "monitor/QorErrorClass.h"

#include "core/UserPrompt.h"
#include "monitor/ErrorMailer.h"
#include "monitor/ErrorOwnerForm.h"
#include "monitor/ProgramStop.h"
#include "core/QorErrorModule.h"
#include "support/Printers.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class RecordingStop : public ProgramStop
{
public:
    void requestStop(const QString &reason) override { requests.append(reason); }
    QStringList requests;
};

class RecordingMailer : public ErrorMailer
{
public:
    struct Mail
    {
        QObject *owner;
        qint32 number;
        QString errMsg;
        QString subject, body, recipients;
    };
    bool IsErrorEMailOn(bool refresh) override
    {
        refreshes.append(refresh);
        return on;
    }
    void SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg, const QString &subject,
                        const QString &body, const QString &recipients) override
    {
        mails.append({ownerForm, number, errMsg, subject, body, recipients});
    }
    bool on = true;
    QList<bool> refreshes;
    QList<Mail> mails;
};

// A prompt that gives one answer to every box.
class AnsweringPrompt : public UserPrompt
{
public:
    int messageBox(const QString &text, int style, const QString &title) override
    {
        shown.append(title + QLatin1Char('|') + QString::number(style) + QLatin1Char('|') + text);
        return answer;
    }
    int answer = Ok;
    QStringList shown;
};

class ErrorObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousStop = ProgramStop::install(&stop);
        previousMailer = ErrorMailer::install(&mailer);
        previousPrompt = UserPrompt::install(&prompt);
    }
    void TearDown() override
    {
        ProgramStop::install(previousStop);
        ErrorMailer::install(previousMailer);
        UserPrompt::install(previousPrompt);
    }

    // Counts the events and answers them with the owner's message box.
    void answerWithBox()
    {
        QObject::connect(&err, &QorErrorClass::Occurred, [this](qint32 &number, qint32 &msgBoxType) {
            events.append(number);
            err.AskUser(msgBoxType, QStringLiteral("QOR1"));
        });
    }

    RecordingStop stop;
    RecordingMailer mailer;
    AnsweringPrompt prompt;
    ProgramStop *previousStop = nullptr;
    ErrorMailer *previousMailer = nullptr;
    UserPrompt *previousPrompt = nullptr;
    QorErrorClass err;
    QList<qint32> events;
};

TEST_F(ErrorObjectTest, NewObjectHoldsNothing)
{
    EXPECT_EQ(err.Number(), 0);
    EXPECT_EQ(err.LastErrorNum(), qint32(0x80040000u));
    EXPECT_TRUE(err.Source().isEmpty());
    bool eventOff = true;
    EXPECT_TRUE(err.GetEventOff(eventOff));
    EXPECT_FALSE(eventOff);
}

TEST_F(ErrorObjectTest, OwnErrorCutsTrailingCrLf)
{
    answerWithBox();
    EXPECT_TRUE(err.SetError(qint32(0x80040065u), QStringLiteral("ParseClass/Received/"),
                             QStringLiteral("Link state wrong") + kCrLf, QStringLiteral("Link restarts")));
    EXPECT_EQ(err.Number(), 101);
    EXPECT_EQ(err.NumDescr(), QStringLiteral("Parse_LinkState"));
    EXPECT_EQ(err.LastErrorNum(), qint32(0x80040065u));
    EXPECT_EQ(err.Description(), QStringLiteral("Link state wrong"));
    EXPECT_EQ(err.ErrMsg(), QStringLiteral("-Code: 101 (Parse_LinkState) \r\n-Source: ParseClass/Received/\r\n"
                                           "-Description: Link state wrong\r\n-Action: Link restarts"));
    EXPECT_EQ(events, QList<qint32>({101}));
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(stop.requests.isEmpty());
}

TEST_F(ErrorObjectTest, OnlyTheLastCrLfIsCut)
{
    err.SetError(Parse_Global, QStringLiteral("S"), QStringLiteral("two") + kCrLf + kCrLf, QString());
    EXPECT_EQ(err.Description(), QStringLiteral("two") + kCrLf);
    err.SetError(Parse_Global, QStringLiteral("S"), QStringLiteral("lf only\n"), QString());
    EXPECT_EQ(err.Description(), QStringLiteral("lf only\n"));
}

TEST_F(ErrorObjectTest, ForeignErrorBecomesGlobal)
{
    answerWithBox();
    EXPECT_TRUE(err.SetError(91, QStringLiteral("Mod/Proc/"), QStringLiteral("Object not set"), QString()));
    EXPECT_EQ(err.Number(), 187);
    EXPECT_EQ(err.Description(), QStringLiteral("(SystemErrNum:91) Object not set"));
    EXPECT_EQ(err.NumDescr(), QStringLiteral("Err_Global"));
    EXPECT_EQ(err.LastErrorNum(), qint32(0x800400BBu));
    EXPECT_EQ(events, QList<qint32>({187}));
    // An empty action leaves exactly three lines.
    EXPECT_EQ(err.ErrMsg(), QStringLiteral("-Code: 187 (Err_Global) \r\n-Source: Mod/Proc/\r\n"
                                           "-Description: (SystemErrNum:91) Object not set"));
    EXPECT_EQ(err.ErrMsg().count(kCrLf), 2);
}

struct NumberCase
{
    quint32 number;
    qint32 relative;
    const char *name;
    bool prefixed;
};

TEST_F(ErrorObjectTest, NumberRules)
{
    const NumberCase cases[] = {
        {0x800400BB, 187, "Err_Global", false},      // the global error itself is an own one
        {0x800400BC, 187, "Err_Global", true},       // just past the own range
        {0x80040001, 1, "EMail_InvAccount", false},
        {0x80040006, 6, "Unknown", false},           // between the groups
        {0x80004005, qint32(0x80004005u) - qint32(0x80040000u), "Unknown", false}, // another facility
        {0x80000000, -262144, "Unknown", false},
        {0x7FFFFFFF, 187, "Err_Global", true},
        {0xFFFFFFFF, 187, "Err_Global", true},       // -1
        {0x80070002, 187, "Err_Global", true},
    };
    for (const NumberCase &c : cases) {
        EXPECT_TRUE(err.SetError(qint32(c.number), QStringLiteral("S"), QStringLiteral("D"), QString()));
        EXPECT_EQ(err.Number(), c.relative) << std::hex << c.number;
        EXPECT_EQ(err.NumDescr(), QString::fromLatin1(c.name)) << std::hex << c.number;
        EXPECT_EQ(err.Description().startsWith(QStringLiteral("(SystemErrNum:")), c.prefixed)
            << std::hex << c.number;
    }
}

TEST_F(ErrorObjectTest, NumberZeroStoresTextsOnly)
{
    answerWithBox();
    err.SetError(Comm_Connect, QStringLiteral("old"), QStringLiteral("old"), QString());
    mailer.mails.clear();
    events.clear();
    qint32 box = 0;
    EXPECT_FALSE(err.SetError(0, QStringLiteral("CommClass/Open/"), QStringLiteral("nothing") + kCrLf,
                              QStringLiteral("none"), box));
    EXPECT_EQ(err.Number(), 0);
    EXPECT_EQ(err.LastErrorNum(), qint32(0x80040000u));
    EXPECT_EQ(err.Source(), QStringLiteral("CommClass/Open/"));
    EXPECT_EQ(err.Description(), QStringLiteral("nothing"));
    EXPECT_EQ(err.Action(), QStringLiteral("none"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(mailer.mails.isEmpty());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(stop.requests.isEmpty());
}

TEST_F(ErrorObjectTest, MailGetsTheCallersNumberAndDefaults)
{
    EXPECT_TRUE(err.SetError(91, QStringLiteral("S"), QStringLiteral("D"), QString()));
    ASSERT_EQ(mailer.mails.size(), 1);
    EXPECT_EQ(mailer.refreshes, QList<bool>({true}));
    const RecordingMailer::Mail &mail = mailer.mails.first();
    EXPECT_EQ(mail.owner, nullptr);
    EXPECT_EQ(mail.number, 91);
    EXPECT_EQ(mail.errMsg, err.ErrMsg());
    EXPECT_TRUE(mail.subject.isEmpty() && mail.body.isEmpty() && mail.recipients.isEmpty());

    mailer.on = false;
    err.SetError(Comm_Connect, QStringLiteral("S"), QStringLiteral("D"), QString());
    EXPECT_EQ(mailer.mails.size(), 1);
}

TEST_F(ErrorObjectTest, AnswersThatStopTheProgram)
{
    answerWithBox();
    for (int answer = UserPrompt::NoBox; answer <= UserPrompt::No; ++answer) {
        if (answer == 0)
            continue;
        prompt.answer = answer;
        stop.requests.clear();
        qint32 box = 0; // OK-only box
        EXPECT_TRUE(err.SetError(Comm_Connect, QStringLiteral("CommClass/Connect/"), QStringLiteral("refused"),
                                 QString(), box));
        EXPECT_EQ(box, answer);
        const bool stops = answer == UserPrompt::Ok || answer == UserPrompt::Cancel || answer == UserPrompt::Abort;
        ASSERT_EQ(stop.requests.size(), stops ? 1 : 0) << answer;
        if (stops) {
            EXPECT_EQ(stop.requests.first(), err.ErrMsg());
        }
    }
}

TEST_F(ErrorObjectTest, BoxShowsTheMessageWithTheOwnersTitle)
{
    answerWithBox();
    prompt.answer = UserPrompt::No;
    qint32 box = 4; // Yes/No
    err.SetError(Prot_TimeOut, QStringLiteral("ProtClass/Send/"), QStringLiteral("no answer"), QString(), box);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown.first(), QStringLiteral("QOR1|4|") + err.ErrMsg());
    EXPECT_TRUE(stop.requests.isEmpty());

    // A negative style asks for no box at all.
    qint32 noBox = -1;
    err.SetError(Prot_TimeOut, QStringLiteral("ProtClass/Send/"), QStringLiteral("no answer"), QString(), noBox);
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(noBox, -1);
}

TEST_F(ErrorObjectTest, HeadlessPromptNeverStops)
{
    HeadlessPrompt headless;
    UserPrompt::install(&headless);
    answerWithBox();
    qint32 box = 0;
    err.SetError(Comm_Close, QStringLiteral("S"), QStringLiteral("D"), QString(), box);
    EXPECT_EQ(box, UserPrompt::NoBox);
    EXPECT_EQ(headless.shown().size(), 1);
    EXPECT_TRUE(stop.requests.isEmpty());
}

// A link controller window as the error object sees it.
class OwnerForm : public QObject, public ErrorOwnerForm
{
    Q_OBJECT
    Q_INTERFACES(qor::ErrorOwnerForm)

public:
    void CloseMon(bool logOnly) override { closed.append(logOnly); }
    QList<bool> closed;
};

TEST_F(ErrorObjectTest, StopClosesTheOwnersMonitorFirst)
{
    OwnerForm owner;
    EXPECT_FALSE(err.SetObjForm(&owner));
    EXPECT_EQ(err.ObjForm(), &owner);
    // Even with events off, the given answer stops the program.
    EXPECT_TRUE(err.SetEventOff(true));
    qint32 box = UserPrompt::Ok;
    err.SetError(Config_InvValue, QStringLiteral("S"), QStringLiteral("D"), QString(), box);
    EXPECT_EQ(owner.closed, QList<bool>({false}));
    EXPECT_EQ(stop.requests.size(), 1);
    ASSERT_EQ(mailer.mails.size(), 1);
    EXPECT_EQ(mailer.mails.first().owner, &owner);

    // Without a stopping answer the monitor stays open.
    box = UserPrompt::Retry;
    err.SetError(Config_InvValue, QStringLiteral("S"), QStringLiteral("D"), QString(), box);
    EXPECT_EQ(owner.closed.size(), 1);
}

TEST_F(ErrorObjectTest, MainWindowIsNoOwner)
{
    QObject mainWindow;
    OwnerForm owner;
    err.SetObjForm(&owner);
    EXPECT_FALSE(err.SetObjForm(&mainWindow));
    EXPECT_EQ(err.ObjForm(), nullptr);
    qint32 box = UserPrompt::Abort;
    err.SetEventOff(true);
    err.SetError(Config_InvValue, QStringLiteral("S"), QStringLiteral("D"), QString(), box);
    EXPECT_TRUE(owner.closed.isEmpty());
    EXPECT_EQ(stop.requests.size(), 1);
}

TEST_F(ErrorObjectTest, EventsOffRaiseNothing)
{
    answerWithBox();
    EXPECT_TRUE(err.SetEventOff(true));
    bool eventOff = false;
    err.GetEventOff(eventOff);
    EXPECT_TRUE(eventOff);
    err.SetError(Comm_State, QStringLiteral("S"), QStringLiteral("D"), QString());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(mailer.mails.size(), 1);
    EXPECT_TRUE(err.SetEventOff(false));
    err.SetError(Comm_State, QStringLiteral("S"), QStringLiteral("D"), QString());
    EXPECT_EQ(events.size(), 1);
}

TEST_F(ErrorObjectTest, SettingTheSameEventOffIsAnError)
{
    answerWithBox();
    err.SetError(Comm_State, QStringLiteral("S"), QStringLiteral("D"), QString());
    events.clear();
    EXPECT_FALSE(err.SetEventOff(false));
    EXPECT_EQ(err.Number(), 187);
    EXPECT_EQ(err.NumDescr(), QStringLiteral("Err_Global"));
    EXPECT_EQ(err.Source(), QStringLiteral("QorErrorClass/SetEventOff"));
    EXPECT_EQ(err.Description(), QStringLiteral("The EventOff is already=\"False\""));
    EXPECT_EQ(err.Action(), QStringLiteral("EventOff not changed!"));
    EXPECT_EQ(events, QList<qint32>({187}));

    err.SetEventOff(true);
    EXPECT_FALSE(err.SetEventOff(true));
    EXPECT_EQ(err.Description(), QStringLiteral("The EventOff is already=\"True\""));
    EXPECT_EQ(events.size(), 1); // events were off
}

TEST(QuitProgramStop, QuitsTheEventLoopLater)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    QuitProgramStop quitStop;
    bool ranAfter = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { quitStop.requestStop(QStringLiteral("fatal")); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ranAfter = true; }, Qt::QueuedConnection);
    // The request returns at once; the loop ends only after the events
    // already queued.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ranAfter);
}

} // namespace

#include "QorErrorClass_test.moc"
