// What the layers ask of their surroundings: where they read their settings
// and the timers on their object's window. Settings come from the
// configuration store unless a reader is plugged in (tests plug in a table of
// values). The main window's start and stop requests come through
// MonStartStopReq (monitor/MonHooks.h).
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

    static void setReader(Reader reader);
    // Counts the changes of what the settings read give: it moves with every
    // change of the configuration document, with every plugged-in reader and
    // with every changed(), so a layer may keep a setting it reads on the
    // road until the number moves.
    static quint64 revision();
    // Tells the layers that the values a plugged-in reader gives changed.
    static void changed();

    // The main window's start and stop requests: these forward to the
    // monitor's hook (SetStartStopReqHook, MonStartStopReq).
    using StopSource = std::function<qint32()>;
    static void setStopSource(StopSource source);
    static qint32 startStopReq();

    // The attribute's value. A missing one raises 0x8004008D "Attribute not
    // found in ..." (the store's ReadConf error) unless noError, which gives
    // the zero-length text.
    static QString read(const QString &xmlPath, const QString &attrName, bool noError = false);
    static bool exists(const QString &xmlPath, const QString &attrName);
    // A required whole number; text that is none raises a type error.
    static qint64 readNumber(const QString &xmlPath, const QString &attrName);
};

class TimerControl;

// The object's name: the collection's ObjName item.
QString LayerObjName(const ObjPropertyCol &col);
// Its framing and transport nodes (the store's GetProtPath, GetCommPath).
QString LayerProtPath(const ObjPropertyCol &col);
QString LayerCommPath(const ObjPropertyCol &col);
// The timer control of that name on the object's window, made when missing.
// Raises when the window is missing or the name holds another control; the
// source names the caller ("Class/Procedure/").
TimerControl *GetLayerTimer(const QString &name, ObjPropertyCol &col, const QString &source);
// A check interval in milliseconds: 1000 below 1, at most 65535.
qint32 BoundTimerInterval(qint32 ms);

} // namespace qor
