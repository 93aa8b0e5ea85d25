// The hand-over of journalled records between the two sides.
#include "controller/JournalHandOver.h"

#include "controller/QOR5Form.h"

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
    s_current = this;
}

JournalHandOver::Scope::~Scope()
{
    s_current = m_outer;
}

void JournalHandOver::Queued(const QString &xml)
{
    if (!s_current || s_current->m_token.id <= 0)
        return;
    m_waiting[xml].append(s_current->m_token);
    ++s_current->m_copies;
}

void JournalHandOver::Refused()
{
    if (s_current && s_current->m_token.id > 0)
        ++s_current->m_refused;
}

void JournalHandOver::HandedOn(const QString &xml)
{
    auto it = m_waiting.find(xml);
    if (it == m_waiting.end())
        return;
    const Token token = it->takeFirst();
    if (it->isEmpty())
        m_waiting.erase(it);
    if (token.owner)
        token.owner->JournalCopyHandedOn(token.id);
}

} // namespace qor
