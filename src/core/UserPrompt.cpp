// Message-box seam and its headless form.
#include "core/UserPrompt.h"

#include <QDebug>

namespace qor {

namespace {
// Holds the one prompt that the whole program shares; it is only borrowed, never deleted here, and
// null means the headless one.
UserPrompt *installedPrompt = nullptr;
}

UserPrompt &UserPrompt::current()
{
    if (installedPrompt)
        return *installedPrompt;
    static HeadlessPrompt headless;
    return headless;
}

UserPrompt *UserPrompt::install(UserPrompt *prompt)
{
    // Handing back the old prompt lets a caller reinstall it later; null restores the headless
    // one.
    UserPrompt *previous = installedPrompt;
    installedPrompt = prompt;
    return previous;
}

int HeadlessPrompt::messageBox(const QString &text, int style, const QString &title)
{
    Q_UNUSED(style);
    const QString line = title + QStringLiteral(": ") + text;
    if (m_shown.size() >= KeptBoxes)
        m_shown.removeFirst();
    m_shown.append(line);
    qInfo().noquote() << line;
    return NoBox;
}

} // namespace qor
