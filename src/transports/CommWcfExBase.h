// What the web-service host and client transports share: the frames of Init
// and CommAllow, the component's state as the link state (capped by the
// owner's ceiling), the send through the component, the relay of its
// connect, disconnect and received events, the version check and the init
// line.
#pragma once

#include "transports/CommLinkBase.h"

#include <QStringList>

namespace qor {

class RaisedError;
class WcfComponent;

class CommWcfExBase : public CommLinkBase
{
    Q_OBJECT
public:
    explicit CommWcfExBase(const QString &className, QObject *parent = nullptr);
    ~CommWcfExBase() override;

    // Both states Off, the component made and its version checked, the
    // settings read, the init line shown; a failure is reported with
    // "Init unsuccessful!".
    bool Init(ObjPropertyCol &poComm) override;
    // Nothing when the ceiling is unchanged; a failure of the step goes to
    // ReportAllowFailure.
    bool CommAllow(qint16 piState) override;
    // Off without the component; raises a failure of the component with
    // this class's source in front.
    qint16 State() const override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

protected:
    virtual WcfComponent *component() const = 0;
    // Creates the component once (subscribing to its events).
    virtual void MakeComponent() = 0;
    // Hands the settings to the component: settings holds the address,
    // port, an empty text and the send and close time-outs; kindPath is the
    // node named after Layer1. Its answer is Init's.
    virtual bool InitComponent(ObjPropertyCol &poComm, const QString &kindPath, QStringList settings) = 0;
    // What CommAllow does for a changed ceiling; result, as far as it got
    // before any failure, is CommAllow's answer.
    virtual void AllowStep(qint16 piState, bool &result) = 0;
    virtual void ReportAllowFailure(qint16 piState, const RaisedError &e) = 0;
    // Subscribes to the component's events.
    void bindComponent(WcfComponent &wcf);
    // The component's state without the ceiling, reported.
    void ReportComponentState();
    // A connection request while connected (a value that is no Boolean).
    virtual void FurtherConnectRequest() = 0;
    // "True" or "False".
    static QString BoolText(bool value);

    // The source of a CommAllow report: class "/CommAllow(" state ")/" inner.
    QString AllowSource(qint16 piState, const RaisedError &e) const;

private:
    // Warns, unless started unattended, when the component is older than the
    // transports accept.
    void CheckVersion(WcfComponent &wcf);
    void ShowInitLine(WcfComponent &wcf);
    void wcfChangeState(const Variant &vState);
};

} // namespace qor
