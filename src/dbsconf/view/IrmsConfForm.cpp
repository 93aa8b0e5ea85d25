// The extension range dialog's window.
#include "dbsconf/view/IrmsConfForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace qor {

namespace {

// Builds the extension range dialog from nested groups and keeps its controls in step with the
// model. The number fields and the modification type go to the model on each change, and load()
// then shows what the model made of them; types, direction, mask and rights are collected by
// store() on Apply. The table of rights ties each combo box to its entry in the model and serves
// building, loading and storing alike. m_loading keeps changes made by load() from being handled
// as the user's.
struct RightField
{
    const char *frame;
    const char *caption;
    const char *combo;
    const char *toolTip;
    // Picks the entry in the model's rights, so the order of the table decides only the order on
    // screen.
    IrmsRangeDialog::Right right;
};

// Values are found by the combo name, which must therefore be unique in the window. The frame name
// says little: the Dnd box sits in frmMlAl and the Ml box in Frame5.
const RightField RightFields[] = {
    {"frmMrAl", "Mr Al", "cboMrAl", "Allow changing of \"MinibarRights\" status", IrmsRangeDialog::Mr},
    {"frmMlAl", "Dnd Al", "cboDndAl", "Allow changing of \"DoNotdisturb\" status", IrmsRangeDialog::Dnd},
    {"Frame5", "Ml Al", "cboMlAl", "Allow changing of \"MessageLightstatus\" status", IrmsRangeDialog::Ml},
    {"frmCosAl", "Cos Al", "cboCosAl", "Allow changing of \"ClassofService\" status", IrmsRangeDialog::Cos},
    {"frmTvAl", "Tv Al", "cboTvAl", "Allow changing of \"Tvright\" status", IrmsRangeDialog::Tv},
    {"frmVrAl", "Vr Al", "cboVrAl", "Allow changing of \"VideoRight\" status", IrmsRangeDialog::Vr},
    {"frmWakAl", "Wak Al", "cboWakAl", "Allow Wakeup handling", IrmsRangeDialog::Wak},
};

// The parent owns the box, but it is not in a layout yet; the caller adds it.
QGroupBox *group(QWidget *parent, const char *name, const char *caption, const QString &toolTip = QString())
{
    auto *box = new QGroupBox(QLatin1String(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(toolTip);
    return box;
}

} // namespace

// The parent must already have a layout, as the finished frame is added to it. The combo box is
// returned so that the caller can reach the frame around it through parentWidget().
QComboBox *IrmsConfForm::addCombo(QWidget *parent, const char *frame, const char *caption, const char *name,
                                  const QString &toolTip, const QStringList &items)
{
    QGroupBox *box = group(parent, frame, caption);
    auto *layout = new QHBoxLayout(box);
    auto *combo = new QComboBox(box);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setToolTip(toolTip);
    combo->addItems(items);
    layout->addWidget(combo);
    parent->layout()->addWidget(box);
    return combo;
}

// Puts the field straight into the parent's layout, without a frame of its own, so the layout must
// exist here too.
QLineEdit *IrmsConfForm::addText(QWidget *parent, const char *name, const QString &toolTip)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(toolTip);
    parent->layout()->addWidget(edit);
    return edit;
}

IrmsConfForm::IrmsConfForm(IrmsRangeDialog &model, QWidget *parent)
    : RangeConfForm(QStringLiteral("IrmsConfForm"), parent), m_model(model)
{
    auto *outer = new QVBoxLayout(this);

    QGroupBox *rights = group(this, "FrameModRights", "ExtRights", QStringLiteral("Extension rights configuration"));
    // A layout created with a widget installs itself there, so the pointer need not be kept.
    // Without it addCombo() would find no layout to add to.
    new QHBoxLayout(rights);
    addCombo(rights, "frmMask", "DialMask", "cboMask", QStringLiteral("Define masking digits of \"DialedDigits\""),
             IrmsRangeDialog::MaskItems());
    for (const RightField &f : RightFields)
        addCombo(rights, f.frame, f.caption, f.combo, QLatin1String(f.toolTip), IrmsRangeDialog::RightItems());
    outer->addWidget(rights);

    QGroupBox *type = group(this, "FrameModType", "ExtType", QStringLiteral("Extension type configuration"));
    new QHBoxLayout(type);
    QComboBox *typeCombo = addCombo(type, "frmType", "ExtType", "cboType",
                                    QStringLiteral("Define the base type of the extension"), IrmsRangeDialog::TypeItems());
    // The extended type goes into the same frame as the base type, to its right, so it is added
    // through the combo box's parent.
    auto *typeText = new QLineEdit(typeCombo->parentWidget());
    typeText->setObjectName(QStringLiteral("txtType"));
    typeText->setToolTip(QStringLiteral("Define an extended type of the extension"));
    typeCombo->parentWidget()->layout()->addWidget(typeText);
    addCombo(type, "frmIO", "I/O", "cboIO", QStringLiteral("Define the I/O direction"), IrmsRangeDialog::IoItems());
    outer->addWidget(type);

    QGroupBox *ext = group(this, "FrameModExt", "ExtNum",
                           QStringLiteral("Extension number configuration (IRMS_EXT_NUM example for first row)"));
    new QHBoxLayout(ext);
    addCombo(ext, "FrameModifyDest", "Modify", "cboModifyDest", QStringLiteral("Type of IRMS modification"),
             IrmsRangeDialog::ModifyDestItems());
    // This group is a child of ext, not of the window, and enters its layout only once its two
    // fields are in. The groups after it follow the same pattern.
    QGroupBox *range = group(ext, "FrameStartStop", "Add Range", QStringLiteral("Define a numeric range"));
    new QHBoxLayout(range);
    addText(range, "txtStart", QStringLiteral("Start of range"));
    addText(range, "txtEnd", QStringLiteral("End of range"));
    ext->layout()->addWidget(range);
    QGroupBox *frame = group(ext, "FramePrfxSffx", "Prfx/Sffx", QStringLiteral("Prefix/Suffix configuration"));
    new QHBoxLayout(frame);
    addText(frame, "txtPrfx", QStringLiteral("Add a Prefix"));
    addText(frame, "txtSffx", QStringLiteral("Add a Suffix"));
    ext->layout()->addWidget(frame);
    QGroupBox *trims = group(ext, "FrameLtrmRtrm", "Ltrm/Rtrm", QStringLiteral("Trim configuration"));
    new QHBoxLayout(trims);
    addText(trims, "txtLftTrm", QStringLiteral("Trim left"));
    addText(trims, "txtRgtTrm", QStringLiteral("Trim right"));
    ext->layout()->addWidget(trims);
    QGroupBox *add = group(ext, "FrameAdd", "Add");
    new QHBoxLayout(add);
    addText(add, "txtAdd", QStringLiteral("Add a numeric Value"));
    ext->layout()->addWidget(add);
    outer->addWidget(ext);

    addApplyButton(outer, "cmbModify");

    // Texts that the model reads at once: it may change them (digits only).
    const std::pair<const char *, std::function<void(IrmsRangeDialog &, const QString &)>> live[] = {
        {"txtLftTrm", [](IrmsRangeDialog &m, const QString &t) { m.setLeftTrim(t); }},
        {"txtRgtTrm", [](IrmsRangeDialog &m, const QString &t) { m.setRightTrim(t); }},
        {"txtAdd", [](IrmsRangeDialog &m, const QString &t) { m.setAdd(t); }},
        {"txtPrfx", [](IrmsRangeDialog &m, const QString &t) { m.setPrefix(t); }},
        {"txtSffx", [](IrmsRangeDialog &m, const QString &t) { m.setSuffix(t); }},
        {"txtStart", [](IrmsRangeDialog &m, const QString &t) { m.setStart(t); }},
        {"txtEnd", [](IrmsRangeDialog &m, const QString &t) { m.setEnd(t); }},
    };
    for (const auto &entry : live) {
        // The function is copied into the connection, because the table ends with the constructor
        // while the connection lives on.
        const auto set = entry.second;
        // textEdited comes only from typing, not from setText(), so load() can write these fields
        // without setting this off.
        connect(text(entry.first), &QLineEdit::textEdited, this, [this, set](const QString &t) {
            if (m_loading)
                return;
            set(m_model, t);
            // The model may have changed the text or what is enabled, so the result is shown at
            // once. If it keeps only digits, typing 12a leaves 12 in the field.
            load();
        });
    }
    // Unlike textEdited, this signal also follows setCurrentText(). The check of m_loading is what
    // stops load() from starting itself again.
    connect(combo("cboModifyDest"), &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (m_loading)
            return;
        m_model.setModifyDest(t);
        load();
    });
    // Runs once all controls exist, since it looks each of them up by name.
    load();
}

