// What the pay-TV drivers of the S-record protocols share (OCV, MNE, DHS,
// EMI). Every record is a 12-character header (a four-character sequence,
// a four-character part and a four-letter type) followed, for most types,
// by a six-character room and the type's own fields. The driver numbers the
// records it starts itself; an answer to a device request carries the
// request's sequence, which travels to the PMS side in PostNum and comes
// back in the PMS's answer, so no request table is kept. The driver's own
// acknowledgements and refusals go through the controller's send road as
// DataThrough. This class holds the envelope, the TV-rights and bill-view
// options, the fields of guest, bill and message records and the OCV form
// of the device's records, which the EMI driver shares.
#pragma once

#include "drivers/paytv/PayTvRecordCodec.h"

namespace qor {

class SRecordDriverClass : public PayTvRecordCodec
{
    Q_OBJECT
public:
    ~SRecordDriverClass() override;

protected:
    // seqLimit: the own sequence runs from 0 to seqLimit - 1 and wraps.
    SRecordDriverClass(DriverProfile profile, const DriverTable &table, qint32 seqLimit, QObject *parent);

    // The request a PMS answer belongs to, from its PostNum: sequence (1-4),
    // request type (9-12) and room (13-18), trimmed.
    struct Request
    {
        QString seq;
        QString type;
        QString room;
    };
    // A bill item that is shown, with its amount in hundredths.
    struct BillLine
    {
        ActionRecord item;
        qint64 cents = 0;
    };

    // A record the driver starts itself: own sequence, last block.
    void sendOwn(const QString &body, qint32 &piResult) { sendEnvelope(body, nextSeqNum(), LastBlock, piResult); }

    // The request of an answer; an answer whose PostNum names no request
    // sequence raises a numbered error, so that nothing goes to the device
    // under a made-up sequence.
    static Request requestOf(const QString &postNum);

    // A PostList answer: its request and items; false, with the monitor
    // line, when it answers a request of none of the types.
    bool guestListOf(const QStringList &types, Request &request, QList<ActionRecord> &items);
    // The part of guest record index (from 0) of count: its number counted
    // from first, the last one "9999" unless it answers a bill view, whose
    // bill records close the answer.
    static QString ListPart(qsizetype index, qsizetype count, const QString &type, qint32 first);

    // The option as a whole number; text that is none raises a numbered
    // error naming it.
    qint32 wholeOption(const QString &key) const;

    // The name a guest record shows, in the width.
    static QString NameField(const ActionRecord &record, qint32 width);
    // The device's TV-rights code of a Tvright value; blank without one.
    QString tvRightsCode(const Variant &tvright) const;
    // The tail of an INFO record: the two video flags, the language, the
    // welcome flag and the TV rights right-aligned in 3.
    QString infoFlags(const ActionRecord &item) const;

    // The shown items of a bill (ItemAmount set, ItemdisplayFlag 1; with
    // flaglessShown an item without flag too), amounts multiplied and in
    // hundredths.
    QList<BillLine> billLines(const ActionRecord &bill, bool flaglessShown) const;
    // Whether every item fits 7 digits and the total (with its sign) 8, in
    // the hundredths the fields carry.
    static bool BillFits(const QList<BillLine> &lines);
    static qint64 BillTotal(const QList<BillLine> &lines);
    // Month and day of the item's yymmdd Date, "0"-filled to 4.
    static QString ItemDate(const ActionRecord &item);
    // A bill line: head (type and fixed fields), date, the description (or
    // with useDc the department code) in textWidth, sign and amount in 7.
    static QString ItemBody(const QString &head, const BillLine &line, qint32 textWidth, bool useDc);
    // The balance of the lines, right-aligned in 8.
    static QString BalanceField(const QList<BillLine> &lines);
    // When a line or the balance does not fit its field: the monitor line
    // and the refusal errBody to the request; true then.
    bool refuseLongBill(const QList<BillLine> &lines, const QString &errBody, const QString &seq, qint32 &piResult);
    // The answer to a remote check-out: VER, or ERR with the code of the
    // PMS's refusal (iaCode for "IA").
    void sendRemoteCheckoutAnswer(bool withCodePage, const QString &iaCode, qint32 &piResult);
    // "CR" for a negative amount, else two blanks.
    static QString SignField(qint64 cents);
    // The balance of a remote check-out: the device's digits divided by the
    // multiplier, with two decimals.
    QString remoteBalance(const QString &digits) const;
    // The text wrapped to the page width and packed into 64-character
    // pieces; at most max of them.
    QStringList messagePieces(const QString &text, qint32 max) const;
    // Whether an INIT starts a data resync under the swap option.
    bool resyncDue(qint32 option);

    // The device records in the OCV form.
    void receiveStandard(const QString &record);
    // MSGR: a message request.
    virtual void receiveMessageRequest(const QString &record, const QString &seq);
    // RequestType of the DataResync an INIT starts.
    virtual qint32 resyncRequestType() const { return 288; }

    QString m_billUseDc = QStringLiteral("N");
    qint32 m_dbSwapOption = 0;
    qint32 m_initCount = 0;
};

} // namespace qor
