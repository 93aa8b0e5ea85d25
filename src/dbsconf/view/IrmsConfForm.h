// The extension range dialog's window: the rights, the type and direction,
// the mask, and the extension rule with its example line, mirroring an
// IrmsRangeDialog. Typed texts go to the model at once (it keeps the digits
// of the numbers and recounts the range); Apply hides the window, closing it
// otherwise tells the model it was closed.
#pragma once

#include "dbsconf/IrmsRangeDialog.h"
#include "dbsconf/view/RangeConfForm.h"

class QComboBox;
class QLineEdit;

namespace qor {

class IrmsConfForm : public RangeConfForm
{
    Q_OBJECT
public:
    explicit IrmsConfForm(IrmsRangeDialog &model, QWidget *parent = nullptr);

    // The texts and states of the model into the controls.
    void load();

private:
    void applyToModel() override;
    void closeModel() override;
    QComboBox *addCombo(QWidget *parent, const char *frame, const char *caption, const char *name,
                        const QString &toolTip, const QStringList &items);
    QLineEdit *addText(QWidget *parent, const char *name, const QString &toolTip);
    void store();

    IrmsRangeDialog &m_model;
};

} // namespace qor
