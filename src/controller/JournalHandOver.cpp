// The hand-over of journalled records between the two sides.
#include "controller/JournalHandOver.h"

#include "controller/QOR5Form.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
// The record handed over at the moment. The program runs its links on one
// thread, and a hand-over runs to its end before the next begins.
JournalHandOver::Scope *s_current = nullptr;
} // namespace

JournalHandOver::Scope::Scope(QOR5Form &owner, qint64 id) : m_outer(s_current)
{
    m_token.owner = &owner;
    m_token.id = id;
    if (id > 0)
        m_taken = owner.JournalHandOverStarts(id);
    s_current = this;
}

JournalHandOver::Scope::~Scope()
{
    s_current = m_outer;
}

void JournalHandOver::Queued(const QString &xml, const QString &dest)
{
    if (!s_current || s_current->m_token.id <= 0)
        return;
    Token token = s_current->m_token;
    token.dest = dest;
    m_waiting[xml].append(token);
    ++s_current->m_copies;
    // Counted with its owner at once: events may run before the hand-over
    // returns, and a copy tried (and failed) meanwhile must find itself
    // counted, or its record would stay in the journal without ever going
    // again.
    if (s_current->m_token.owner)
        s_current->m_token.owner->JournalCopiesQueued(s_current->m_token.id, 1);
}

bool JournalHandOver::TakenAlready(const QString &dest)
{
    return s_current && s_current->m_token.id > 0 && s_current->m_taken.contains(dest);
}

void JournalHandOver::Refused()
{
    if (!s_current || s_current->m_token.id <= 0)
        return;
    ++s_current->m_refused;
    // Told at once: the copies that were queued may all be handed on before
    // the hand-over returns, and the record must not leave the journal then.
    if (s_current->m_token.owner)
        s_current->m_token.owner->JournalCopyRefused(s_current->m_token.id);
}

JournalHandOver::Token JournalHandOver::Take(const QString &xml)
{
    auto it = m_waiting.find(xml);
    if (it == m_waiting.end())
        return {};
    const Token token = it->takeFirst();
    if (it->isEmpty())
        m_waiting.erase(it);
    return token;
}

JournalHandOver::Token JournalHandOver::TakeUnsent(const QString &xml, int waiting)
{
    const auto it = m_waiting.constFind(xml);
    if (it == m_waiting.cend() || it->size() < waiting)
        return {};
    return Take(xml);
}

void JournalHandOver::SettleUnqueued(const std::function<int(const QString &)> &waiting)
{
    QList<Token> gone;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        const int queued = qMax(0, waiting(it.key()));
        while (it->size() > queued)
            gone.append(it->takeLast());
        if (it->isEmpty())
            it = m_waiting.erase(it);
        else
            ++it;
    }
    // Told once the table is consistent: an owner may queue again while
    // it is told.
    for (const Token &copy : gone)
        Settle(copy, false);
}

void JournalHandOver::Settle(const Token &copy, bool handedOn)
{
    if (!copy.owner)
        return;
    if (handedOn)
        copy.owner->JournalCopyHandedOn(copy.id, copy.dest);
    else
        copy.owner->JournalCopyNotHandedOn(copy.id, copy.dest);
}

bool JournalHandOver::BehindOneNotThrough(const Token &copy)
{
    return copy.owner && copy.id > 0 && copy.owner->JournalOlderWaitsFor(copy.id, copy.dest);
}

void JournalHandOver::Handing(const Token &copy)
{
    if (copy.owner)
        copy.owner->JournalCopyHandingOn(copy.id);
}

bool JournalHandOver::IsLinkRecord(const QString &name)
{
    return name.startsWith(QStringLiteral("Link")) || name == QStringLiteral("Schema");
}

bool JournalHandOver::Delivered(qint32 sendResult)
{
    constexpr qint32 driverRefused = 0x10;
    constexpr qint32 driverFailed = 0x40;
    constexpr qint32 failed
        = SendCommFailed | SendNakExpired | SendEnqExpired | SendOtherError | driverRefused | driverFailed;
    return (sendResult & failed) == 0;
}

} // namespace qor
