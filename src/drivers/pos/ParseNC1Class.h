// The driver of the NCR registers and their kin (types NC1, NC1_DMB,
// NC1_EVS, NC1_SPS and NC1_NC7). Room and account inquiries and postings of
// the register become PostInquiry and PostRequest with the whole register
// record in PostNum; the PMS's PostList and PostAnswer, which return it,
// become guest-list lines, posting confirmations and refusals. Refusals the
// driver makes itself (account records switched off, no guest selected) go
// through the controller's send road. Field positions follow the register
// model (data/drivers/pos/NC1Positions.tsv).
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QHash>

namespace qor {

class ParseNC1Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseNC1Class(QObject *parent = nullptr);
    ~ParseNC1Class() override;

protected:
    void initOptions() override;
    QString interfaceFamily() const override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void inquireRoom(const QString &record);
    void roomPosting(const QString &record);
    void accountRecord(const QString &record, QChar type);
    void post(const QString &record, ActionRecord &posting, bool negative);
    void queueRefusal(const QString &record, const char *code);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);

    // The position of a field in the records of the model in use.
    qint32 at(const char *field) const;
    QString field(const QString &record, const char *name, qint32 length) const;
    QString roomNumber(const QString &record, const char *name, bool cutZeros) const;
    qint32 requestType() const;
    bool isRoomPayMethod(const QString &payment) const;
    bool nc7() const;
    // A reply of 100 blanks naming the terminal and workstation of the record.
    static QString replyTo(const QString &record);
    QString refusal(const QString &record, const QString &code) const;
    qint32 replyLength() const;
    QString cut(const QString &reply) const;
    QString shownName(const QString &name) const;

    qint32 m_modelOption = 0;
    QString m_creditLimitOverride;
    qint32 m_guestSelectorLength = 1;
    bool m_guestListOnPosting = true;
    qint32 m_totalAmountField = 0;
    bool m_accountPostings = true;
    QString m_roomPaymethod;
    QString m_requestType;
    bool m_cutRoomZeros = true;
    bool m_upperNames = true;
    QStringList m_roomPayList{QString()};
};

} // namespace qor
