// The call-accounting range dialog's window: one framed field per ICTS
// column, the two prefix lists and the Apply button, mirroring an
// IctsRangeDialog. Apply hands the texts to the model and hides the window;
// closing it otherwise tells the model it was closed.
#pragma once

#include "dbsconf/IctsRangeDialog.h"
#include "dbsconf/view/RangeConfForm.h"

namespace qor {

class IctsConfForm : public RangeConfForm
{
    Q_OBJECT
public:
    explicit IctsConfForm(IctsRangeDialog &model, QWidget *parent = nullptr);

    // The lists and texts of the model into the controls.
    void load();

private:
    void applyToModel() override;
    void closeModel() override;
    void store();
    void rangeChanged();

    IctsRangeDialog &m_model;
};

} // namespace qor
