// The driver of the CBX switches (Rolm CBX, AT&T Dimension), which speak
// packed decimal: every record is digit text packed two digits a byte, room
// numbers and numbers least significant byte first, and every record sent
// carries a running sequence digit. Towards the switch check-in and
// check-out, class of service, message lamp, the bracket of a
// resynchronisation, a keep-alive record every ten seconds and the
// acknowledgements of the switch's room and minibar records; from it room
// states, minibar postings collected over several records, call charges
// and its link record. Nothing undelivered is kept.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QHash>
#include <QPointer>

namespace qor {

class TimerControl;

class ParseCBXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCBXClass(QObject *parent = nullptr);
    ~ParseCBXClass() override;

    // The minibar postings being collected, by room.
    qsizetype collections() const { return m_minibar.size(); }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkStarted() override;

private:
    QChar nextSequenceDigit();
    // The room field of a record sent: zero-filled to L, its two-digit
    // groups from last to first.
    QString encodeRoom(const QString &roomNum) const;
    QString decodeRoom(const QString &record, qint32 position) const;
    void sendRoomRecord(const QString &type, const QString &subCode, const QString &roomNum, const QString &tail,
                        qint32 &piResult);
    void sendLinkRecord(const QString &function, qint32 &piResult);
    void sendPacked(const QString &digits, qint32 &piResult);
    void sendOutByQueue(const QString &digits, qint32 priority);
    void receiveRoomStatus(const QString &record, bool wide);
    void receiveMinibar(const QString &record);
    void receiveCall(const QString &record);
    void moSendTimer_Timer();

    qint32 m_roomLength = 4;
    qint32 m_sequence = 0;
    QHash<QString, QString> m_minibar;
    QPointer<TimerControl> m_sendTimer;
};

} // namespace qor
