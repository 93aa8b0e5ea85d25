// The call-accounting range dialog's window.
#include "dbsconf/view/IctsConfForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qor {

// Builds the fields from the model's table and carries their values both ways. load() fills the
// controls from the model and store() takes the texts back on Apply, while the two dial lists send
// their index at once and are left out of store(). Controls are found by object name, so the names
// in the table must match those used here. m_loading marks changes made by the form itself, which
// must not go back to the model.
IctsConfForm::IctsConfForm(IctsRangeDialog &model, QWidget *parent)
    : RangeConfForm(QStringLiteral("IctsConfForm"), parent), m_model(model)
{
    auto *outer = new QVBoxLayout(this);
    auto *fields = new QGroupBox(QStringLiteral("Modify"), this);
    fields->setObjectName(QStringLiteral("FrameModType"));
    auto *grid = new QGridLayout(fields);
    int n = 0;
    for (const IctsRangeDialog::Field &f : IctsRangeDialog::Fields()) {
        auto *box = new QGroupBox(QLatin1String(f.caption), fields);
        box->setObjectName(QLatin1String(f.frame));
        auto *inner = new QVBoxLayout(box);
        QWidget *control = nullptr;
        // The control's name decides its kind: "cboType" becomes an editable combo box, "txtVip" a
        // line edit.
        if (QLatin1String(f.control).startsWith(QLatin1String("cbo"))) {
            auto *combo = new QComboBox(box);
            combo->setEditable(true);
            control = combo;
        } else {
            control = new QLineEdit(box);
        }
        control->setObjectName(QLatin1String(f.control));
        control->setToolTip(QLatin1String(f.toolTip));
        inner->addWidget(control);
        // Four fields to a row: the sixth, with n = 5, goes to row 1, column 1.
        grid->addWidget(box, n / 4, n % 4);
        ++n;
    }
    outer->addWidget(fields);
    addApplyButton(outer, "cmbApply");
    for (const char *name : {"cboDialStart", "cboDialStop"}) {
        // Connected only after the loop above, since combo() finds the boxes by name. The captured
        // name points to a string literal and stays valid after this loop.
        connect(combo(name), &QComboBox::currentIndexChanged, this, [this, name](int index) {
            if (m_loading)
                return;
            if (qstrcmp(name, "cboDialStart") == 0)
                m_model.setDialStart(index);
            else
                m_model.setDialStop(index);
            // Both ends are read back, so a change the model makes to the other end shows too.
            rangeChanged();
        });
    }
    load();
}

void IctsConfForm::load()
{
    m_loading = true;
    const auto fill = [](QComboBox *box, const QStringList &items, const QString &text) {
        box->clear();
        // Filling an empty combo box makes its first item current and emits the index signal.
        // Without m_loading that would set the model's range to the first entry.
        box->addItems(items);
        box->setCurrentText(text);
    };
    fill(combo("cboCasType"), m_model.casTypeItems, m_model.casType);
    fill(combo("cboType"), m_model.typeItems, m_model.type);
    fill(combo("cboIcttId"), m_model.icttItems, m_model.ictt);
    // The text stays empty here; the real choice is set by index in rangeChanged().
    fill(combo("cboDialStart"), m_model.dialItems(), QString());
    fill(combo("cboDialStop"), m_model.dialItems(), QString());
    text("txtVip")->setText(m_model.vip);
    text("txtPrfx")->setText(m_model.prfx);
    text("txtTrunk")->setText(m_model.trunk);
    text("txtTime")->setText(m_model.time);
    text("txtGrace")->setText(m_model.grace);
    frame("frmVip")->setEnabled(m_model.vipEnabled);
    for (const char *name : {"frmDialStart", "frmDialStop"})
        frame(name)->setEnabled(m_model.dialEnabled);
    m_loading = false;
    // Comes last because it clears m_loading itself when it is done.
    rangeChanged();
}

void IctsConfForm::rangeChanged()
{
    // Setting an index emits the signal that leads here, so the flag keeps the form from answering
    // its own change.
    m_loading = true;
    combo("cboDialStart")->setCurrentIndex(m_model.dialStart());
    combo("cboDialStop")->setCurrentIndex(m_model.dialStop());
    m_loading = false;
    setWindowTitle(m_model.caption());
}

void IctsConfForm::store()
{
    m_model.casType = combo("cboCasType")->currentText();
    m_model.type = combo("cboType")->currentText();
    m_model.ictt = combo("cboIcttId")->currentText();
    m_model.vip = text("txtVip")->text();
    m_model.prfx = text("txtPrfx")->text();
    m_model.trunk = text("txtTrunk")->text();
    m_model.time = text("txtTime")->text();
    m_model.grace = text("txtGrace")->text();
}

void IctsConfForm::applyToModel()
{
    // The model works on its own fields, so the texts on screen have to be in them before it
    // applies.
    store();
    m_model.ApplyClicked();
}

void IctsConfForm::closeModel()
{
    m_model.CloseRequested();
}

} // namespace qor
