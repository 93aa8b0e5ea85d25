// The serial-port control of an object's window ("MsCommLib.MsComm"): a port
// number, a settings text "[BaudRate],[Parity],[DataBits],[StopBits]", the
// modem lines, and text in and out, one character per byte in the system's
// ANSI code page. Every event of the line raises OnComm with its code in
// CommEvent. Port n is the device /dev/ttyS<n-1> unless the control is given
// a device path of its own (a USB adapter) or a resolver maps the number
// (a pseudo-terminal in the tests).
#pragma once

#include "core/ReadAnnouncer.h"
#include "core/RuntimeControl.h"
#include "transports/SerialLine.h"

#include <functional>
#include <memory>

namespace qor {

class CommPortControl : public RuntimeControl
{
    Q_OBJECT
public:
    static const QString ClassId;
    // Makes the class known to the windows' control hosts (once).
    static void registerClass();

    using LineFactory = std::function<std::unique_ptr<SerialLine>()>;
    // The lines of controls made from now on; an empty factory restores the
    // serial ports of the system.
    static void setLineFactory(LineFactory factory);
    using DeviceResolver = std::function<QString(qint16 port)>;
    static void setDeviceResolver(DeviceResolver resolver);
    static QString DeviceName(qint16 port);

    explicit CommPortControl(const QString &name, QObject *parent = nullptr);
    ~CommPortControl() override;

    qint16 CommPort() const { return m_commPort; }
    // Raises Config_InvValue_CommPort for a port below 1 or while open.
    void setCommPort(qint16 port);
    // The device opened in place of the port number's; empty: the number's.
    // Raises Config_InvValue_CommPort for a path outside /dev or while open.
    void setDevice(const QString &path);
    QString device() const { return m_device; }
    QString Settings() const { return m_settingsText; }
    // Raises Config_InvValue_CommPort for a text that is no settings text.
    void setSettings(const QString &text);
    qint32 InputLen = 0;
    qint32 RThreshold = 0;
    qint32 InputMode = 0;
    bool EOFEnable = false;
    bool DTREnable() const { return m_dtr; }
    void setDTREnable(bool on);
    bool RTSEnable() const { return m_rts; }
    void setRTSEnable(bool on);

    bool PortOpen() const;
    // Raises Comm_Connect when the device cannot be opened.
    void setPortOpen(bool open);
    bool DSRHolding() const;
    qint32 InBufferCount() const;
    // Bytes written that the line has not sent on yet.
    qint64 OutBufferCount() const;
    // What is waiting (at most InputLen characters unless it is 0).
    QString Input();
    // Raises Comm_Global when the port is closed or the write fails.
    void Output(const QString &text);
    qint16 CommEvent() const { return m_commEvent; }
    // A receive event, or input read by HandleInput, is being handled (its
    // handler may wait on the loop).
    bool ReceiveHandling() const { return m_reader.handling(); }
    // Runs body, which reads what waits and hands it up outside a receive
    // event (a poll), as a handling like a receive event's: receive events
    // meanwhile wait until it has returned. While a handling runs, body is
    // not run.
    void HandleInput(const std::function<void()> &body);

    SerialLine *line() const { return m_line.get(); }

signals:
    void OnComm();
    // The line sent on bytes written to it (counted from the opening, in
    // the order they were written).
    void BytesSent(qint64 bytes);

private:
    void lineEvent(qint16 code);
    // Tells what the line sent on since the last count.
    void tellSent();
    void raiseReceive();
    // Runs a handling; notes bytes that came while it ran.
    void runHandling(const std::function<void()> &body);
    // Bytes received from the line so far, read or waiting.
    qint64 receivedCount() const;

    std::unique_ptr<SerialLine> m_line;
    qint16 m_commPort = 1;
    QString m_device;
    QString m_settingsText = QStringLiteral("9600,N,8,1");
    SerialLineSettings m_settings;
    bool m_dtr = false;
    bool m_rts = false;
    qint16 m_commEvent = 0;
    qint64 m_readCount = 0;
    // Bytes written to the line since it opened, and of them those told as
    // sent on.
    qint64 m_outHanded = 0;
    qint64 m_outTold = 0;
    // The line does not raise its receive event again while its handler
    // runs: what came meanwhile is announced once the handler has returned.
    ReadAnnouncer m_reader{[this] { raiseReceive(); }, [this] { return qint64(InBufferCount()); }};
};

} // namespace qor