void IrmsConfForm::load()
{
    m_loading = true;
    const auto setText = [](QLineEdit *edit, const QString &t) {
        // setText() moves the cursor to the end. Leaving an equal text alone lets the user go on
        // typing in the middle of a field.
        if (edit->text() != t)
            edit->setText(t);
    };
    setText(text("txtLftTrm"), m_model.leftTrim());
    setText(text("txtRgtTrm"), m_model.rightTrim());
    setText(text("txtAdd"), m_model.add());
    setText(text("txtPrfx"), m_model.prefix());
    setText(text("txtSffx"), m_model.suffix());
    setText(text("txtStart"), m_model.start());
    setText(text("txtEnd"), m_model.end());
    setText(text("txtType"), m_model.typeExtension);
    // The combo boxes are editable, so a value that is not among the items is shown as well; a box
    // that is not editable would ignore it.
    combo("cboModifyDest")->setCurrentText(m_model.modifyDest());
    combo("cboType")->setCurrentText(m_model.type);
    combo("cboIO")->setCurrentText(m_model.io);
    combo("cboMask")->setCurrentText(m_model.mask);
    for (const RightField &f : RightFields)
        combo(f.combo)->setCurrentText(m_model.rights[f.right]);
    frame("FrameModifyDest")->setVisible(m_model.modifyDestVisible());
    // Disabling the frame disables the start and end fields inside it, while the added value is
    // switched by its own rule.
    frame("FrameStartStop")->setEnabled(m_model.rangeEnabled());
    text("txtAdd")->setEnabled(m_model.addEnabled());
    frame("FrameModExt")->setTitle(m_model.exampleCaption());
    setWindowTitle(m_model.caption());
    m_loading = false;
}

// Takes only the values that have no live connection. Trims, prefix, suffix, added value, range
// ends and modification type are already in the model by then.
void IrmsConfForm::store()
{
    m_model.type = combo("cboType")->currentText();
    m_model.typeExtension = text("txtType")->text();
    m_model.io = combo("cboIO")->currentText();
    m_model.mask = combo("cboMask")->currentText();
    for (const RightField &f : RightFields)
        m_model.rights[f.right] = combo(f.combo)->currentText();
}

void IrmsConfForm::applyToModel()
{
    // ApplyClicked() works from the model, so the types, mask and rights chosen on screen must be
    // stored before it.
    store();
    m_model.ApplyClicked();
}

void IrmsConfForm::closeModel()
{
    m_model.CloseRequested();
}

} // namespace qor
