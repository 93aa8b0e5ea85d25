// The driver of the Inhova key encoders: the two steps of the HT24
// encoders (an "EX" announcement, the key record after the encoder's own
// "EX"), with the encoder first in every record, key options translated
// by the configured table, and no card-data mode or charges.
#pragma once

#include "drivers/doorlock/TwoStepLockDriver.h"

namespace qor {

class ParseIHVClass : public TwoStepLockDriver
{
    Q_OBJECT
public:
    explicit ParseIHVClass(QObject *parent = nullptr);
    ~ParseIHVClass() override;

protected:
    void initOptions() override;
    void receiveRecord(const QString &record) override;
    QString announcement(const QString &encoder) const override;
    QString keyRecord(const QString &encoder) override;
    int keyDataField(const QString &record) const override;

private:
    void keyDelete(qint32 &piResult) override;
    QString keyOptions() const;

    QString m_coTime = QStringLiteral("12:00");
    QString m_useTrack2 = QStringLiteral("Y");
    QString m_optionsDefault;
    Variant m_optionTable;
};

} // namespace qor
