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

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class SRecordDriverClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    ~SRecordDriverClass() override;

    // The request header of a device record: its first 18 characters,
    // blank-filled.
    static QString PadHeader(const QString &record);
    // The ERR body with its code right-aligned and blank-filled in two
    // characters: "3" gives "ERR  3".
    static QString ErrBody(const QString &code);

    double billViewMultiply() const { return m_billViewMultiply; }
    // The codes of the TV-right values 4 and up, from index 4.
    const Variant &tvRights() const { return m_tvRights; }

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

    // The start record: own sequence, "9999", "STRT".
    QString linkStartProbe() const override;

    // The next own sequence number, four digits.
    QString GetSeqNum() const;
    // Sends sequence & part & body to the device.
    void SendRec(const QString &body, const QString &seq, const QString &part, qint32 &piResult);
    // A record the driver starts itself: own sequence, part "9999".
    void sendOwn(const QString &body, qint32 &piResult) { SendRec(body, GetSeqNum(), LastPart, piResult); }
    // An answer of the driver to a device record, put into the controller's
    // send road (it comes back as DataThrough).
    void queueAnswer(const QString &body, const QString &seq, const QString &part = LastPart);
    void SendERR(const QString &code, const QString &seq) { queueAnswer(answerErrBody(code), seq); }
    // The ERR body of the driver's own refusals of device records.
    virtual QString answerErrBody(const QString &code) const { return ErrBody(code); }
    void SendVER(const QString &seq) { queueAnswer(QStringLiteral("VER "), seq); }
    // A part number of a multi-record answer, four digits.
    static QString Part(qint32 number);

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

    // The TV-rights codes of the object (the five named ones and the
    // numbered list from 4 up).
    void readTvRights();
    // BillViewMultiply of the type node; 10 to the currency decimals when
    // it is no number other than 0.
    void readBillViewMultiply();
    // The whole-number value of an option that holds one; otherwise the
    // member keeps what it has.
    static void TakeNumber(const QString &text, qint32 &member);
    // The option as a whole number; text that is none raises a numbered
    // error naming it.
    qint32 wholeOption(const QString &key) const;

    static QString Text(const ActionRecord &record, const char *name);
    static Variant Value(const ActionRecord &record, const char *name);
    // The value trimmed, without a leading "*".
    static QString Unstarred(const ActionRecord &record, const char *name);
    // Left- or right-aligned, blank-filled, cut to the width; trimmed first.
    static QString Left(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "));
    static QString Right(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "));
    // "Y" when MessageLightstatus without its star is "1", else "N".
    static QString LampFlag(const ActionRecord &record);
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
    // Month, day and year of a yymmdd date, as far as it goes.
    static QString MessageDate(const QString &date);

    // Raises the action; when it cannot be formed the device gets ERR " 0"
    // and the error goes on to the error path.
    void raiseOrRefuse(const ActionRecord &action, const QString &seq, bool withCodePage = false);
    // Whether an INIT starts a data resync under the swap option.
    bool resyncDue(qint32 option);

    // The device records in the OCV form. requestRef gives what goes to
    // the PMS side as PostNum of a look-up, bill, posting or check-out.
    void receiveStandard(const QString &record);
    virtual QString requestRef(const QString &record) const { return PadHeader(record); }
    // What goes as PostNum of a bill request and a remote check-out.
    virtual QString shortRef(const QString &record) const { return record.left(4); }
    // MSGR: a message request.
    virtual void receiveMessageRequest(const QString &record, const QString &seq);
    // RequestType of the DataResync an INIT starts.
    virtual qint32 resyncRequestType() const { return 288; }

    static const QString LastPart;

    QString m_tvNoRights = QStringLiteral(" ");
    QString m_tvNoPayTv = QStringLiteral(" ");
    QString m_tvNoAdult = QStringLiteral(" ");
    QString m_tvAll = QStringLiteral(" ");
    QString m_tvDefault = QStringLiteral(" ");
    Variant m_tvRights;
    QString m_welcomeFlag = QStringLiteral("0");
    QString m_billUseDc = QStringLiteral("N");
    qint32 m_pageWidth = 36;
    qint32 m_pageLength = 8;
    qint32 m_dbSwapOption = 0;
    qint32 m_initCount = 0;
    double m_billViewMultiply = 1.0;

private:
    const qint32 m_seqLimit;
    mutable qint32 m_seqNum = 0;
};

} // namespace qor
