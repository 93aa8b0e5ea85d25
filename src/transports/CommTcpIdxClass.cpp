// The placeholder transport of indexed TCP connections.
#include "transports/CommTcpIdxClass.h"

#include "core/ConfStoreHost.h"
#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/RaisedError.h"

namespace qor {

namespace {
const QString Cls = QStringLiteral("CommTcpIdxClass");
} // namespace

CommTcpIdxClass::CommTcpIdxClass(QObject *parent) : CommTransport(Cls, parent) {}

CommTcpIdxClass::~CommTcpIdxClass() = default;

bool CommTcpIdxClass::Init(ObjPropertyCol &poComm)
{
    miCommState = CommOff;
    miAllowState = CommOff;
    m_col = &poComm;
    try {
        const QString objName = ObjName();
        const QString side = objName.left(3);
        const QString comm = CommPath();
        QString warning;
        for (qint32 i = 0;; ++i) {
            QString name;
            ReadConfItem(GetRootPath() + QStringLiteral("/*"), i, name);
            if (name.isEmpty())
                break;
            if (name.startsWith(side) && name != objName) {
                warning = QStringLiteral("-->Warning: Multi-") + side + QStringLiteral(" configuration in \"")
                          + ConfStoreHost::current().configXmlName() + QStringLiteral("\" detected!") + QStringLiteral(" Only one ")
                          + side + QStringLiteral("-Object is recommended in case of usage Layer1=\"")
                          + LayerSettings::read(comm, QStringLiteral("Layer1")) + QLatin1Char('"');
                break;
            }
        }
        if (!warning.isEmpty())
            OnMonDisplay(MonMessLvl1, QStringLiteral("Init ") + Cls + warning);
        OnMonDisplay(MonMessLvl3, QStringLiteral("Init ") + Cls + QStringLiteral(" & (")
                                      + LayerSettings::read(comm, QStringLiteral("Port")) + QLatin1Char(':')
                                      + LayerSettings::read(comm, QStringLiteral("Param")) + QStringLiteral(")-->done"));
    } catch (const RaisedError &e) {
        ReportInitError(e);
    }
    return true;
}

bool CommTcpIdxClass::CommAllow(qint16 piState)
{
    if (piState == miAllowState)
        return true;
    try {
        miAllowState = piState;
        NotifyCommState(piState);
        return true;
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/CommAllow/") + e.source(), e.description(),
                QStringLiteral("CommAllow:\"") + CommStateToStr(int(piState)) + QStringLiteral("\" unsuccessful!"), -1);
        return false;
    }
}

bool CommTcpIdxClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    OnSend(psBuffer, piResult, psMonBuffer);
    return true;
}

qint16 CommTcpIdxClass::State() const
{
    NotifyCommState(miAllowState);
    return miAllowState;
}

bool CommTcpIdxClass::GetNextId(const QString &, Variant &)
{
    return true;
}

bool CommTcpIdxClass::Query(const QString &, qint32, qint32, const Variant &)
{
    return true;
}

bool CommTcpIdxClass::NextRec(qint32)
{
    return true;
}

bool CommTcpIdxClass::PostSimple(QObject *, qint32, QObject *)
{
    return true;
}

} // namespace qor
