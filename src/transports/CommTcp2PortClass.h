// The two-port TCP transport ("TCP2"): the peer uses one connection on which
// the object receives and one on which it sends. A TCP server and a TCP
// client carry them, which one receives is configured by the first letter of
// Port; the calls go to both, the events come up from both, and their two
// states combine into one.
#pragma once

#include "transports/CommTransport.h"

#include "core/ObjPropertyCol.h"

#include <memory>

namespace qor {

class CommTcp2PortClass : public CommTransport
{
    Q_OBJECT
public:
    explicit CommTcp2PortClass(QObject *parent = nullptr);
    ~CommTcp2PortClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    using CommMainClass::Send;
    qint16 State() const override;
    // The sends go on the sending connection, which tells how they end.
    bool SendUnconfirmed() const override;
    void AwaitSendOutcome(const std::function<void(qint32 piResult)> &outcome) override;

    CommTransport *receiver() const { return moCommR.get(); }
    CommTransport *sender() const { return moCommS.get(); }

private:
    class InnerSink;

    void senderStateChanged(qint16 piState);
    void receiverStateChanged(qint16 piState);
    void showCombined(qint16 state, bool raise);
    void reportAtRelease() override;

    std::unique_ptr<CommTransport> moCommR;
    std::unique_ptr<CommTransport> moCommS;
    std::unique_ptr<InnerSink> moCommEvtR;
    std::unique_ptr<InnerSink> moCommEvtS;
    ObjPropertyCol moColR;
    ObjPropertyCol moColS;
    bool mbCheckState = true;
};

} // namespace qor
