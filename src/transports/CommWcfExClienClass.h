// The web-service client transport ("WCF/C", and "WCF" on the PMS side):
// connects to a web-service host, logging in with HostUser, HostPwd (kept
// enciphered) and HostDomain when they are given. After an opening
// CommAllow a connect timer asks the host for the connection 100 ms later
// and again every 7 s after each failed attempt, until it stands; a closing
// CommAllow stops the attempts.
#pragma once

#include "transports/CommWcfExBase.h"

#include <QPointer>
#include <memory>

namespace qor {

class Qor5ComExWcfClienClass;
class TimerControl;

class CommWcfExClienClass : public CommWcfExBase
{
    Q_OBJECT
public:
    explicit CommWcfExClienClass(QObject *parent = nullptr);
    ~CommWcfExClienClass() override;

    Qor5ComExWcfClienClass *wcf() const { return moWcf.get(); }
    bool ConnectTimerOn() const;

protected:
    WcfComponent *component() const override;
    void MakeComponent() override;
    bool InitComponent(ObjPropertyCol &poComm, const QString &kindPath, QStringList settings) override;
    void AllowStep(qint16 piState, bool &result) override;
    void ReportAllowFailure(qint16 piState, const RaisedError &e) override;
    void FurtherConnectRequest() override;

private:
    void setConnectTimerOn(bool on);
    void moConnectTimer_Timer();

    std::unique_ptr<Qor5ComExWcfClienClass> moWcf;
    QPointer<TimerControl> moConnectTimer;
};

} // namespace qor
