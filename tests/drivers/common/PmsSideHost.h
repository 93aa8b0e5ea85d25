// The main window's side of an object in the link tests of the drivers:
// records the XML each message that goes to the PMS side carries.
#pragma once

#include "controller/ControllerHost.h"
#include "xml/XmlDocClass.h"

#include <QStringList>

namespace qortest {

class PmsSideHost : public qor::HeadlessControllerHost
{
public:
    void QorOnComm(qor::XmlDocClass &poXml, const qor::Variant &) override { toPms.append(poXml.Xml(false)); }
    QStringList toPms;
};

} // namespace qortest
