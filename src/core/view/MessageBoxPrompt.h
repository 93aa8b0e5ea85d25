// The program's message boxes on the screen: the windowed program installs
// this prompt, so that what an error or a check asks the user is asked in a
// box with the buttons, icon and default button its style bits name, and
// the button pressed is the answer. While the program stops nobody is kept
// waiting for an answer: each box is answered as its Escape answer would
// (ModalDialog::SetStopping).
#pragma once

#include "core/UserPrompt.h"

#include <QPointer>

class QWidget;

namespace qor {

class MessageBoxPrompt : public UserPrompt
{
public:
    // The boxes are centred on the owner window while it exists.
    explicit MessageBoxPrompt(QWidget *owner = nullptr);

    int messageBox(const QString &text, int style, const QString &title) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace qor
