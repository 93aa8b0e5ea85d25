// Names of the workstation states.
#include "qorbusi/BusiStateTexts.h"

namespace qor::busi {

QString LinkStateToStr(qint32 linkState)
{
    switch (linkState) {
    case LinkEnd:
        return QStringLiteral("LinkEnd");
    case LinkStart:
        return QStringLiteral("LinkStart");
    case LinkAlive:
        return QStringLiteral("LinkAlive");
    default:
        return QStringLiteral("UnDef");
    }
}

QString CommStateToStr(qint32 commState)
{
    switch (commState) {
    case CommSync:
        return QStringLiteral("Sync");
    case CommOff:
        return QStringLiteral("Off");
    case CommAsyn:
        return QStringLiteral("Asyn");
    default:
        return QStringLiteral("UnDef");
    }
}

QString MsqTypeToStr(qint32 msqType)
{
    switch (msqType) {
    case MsqTypeMsMq:
        return QStringLiteral("MsMq");
    case MsqTypeTcp:
        return QStringLiteral("TcpMq");
    case MsqTypeDbs:
        return QStringLiteral("DbsMq");
    default:
        return QStringLiteral("UnDef");
    }
}

} // namespace qor::busi
