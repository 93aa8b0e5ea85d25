// The event-driven dialogue engine.
#include "drivers/pbx/PromptDialogue.h"

#include "core/TimerControl.h"
#include "layers/FramingSupport.h"

#include <algorithm>

namespace qor {

bool PromptMatch::matches(Kind event, const QString &text) const
{
    if (event != Text)
        return kind == event;
    if (kind == AnyText)
        return true;
    if (kind != Text || parts.isEmpty())
        return false;
    return std::all_of(parts.cbegin(), parts.cend(), [&text](const Part &part) {
        return part.at == Part::Anywhere ? text.contains(part.text)
                                         : QStringView(text).mid(part.at).startsWith(part.text);
    });
}

namespace prompt {

PromptMatch contains(const QString &text)
{
    return parts({{PromptMatch::Part::Anywhere, text}});
}

PromptMatch startsWith(const QString &text)
{
    return parts({{0, text}});
}

PromptMatch parts(QList<PromptMatch::Part> parts)
{
    return PromptMatch{PromptMatch::Text, std::move(parts)};
}

PromptMatch anyText()
{
    return PromptMatch{PromptMatch::AnyText, {}};
}

PromptMatch turn()
{
    return PromptMatch{PromptMatch::Turn, {}};
}

PromptMatch timedOut()
{
    return PromptMatch{PromptMatch::TimedOut, {}};
}

} // namespace prompt

PromptDialogue::PromptDialogue(Answer answer, Show show) : m_answer(std::move(answer)), m_show(std::move(show)) {}

void PromptDialogue::setTimer(TimerControl *timer)
{
    m_timer = timer;
}

bool PromptDialogue::feed(const QString &text)
{
    qint32 word = 0;
    return run(PromptMatch::Text, text, word);
}

bool PromptDialogue::turn(qint32 &piResult)
{
    return run(PromptMatch::Turn, QString(), piResult);
}

bool PromptDialogue::timedOut()
{
    qint32 word = 0;
    return run(PromptMatch::TimedOut, QString(), word);
}

bool PromptDialogue::run(PromptMatch::Kind event, const QString &text, qint32 &piResult)
{
    // The step's own row first; the row for every step sees the step that
    // row has left.
    // Rows are applied as copies: an answer lets events run, and the driver
    // may set a table of its own meanwhile.
    bool taken = false;
    for (const bool ownStep : {true, false}) {
        if (const PromptRow *row = find(ownStep, event, text)) {
            apply(PromptRow(*row), piResult);
            taken = true;
        }
    }
    return taken;
}

const PromptRow *PromptDialogue::find(bool ownStep, PromptMatch::Kind event, const QString &text) const
{
    for (const PromptRow &row : m_table) {
        const bool inStep
            = ownStep ? row.step != PromptRow::AnyStep && row.step == m_step : row.step == PromptRow::AnyStep;
        if (inStep && row.on.matches(event, text))
            return &row;
    }
    return nullptr;
}

void PromptDialogue::apply(const PromptRow &row, qint32 &piResult)
{
    if (!row.line.isEmpty())
        m_show(row.line);
    if (row.check && !row.check(piResult))
        return;
    if (row.timeout > 0 && !row.answers.isEmpty())
        StopFramingTimer(m_timer);
    for (const QString &answer : row.answers)
        m_answer(answer, row.monText, piResult);
    if (row.timeout > 0)
        RestartFramingTimer(m_timer, row.timeout);
    else if (row.timeout == PromptRow::StopTimer)
        StopFramingTimer(m_timer);
    else if (row.timeout == PromptRow::KeepInterval && FramingTimerRunning(m_timer))
        RestartFramingTimer(m_timer, m_timer->interval());
    if (!row.nextLine.isEmpty())
        m_show(row.nextLine);
    if (row.next != PromptRow::SameStep)
        m_step = row.next;
}

} // namespace qor
