// What the pay-TV head ends of one record family share: every record is
// wrapped in an envelope of a four-character sequence number, a block number,
// the record type and (mostly) the room. The driver numbers the records it
// starts itself and echoes the number of the request it answers; the head of
// a request travels to the PMS side in PostNum and comes back with its
// answer. The family's options (TV-rights texts, welcome flag, message page,
// bill display) are read here, and so are the answers that follow from them:
// guest lists, bills, messages, remote check-outs, wake-up orders and the
// acknowledgements and refusals of device records. A member of the family
// is this class with its profile, its schema table and the variations that
// its head end asks for.
#pragma once

#include "drivers/paytv/PayTvRecordCodec.h"

#include <optional>

namespace qor {

// Where a member's records differ from the family's first form.
struct PayTvRecordForm
{
    // Width of the guest (register) number in the records.
    qint32 guestWidth = 6;
    // NAME: the guest number right-aligned and the message-lamp flag at the
    // end (else left-aligned and a blank).
    bool nameWithLamp = false;
    // INFO: the fill of the guest number.
    QString infoGuestFill = QStringLiteral(" ");
    // INFO answers numbered from 1 (else from 0).
    bool infoFromOne = false;
    // A clear record between a message's header and its text.
    bool messageClear = false;
    // ITEM: the width of the text; credits marked "CR" before the digits
    // without their sign (else the digits keep their sign).
    qint32 billTextWidth = 12;
    bool billCreditMark = false;
    // The code that refuses a bill that does not fit.
    QString billTooWideCode = QStringLiteral("0");
    // A bill whose status is not "OK" is refused (else it is shown).
    bool billChecksStatus = true;
    // A refused look-up or status request: " 3" for every status (else " 2"
    // for "IA", " 3" for "NG", " 0" for others).
    bool lookStatAlwaysNotFound = false;
    // The code of a remote check-out the PMS side refused with "NG".
    QString remoteCheckoutNgCode = QStringLiteral("5");
    // The lamp flag of MSGW by the text "1" (else by the number).
    bool lampByText = false;
    // The width of a message's text pieces, of which one page is sent.
    qint32 messagePieceWidth = 64;
    // A Tvright value is compared as text with "0" to "3" (else as a
    // number, so that "03" is 3).
    bool tvRightsByText = false;
};

class PayTvRecordDriver : public PayTvRecordCodec
{
    Q_OBJECT
public:
    ~PayTvRecordDriver() override;

    qint32 messMaxBlocks() const { return m_messMaxBlocks; }

protected:
    // The resynchronisation an INIT asks for.
    static constexpr qint32 ResyncRequest = 296;

    PayTvRecordDriver(DriverProfile profile, const DriverTable &table, const PayTvRecordForm &form, QObject *parent);

    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

    // A member's own options, read after the family's at Init.
    virtual void initMemberOptions() {}
    // Sends one record: the sequence number and the block number in front
    // of the body. wait marks a check-in or check-out, after which a member
    // may wait for the device's acknowledgement.
    virtual void sendEnveloped(const QString &body, const QString &seqNum, const QString &block, qint32 &piResult,
                               bool wait);
    // The acknowledgement of a record the driver sent has come.
    virtual void acknowledged() {}
    // The body of a check-in or guest-data change; empty sends nothing.
    virtual QString checkInBody(const ActionRecord &guest, bool change);
    // The RequestType of the resynchronisation an INIT record starts now;
    // 0 starts none.
    virtual qint32 resyncOnInit();
    // The type of the records that answer a guest look-up or bill display.
    virtual QString nameRecordType() const { return QStringLiteral("NAME"); }
    // The fields that follow a NAME record's lamp flag.
    virtual QString nameRecordTail() const { return QString(); }
    // A message deletion from the head end.
    virtual void receiveMessageDelete(const QString &record, const QString &seqNum);
    // What a failed conversion of a DISP's first action is reported with.
    virtual QString dispLabel() const { return QString(); }

    // The TV-rights text of a Tvright value, right-aligned in three.
    QString tvRightsField(const Variant &tvright) const;
    // The TV-rights text itself; empty without a Tvright value.
    QString tvRightsText(const Variant &tvright) const
    {
        return PayTvRecordCodec::tvRightsText(tvright, !m_form.tvRightsByText, true);
    }
    // The displayed items of a bill as hundredths with their texts and
    // their total; none when an item does not fit its 7 characters (its
    // minus sign counted when signCounted; itemWidth when told) or the
    // total its totalWidth.
    struct BillLine
    {
        ActionRecord item;
        QString digits;
        QString text;
    };
    std::optional<QList<BillLine>> billLines(const ActionRecord &bill, bool signCounted, qint32 totalWidth,
                                             qint64 &total, qint32 itemWidth = 7) const;
    // A message text laid out in lines of the page and cut into pieces of
    // pieceWidth, at most one page of them.
    QStringList messagePieces(const QString &text, qint32 pieceWidth) const;

    // Set by the constructor; a member may change it at Init.
    PayTvRecordForm m_form;

private:
    void sendOwn(const QString &body, qint32 &piResult, bool wait);
    void sendPostList(qint32 &piResult) override;
    void sendPostAnswer(qint32 &piResult) override;
    void sendBill(qint32 &piResult) override;
    void sendRemoteCheckout(qint32 &piResult) override;
    void sendMessages(qint32 &piResult) override;
    QString infoBody(const ActionRecord &item, const QString &room) const;

    QString m_billDisplayUseDc = QStringLiteral("N");
    qint32 m_messMaxBlocks = 5;
};

} // namespace qor
