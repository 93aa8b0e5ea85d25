// The login and command dialogue of a terminal-port switch as data: for each
// state of the session the steps it takes in order (await a prompt, stop or
// start the command time-out, clear the buffer, pause, send an answer, go on
// to the next state or close). TerminalSessionDriver::runDialogue runs such
// a table; a driver only writes its table. The prompts are looked for in the
// buffer collected over the session's passes (a prompt split over two
// records still counts); a dialogue that moves on each record as it comes
// is a PromptDialogue table.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace qor {

struct DialogueOp
{
    enum Kind {
        Show,         // "Send - State: " + text on the monitor
        Await,        // the prompt in the receive buffer, else the state waits
        AwaitKeep,    // the same, keeping only what follows the prompt
        StopTimer,    // the command time-out stopped
        StartTimer,   // the command time-out started
        Clear,        // the receive buffer cleared
        Pause,        // the switch's pause between the steps of its terminal
        Send,         // the answer sent
        SendTimed,    // the answer sent between a stop and a start of the time-out
        CountStart,   // a session start counted; the last one gives up
        CountAttempt, // a start without login counted
        Check,        // check() false ends the state's pass
        Go,           // on to state next, shown by text when given
        Close,        // the session ends; the next one needs no login
    };
    Kind kind;
    QString text;
    // What the monitor shows in place of a sent answer (a password).
    QString monText;
    qint32 next = 0;
    std::function<bool(qint32 &piResult)> check;
};

// One state of the dialogue and its steps.
struct DialogueState
{
    qint32 state;
    QList<DialogueOp> ops;
};
using DialogueTable = QList<DialogueState>;

namespace dialogue {
inline DialogueOp op(DialogueOp::Kind kind, const QString &text = QString(), const QString &monText = QString(),
                     qint32 next = 0, std::function<bool(qint32 &)> check = {})
{
    return DialogueOp{kind, text, monText, next, std::move(check)};
}
inline DialogueOp show(const QString &name) { return op(DialogueOp::Show, name); }
inline DialogueOp await(const QString &prompt) { return op(DialogueOp::Await, prompt); }
inline DialogueOp awaitKeep(const QString &prompt) { return op(DialogueOp::AwaitKeep, prompt); }
inline DialogueOp stopTimer() { return op(DialogueOp::StopTimer); }
inline DialogueOp startTimer() { return op(DialogueOp::StartTimer); }
inline DialogueOp clear() { return op(DialogueOp::Clear); }
inline DialogueOp pause() { return op(DialogueOp::Pause); }
inline DialogueOp send(const QString &answer) { return op(DialogueOp::Send, answer); }
inline DialogueOp sendTimed(const QString &answer, const QString &monText = QString())
{
    return op(DialogueOp::SendTimed, answer, monText);
}
inline DialogueOp countStart() { return op(DialogueOp::CountStart); }
inline DialogueOp countAttempt() { return op(DialogueOp::CountAttempt); }
inline DialogueOp check(std::function<bool(qint32 &)> test) { return op(DialogueOp::Check, {}, {}, 0, std::move(test)); }
// The state name is shown as "Send - State: " + name.
inline DialogueOp go(qint32 next, const QString &name = QString()) { return op(DialogueOp::Go, name, {}, next); }
inline DialogueOp close() { return op(DialogueOp::Close); }
} // namespace dialogue

} // namespace qor
