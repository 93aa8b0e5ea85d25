// The printer-port driver: a call-charge record printed over several lines
// (joined by CR by the PRN framing) becomes one PostSimple. Every field is
// found by a configured line, position and length; up to four character
// tests decide whether a record is a charge record at all. Nothing is sent
// to the device.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <optional>

namespace qor {

class ParsePRNClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    // A field of the record: its line and position from 1 and its length.
    struct LineField
    {
        qint16 line = 0;
        qint16 pos = 0;
        qint16 length = 0;
    };
    // A character test: the field at line and position, as long as chars.
    struct CharTest
    {
        qint16 line = 0;
        qint16 pos = 0;
        QString chars;
    };

    explicit ParsePRNClass(QObject *parent = nullptr);
    ~ParsePRNClass() override;

    void Received(const QString &psBuffer) override;

    // The trimmed text of the field, or nothing when the record has no such
    // field (switched off, too few lines, a line too short).
    static std::optional<QString> GetLineField(const QStringList &lines, qint16 line, qint16 pos, qint16 length);

protected:
    void initOptions() override;
    bool sendAction(const QString &, qint32 &) override { return false; }
    void receiveRecord(const QString &record) override;

private:
    LineField lineField(const QString &node, const QString &key, bool withLength = true) const;
    CharTest charTest(const QString &node, const QString &key) const;

    CharTest m_valid[2];
    CharTest m_invalid[2];
    LineField m_extension, m_call, m_unit, m_charge, m_trunk, m_trunkAccess, m_selector1, m_selector2;
    LineField m_year, m_month, m_day, m_hour, m_minute, m_second;
    LineField m_lengthHours, m_lengthMinutes, m_lengthSeconds;
    QString m_extensionDefault;
    qint16 m_secondsLength = 0;
    float m_unitMultiplier = 0, m_chargeMultiplier = 0, m_lengthMultiplier = 0;
};

} // namespace qor
