// The hooks through which the monitor reaches the program around it.
#include "monitor/MonHooks.h"

namespace qor {

namespace {

// Keeps each installed callback in a function-local static, created at first use, which the
// setters overwrite; the query functions test it at each call and otherwise answer with a
// constant.
DefFktLogoHook &defFktLogoHook()
{
    static DefFktLogoHook hook;
    return hook;
}

StartStopReqHook &startStopReqHook()
{
    static StartStopReqHook hook;
    return hook;
}

} // namespace

void SetDefFktLogoHook(DefFktLogoHook hook)
{
    defFktLogoHook() = std::move(hook);
}

QString MonDefFktLogo(const QString &side)
{
    if (defFktLogoHook())
        return defFktLogoHook()(side);
    // The side is compared in any case, so "qor" gives SIM and an empty side KOVA.
    return side.compare(QLatin1String("QOR"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SIM")
                                                                         : QStringLiteral("KOVA");
}

void SetStartStopReqHook(StartStopReqHook hook)
{
    startStopReqHook() = std::move(hook);
}

qint32 MonStartStopReq()
{
    return startStopReqHook() ? startStopReqHook()() : 0;
}

} // namespace qor
