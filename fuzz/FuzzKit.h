// What the fuzz targets share: the input as text, a configuration that the
// link drivers read, the virtual event loop, a prompt that never blocks, a
// sink that drops what the layers raise, and the one link driver stage.
#pragma once

#include "core/ObjPropertyCol.h"
#include "layers/ParseMainClass.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace qorfuzz {

// The bytes as UTF-8 text, and as device bytes (one character per byte).
QString Utf8Text(const std::uint8_t *data, std::size_t size);
QString DeviceText(const std::uint8_t *data, std::size_t size);

// The input cut at every NUL byte: a sequence of messages.
QStringList Messages(const QString &text);

// Once per run: the virtual event loop, the silent prompt and the
// configuration of the link objects (QOR1/PMS1 Kova, QOR2/PMS2 XML, PMS3
// Ludra, and FBMP, FBSC, FFDX, FHDX, FBLK, FSTD, FISO, FVXC, FN, FTCP, FNKT and FRC2
// with one framing each) opened as
// the program's.
void Prepare();
// Runs what is due on the virtual clock within ms, so nothing an input left
// waits into the next input.
void Settle(int ms);

// Counts what a layer raises and keeps none of it.
class DropSink : public qor::ParseMainEvents
{
public:
    void OnSend(const QString &psBuffer, qint32 &, const QString &) override { sent += psBuffer.size() > 0; }
    void OnReceived(qor::XmlDocClass *) override { ++received; }
    void OnError(qint32, const QString &, const QString &, const QString &, qint32) override { ++errors; }
    void OnMonDisplay(qint32, const qor::Variant &) override { ++lines; }

    int sent = 0, received = 0, errors = 0, lines = 0;
};

// One driver of an object wired as the link controller wires it, fed the
// messages of an input: a message whose first character is odd is sent (the
// rest is an action document), any other is received as the peer's record.
template<class Driver>
void DriveLink(const QString &objName, const QStringList &messages)
{
    qor::ObjPropertyCol col;
    QObject form;
    form.setProperty("LinkState", qint32(-3));
    col.set(QStringLiteral("ObjName"), objName);
    col.set(QStringLiteral("ObjForm"), qor::Variant::object(&form));
    DropSink sink;
    Driver driver;
    driver.SetParseEvt(&sink);
    if (!driver.Init(col))
        __builtin_trap(); // the stage itself is wrong
    driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
    for (const QString &message : messages) {
        if (message.isEmpty())
            continue;
        if (message.at(0).unicode() & 1) {
            qint32 result = 0;
            driver.Send(message.mid(1), result);
        } else {
            driver.Received(message.mid(1));
        }
    }
    Settle(60000);
    driver.SetParseEvt(nullptr);
}

} // namespace qorfuzz
