// Settings and stop requests as the layers see them.
#include "layers/LayerSettings.h"

#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"
#include "monitor/MonHooks.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

namespace qor {

namespace {
// Holds the plugged-in reader; while it is empty, values come from the configuration store. The
// static lives inside the function, so it is built at first use even when another file's start-up
// code calls setReader.
LayerSettings::Reader &reader()
{
    static LayerSettings::Reader r;
    return r;
}
quint64 &readerChanges()
{
    static quint64 count = 0;
    return count;
}
std::optional<QString> lookUp(const QString &xmlPath, const QString &attrName)
{
    // An empty path or name counts as a missing attribute, and neither the reader nor the store is
    // asked.
    if (xmlPath.isEmpty() || attrName.isEmpty())
        return std::nullopt;
    if (reader())
        return reader()(xmlPath, attrName);
    // Existence is asked first, so an attribute that is there with empty text still counts as
    // found.
    if (!ConfExist(xmlPath, attrName))
        return std::nullopt;
    return ReadConf(xmlPath, attrName, true);
}
} // namespace

void LayerSettings::setReader(Reader r)
{
    reader() = std::move(r);
    // The count moves after the swap, so a layer that sees a new revision reads from the new
    // reader.
    changed();
}

quint64 LayerSettings::revision()
{
    // Both counts only grow, so their sum moves whenever either does.
    return GetConfDoc().revision() + readerChanges();
}

void LayerSettings::changed()
{
    ++readerChanges();
}

QString LayerSettings::read(const QString &xmlPath, const QString &attrName, bool noError)
{
    // A value that is present but empty is returned as it is; only nullopt counts as missing.
    if (std::optional<QString> value = lookUp(xmlPath, attrName))
        return *value;
    if (noError)
        return QString();
    if (!reader())
        return ReadConf(xmlPath, attrName, false); // raises the store's own error
    throw RaisedError(Xml_Parse, QStringLiteral("XmlConfigModule/ReadConf/"),
                      QStringLiteral("Attribute not found in XmlPath:<%1/%2>").arg(xmlPath, attrName));
}

bool LayerSettings::exists(const QString &xmlPath, const QString &attrName)
{
    return lookUp(xmlPath, attrName).has_value();
}

qint64 LayerSettings::readNumber(const QString &xmlPath, const QString &attrName)
{
    // A missing attribute raises in read(); spaces around the number are dropped before the test.
    const QString text = read(xmlPath, attrName).trimmed();
    const Variant value(text);
    if (!HasNumber(value, true))
        throw RaisedError(System_IncompatibleType, QString(),
                          QStringLiteral("Type mismatch: %1/%2 is \"%3\"").arg(xmlPath, attrName, text));
    // A setting with a fraction is rounded as every numeric text is ("2000.5"
    // is 2000); one beyond 64 bits is an overflow.
    return RoundToIntegerOrOverflow<qint64>(value);
}

void LayerSettings::setStopSource(StopSource source)
{
    SetStartStopReqHook(std::move(source));
}

qint32 LayerSettings::startStopReq()
{
    return MonStartStopReq();
}

QString LayerProtPath(const ObjPropertyCol &col)
{
    return GetProtPath(col);
}

QString LayerCommPath(const ObjPropertyCol &col)
{
    return GetCommPath(col);
}

QString LayerObjName(const ObjPropertyCol &col)
{
    return col.value(QStringLiteral("ObjName")).toString();
}

TimerControl *GetLayerTimer(const QString &name, ObjPropertyCol &col, const QString &source)
{
    // The cast also gives null when the name belongs to a control of another class, so both cases
    // end in the error below.
    auto *timer = qobject_cast<TimerControl *>(AddCtrl(name, TimerControl::ClassId, col));
    if (!timer)
        throw RaisedError(System_IncompatibleType, source, QStringLiteral("Control \"%1\" is no timer").arg(name));
    return timer;
}

qint32 BoundTimerInterval(qint32 ms)
{
    // For example, 0 and -5 give 1000, 1 stays 1 and 70000 gives 65535.
    return ms < 1 ? 1000 : qMin(ms, 65535);
}

} // namespace qor
