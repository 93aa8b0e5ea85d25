// Transport node definitions.
#include "definitions/CommDefinitions.h"

#include "actions/CardDataCrypt.h"
#include "core/ObjPropertyCol.h"
#include "core/Rounding.h"
#include "xml/XmlConfigModule.h"
#include "definitions/CredentialPort.h"
#include "definitions/DatabaseTransportItems.h"
#include "definitions/DefinitionRun.h"
#include "definitions/FileTransportItems.h"
#include "definitions/HttpTransportItems.h"
#include "definitions/LayerLists.h"
#include "definitions/PortUseTable.h"
#include "definitions/ReceiveJournalItem.h"
#include "definitions/SerialTransportItems.h"
#include "definitions/StaleNodes.h"
#include "definitions/TcpTransportItems.h"
#include "definitions/TerminalTransportItems.h"
#include "definitions/TransportFactory.h"
#include "definitions/WebServiceTransportItems.h"
#include "layers/CommMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <cmath>
#include <functional>

namespace qor {

namespace {

const QString Source = QStringLiteral("DefCommObject");

using TransportBlock = std::function<void(CommNodeRun &)>;

// The items of a transport class name; an empty block for a transport whose
// items are declared by nobody yet.
TransportBlock blockOf(const QString &className)
{
    if (className == QStringLiteral("TCP/S"))
        return DefTcpServerItems;
    if (className == QStringLiteral("TCP/C") || className == QStringLiteral("TCP/NC"))
        return DefTcpClientItems;
    if (className == QStringLiteral("TCP2"))
        return DefTcp2PortItems;
    if (className == QStringLiteral("COM") || className == QStringLiteral("COMEx"))
        return DefSerialItems;
    if (className == QStringLiteral("FILE"))
        return DefFileItems;
    if (className == QStringLiteral("FTP"))
        return DefFtpItems;
    if (className == QStringLiteral("HTTP"))
        return DefHttpItems;
    if (className == QStringLiteral("OCX_SRP"))
        return DefTerminalItems;
    if (className == QStringLiteral("TCP_IDX"))
        return DefTcpIdxItems;
    if (className == QStringLiteral("SIM"))
        return DefSimItems;
    if (className == QStringLiteral("DBS"))
        return DefDbsItems;
    if (className == QStringLiteral("WCF/S"))
        return DefWcfHostItems;
    if (className == QStringLiteral("WCF/C"))
        return DefWcfClientItems;
    return {};
}

qint32 objectNumber(const QString &objName)
{
    bool ok = false;
    const qint32 number = objName.mid(3).toInt(&ok);
    if (!ok || number < 1 || number > 0x3FFFFFFF)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("The object name \"") + objName + QStringLiteral("\" has no object number"));
    return number;
}

void setTypeDefaults(CommNodeRun &node)
{
    node.fixedPort = FixedPortOf(node.fktLogo, node.objNum, node.objName);
    node.checkStateDef = QStringLiteral("Y");
    node.serialParamDef = QStringLiteral("9600,N,8,1");
    if (node.fktLogo == QStringLiteral("MNS") && node.layer1 == QStringLiteral("TCP/NC"))
        node.checkStateDef = QStringLiteral("N");
    else if (node.fktLogo == QStringLiteral("ZVT"))
        node.serialParamDef = QStringLiteral("9600,N,8,2");
    else if (node.fktLogo == QStringLiteral("PCT") && node.layer1 == QStringLiteral("TCP/S"))
        node.checkStateDef = QStringLiteral("N");
}

void declareCheckState(CommNodeRun &node)
{
    const QString &name = node.layer1;
    const bool onlyYes = (name.left(3) == QStringLiteral("TCP") && name != QStringLiteral("TCP2")
                          && name != QStringLiteral("TCP/NC") && node.checkStateDef == QStringLiteral("Y"))
        || name == QStringLiteral("DBS") || name.left(3) == QStringLiteral("WCF");
    const QStringList values = onlyYes ? QStringList{QStringLiteral("Y")}
                                       : QStringList{QStringLiteral("Y"), QStringLiteral("N")};
    node.result = node.run.item(TextValues(values), QStringLiteral("CheckState"), node.commPath, 0x14,
                                QStringLiteral("The \"CheckState\" property  --> set this to \"Y\" if the port status "
                                               "should be checked (e.g. the HandShake of a RS232 Port)"),
                                node.checkStateDef, Variant(), Variant(), true);
}

qint32 defineComm(std::unique_ptr<CommMainClass> *poComm, ObjPropertyCol &poObjCol, ConfDeclarer &declarer,
                  QString &psErrDesc, bool pbRaiseErr)
{
    psErrDesc.clear();
    if (poComm)
        poComm->reset();
    const QString objName = poObjCol.value(QStringLiteral("ObjName")).toString();
    DefinitionRun run(declarer, psErrDesc, pbRaiseErr, objName);
    CommNodeRun node(run, declarer.policy() == DeclarePolicy::Library, objName);
    try {
        node.objNum = objectNumber(objName);
        node.slot = PortUseTable::SlotOf(node.side, node.objNum);
        PortUseTable::instance().grow(2 * node.objNum);
        node.commPath = GetCommPath(poObjCol);

        run.folder(QStringLiteral("Physical Layer"), node.commPath, QStringLiteral("The Communication layer setup"));

        node.fktLogo = ReadConf(GetParsePath(poObjCol), QStringLiteral("FktLogo"));
        QStringList allowed;
        QString defaultName;
        GetCommLayerList(poObjCol, allowed, defaultName);
        const qint32 layerResult =
            run.item(TextValues(allowed), QStringLiteral("Layer1"), node.commPath, 0x18,
                     QStringLiteral("The physical layer  --> set this to one of the suggested values (default for ")
                         + node.fktLogo + QStringLiteral(" is \"") + defaultName + QStringLiteral("\")"),
                     defaultName, Variant(), Variant(), true, ResultUse::Deferred);
        if (layerResult != 0 && pbRaiseErr)
            throw RaisedError(layerResult, QString(), psErrDesc);
        if (layerResult == Config_InvValue) {
            // A transport the type does not allow: its settings go with it.
            XmlDocClass &doc = GetConfDoc();
            doc.RemoveItemSelection(node.commPath + QStringLiteral("/*"));
            doc.RemoveItemSelection(node.commPath + QStringLiteral("/@*"));
            throw RaisedError(layerResult, QString(), psErrDesc);
        }

        node.layer1 = ReadConf(node.commPath, QStringLiteral("Layer1"));
        node.layerPath = node.commPath + u'/' + QString(node.layer1).replace(u'/', u'_');
        setTypeDefaults(node);
        declareCheckState(node);

        const QString className = TransportClassName(node.layer1, node.side);
        if (const TransportBlock block = blockOf(className))
            block(node);
        DeclareRecJournal(node);

        std::unique_ptr<CommMainClass> transport;
        const TransportCreator *create = className.isEmpty() ? nullptr : TransportFactory::instance().find(className);
        if (poComm && create)
            transport = (*create)();

        RemoveStaleChildNodes(node.commPath, node.layer1);

        if (poComm && !className.isEmpty() && !create) {
            // The call's own error: the text of an earlier repair must not
            // stand in for it.
            psErrDesc = QStringLiteral("No transport class is built yet for the transport \"") + node.layer1
                + QStringLiteral("\" of the object ") + objName;
            throw RaisedError(Comm_Global, QString(), psErrDesc);
        }
        if (poComm)
            *poComm = std::move(transport);
    } catch (...) {
        if (poComm)
            poComm->reset();
        run.rethrow(Source);
    }
    return node.result;
}

} // namespace

