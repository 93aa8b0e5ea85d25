// The texts of link states, transport states, query types and serial-port
// events, as the monitor and the log show them.
#pragma once

#include "core/Variant.h"

#include <QString>

namespace qor {

// The link state of a driver and of its controller.
enum LinkStateEnum : qint32 {
    LinkAlive = 0,
    LinkAliveReq = -1,
    LinkStart = -2,
    LinkStartReq = -3,
    LinkEnd = -4,
    LinkEndReq = -5,
    LinkProtFail = -6,
    LinkCommOn = -7,
    LinkCommOff = -8,
};

// "Alive" ... "CommOff"; "UnDef" for any other value. The value is compared
// as a number.
QString LinkStateToStr(const Variant &state);
// "Sync", "Asyn", "Off", "Disbl"; "UnDef" for any other value.
QString CommStateToStr(const Variant &state);
// "SetQuery", "AddQuery", "SubQuery", "RefrQuery"; "UnDef" otherwise.
QString QueryModeToStr(qint32 queryType);
// The serial-port control's event and error names ("comEvSend",
// "comFrameErr", ...); the empty text for any other code.
QString CommEventToStr(qint16 eventCode);

} // namespace qor
