// The field-position driver of the call-accounting, room-status and minibar
// systems that report each event as one record with fields at fixed
// character positions. Every field is found by the configured layout, read
// once at Init: a record becomes a PostSimple (a call charge or a minibar
// posting) or a RoomEquipment (a room status), or, when it fails a check or
// carries a no-post mark, only a monitor line that says why. Configured
// sequences go to the device when the link starts and ends.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseUNIClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseUNIClass(QObject *parent = nullptr);
    ~ParseUNIClass() override;

    void Received(const QString &psBuffer) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString interfaceFamily() const override { return m_family; }
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    struct Span
    {
        qint16 start = 0;
        qint16 length = 0;
    };
    struct CharCheck
    {
        qint16 position = 0;
        QString chars;
    };

    qint16 whole(const QString &node, const QString &key) const;
    Span span(const QString &node, const QString &start, const QString &length) const;
    QString text(const QString &node, const QString &key) const;

    bool passesChecks(const QString &record);
    QString extension(const QString &record);
    QString callDate(const QString &record) const;
    QString callTime(const QString &record);
    void raiseRoomStatus(const QString &record, const QString &room);
    void raiseMinibar(const QString &record, const QString &room, const QString &date, const QString &time);
    void raiseCharge(const QString &record, const QString &room, const QString &date, const QString &time);
    QString duration(const QString &record) const;
    static QString selector(const QString &record, const Span &span);

    QString m_family = QStringLiteral("CA");
    // Link sequences; the character lists already as characters.
    QString m_startSequence, m_startChars, m_stopSequence, m_stopChars;
    // Validity.
    qint16 m_minimumLength = 0;
    CharCheck m_valid[2], m_invalid[2];
    // Posting.
    Span m_extension, m_call, m_unit, m_charge, m_trunk, m_trunkAccess, m_selector1, m_selector2, m_crossRef1,
        m_crossRef2;
    Span m_subtotal[4];
    qint16 m_keepLeadingZeros = 0;
    qint16 m_callEpilog = 0;
    bool m_digitsOnly = false;
    float m_unitMultiplier = 0, m_chargeMultiplier = 0, m_lengthMultiplier = 0, m_minutesMultiplier = 0;
    qint16 m_dateYear = 0, m_dateMonth = 0, m_dateDay = 0, m_dateInDays = 0;
    qint16 m_timeHour = 0, m_timeMinute = 0, m_timeSeconds = 0;
    qint16 m_pmStart = 0;
    QString m_pmChar;
    qint16 m_lengthHours = 0, m_lengthMinutes = 0, m_lengthSeconds = 0;
    qint16 m_secondsSumLength = 0, m_minutesSumLength = 0, m_hoursLength = 2;
    QString m_defaultExtension;
    CharCheck m_noPost[2];
    // Room status.
    qint16 m_rsStart = 0;
    QString m_rsIdentifier;
    Span m_rsValue, m_rsMaid;
    // Minibar.
    qint16 m_minibarMode = 0;
    qint16 m_minibarStart = 0;
    QString m_minibarIdentifier;
    Span m_minibarValue, m_minibarCount;
    float m_minibarMultiplier = 0;
};

} // namespace qor
