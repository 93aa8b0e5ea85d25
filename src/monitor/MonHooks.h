// What the monitor asks of the program around it without depending on it:
// the default interface type of an object's side (the catalogue lives in a
// library above the monitor) and the main window's start and stop requests.
// The program installs both at start; without them the monitor falls back to
// the types "SIM" and "KOVA" and to no request.
#pragma once

#include <QString>
#include <functional>

namespace qor {

// The default interface type code of an object of the side "QOR" or "PMS".
using DefFktLogoHook = std::function<QString(const QString &side)>;
// An empty hook restores the fallback.
void SetDefFktLogoHook(DefFktLogoHook hook);
// The installed hook's answer; else "SIM" for "QOR" and "KOVA" otherwise.
QString MonDefFktLogo(const QString &side);

// The main window's start and stop request bits.
using StartStopReqHook = std::function<qint32()>;
void SetStartStopReqHook(StartStopReqHook hook);
// The installed hook's answer; 0 without one.
qint32 MonStartStopReq();
// The request bit that asks for a restart of the objects.
inline constexpr qint32 StartStopReqRestart = 4;

} // namespace qor
