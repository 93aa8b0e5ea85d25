// The driver of the VXC converter: a pair of objects, one facing the
// point-of-sale system and one facing the PMS, that passes the records of
// the VXC point-of-sale protocol through unchanged as DataThrough. On the
// PMS side it adds records for postings made on another path: a guest-check
// detail for final tenders and a posting with the converted room tender
// media for charge postings, steered by the path of each revenue centre;
// the PMS's answers to the added records are kept from the point of sale.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QStringList>

namespace qor {

class ParseVXCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseVXCClass(QObject *parent = nullptr);
    ~ParseVXCClass() override;

    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;

    // Field n of a record (0 its head: up to its STX, then FS), or with a
    // new value the record with that field replaced; empty for none.
    static QString RecField(qint32 fieldNum, const QString &record, const QString &newValue = QString());
    // The first nine characters of the record's head: its source.
    static QString RecordKey(const QString &record);
    // The first three characters of field 1.
    static QString ReplyKey(const QString &record);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    bool pmsSide() const { return m_objType == QLatin1String("PMS"); }
    void passThrough(qint32 &piResult);
    // The path id of revenue centre c (a number 1 to 9, else a numbered
    // error); empty when not configured.
    QString pathOf(const QString &revenueCentre) const;
    // The revenue centre of a charge-posting request: the fourth field
    // after its three counted lists.
    static QString revenueCentreOf(const QString &request);
    void storeRecord(const QString &record);
    QString findStoredRecord(const QString &record) const;
    bool swallowReply(QStringList &filter, const QString &key, const QString &record);
    void addPosting(const QString &record, const QString &key);

    QString m_objType;
    QString m_gstChk;
    QString m_pathOption;
    QStringList m_pathRevIds;
    QStringList m_storedRecs;
    QStringList m_postingReplyFilter;
    QStringList m_checkReplyFilter;
};

} // namespace qor
