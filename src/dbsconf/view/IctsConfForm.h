// The call-accounting range dialog's window: one framed field per ICTS
// column, the two prefix lists and the Apply button, mirroring an
// IctsRangeDialog. Apply hands the texts to the model and hides the window;
// closing it otherwise tells the model it was closed.
#pragma once

#include "dbsconf/IctsRangeDialog.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qor {

class IctsConfForm : public QDialog
{
    Q_OBJECT
public:
    explicit IctsConfForm(IctsRangeDialog &model, QWidget *parent = nullptr);

    // The lists and texts of the model into the controls.
    void load();

    QComboBox *combo(const char *name) const;
    QLineEdit *text(const char *name) const;
    QGroupBox *frame(const char *name) const;
    QPushButton *applyButton() const { return m_apply; }
    // Closed by its close command (or Escape): not applied.
    void reject() override;

private:
    void store();
    void rangeChanged();

    IctsRangeDialog &m_model;
    QPushButton *m_apply = nullptr;
    bool m_loading = false;
};

} // namespace qor
