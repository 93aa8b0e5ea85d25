// Message boxes of the windowed program (see the header).
#include "core/view/MessageBoxPrompt.h"

#include "core/view/ModalDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace qor {

namespace {

struct ButtonSet
{
    // The buttons of the style's lowest bits, left to right, with the answer
    // each gives.
    std::initializer_list<std::pair<QMessageBox::StandardButton, int>> buttons;
    // What closing the box without a button answers.
    int escape;
};

// Style bits 0..5: OK; OK, Cancel; Abort, Retry, Ignore; Yes, No, Cancel;
// Yes, No; Retry, Cancel.
const ButtonSet &buttonSet(int style)
{
    static const ButtonSet sets[] = {
        {{{QMessageBox::Ok, UserPrompt::Ok}}, UserPrompt::Ok},
        {{{QMessageBox::Ok, UserPrompt::Ok}, {QMessageBox::Cancel, UserPrompt::Cancel}}, UserPrompt::Cancel},
        {{{QMessageBox::Abort, UserPrompt::Abort},
          {QMessageBox::Retry, UserPrompt::Retry},
          {QMessageBox::Ignore, UserPrompt::Ignore}},
         UserPrompt::Abort},
        {{{QMessageBox::Yes, UserPrompt::Yes},
          {QMessageBox::No, UserPrompt::No},
          {QMessageBox::Cancel, UserPrompt::Cancel}},
         UserPrompt::Cancel},
        {{{QMessageBox::Yes, UserPrompt::Yes}, {QMessageBox::No, UserPrompt::No}}, UserPrompt::No},
        {{{QMessageBox::Retry, UserPrompt::Retry}, {QMessageBox::Cancel, UserPrompt::Cancel}}, UserPrompt::Cancel},
    };
    const int index = style & 7;
    return sets[index < 6 ? index : 0];
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBoxPrompt::MessageBoxPrompt(QWidget *owner) : m_owner(owner) {}

int MessageBoxPrompt::messageBox(const QString &text, int style, const QString &title)
{
    if (style < 0)
        return NoBox;
    const ButtonSet &set = buttonSet(style);
    // While the program stops nobody is asked (see ModalDialog).
    if (ModalDialog::Stopping())
        return set.escape;
    QMessageBox box(m_owner.data());
    box.setObjectName(QStringLiteral("MessageBoxPrompt"));
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(iconOf(style));
    QList<std::pair<QAbstractButton *, int>> answers;
    for (const auto &[button, answer] : set.buttons)
        answers.append({box.addButton(button), answer});
    // Bits 256 and 512 make the second or the third button the default.
    const qsizetype wanted = (style & 0x300) == 0x200 ? 2 : (style & 0x300) == 0x100 ? 1 : 0;
    const qsizetype preset = wanted < answers.size() ? wanted : 0;
    box.setDefaultButton(qobject_cast<QPushButton *>(answers[preset].first));
    for (const auto &[button, answer] : answers)
        if (answer == set.escape)
            box.setEscapeButton(button);
    ModalDialog::Exec(box);
    for (const auto &[button, answer] : answers)
        if (box.clickedButton() == button)
            return answer;
    return set.escape;
}

} // namespace qor
