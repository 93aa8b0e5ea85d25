// The driver of the Remanco Vision point of sale (type RC2) on its own
// block framing: the system's inquiries (record 21) become PostInquiry and
// its postings (record 32, with the check header of record 31) PostSimple;
// the PMS's PostList and refusing PostAnswer go back as record 22. It
// answers the system's requests for field lists (15) and link records
// (11) itself, and announces the link with record 12, which must go
// through before the link is reported alive.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QStringList>

namespace qor {

class ParseRemancoVisionClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseRemancoVisionClass(QObject *parent = nullptr);
    ~ParseRemancoVisionClass() override;

    // The serving period of a time hhmm by the configured period ends:
    // "0" without ends or for no time.
    static QString TimeZoneOf(const QString &hhmm, const QStringList &ends);
    // The table's sample behind the lead character the system sent last.
    QString SampleRecord(const QString &action) const override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    QString linkStartProbe() const override { return m_lead + QStringLiteral("12Y01") + QChar(13); }

private:
    bool versionBelow(const char *version) const { return m_version < QLatin1String(version); }
    QString fieldList(const QString &type) const;
    void queueAnswer(const QString &text);
    void inquiry(const QString &record);
    void checkHeader(const QString &record);
    void posting(const QString &record);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    void sendAnswer(const QString &text, qint32 &piResult);

    QString m_version = QStringLiteral("2");
    QString m_useNoPost = QStringLiteral("N");
    QString m_useCreditLimit = QStringLiteral("N");
    QString m_creditLimitOverride = QStringLiteral("N");
    QStringList m_timeZoneEnds;
    QString m_lead = QString(QChar(0));
    int m_detailCount = 9;
    QStringList m_checkAmounts;
    bool m_postingFormatGood = true;
    // The last check header: date, time, table, guests, check number.
    QString m_headerDate, m_headerTime, m_headerTable, m_headerGuests, m_headerCheck;
};

} // namespace qor
