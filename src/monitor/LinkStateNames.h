// The names of the transport and link states that the monitor's state panels
// show.
#pragma once

#include <QString>

namespace qor {

// -3 "Disbl", -2 "Off", -1 "Asyn", 0 "Sync"; "UnDef" for any other value.
QString CommStateToStr(qint32 commState);
// 0 "Alive", -1 "AliveReq", -2 "Start", -3 "StartReq", -4 "End", -5 "EndReq",
// -6 "ProtFail", -7 "CommOn", -8 "CommOff"; "UnDef" for any other value.
QString LinkStateToStr(qint32 linkState);

} // namespace qor
