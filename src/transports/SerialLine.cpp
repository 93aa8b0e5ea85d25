// The serial line over QSerialPort.
#include "transports/SerialLine.h"

#include <QSerialPort>
#include <QStringList>
#include <QTimer>

namespace qor {

// Settings text such as "9600,N,8,1" is parsed into plain values, which the line object puts on a
// QSerialPort once the device is open. The port's signals and a timer that polls DSR all come out
// as number codes through one callback. Parsing fills a local copy, so a rejected text leaves the
// caller's settings untouched.
bool ParseSerialSettings(const QString &text, SerialLineSettings &out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    SerialLineSettings s;
    bool ok = false;
    s.baudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baudRate <= 0)
        return false;
    const QString parity = parts[1].trimmed().toUpper();
    // The length check comes first because contains() alone would also accept an empty field or a
    // run of letters such as "NE".
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return false;
    s.parity = char(parity[0].unicode());
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    const QString stop = parts[3].trimmed();
    // Stop bits are kept in tenths, so that 1.5 fits a whole number as 15.
    if (stop == QLatin1String("1"))
        s.stopBits = 10;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = 15;
    else if (stop == QLatin1String("2"))
        s.stopBits = 20;
    else
        return false;
    out = s;
    return true;
}

namespace {

class QtSerialLine : public SerialLine
{
public:
    QtSerialLine()
    {
        QObject::connect(&m_port, &QSerialPort::readyRead, [this] { raise(2); });
        QObject::connect(&m_port, &QSerialPort::bytesWritten, [this] { raise(1); });
        QObject::connect(&m_port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError error) {
            // Qt reports no framing or parity errors of its own; a failed
            // read means lost data.
            if (error == QSerialPort::ReadError)
                raise(1006);
        });
        // QSerialPort has no signal for a DSR change, so the pin is polled. A pulse that starts
        // and ends between two ticks goes unseen.
        m_dsrWatch.setInterval(100);
        QObject::connect(&m_dsrWatch, &QTimer::timeout, [this] {
            const bool now = dsr();
            if (now != m_lastDsr) {
                m_lastDsr = now;
                raise(4);
            }
        });
    }

    bool open(const QString &device, const SerialLineSettings &s, QString *error) override
    {
        m_port.setPortName(device);
        if (!m_port.open(QIODevice::ReadWrite)) {
            if (error)
                *error = m_port.errorString();
            return false;
        }
        m_port.setBaudRate(s.baudRate);
        m_port.setDataBits(QSerialPort::DataBits(s.dataBits));
        switch (s.parity) {
        case 'E':
            m_port.setParity(QSerialPort::EvenParity);
            break;
        case 'O':
            m_port.setParity(QSerialPort::OddParity);
            break;
        case 'M':
            m_port.setParity(QSerialPort::MarkParity);
            break;
        case 'S':
            m_port.setParity(QSerialPort::SpaceParity);
            break;
        default:
            m_port.setParity(QSerialPort::NoParity);
        }
        m_port.setStopBits(s.stopBits == 20   ? QSerialPort::TwoStop
                           : s.stopBits == 15 ? QSerialPort::OneAndHalfStop
                                              : QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        // The pin's level at opening is the starting point, so only a later change raises event 4.
        m_lastDsr = dsr();
        m_dsrWatch.start();
        return true;
    }
    void close() override
    {
        // A closed port reads as DSR off, so a tick after the close could report a change the pin
        // never made.
        m_dsrWatch.stop();
        m_port.close();
    }
    bool isOpen() const override { return m_port.isOpen(); }
    void setDtr(bool on) override { m_port.setDataTerminalReady(on); }
    void setRts(bool on) override { m_port.setRequestToSend(on); }
    bool dsr() const override
    {
        // Asking a closed QSerialPort for its pins sets an error on it, hence the open check
        // first.
        return m_port.isOpen() && (m_port.pinoutSignals() & QSerialPort::DataSetReadySignal);
    }
    qint64 bytesAvailable() const override { return m_port.bytesAvailable(); }
    qint64 bytesToWrite() const override { return m_port.bytesToWrite(); }
    QByteArray read(qint64 maxBytes) override { return m_port.read(maxBytes); }
    bool write(const QByteArray &bytes) override
    {
        // Handed to the system at once, not with the next turn of the event
        // loop: what the program reports as sent is not lost with its memory.
        const bool whole = m_port.write(bytes) == bytes.size();
        // flush() passes on what the system takes without blocking; bytesToWrite() still counts
        // the rest. The result only tells that Qt accepted all the bytes.
        m_port.flush();
        return whole;
    }

private:
    void raise(qint16 code)
    {
        if (onEvent)
            onEvent(code);
    }

    // Mutable because pinoutSignals() is not const, while dsr() is.
    mutable QSerialPort m_port;
    QTimer m_dsrWatch;
    bool m_lastDsr = false;
};

} // namespace

std::unique_ptr<SerialLine> CreateQtSerialLine()
{
    return std::make_unique<QtSerialLine>();
}

} // namespace qor
