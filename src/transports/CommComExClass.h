// The serial-port transport over the extension component ("COMEx"): the
// serial-port transport for ports 1 to 128, talking to the port through the
// component's serial-port class instead of a control on the window. Init
// warns when the component is older than the transports accept; a closing
// CommAllow while the objects are being unloaded releases the component.
#pragma once

#include "transports/CommComClass.h"

#include <memory>

namespace qor {

class Qor5ComExClass;

class CommComExClass : public CommComClass
{
    Q_OBJECT
public:
    explicit CommComExClass(QObject *parent = nullptr);
    ~CommComExClass() override;

protected:
    CommPortControl *ObtainPort(ObjPropertyCol &poComm) override;
    void CheckPort() override;
    void ShowSerialInitLine(const QString &commPath) override;
    void AfterClose() override;

private:
    std::unique_ptr<Qor5ComExClass> m_component;
};

} // namespace qor
