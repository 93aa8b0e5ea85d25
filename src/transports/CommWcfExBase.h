// What the web-service host and client transports share: the component's
// state as the link state (capped by the owner's ceiling), the send through
// the component, the relay of its connect, disconnect and received events,
// the version check and the init line.
#pragma once

#include "transports/CommLinkBase.h"

namespace qor {

class RaisedError;
class WcfComponent;

class CommWcfExBase : public CommLinkBase
{
    Q_OBJECT
public:
    explicit CommWcfExBase(const QString &className, QObject *parent = nullptr);
    ~CommWcfExBase() override;

    // Off without the component; raises a failure of the component with
    // this class's source in front.
    qint16 State() const override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

protected:
    virtual WcfComponent *component() const = 0;
    // Subscribes to the component's events.
    void bindComponent(WcfComponent &wcf);
    // Warns, unless started unattended, when the component is older than the
    // transports accept.
    void CheckVersion(WcfComponent &wcf);
    void ShowInitLine(WcfComponent &wcf);
    // The component's state without the ceiling, reported.
    void ReportComponentState();
    // A connection request while connected (a value that is no Boolean).
    virtual void FurtherConnectRequest() = 0;
    // "True" or "False".
    static QString BoolText(bool value);

private:
    void wcfChangeState(const Variant &vState);
};

} // namespace qor
