// The driver of the HC3 telephone switches, over the character-handshake
// framing. Towards the switch it writes room records (check-in with the
// guest name, check-out, class of service), message lamp, do-not-disturb
// and wake-up records; from it, it takes call charges, charge or minibar
// postings, room status, wake-up orders set at the telephone and wake-up
// results.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseHC3Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseHC3Class(QObject *parent = nullptr);
    ~ParseHC3Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString value(const QString &name) const;
    QString room() const;
    QString roomRecord(const QString &name, QChar state) const;

    std::optional<ActionRecord> m_action;
    qint32 m_minibarMode = 0;
    bool m_sendSwapCO = false;
};

} // namespace qor
