// The driver of the SMS and KDR point-of-sale systems, one record protocol
// in two layouts (KDR with a longer room and a shorter tail). Inquiries
// (001) and postings (002) become PostInquiry and PostRequest with the
// request in PostNum; a poll (009) is answered by the driver through the
// send road. The device shows one guest per answer and steps through a
// room's guests with repeated inquiries, so the position shown last is kept
// per workstation.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QHash>

namespace qor {

class ParseSMSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSMSClass(QObject *parent = nullptr);
    ~ParseSMSClass() override;

    // The samples are written in the SMS layout; a KDR terminal gets the
    // same fields at the places of its own layout.
    QString SampleRecord(const QString &action) const override;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    struct Layout
    {
        qint32 information, informationWidth, step, mark, amount, check, outlet, outletWidth, workstation,
            workstationWidth, user, userWidth, tail;
    };
    struct ListPosition
    {
        qsizetype position = 0;
        qsizetype count = 0;
        QString information;
    };

    static const Layout &layoutOf(bool kdr);
    const Layout &layout() const;
    QString field(const QString &record, qint32 position, qint32 width) const;
    QString answerRecord(const QString &code, const QString &text, const QString &request) const;
    void post(const QString &record);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    bool upperNames() const;

    QChar m_umlautFlag = u'_';
    bool m_pollingReply = true;
    qint32 m_requestType = 4;
    bool m_formattedNames = true;
    QHash<QString, ListPosition> m_positions; // by workstation
};

} // namespace qor
