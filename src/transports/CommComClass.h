// The serial-port transport ("COM"): carries the bytes of one object over one
// serial port, unframed and untranslated. The state is Sync while the port
// is open and, with CheckState, while the device holds DSR (Asyn when it
// does not). An optional poll timer picks up data for which the port raised
// no receive event. In buffer mode the port opens already in Init.
#pragma once

#include "transports/CommLinkBase.h"
#include "transports/CommPortControl.h"

#include <QPointer>

namespace qor {

class TimerControl;

class CommComClass : public CommLinkBase
{
    Q_OBJECT
public:
    explicit CommComClass(QObject *parent = nullptr);
    ~CommComClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    // Raises a failure to the caller (source "CommComClass/State/...").
    qint16 State() const override;

    // Characters handed to the port in one write.
    static constexpr int OutputChunk = 4096;
    // The port stays closed at least this long before it opens again.
    static constexpr int ReopenDelayMs = 1000;
    // The pause before closing a port whose device holds DSR at shutdown.
    static constexpr int ShutdownPauseMs = 200;

    CommPortControl *port() const { return moCom; }

protected:
    // What tells the two serial transports apart.
    struct SerialKind
    {
        QString childNode;    // the node of COM_PollEvents and COM_BufferMode
        qint16 maxPort;       // the highest port number
        int outputChunk;      // characters per write; 0: the whole buffer
        bool alwaysPassInput; // a receive event raises even an empty input
    };
    CommComClass(const QString &className, const SerialKind &kind, QObject *parent);

    // The port of the object: found or made (a control on the window here).
    virtual CommPortControl *ObtainPort(ObjPropertyCol &poComm);
    // Checks after the port exists (the component's version).
    virtual void CheckPort() {}
    virtual void ShowSerialInitLine(const QString &commPath) { ShowInitLine(commPath); }
    // Called after a closing CommAllow (the component goes at an unload).
    virtual void AfterClose() {}
    void WirePort(CommPortControl *port);

    QPointer<CommPortControl> moCom;

private:
    void moCom_OnComm();
    void moPollTimer_Timer();
    void passOn(const QString &input);
    // Before the port closes: what the line still holds is sent on within a
    // second, or its sends fail.
    void settleOutput();

    SerialKind m_kind;
    QPointer<TimerControl> moPollTimer;
    qint64 mdLastClose = 0;
    bool mbCheckState = true;
    bool mbPollEvents = false;
};

} // namespace qor
