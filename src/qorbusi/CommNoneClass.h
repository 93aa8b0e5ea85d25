// The transport of a kind that this build cannot carry (the message-queue,
// database-table and TCP channels are supplied by the host or come later):
// it reads Off, refuses Init with a numbered error and sends nothing. The
// parser also holds one before its first Connect, so its state can be asked.
#pragma once

#include "qorbusi/CommWsMainClass.h"

namespace qor::busi {

class CommNoneClass : public CommWsMainClass
{
public:
    explicit CommNoneClass(qint32 msqType = 1) : m_msqType(msqType) {}

    bool Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse,
              SysTrayForm *poSysTray) override;
    bool Connect() override { return false; }
    bool Closed(qint32) override { return true; }
    bool send(const QString &, bool) override { return false; }
    qint32 State() override { return -2; }

private:
    qint32 m_msqType;
};

} // namespace qor::busi
