// The serial-port class of the extension component: the serial-port control
// as an object of its own (not a control on a window), selected by a port
// name "COM<n>" and reporting the component's version. On this system the
// component is part of the program, so it is always present and current.
#pragma once

#include "transports/CommPortControl.h"

namespace qor {

class Qor5ComExClass : public CommPortControl
{
    Q_OBJECT
public:
    explicit Qor5ComExClass(QObject *parent = nullptr);

    QString Version() const;
    QString PortName() const { return QStringLiteral("COM%1").arg(CommPort()); }
    // "COM" followed by the port number; raises Config_InvValue_CommPort for
    // any other name.
    void setPortName(const QString &name);

    // The version that new objects report (the component's own by default);
    // an empty text restores it.
    static void setReportedVersion(const QString &version);
};

} // namespace qor
