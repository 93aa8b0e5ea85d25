// The message boxes of the program. The windowed program shows them; headless
// the prompt never blocks: it logs the text and answers "no box" (-1).
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class UserPrompt
{
public:
    // Answers of a message box.
    enum Answer { NoBox = -1, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

    virtual ~UserPrompt() = default;
    // Shows text with the style bits and title; returns the answer.
    virtual int messageBox(const QString &text, int style, const QString &title) = 0;

    // The prompt in force: the installed one, else the headless prompt.
    static UserPrompt &current();
    static UserPrompt *install(UserPrompt *prompt);
};

class HeadlessPrompt : public UserPrompt
{
public:
    int messageBox(const QString &text, int style, const QString &title) override;
    // The last boxes asked for, as "title: text", oldest first. Only the
    // last KeptBoxes are kept: an unattended service may be asked for boxes
    // without end, and every one is in the log already.
    static constexpr qsizetype KeptBoxes = 50;
    const QStringList &shown() const { return m_shown; }

private:
    QStringList m_shown;
};

} // namespace qor
