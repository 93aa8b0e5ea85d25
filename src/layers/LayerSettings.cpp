// Settings and stop requests as the layers see them.
#include "layers/LayerSettings.h"

#include "core/ObjPropertyCol.h"
#include "monitor/QorErrorModule.h"
#include "monitor/RaisedError.h"

namespace qor {

namespace {
LayerSettings::Reader &reader()
{
    static LayerSettings::Reader r;
    return r;
}
LayerSettings::StopSource &stopSource()
{
    static LayerSettings::StopSource s;
    return s;
}
std::optional<QString> lookUp(const QString &xmlPath, const QString &attrName)
{
    if (!reader() || xmlPath.isEmpty() || attrName.isEmpty())
        return std::nullopt;
    return reader()(xmlPath, attrName);
}
} // namespace

void LayerSettings::setReader(Reader r)
{
    reader() = std::move(r);
}

void LayerSettings::setStopSource(StopSource source)
{
    stopSource() = std::move(source);
}

QString LayerSettings::read(const QString &xmlPath, const QString &attrName, bool noError)
{
    if (std::optional<QString> value = lookUp(xmlPath, attrName))
        return *value;
    if (noError)
        return QString();
    throw RaisedError(Xml_Parse, QStringLiteral("XmlConfigModule/ReadConf/"),
                      QStringLiteral("Attribute not found in XmlPath:<%1/%2>").arg(xmlPath, attrName));
}

bool LayerSettings::exists(const QString &xmlPath, const QString &attrName)
{
    return lookUp(xmlPath, attrName).has_value();
}

qint64 LayerSettings::readNumber(const QString &xmlPath, const QString &attrName)
{
    const QString text = read(xmlPath, attrName).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        throw RaisedError(System_IncompatibleType, QString(),
                          QStringLiteral("Type mismatch: %1/%2 is \"%3\"").arg(xmlPath, attrName, text));
    return value;
}

qint32 LayerSettings::startStopReq()
{
    return stopSource() ? stopSource()() : 0;
}

QString LayerObjName(const ObjPropertyCol &col)
{
    return col.value(QStringLiteral("ObjName")).toString();
}

QString LayerProtPath(const ObjPropertyCol &col)
{
    return QStringLiteral("./QOR5/") + LayerObjName(col) + QStringLiteral("/PROT");
}

QString LayerCommPath(const ObjPropertyCol &col)
{
    return QStringLiteral("./QOR5/") + LayerObjName(col) + QStringLiteral("/COMM");
}

} // namespace qor
