// The serial-port control.
#include "transports/CommPortControl.h"

#include "core/CodePage.h"
#include "core/ControlHost.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QPointer>

namespace qor {

const QString CommPortControl::ClassId = QStringLiteral("MsCommLib.MsComm");

namespace {
CommPortControl::LineFactory &lineFactory()
{
    static CommPortControl::LineFactory f;
    return f;
}
CommPortControl::DeviceResolver &deviceResolver()
{
    static CommPortControl::DeviceResolver r;
    return r;
}
const QString Source = QStringLiteral("MsComm/");
} // namespace

void CommPortControl::registerClass()
{
    if (!ControlHost::hasControlClass(ClassId))
        ControlHost::registerControlClass(
            ClassId, [](const QString &name, QObject *parent) { return new CommPortControl(name, parent); });
}

void CommPortControl::setLineFactory(LineFactory factory)
{
    lineFactory() = std::move(factory);
}

void CommPortControl::setDeviceResolver(DeviceResolver resolver)
{
    deviceResolver() = std::move(resolver);
}

QString CommPortControl::DeviceName(qint16 port)
{
    if (deviceResolver())
        return deviceResolver()(port);
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

CommPortControl::CommPortControl(const QString &name, QObject *parent)
    : RuntimeControl(name, ClassId, parent), m_line(lineFactory() ? lineFactory()() : CreateQtSerialLine())
{
    m_line->onEvent = [this](qint16 code) { lineEvent(code); };
}

CommPortControl::~CommPortControl()
{
    if (m_line) {
        m_line->onEvent = {};
        m_line->close();
    }
}

void CommPortControl::setCommPort(qint16 port)
{
    if (PortOpen())
        throw RaisedError(Config_InvValue_CommPort, Source + QStringLiteral("CommPort"),
                          QStringLiteral("Port already open"));
    if (port < 1)
        throw RaisedError(Config_InvValue_CommPort, Source + QStringLiteral("CommPort"),
                          QStringLiteral("Invalid Port Number: %1").arg(port));
    m_commPort = port;
}

void CommPortControl::setDevice(const QString &path)
{
    if (PortOpen())
        throw RaisedError(Config_InvValue_CommPort, Source + QStringLiteral("Device"),
                          QStringLiteral("Port already open"));
    // Only a device node: the setting must never open another kind of file.
    if (!path.isEmpty() && (!path.startsWith(QLatin1String("/dev/")) || path.contains(QLatin1String("/../"))))
        throw RaisedError(Config_InvValue_CommPort, Source + QStringLiteral("Device"),
                          QStringLiteral("Invalid device \"%1\": a serial device below /dev is needed").arg(path));
    m_device = path;
}

void CommPortControl::setSettings(const QString &text)
{
    SerialLineSettings parsed;
    if (!ParseSerialSettings(text, parsed))
        throw RaisedError(Config_InvValue_CommPort, Source + QStringLiteral("Settings"),
                          QStringLiteral("Invalid property value: \"%1\"").arg(text));
    m_settingsText = text;
    m_settings = parsed;
}

void CommPortControl::setDTREnable(bool on)
{
    m_dtr = on;
    if (PortOpen())
        m_line->setDtr(on);
}

void CommPortControl::setRTSEnable(bool on)
{
    m_rts = on;
    if (PortOpen())
        m_line->setRts(on);
}

bool CommPortControl::PortOpen() const
{
    return m_line && m_line->isOpen();
}

void CommPortControl::setPortOpen(bool open)
{
    if (open == PortOpen())
        return;
    // The counts of what went out start again with each opening.
    m_outHanded = 0;
    m_outTold = 0;
    if (!open) {
        m_line->close();
        return;
    }
    QString reason;
    const QString device = m_device.isEmpty() ? DeviceName(m_commPort) : m_device;
    if (!m_line->open(device, m_settings, &reason))
        throw RaisedError(Comm_Connect, Source + QStringLiteral("PortOpen"),
                          QStringLiteral("Port %1 (%2) cannot be opened: %3").arg(m_commPort).arg(device, reason));
    m_line->setDtr(m_dtr);
    m_line->setRts(m_rts);
}

bool CommPortControl::DSRHolding() const
{
    return PortOpen() && m_line->dsr();
}

qint32 CommPortControl::InBufferCount() const
{
    return PortOpen() ? qint32(m_line->bytesAvailable()) : 0;
}

qint64 CommPortControl::OutBufferCount() const
{
    return PortOpen() ? m_line->bytesToWrite() : 0;
}

QString CommPortControl::Input()
{
    if (!PortOpen())
        return QString();
    const qint64 wanted = InputLen > 0 ? InputLen : m_line->bytesAvailable();
    const QByteArray bytes = m_line->read(wanted);
    m_readCount += bytes.size();
    return BytesToDeviceString(bytes);
}

void CommPortControl::Output(const QString &text)
{
    if (!PortOpen())
        throw RaisedError(Comm_Global, Source + QStringLiteral("Output"), QStringLiteral("Port is closed"));
    const QByteArray bytes = DeviceStringToBytes(text);
    if (!m_line->write(bytes))
        throw RaisedError(Comm_Global, Source + QStringLiteral("Output"), QStringLiteral("Write to port failed"));
    m_outHanded += bytes.size();
    tellSent();
}

void CommPortControl::tellSent()
{
    if (!PortOpen())
        return;
    const qint64 sent = m_outHanded - m_line->bytesToWrite();
    if (sent <= m_outTold)
        return;
    const qint64 more = sent - m_outTold;
    m_outTold = sent;
    emit BytesSent(more);
}

void CommPortControl::lineEvent(qint16 code)
{
    if (code == 2) {
        if (RThreshold > 0)
            m_reader.announce();
        return;
    }
    // Not a line event of its own: the system took bytes written.
    if (code == 1) {
        tellSent();
        return;
    }
    m_commEvent = code;
    emit OnComm();
}

void CommPortControl::HandleInput(const std::function<void()> &body)
{
    m_reader.handle([this, &body] { runHandling(body); });
}

void CommPortControl::raiseReceive()
{
    runHandling([this] {
        m_commEvent = 2;
        emit OnComm();
    });
}

void CommPortControl::runHandling(const std::function<void()> &body)
{
    // The handler may delete the control.
    const QPointer<CommPortControl> self(this);
    const qint64 before = receivedCount();
    body();
    if (self && PortOpen() && receivedCount() > before)
        m_reader.noteArrival();
}

qint64 CommPortControl::receivedCount() const
{
    return m_readCount + InBufferCount();
}

} // namespace qor
