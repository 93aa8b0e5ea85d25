// The driver of the point-of-sale line that speaks the VXC message
// protocol (types VXCPOS, VXCPOS_MSS, VXCPOS_CNR). A workstation's message
// is a 25-character header (its number and a name), STX, FS, a sequence
// field and FS-separated fields after the message name. Guest, reservation,
// locator and message inquiries and charge postings become actions for the
// PMS; each request waits under its workstation until the PMS answers, and
// the answer becomes the reply the workstation expects, under the request's
// header and sequence field. Version requests, final tenders and the
// new-locator and new-message notices are answered by the driver itself.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QHash>

#include <functional>

namespace qor {

class ParseVXCPOSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseVXCPOSClass(QObject *parent = nullptr);
    ~ParseVXCPOSClass() override;

    // The field of the text from start (from 1) up to the next FS or the
    // end; end receives the position of that FS (or the length + 1). False
    // when the start lies past the end, and for an empty field unless
    // allowEmpty.
    static bool GetNextField(const QString &text, qint32 start, bool allowEmpty, QString &field, qint32 &end);
    // The amount as the digits the POS sent: separators dropped, a trailing
    // minus moved to the end once, no leading zeros; an empty or zero
    // amount gives "0" with zeroDefault, else the empty text.
    static QString ConvertPosAmount(const QString &amount, bool zeroDefault);
    // The text without a leading "I/" or "I.".
    static QString StripInquiryPrefix(const QString &text);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    struct Message;
    class Fields;

    // ---- from the workstations
    void store(const Message &message);
    void store(const QString &record, const QString &wsNum);
    void reply(const Message &message, const QString &body);
    ActionRecord inquiry(const Message &message, const QString &text, qint32 requestType) const;
    void receiveVersion(const Message &message);
    void receiveFinalTender(const Message &message);
    void receiveInquiry(const Message &message);
    void receiveSelection(const Message &message);
    void receiveCharge(const Message &message);
    void receiveReservationPosting(const Message &message);
    // The fields of a posting from the total on; false (with the error line)
    // when a field up to the time is missing.
    bool readPostingRest(Fields &fields, ActionRecord &posting);
    void receiveLocator(const Message &message);
    void receiveNewLocator(const Message &message);
    void receiveMessageRequest(const Message &message);
    void receiveNewMessage(const Message &message);
    QString creditLimitOverride(const QString &paymentMethod) const;
    QString composeCheckNum(const QString &outlet, const QString &check) const;
    bool isExtendedInquiry(const Message &message) const;

    // ---- from the PMS
    // The stored request of the key when check accepts it, taken from the
    // store; otherwise the numbered error with the text and nothing taken.
    std::optional<Message> takeRequest(const QString &key, const std::function<bool(const Message &)> &check,
                                       const QString &notFound);
    void answer(const Message &request, const QString &body, qint32 &piResult);
    void answerLocator(qint32 &piResult);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    void answerChargePosting(const Message &request, const ActionRecord &answer, qint32 &piResult);
    void answerBill(qint32 &piResult);
    void answerMessages(qint32 &piResult);
    QString entryName(const ActionRecord &entry) const;
    QString left(const QString &text, qint32 width) const;
    QString billDate(const QString &date) const;
    QString billAmount(double amount) const;

    QString m_resHeader;
    QStringList m_resLines;
    QStringList m_guestLines;
    qint32 m_requestBase = 4;
    QString m_creditLimitOverride;
    qint32 m_billOption = 1;
    QString m_billDateFormat;
    qint32 m_billDescLength = 18;
    qint32 m_billAmountLength = 8;
    QString m_billSummary;
    qint32 m_checkNumOption = 3;
    qint32 m_extendedOption = 0;
    qint32 m_checkDetailOption = 0;
    qint32 m_maxTaxes = 63;
    qint32 m_maxGuests = 20;
    double m_billFactor = 1;
    qint32 m_nameOption = 0;
    qint32 m_textLength = 1;
    qint32 m_registerIdLength = 30;
    qint32 m_codePage = -1;
    bool m_formattedNames = true;
    // The waiting request of each workstation; kept until it is answered or
    // the workstation's next request replaces it, never dropped by time.
    QHash<QString, QString> m_requests;
};

} // namespace qor
