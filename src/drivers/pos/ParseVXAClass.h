// The driver of the point-of-sale systems that speak the VXA posting
// protocol. A workstation asks which guests are in a room (inquiry) or
// charges a check to a room or settles it by cash or card (posting); each
// record is kept as its workstation's pending request and raised as a
// PostInquiry or PostRequest. The PMS's PostList and PostAnswer find their
// request by PostNum (the workstation number) and become the answer record
// for that workstation: its header, 0x02 and the body.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/common/OutstandingRequests.h"

namespace qor {

class ParseVXAClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseVXAClass(QObject *parent = nullptr);
    ~ParseVXAClass() override;

    // Amounts as whole hundredths: "45.1" gives "4510", "12,5-" "-1250";
    // more than one separator raises Parse_InvAmntValue.
    static QString ConvertAmount(const QString &text);
    // The card number typed into a settlement's posting information masked.
    QString GetMonMask(const Variant &psBuffer) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    QString interfaceFamily() const override;

private:
    bool isRoomPosting(const QString &paymentMethod) const;
    QString creditLimitOverride(const QString &paymentMethod) const;
    QString postingInformation(const QString &record) const;
    void receivePosting(const QString &record, const QString &wsNum, const QString &postNum);
    void takePmsConf();
    // The pending request of the answer's PostNum, taken from the store;
    // empty (and reported) when there is none.
    QString takeRequest(const QString &postNum, const QString &wsNum);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    void sendAnswer(const QString &request, const QString &body, qint32 &piResult);
    QString upper(const QString &text) const { return m_upperCase ? text.toUpper() : text; }

    QString m_roomPayMethod;
    QStringList m_pmsRoomPayMethods{QString()};
    bool m_roomPaymentKnown = false;
    bool m_upperCase = false;
    QChar m_umlautFlag = u'_';
    QString m_creditLimitOverride;
    QString m_fixListItem = QStringLiteral("0");
    int m_nameFieldFormat = 0;
    int m_salesItemizers = 4;
    int m_formattedNames = 1;
    int m_extendedMode = 0;
    int m_wsLength = 2;
    int m_headerLength = 18;
    qint32 m_requestSelector = 4;
    OutstandingRequests m_requests;
};

} // namespace qor
