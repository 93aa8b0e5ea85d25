// The driver of the A24 switches (Telic 2640), which takes guest actions
// through the switch's French-language terminal the way a person types
// them: a session opens with the login dialogue ("FIN", "SESSION", "MOT DE
// PASSE?", the prompt ">"), then each action goes as a class-of-service and
// a guest-name command, each after the prompt. The password is kept
// enciphered and never shown; the declared placeholder counts as none.
#pragma once

#include "drivers/pbx/TerminalSessionDriver.h"

namespace qor {

class ParseA24Class : public TerminalSessionDriver
{
    Q_OBJECT
public:
    explicit ParseA24Class(QObject *parent = nullptr);
    ~ParseA24Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;

private:
    // One session: login when needed, then the two records after prompts.
    void SendDataWithLogin(const QString &classRecord, const QString &secondRecord, const QString &room, bool checkOut,
                           qint32 &piResult);
    QString guestRecord(const ActionRecord &action, const QString &room) const;

    QString m_password;
};

} // namespace qor
