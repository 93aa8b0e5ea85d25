// The driver of the S25 switches (SEL 5625), which only bar and unbar
// extensions through the switch's terminal: a session opens with control
// characters (0x01 and 0x0F, each answered by the prompt ">"), then "HBA",
// the room number and the class-of-service string go down, and the switch's
// two echoes of the room and its prompt close the command. A check-in
// unbars (or bars, by the PMS's class of service), a check-out bars.
#pragma once

#include "drivers/pbx/TerminalSessionDriver.h"

namespace qor {

class ParseS25Class : public TerminalSessionDriver
{
    Q_OBJECT
public:
    explicit ParseS25Class(QObject *parent = nullptr);
    ~ParseS25Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;

private:
    void SendDataWithLogin(const QString &room, const QString &classOfService, qint32 &piResult);

    QString m_cosBar = QStringLiteral("11");
    QString m_cosUnbar = QStringLiteral("9");
};

} // namespace qor
