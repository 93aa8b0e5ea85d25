// The web-service host transport ("WCF/S", and "WCF" on the device side):
// the program hosts the endpoint and the peer connects to it as a client;
// record texts pass both ways whole, unframed. The endpoint is the
// component's host class; this transport opens and closes it on the owner's
// request and relays its events. Besides its own items, the host reads the
// optional ListenAddress, AllowedPeers, HostUser, HostPwd (kept enciphered),
// CertFile and KeyFile, so that only the peers and the login configured get
// through.
#pragma once

#include "transports/CommWcfExBase.h"

#include <memory>

namespace qor {

class Qor5ComExWcfHostClass;

class CommWcfExServClass : public CommWcfExBase
{
    Q_OBJECT
public:
    explicit CommWcfExServClass(QObject *parent = nullptr);
    ~CommWcfExServClass() override;

    Qor5ComExWcfHostClass *wcf() const { return moWcf.get(); }

protected:
    WcfComponent *component() const override;
    void MakeComponent() override;
    bool InitComponent(ObjPropertyCol &poComm, const QString &kindPath, QStringList settings) override;
    void AllowStep(qint16 piState, bool &result) override;
    void ReportAllowFailure(qint16 piState, const RaisedError &e) override;
    void FurtherConnectRequest() override;

private:
    std::unique_ptr<Qor5ComExWcfHostClass> moWcf;
};

} // namespace qor
