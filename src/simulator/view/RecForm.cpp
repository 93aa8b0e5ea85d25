// The record-entry window.
#include "simulator/view/RecForm.h"

#include "actions/ActionNames.h"
#include "core/EventLoop.h"
#include "core/view/ModalDialog.h"
#include "core/view/WidgetHelpers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace qor {

namespace {

// The value of a list item "Name = value"; 0 when it is no number.
qint64 itemValue(const QString &item)
{
    const qsizetype at = item.indexOf(QStringLiteral(" = "));
    bool ok = false;
    // The 3 skips the separator, so "Void = 16" gives 16; without a separator ok stays false.
    const qint64 v = at < 0 ? 0 : item.mid(at + 3).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// The opening quote is part of the text searched for, so the value starts right after it.
const QString ReqTypeAttr = QStringLiteral("RequestType=\"");

} // namespace

// Builds the widgets, connects them and only then fills them, so the handlers already run during
// the filling.
RecForm::RecForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecForm"));
    setWindowTitle(QStringLiteral("Record Edit for SimMode"));
    RecText = new QPlainTextEdit(this);
    RecText->setObjectName(QStringLiteral("RecText"));
    RecText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmbSend = new QPushButton(QStringLiteral("Send"), this);
    cmbSend->setObjectName(QStringLiteral("cmbSend"));
    cmbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmbCancel->setObjectName(QStringLiteral("cmbCancel"));
    lblReqType = new QLabel(QStringLiteral("RequestType calculator:"), this);
    lblReqType->setObjectName(QStringLiteral("lblReqType"));
    cboActType = new QComboBox(this);
    cboActType->setObjectName(QStringLiteral("cboActType"));
    cboActType->setEditable(true);
    // A typed action name selects flags but is not added to the drop-down.
    cboActType->setInsertPolicy(QComboBox::NoInsert);
    lstReqType = new QListWidget(this);
    lstReqType->setObjectName(QStringLiteral("lstReqType"));
    lstReqType->setSelectionMode(QAbstractItemView::MultiSelection);
    lstReqType->hide();
    auto *reqBox = new ReqTypeBox(this);
    cboReqType = reqBox;
    cboReqType->setObjectName(QStringLiteral("cboReqType"));
    cboReqType->setEditable(true);

    // Twips of the design, at 15 twips a pixel.
    RecText->setGeometry(2, 0, 645, 60);
    cmbSend->setGeometry(2, 64, 51, 22);
    cmbCancel->setGeometry(56, 64, 51, 22);
    lblReqType->setGeometry(136, 66, 121, 17);
    cboActType->setGeometry(256, 64, 121, 21);
    lstReqType->setGeometry(384, 48, 161, 19);
    cboReqType->setGeometry(384, 64, 161, 21);
    setTabOrder(RecText, cmbSend);
    setTabOrder(cmbSend, cmbCancel);
    setTabOrder(cmbCancel, cboActType);
    setTabOrder(cboActType, lstReqType);
    setTabOrder(lstReqType, cboReqType);
    resize(647, 87);

    connect(cmbSend, &QPushButton::clicked, this, [this] { m_sendNow = true; });
    connect(cmbCancel, &QPushButton::clicked, this, [this] {
        // Emptied before the flag is set, so WaitForText returns an empty text for Cancel.
        RecText->clear();
        m_sendNow = true;
    });
    connect(RecText, &QPlainTextEdit::textChanged, this, &RecForm::recTextChanged);
    connect(cboActType, &QComboBox::currentTextChanged, this, &RecForm::selectActionType);
    connect(lstReqType, &QListWidget::itemClicked, this, &RecForm::listClicked);
    connect(cboReqType, &QComboBox::editTextChanged, this, &RecForm::reqTypeTyped);
    connect(reqBox, &ReqTypeBox::dropDown, this, &RecForm::ToggleReqTypeList);

    const Variant names = GetActionNames();
    for (const Variant &name : names.elements())
        cboActType->addItem(name.toString());
    cboReqType->setEditText(QStringLiteral("0"));
    if (cboActType->count() > 0) {
        cboActType->setCurrentIndex(0);
        // Called directly because setCurrentIndex emits nothing when the first item is already
        // current, and the flag list would then stay unfilled.
        selectActionType();
    }
    m_sendNow = false;
    SetTopMost(*this);
}

QString RecForm::WaitForText()
{
    // The window can be deleted while events run. The pointer then turns null, the loop ends and
    // an empty text is returned without touching the dead object.
    QPointer<RecForm> self(this);
    // The stop closes the entry as Cancel would.
    const ModalDialog::Wait waiting(*this);
    while (self && !m_sendNow) {
        QCoreApplication::processEvents();
        EventLoop::current().pump(100);
    }
    return self ? RecText->toPlainText() : QString();
}

// Carries the action and the request type from the record text into the two boxes, whose change
// signals then update the flag list.
void RecForm::recTextChanged()
{
    const QString text = RecText->toPlainText();
    const qsizetype ns = text.indexOf(QStringLiteral("x-schema:"));
    if (ns >= 0) {
        // The 9 is the length of "x-schema:", so "x-schema:SaleSchema" yields the action "Sale".
        const QString rest = text.mid(ns + 9);
        const qsizetype end = rest.indexOf(QStringLiteral("Schema"));
        // Written only when it differs, since a change runs selectActionType, which empties the
        // request-type box and rebuilds the list.
        if (end >= 0 && cboActType->currentText() != rest.left(end))
            cboActType->setEditText(rest.left(end));
    }
    const qsizetype rt = text.indexOf(QStringLiteral("RequestType"));
    if (rt >= 0) {
        // The 13 skips the attribute name, the equals sign and the opening quote, so
        // RequestType="48" yields 48. A missing closing quote or a value that is no number empties
        // the box.
        const QString rest = text.mid(rt + 13);
        const qsizetype end = rest.indexOf(u'"');
        bool number = false;
        const QString value = end >= 0 ? rest.left(end) : QString();
        value.toLongLong(&number);
        cboReqType->setEditText(number ? value : QString());
    }
}

