// The serial-port transport over the extension component.
#include "transports/CommComExClass.h"

#include "core/ComExVersion.h"
#include "core/CommandLine.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "transports/Qor5ComExClass.h"

namespace qor {

namespace {
const QString ClassName = QStringLiteral("CommComExClass");
} // namespace

CommComExClass::CommComExClass(QObject *parent)
    : CommComClass(ClassName, SerialKind{QStringLiteral("COMEx"), 128, 0, true}, parent)
{
}

CommComExClass::~CommComExClass()
{
    // The port goes before the pointer to it.
    moCom = nullptr;
    m_component.reset();
}

CommPortControl *CommComExClass::ObtainPort(ObjPropertyCol &)
{
    if (!m_component)
        m_component = std::make_unique<Qor5ComExClass>();
    return m_component.get();
}

void CommComExClass::CheckPort()
{
    QString message;
    if (!CheckComExVer(m_component->Version(), message) && !CheckCmdSwitch(CmdSwitch_Unattended))
        OnError(ComObj_Incompatible, ClassName + QStringLiteral("/Init"), message,
                QStringLiteral("Update the Qor5ComEx.dll or press \"Retry\" to ignore on own risk!"), 53);
}

void CommComExClass::ShowSerialInitLine(const QString &commPath)
{
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommComExClass(V%1/%2:%3)-->done")
                                  .arg(m_component ? m_component->Version() : QString(),
                                       LayerSettings::read(commPath, QStringLiteral("Port"), true),
                                       LayerSettings::read(commPath, QStringLiteral("Param"), true)));
}

void CommComExClass::AfterClose()
{
    if (LayerSettings::startStopReq() & 8) {
        moCom = nullptr;
        m_component.reset();
    }
}

} // namespace qor
