// The extension component's serial-port class.
#include "transports/Qor5ComExClass.h"

#include "core/ComExVersion.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {
QString &reportedVersion()
{
    static QString v;
    return v;
}
} // namespace

Qor5ComExClass::Qor5ComExClass(QObject *parent) : CommPortControl(QStringLiteral("Qor5ComExClass"), parent) {}

QString Qor5ComExClass::Version() const
{
    return reportedVersion().isEmpty() ? GetComExVersion() : reportedVersion();
}

void Qor5ComExClass::setPortName(const QString &name)
{
    bool ok = false;
    const int number = name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ? name.mid(3).toInt(&ok) : 0;
    if (!ok || number < 1 || number > 32767)
        throw RaisedError(Config_InvValue_CommPort, QStringLiteral("Qor5ComExClass/PortName"),
                          QStringLiteral("Invalid port name: \"%1\"").arg(name));
    setCommPort(qint16(number));
}

void Qor5ComExClass::setReportedVersion(const QString &version)
{
    reportedVersion() = version;
}

} // namespace qor