// Rebuilds the flag list for the action now shown, by asking for the name of each single bit.
void RecForm::selectActionType()
{
    lstReqType->clear();
    // Remembered rather than assumed true, because listClicked can lead here through setPlainText
    // and recTextChanged while it holds the list disabled.
    const bool wasEnabled = lstReqType->isEnabled();
    // A disabled list doubles as a guard: reqTypeTyped returns at once while the box is cleared.
    lstReqType->setEnabled(false);
    cboReqType->clearEditText();
    lstReqType->setEnabled(wasEnabled);
    // Steps through 0, 1, 2, 4 and so on up to 4096; zero has no bit and is never listed.
    for (qint32 value = 0; value <= 4096; value = value ? value * 2 : 1) {
        Variant list;
        GetActionFlagNames(list, value, Variant(cboActType->currentText()));
        const QString name = list.toString();
        if (value != 0 && !name.isEmpty())
            lstReqType->addItem(name + QStringLiteral(" = ") + QString::number(value));
    }
    if (lstReqType->isVisible())
        fitList();
}

void RecForm::listClicked()
{
    if (!lstReqType->isEnabled())
        return;
    // Keeps reqTypeTyped from changing the selection in answer to the setEditText below.
    lstReqType->setEnabled(false);
    // Selecting the flags 1 and 16 gives 17. With nothing selected the box becomes empty instead
    // of showing 0.
    qint64 sum = 0;
    bool any = false;
    for (int i = 0; i < lstReqType->count(); ++i)
        if (lstReqType->item(i)->isSelected()) {
            sum += itemValue(lstReqType->item(i)->text());
            any = true;
        }
    cboReqType->setEditText(any ? QString::number(sum) : QString());
    QString text = RecText->toPlainText();
    const qsizetype at = text.indexOf(ReqTypeAttr);
    if (at >= 0) {
        const qsizetype close = text.indexOf(u'"', at + ReqTypeAttr.size());
        if (close >= 0) {
            // The replaced stretch runs from the attribute name through its closing quote, so
            // RequestType="0" becomes RequestType="17" and the rest of the record stays as typed.
            text.replace(at, close + 1 - at, ReqTypeAttr + cboReqType->currentText() + QStringLiteral("\""));
            RecText->setPlainText(text);
        }
    }
    lstReqType->setEnabled(true);
}

void RecForm::reqTypeTyped()
{
    if (!lstReqType->isEnabled())
        return;
    lstReqType->setEnabled(false);
    bool number = false;
    const qint64 typed = cboReqType->currentText().toLongLong(&number);
    for (int i = 0; i < lstReqType->count(); ++i) {
        QListWidgetItem *item = lstReqType->item(i);
        const qint64 v = itemValue(item->text());
        // A typed 20 selects the flags 4 and 16 and deselects the others; a text that is no number
        // deselects them all.
        item->setSelected(number && ((typed & v) != 0 || typed == v));
    }
    lstReqType->setEnabled(true);
}

void RecForm::ToggleReqTypeList()
{
    // isHidden looks at the list's own state, whereas isVisible is also false while the window
    // itself is not shown.
    lstReqType->setVisible(lstReqType->isHidden());
    if (lstReqType->isVisible()) {
        fitList();
        lstReqType->setFocus();
    }
}

// Places the list directly above the request-type box, growing upward as far as the window allows.
void RecForm::fitList()
{
    int h = GetListBoxHeight(*lstReqType);
    // With an inner height of 87 and a box of 21 there are 66 pixels; a list needing 90 is cut to
    // 66 and starts at the top edge.
    const int room = contentsRect().height() - cboReqType->height();
    if (h > room)
        h = room;
    lstReqType->setGeometry(lstReqType->x(), cboReqType->y() - h, lstReqType->width(), h);
    // The list overlaps the record text and would otherwise lie behind it.
    lstReqType->raise();
}

void RecForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int inner = contentsRect().height();
    // With buttons 22 high, an inner height below 45 leaves the controls where they are, so the
    // record text never shrinks to nothing.
    if (cmbSend->height() + 23 > inner)
        return;
    const int bottom = inner - cmbSend->height();
    cmbSend->move(cmbSend->x(), bottom);
    cmbCancel->move(cmbCancel->x(), bottom);
    for (QWidget *w :
         {static_cast<QWidget *>(cboReqType), static_cast<QWidget *>(cboActType), static_cast<QWidget *>(lblReqType)})
        w->move(w->x(), inner - w->height());
    // Done after the boxes have moved, since the list takes its position from the request-type
    // box.
    if (lstReqType->isVisible())
        fitList();
    RecText->setGeometry(RecText->x(), 0, contentsRect().width(), bottom);
}

void RecForm::closeEvent(QCloseEvent *event)
{
    // Closing counts as Cancel, so a waiting driver ends its loop.
    RecText->clear();
    m_sendNow = true;
    QDialog::closeEvent(event);
}

} // namespace qor
