// The record-entry window of the simulation: the user edits a sample record
// before a driver sends it or feeds it to itself, and a request-type
// calculator adds up the named flag bits of the record's action and writes
// the sum into the record text (and shows which bits a typed number holds).
#pragma once

#include <QComboBox>
#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qor {

class RecForm : public QDialog
{
    Q_OBJECT
public:
    explicit RecForm(QWidget *parent = nullptr);

    // True once Send or Cancel was pressed (or the window closed).
    bool SendNow() const { return m_sendNow; }
    // Waits, letting events run, until SendNow; the text then in the box.
    QString WaitForText();

    QPlainTextEdit *RecText = nullptr;
    QPushButton *cmbSend = nullptr;
    QPushButton *cmbCancel = nullptr;
    QLabel *lblReqType = nullptr;
    QComboBox *cboActType = nullptr;
    QListWidget *lstReqType = nullptr;
    QComboBox *cboReqType = nullptr;

    // The drop-down of the request-type box: shows or hides the flag list.
    void ToggleReqTypeList();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void recTextChanged();
    void selectActionType();
    void listClicked();
    void reqTypeTyped();
    void fitList();

    bool m_sendNow = false;
};

// The request-type box: a combo box without items whose drop-down toggles
// the flag list instead of a list of its own.
class ReqTypeBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override { emit dropDown(); }

signals:
    void dropDown();
};

} // namespace qor
