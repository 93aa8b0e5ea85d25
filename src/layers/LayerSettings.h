// Where the layers read their settings and learn of a pending start or stop
// request. The configuration store and the main window plug themselves in at
// start; tests plug in a table of values. Without a reader every setting is
// missing, without a stop source no request is pending.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace qor {

class ObjPropertyCol;

class LayerSettings
{
public:
    // The value of one attribute of a configuration node, nullopt when the
    // node or the attribute is missing.
    using Reader = std::function<std::optional<QString>(const QString &xmlPath, const QString &attrName)>;
    // The main window's pending start and stop request bits, 0 when none.
    using StopSource = std::function<qint32()>;

    static void setReader(Reader reader);
    static void setStopSource(StopSource source);

    // The attribute's value. A missing one raises 0x8004008D "Attribute not
    // found in ..." unless noError, which gives the zero-length text.
    static QString read(const QString &xmlPath, const QString &attrName, bool noError = false);
    static bool exists(const QString &xmlPath, const QString &attrName);
    // A required whole number; text that is none raises a type error.
    static qint64 readNumber(const QString &xmlPath, const QString &attrName);

    static qint32 startStopReq();
};

// The object's name (the collection's ObjName item) and its layer nodes.
QString LayerObjName(const ObjPropertyCol &col);
QString LayerProtPath(const ObjPropertyCol &col);
QString LayerCommPath(const ObjPropertyCol &col);

} // namespace qor
