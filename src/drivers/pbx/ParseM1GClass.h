// The driver of the M1G switches. Records are comma-separated items: the
// two-letter record type, then items of a two-letter tag and its value.
// Towards the switch it writes check-in, room move, guest-data change,
// check-out, message-lamp and wake-up records; from it it takes call
// charges (the charge group), error messages, room status, minibar and
// wake-up records (the PMS group), as the port selection serves them. An
// action whose record was not delivered is kept and sent again at the next
// link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseM1GClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseM1GClass(QObject *parent = nullptr);
    ~ParseM1GClass() override;

    // The value of the first item of the record that begins with the tag,
    // from its third character, trimmed; empty when none does.
    static QString GetTaggedField(const QString &record, const QString &tag);

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString value(const QString &name) const;
    QString flagOf(const QString &name) const;
    QString guestItems() const;
    // Sends the record when the room has text; otherwise the monitor says so.
    void sendForRoom(const QString &room, const QString &record, qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void receiveWakeup(const QString &record);

    std::optional<ActionRecord> m_action;
    qint32 m_portSelection = 1;
};

} // namespace qor
