// The driver of the HT22/24/28 and ST40 key encoders (types HT24 and
// HT24_SS4). A key request first announces itself to its encoder with an
// "EX" record; the key record goes when the encoder answers with its own
// "EX". In card-data mode (RequestType with bit 4) the encoder "0" reads a
// card and the key record goes at once; its answer carries the card's data
// as Track3. Minibar charges that the lock system reports become
// PostSimple actions.
#pragma once

#include "drivers/doorlock/TwoStepLockDriver.h"

namespace qor {

class ParseHT24Class : public TwoStepLockDriver
{
    Q_OBJECT
public:
    explicit ParseHT24Class(QObject *parent = nullptr);
    ~ParseHT24Class() override;

protected:
    void initOptions() override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    QString requestEncoder() const override;
    QString announcement(const QString &encoder) const override;
    QString keyRecord(const QString &encoder) override;
    int keyDataField(const QString &record) const override;

private:
    bool cardDataMode() const;
    void keyDelete(qint32 &piResult) override;
    void cardData(const QString &type, const QString &data);
    void charge(const QString &record);

    QString m_coHour = QStringLiteral("12");
    QString m_useTrack2 = QStringLiteral("Y");
    QString m_grantedDefault;
    QString m_deniedDefault;
    QString m_sendKeyDelete = QStringLiteral("Y");
};

} // namespace qor
