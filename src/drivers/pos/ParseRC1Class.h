// The driver of the Remanco and Omron point-of-sale systems (types RC1 and
// OMR), whose records are a fixed head followed by fields each ended by
// "*". Inquiries (02) and postings (03, 04) become PostInquiry and
// PostRequest; the PMS's PostList and PostAnswer become the guest list (52),
// a refusal (51) or the accepted posting (53). The device's short enquiries
// are answered by the driver through the send road. Omron postings not paid
// to the room go to the PMS by payment method; a posting at the configured
// void table is passed on with its amounts negated.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QStringList>
#include <optional>

namespace qor {

class ParseRC1Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseRC1Class(QObject *parent = nullptr);
    ~ParseRC1Class() override;

protected:
    void initOptions() override;
    // The PMS's configuration flags (1024) and, for Omron, its room payment
    // methods (1).
    qint32 linkRequestType() const override { return m_omron ? 1025 : 1024; }
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    // The field from the position (from 1) up to the next "*", and the
    // position behind it; nullopt with a monitor line when it is missing.
    std::optional<QString> nextField(const QString &record, qsizetype &position);
    void post(const QString &record);
    bool isRoomPayMethod(const QString &payment) const;
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);

    QChar m_umlautFlag = u'_';
    bool m_formattedNames = true;
    qint32 m_requestType = 4;
    QString m_voidTable = QStringLiteral("-1");
    bool m_omron = true;
    QString m_roomPaymethod;
    QStringList m_roomPayList{QString()};
    bool m_roomPayKnown = false;
};

} // namespace qor
