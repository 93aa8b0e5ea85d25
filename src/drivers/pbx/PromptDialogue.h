// The login dialogue engine in its event-driven form, for the switches whose
// dialogue moves on what they send (the form that a session polls over its
// receive buffer is LoginDialogue.h). A driver's dialogue is a table: each
// row names the step it belongs to, what sets it off (a prompt in what
// arrived, any text, the step's own turn in the driver's session loop, or
// the time-out), the answers it sends, the time-out those arm and the step
// that follows. Whatever comes, the engine takes the first row of the
// current step that it sets off and then the first row for every step (a
// prompt the device may raise at any time, such as its password prompt).
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace qor {

class TimerControl;

// What sets a row off.
struct PromptMatch
{
    enum Kind {
        Text,     // every part stands in what arrived
        AnyText,  // whatever arrived, also an empty record
        Turn,     // the step's turn in the driver's session loop
        TimedOut, // the dialogue's timer expired
    };
    // A text at a position counted from 0, or anywhere for Anywhere.
    struct Part
    {
        static constexpr qsizetype Anywhere = -1;
        qsizetype at;
        QString text;
    };

    Kind kind = Text;
    QList<Part> parts = {};

    bool matches(Kind event, const QString &text) const;
};

namespace prompt {
PromptMatch contains(const QString &text);
PromptMatch startsWith(const QString &text);
PromptMatch parts(QList<PromptMatch::Part> parts);
PromptMatch anyText();
PromptMatch turn();
PromptMatch timedOut();
} // namespace prompt

// One row of a dialogue. Its parts apply in the order they are declared.
struct PromptRow
{
    static constexpr qint32 AnyStep = -1;
    static constexpr qint32 SameStep = -1;
    // What becomes of the timer besides arming a time-out (a number above 0
    // of milliseconds, which stops the timer before the answers and starts
    // it with that interval after them).
    static constexpr qint32 LeaveTimer = 0;
    static constexpr qint32 StopTimer = -1;
    static constexpr qint32 KeepInterval = -2; // a running timer starts its interval again

    qint32 step = AnyStep;
    PromptMatch on = {};
    // Shown when the row is set off.
    QString line = {};
    // False ends the row here (nothing sent, the step unchanged); it may
    // move the step itself.
    std::function<bool(qint32 &piResult)> check = {};
    QStringList answers = {};
    // What the monitor shows in place of each answer (a password); empty
    // shows the answer.
    QString monText = {};
    qint32 timeout = LeaveTimer;
    // Shown when the row moves the dialogue on.
    QString nextLine = {};
    qint32 next = SameStep;
};
using PromptTable = QList<PromptRow>;

class PromptDialogue
{
public:
    // Hands one answer to the device; show writes a line on the monitor.
    using Answer = std::function<void(const QString &answer, const QString &monText, qint32 &piResult)>;
    using Show = std::function<void(const QString &line)>;

    PromptDialogue(Answer answer, Show show);

    void setTable(PromptTable table) { m_table = std::move(table); }
    // The timer whose time-outs the rows arm; its tick is to call timedOut.
    void setTimer(TimerControl *timer);
    qint32 step() const { return m_step; }
    void setStep(qint32 step) { m_step = step; }

    // What the device sent. True when a row took it.
    bool feed(const QString &text);
    // The current step's turn in the driver's session loop.
    bool turn(qint32 &piResult);
    // The timer expired.
    bool timedOut();

private:
    bool run(PromptMatch::Kind event, const QString &text, qint32 &piResult);
    const PromptRow *find(bool ownStep, PromptMatch::Kind event, const QString &text) const;
    void apply(const PromptRow &row, qint32 &piResult);

    Answer m_answer;
    Show m_show;
    PromptTable m_table;
    QPointer<TimerControl> m_timer;
    qint32 m_step = 0;
};

} // namespace qor
