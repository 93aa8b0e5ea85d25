// The driver of the pay-TV head ends that speak the LDG records (the LDG
// types and the systems on the same protocol). It is the pay-TV record
// family as it stands, with two additions of its own: after a check-in or
// check-out it waits, up to a set time, for the head end's acknowledgement
// before the next record goes out, and a database swap that the head end
// asks for may be limited to every tenth or to the first request.
#pragma once

#include "drivers/paytv/PayTvRecordDriver.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseLDGClass : public PayTvRecordDriver
{
    Q_OBJECT
public:
    explicit ParseLDGClass(QObject *parent = nullptr);
    ~ParseLDGClass() override;

    qint32 verTimeOut() const { return m_verTimeOut; }
    bool awaitingVer() const;

protected:
    void initMemberOptions() override;
    void sendEnveloped(const QString &body, const QString &seqNum, const QString &block, qint32 &piResult,
                       bool wait) override;
    void acknowledged() override;
    qint32 resyncOnInit() override;
    void linkEnded() override;

private:
    qint32 m_dbSwapOption = 0;
    qint32 m_initCounter = 0;
    qint32 m_verTimeOut = 1000;
    QPointer<TimerControl> m_verTimer;
};

} // namespace qor
