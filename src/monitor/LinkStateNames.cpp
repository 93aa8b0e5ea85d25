// Names of the transport and link states.
#include "monitor/LinkStateNames.h"

namespace qor {

namespace {

// Indexed by minus the state.
const char *const kCommStates[] = {"Sync", "Asyn", "Off", "Disbl"};
const char *const kLinkStates[] = {"Alive", "AliveReq", "Start", "StartReq", "End",
                                   "EndReq", "ProtFail", "CommOn", "CommOff"};

template<std::size_t N>
QString stateName(const char *const (&names)[N], qint32 state)
{
    if (state > 0 || -qint64(state) >= qint64(N))
        return QStringLiteral("UnDef");
    return QString::fromLatin1(names[-state]);
}

} // namespace

QString CommStateToStr(qint32 commState)
{
    return stateName(kCommStates, commState);
}

QString LinkStateToStr(qint32 linkState)
{
    return stateName(kLinkStates, linkState);
}

} // namespace qor
