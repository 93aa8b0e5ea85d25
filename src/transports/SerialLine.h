// A serial line as the serial-port control drives it: open with line
// settings, the modem lines DTR, RTS and DSR, and bytes in and out. Events of
// the line come back as the control's event codes (2 data arrived, 4 DSR
// changed, 1001 to 1010 line errors). The program uses QtSerialLine; tests
// put a scripted line in its place.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace qor {

struct SerialLineSettings
{
    qint32 baudRate = 9600;
    char parity = 'N'; // N, E, O, M, S
    qint32 dataBits = 8;
    qint32 stopBits = 10; // tenths: 10, 15 or 20
};

// Parses "[BaudRate],[Parity],[DataBits],[StopBits]" ("9600,N,8,1");
// false for a text that is none.
bool ParseSerialSettings(const QString &text, SerialLineSettings &out);

class SerialLine
{
public:
    virtual ~SerialLine() = default;

    // False with a reason when the device cannot be opened.
    virtual bool open(const QString &device, const SerialLineSettings &settings, QString *error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    virtual bool dsr() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual bool write(const QByteArray &bytes) = 0;
    // Bytes written that the system has not taken yet; each time it takes
    // some, the line raises event 1.
    virtual qint64 bytesToWrite() const { return 0; }

    // Raised with the control's event code.
    std::function<void(qint16)> onEvent;
};

// The line over QSerialPort. DSR changes are found by looking at the line
// every 100 ms while it is open.
std::unique_ptr<SerialLine> CreateQtSerialLine();

} // namespace qor