qint32 CheckNodePorts(CommNodeRun &node, const QString &key, const QString &resetValue, bool secret,
                      const QString &path, const QString &attribute)
{
    PortUseTable::instance().setKey(node.slot, key);
    const qint32 result = CheckPortInUse(node.slot, resetValue, path.isEmpty() ? node.commPath : path, node.fktLogo,
                                         node.layer1, node.run.errDesc(), attribute, node.library, secret);
    if (result != 0 && node.run.raises())
        throw RaisedError(result, QString(), node.run.errDesc());
    return result;
}

qint32 DeclareSecretItem(DefinitionRun &run, const QString &value, const QString &name, const QString &path,
                         qint32 kind, const QString &help)
{
    ReadConfProtected(path, name, true);
    return run.item(TextValues({value}), name, path, kind, help, value, Variant(), Variant(), false,
                    ResultUse::Examined, ConfValueKind::Secret);
}

QString DeclareCredentialPort(CommNodeRun &node, const QString &placeholder, const QString &help)
{
    // A stored value is protected before its definition records it, and the
    // default the declaration may write is protected after it.
    ReadCredentialPort(node.commPath, QStringLiteral("Port"));
    node.result = node.run.item(TextValues({placeholder}), QStringLiteral("Port"), node.commPath, 0x14, help,
                                placeholder, Variant(), Variant(), false, ResultUse::Examined,
                                ConfValueKind::Masked);
    return ReadCredentialPort(node.commPath, QStringLiteral("Port"));
}

qint32 FixedPortOf(const QString &fktLogo, qint32 objNum, const QString &objName)
{
    if (fktLogo == QStringLiteral("VCT"))
        return 3015;
    if (fktLogo == QStringLiteral("MNS") || fktLogo == QStringLiteral("MNC"))
        return 7777;
    if (fktLogo == QStringLiteral("CAX"))
        return 1550;
    if (fktLogo != QStringLiteral("LUDRA"))
        return 0;
    const QString ludraPath = GetParsePath(objName) + QStringLiteral("/LUDRA");
    if (!ConfExist(ludraPath, QStringLiteral("QorNum")))
        return 5501 + 10 * (objNum - 1);
    const QString text = ReadConf(ludraPath, QStringLiteral("QorNum"));
    const std::optional<double> qorNum = Variant(text).numericForm();
    if (!qorNum || text.trimmed().isEmpty())
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("The QorNum \"") + text + QStringLiteral("\" of ") + ludraPath
                              + QStringLiteral(" is not a number"));
    // Halves go to the even neighbour.
    return RoundToIntegerOrOverflow<qint32>(*qorNum + 5500.0 + 10.0 * (objNum - 1));
}

qint32 DefCommObject(std::unique_ptr<CommMainClass> &poComm, ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm,
                     QString &psErrDesc, bool pbRaiseErr)
{
    return defineComm(&poComm, poObjCol, poPropertyForm, psErrDesc, pbRaiseErr);
}

qint32 DeclareCommObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc,
                         bool pbRaiseErr)
{
    return defineComm(nullptr, poObjCol, poPropertyForm, psErrDesc, pbRaiseErr);
}

} // namespace qor
