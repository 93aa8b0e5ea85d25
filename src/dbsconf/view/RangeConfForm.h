// What the range dialogs' windows share: their controls found by name, the
// Apply button that stores the texts into the model and hides the window,
// and the close (its close command or Escape) that tells the model it was
// closed without Apply.
#pragma once

#include <QDialog>

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qor {

class RangeConfForm : public QDialog
{
    Q_OBJECT
public:
    QComboBox *combo(const char *name) const;
    QLineEdit *text(const char *name) const;
    QGroupBox *frame(const char *name) const;
    QPushButton *applyButton() const { return m_apply; }
    // Closed by its close command (or Escape): not applied.
    void reject() override;

protected:
    RangeConfForm(const QString &objectName, QWidget *parent);
    // The Apply button, named name, at the end of layout.
    void addApplyButton(QBoxLayout *layout, const char *name);
    // Stores the texts into the model and marks it applied.
    virtual void applyToModel() = 0;
    // Tells the model the window was closed without Apply.
    virtual void closeModel() = 0;

    // Set while the controls are filled from the model, so that their
    // change signals do not go back to it.
    bool m_loading = false;

private:
    QPushButton *m_apply = nullptr;
};

} // namespace qor
