// The driver of the CSB call-accounting and voicemail systems. Records are
// sequences of parts, each a letter, its subfields separated by "_", and a
// closing "\"; most begin with the room part "R<room>". Towards the system
// it sends check-ins, guest data changes and room moves, check-outs, class
// of service and message lamp, DID numbers and wake-up calls; from it, it
// raises call charges and minibar postings, room status, voicemail state and
// requests to resynchronise. A part it does not know is answered with a "Q"
// record through the object's send road.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseCSBClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCSBClass(QObject *parent = nullptr);
    ~ParseCSBClass() override;

    // The part from start up to and including the next "\"; found is false
    // (and the part the rest of the record) when no "\" follows.
    static QString NextPart(const QString &record, qsizetype start, qsizetype &end, bool &found);
    // The subfield from start up to the next "_" or "\", without it; found
    // is false when neither follows or the subfield would be empty.
    static QString NextSubfield(const QString &part, qsizetype start, qsizetype &end, bool &found);
    // Underscores and backslashes become blanks.
    static QString CleanFieldText(const QString &text);

protected:
    void readSendOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    using Did = EquipmentEntry;
    QList<Did> dids(const QString &numbers, const QString &pools, const QString &statuses) const;
    QString didPart(const QString &sign, const Did &did) const;
    QString guestName() const;
    QString guestNumber() const;
    QString guestData(bool padLanguage) const;
    QString roomPart(const QString &room) const { return QStringLiteral("R") + room.trimmed() + QLatin1Char('\\'); }

    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeup(bool set, qint32 &piResult);

    void receiveCharge(const QString &room, const QString &part, const QString &letter);
    void receiveMinibarAmount(const QString &room, const QString &part, const QString &letter);
    void receiveMinibar(const QString &room, const QString &part);
    void receiveResync();
    void refusePart(const QString &room, const QString &rest, const QString &letter);

    QString m_swapMode;
    bool m_zBrackets = false;
};

} // namespace qor
