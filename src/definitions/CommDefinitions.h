// The transport node of an object (./QOR5/<ObjName>/COMM): the choice of its
// transport among those its interface type allows, the per-type fixed port
// and defaults, "CheckState", the items of the chosen transport with the
// port-in-use check across objects, the creation of the transport through
// the transport factory, and the removal of nodes of transports no longer
// configured.
#pragma once

#include <QString>

#include <memory>

namespace qor {

class CommMainClass;
class ConfDeclarer;
class DefinitionRun;
class ObjPropertyCol;

// The working values of one transport node declaration, handed to the
// transport's block.
struct CommNodeRun
{
    CommNodeRun(DefinitionRun &definitionRun, bool byLibrary, const QString &name)
        : run(definitionRun), library(byLibrary), objName(name), side(name.left(3))
    {
    }

    DefinitionRun &run;
    bool library;        // the configuration-definition library declares
    QString objName;
    QString side;        // "QOR" or "PMS"
    qint32 objNum = 0;
    qint32 slot = 0;     // the object's slot of the port-use table
    QString commPath;    // the transport node
    QString layer1;      // the configured transport name
    QString layerPath;   // the layer node: layer1 with "/" as "_"
    QString fktLogo;
    qint32 fixedPort = 0;
    QString checkStateDef = QStringLiteral("Y");
    QString serialParamDef = QStringLiteral("9600,N,8,1");
    qint32 result = 0;
};

// Stores the object's port-use key in its slot and runs the port-in-use
// check of the port attribute (by default "Port" of the transport node) with
// the reset value; a collision is raised when the run raises (the check
// raises a colliding default itself). Returns the check's result.
qint32 CheckNodePorts(CommNodeRun &node, const QString &key, const QString &resetValue, bool secret = false,
                      const QString &path = QString(), const QString &attribute = QStringLiteral("Port"));

// Declares a password item: a plain stored value is enciphered first, so
// that neither the configuration nor the item's definition holds it in
// clear; the value is stored enciphered and shown masked.
qint32 DeclareSecretItem(DefinitionRun &run, const QString &value, const QString &name, const QString &path,
                         qint32 kind, const QString &help);

// Declares the "Port" item of a transport that names a server with its
// credentials ("address|user|password", CredentialPort.h): the password part
// is kept enciphered and the value shown masked. Returns the plain value.
QString DeclareCredentialPort(CommNodeRun &node, const QString &placeholder, const QString &help);

// Declares the transport node of the collection's "ObjName" and creates its
// transport. Returns the result of the last recorded declaration or check.
// A configured name that the type does not allow is replaced by the default,
// the node's old settings are dropped and Config_InvValue is raised. A
// transport whose class is not entered in the factory raises Comm_Global
// after the declarations; a name without a transport block creates nothing.
// Errors leave with the source "DefObjCol/DefCommObject" and no transport.
qint32 DefCommObject(std::unique_ptr<CommMainClass> &poComm, ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm,
                     QString &psErrDesc, bool pbRaiseErr);

// The same declarations without creating a transport, for the
// configuration-definition library.
qint32 DeclareCommObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc,
                         bool pbRaiseErr);

// The fixed port of an interface type on object n (0 for none); the node
// PARSE/LUDRA of the object may shift the Ludra link's port.
qint32 FixedPortOf(const QString &fktLogo, qint32 objNum, const QString &objName);

} // namespace qor
