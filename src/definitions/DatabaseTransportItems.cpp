// Simulated and PMS-database transport items.
#include "definitions/DatabaseTransportItems.h"

#include "xml/XmlConfigModule.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionRun.h"
#include "definitions/PortUseTable.h"
#include "definitions/TcpTransportItems.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

namespace qor {

namespace {

RaisedError notANumber(const QString &what, const QString &text)
{
    return RaisedError(Config_InvValue, QString(),
                       what + QStringLiteral(" \"") + text + QStringLiteral("\" is no number"));
}

// The numbers of the global database connections, in document order.
QList<Variant> globalConnectionNumbers()
{
    const QString prefix = QStringLiteral("GlobalDbsConnect");
    QList<Variant> numbers;
    for (const QString &name : NodeChildNames(GetGeneralPath())) {
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        const int number = name.mid(prefix.size()).toInt(&ok);
        if (!ok)
            throw notANumber(QStringLiteral("The connection number of"), name);
        numbers.append(Variant(number));
    }
    return numbers;
}

void declareWorkstationChannel(CommNodeRun &node)
{
    DefinitionRun &run = node.run;
    const QString &path = node.layerPath;
    const QList<Variant> yesNo = TextValues({QStringLiteral("Y"), QStringLiteral("N")});
    run.item(yesNo, QStringLiteral("MsqTcpDns"), path, 0x12,
             QStringLiteral("PMS/TCP connection by ComputerName(\"Y\") or auto choose IP-Address(\"N\")"),
             QStringLiteral("N"));
    const QString dns = ReadConf(path, QStringLiteral("MsqTcpDns"));
    bool numeric = false;
    dns.toDouble(&numeric);
    if (dns == QStringLiteral("N") || numeric) {
        QList<Variant> values = yesNo;
        QString tip = QStringLiteral("PMS/TCP connection by ComputerName=\"Y\", auto choose IP-Address=\"N\" or set "
                                     "index to force usage of Local-IP: ");
        const QStringList addresses = LocalIpAddresses(6);
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            values.append(Variant(QString::number(i)));
            if (i > 0)
                tip += QStringLiteral("; ");
            tip += addresses.at(i) + QStringLiteral("=\"") + QString::number(i) + u'"';
        }
        run.item(values, QStringLiteral("MsqTcpDns"), path, 0x12, tip, QStringLiteral("N"), Variant(), Variant(),
                 false, ResultUse::Ignored);
    }

    DeclareTcpListenItems(node, true);
    const qint32 first = 5501 + 10 * (node.objNum - 1);
    QList<Variant> ports = {Variant(0)};
    for (int j = 0; j < 10; ++j)
        ports.append(Variant(first + j));
    qint64 defaultPort = first;
    const QString servPath = GetParsePath(node.objName) + QStringLiteral("/SERV");
    if (ConfExist(servPath, QStringLiteral("QorNum"))) {
        const QString text = ReadConf(servPath, QStringLiteral("QorNum"));
        const std::optional<double> qorNum = Variant(text).numericForm();
        if (!qorNum || text.trimmed().isEmpty())
            throw notANumber(QStringLiteral("The QorNum of ") + servPath, text);
        // Rounded half to even; a sum beyond 64 bits is the overflow error,
        // which ends the definition as a QorNum that is no number does.
        defaultPort = RoundToIntegerOrOverflow<qint64>(first - 1 + *qorNum);
    }
    run.item(ports, QStringLiteral("MsqTcpPort"), path, 0x12,
             QStringLiteral("The TcpIP-PortNumber --> set to \"0\" to use MSMQ or to the used port number for TCPMQ "
                            "(usual 5501...5999)"),
             Variant(defaultPort), 0, 65535, false, ResultUse::Ignored);
    CheckNodePorts(node, QStringLiteral("TCP") + ReadConf(path, QStringLiteral("MsqTcpPort")),
                   QString::number(defaultPort), false, path, QStringLiteral("MsqTcpPort"));

    // The message queues live on the broker of each computer; this
    // computer's login there decides which queues it may read and write.
    if (ReadConf(path, QStringLiteral("MsqTcpPort"), true).trimmed() == QLatin1String("0")) {
        run.item({Variant(1883)}, QStringLiteral("MsqBrokerPort"), path, 0x12,
                 QStringLiteral("The TcpIP-PortNumber of the message-queue broker on every computer (usual 1883)"),
                 Variant(1883), 1, 65535, false, ResultUse::Ignored);
        run.item(TextValues({QString()}), QStringLiteral("MsqBrokerUser"), path, 0x12,
                 QStringLiteral("The login of this computer on the message-queue brokers"), QString());
        DeclareSecretItem(run, QString(), QStringLiteral("MsqBrokerPwd"), path, 0x12,
                          QStringLiteral("The password of this computer on the message-queue brokers"));
    }
}

} // namespace

void DefSimItems(CommNodeRun &node)
{
    node.run.item(TextValues({QStringLiteral("SIM")}), QStringLiteral("Port"), node.commPath, 0x14,
                  QStringLiteral("Attribute \"Port\" is not supported by Layer1=\"SIM\""), QStringLiteral("SIM"));
    // The simulated transport occupies nothing: its key is kept unchecked.
    PortUseTable::instance().setKey(node.slot, QStringLiteral("SIM") + ReadConf(node.commPath, QStringLiteral("Port")));
    node.result = node.run.item(TextValues({QStringLiteral("SIM")}), QStringLiteral("Param"), node.commPath, 0x14,
                                QStringLiteral("Attribute \"Param\" is not supported by Layer1=\"SIM\""),
                                QStringLiteral("SIM"));
}

void DefDbsItems(CommNodeRun &node)
{
    DefinitionRun &run = node.run;
    run.folder(QStringLiteral("DBS"), node.layerPath, QStringLiteral("The special \"DBS\" Communication layer setup"));
    run.item(TextValues({QStringLiteral("GlobalDbsConnect")}), QStringLiteral("Port"), node.commPath, 0x14,
             QStringLiteral("The type of the DataBase connect --> set this allways to \"GlobalDbsConnect\""),
             QStringLiteral("GlobalDbsConnect"), Variant(), Variant(), true);
    const QList<Variant> connections = globalConnectionNumbers();
    if (!connections.isEmpty()) {
        run.item(connections, QStringLiteral("Param"), node.commPath, 0x14,
                 QStringLiteral("The available GlobalDbsConnects --> set this to one of the suggested values"),
                 connections.first(), Variant(), Variant(), true);
    }
    run.item(TextValues({QStringLiteral("Y"), QStringLiteral("N")}), QStringLiteral("DbsDebugMode"), node.layerPath,
             0x12,
             QStringLiteral("Enable the Morvane*.Dll LogFiles --> set the path for the Morvane*.Log files in "
                            "\"MorvaneY6/Setup/Configuration/Global Settings/Miscellaneous/4 Workstation/Y6 Log "
                            "Directories\""),
             QStringLiteral("N"), Variant(), Variant(), true);
    declareWorkstationChannel(node);
    node.result = DeclareSecretItem(run, QString(), QStringLiteral("PmsUserPwd"), node.layerPath, 0x12,
                                    QStringLiteral("The \"PMS User Password\" property  --> set this to the configured "
                                                   "password of the related PMS interface user (can be left Empty "
                                                   "for Terpa6 < Y6.11)"));
}

} // namespace qor
