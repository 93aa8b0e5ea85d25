// The interface server's rows in IMSQ, ISCH and IACT.
#include "server/SvrQueueTables.h"

#include "actions/ActionViews.h"
#include "core/CryptKeys.h"
#include "core/HostInfo.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/SystemInfo.h"
#include "core/ValueTests.h"
#include "layers/ParseMainClass.h"
#include "server/CommDbsClass.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrSchemaLogic.h"
#include "server/SvrViewSql.h"
#include "transports/TcpSettings.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QHostAddress>

namespace qor {

namespace {

constexpr qint32 SendKeepsParameter = 0x80;
constexpr qint32 TagRsaKeyBase64 = 6;
const QString kSchemaAddedMarker = QStringLiteral("<!--SchemaAddByQorLogic-->\r\n");

// A text as an SQL literal; the texts here are this computer's names.
QString Literal(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool send(CommDbsClass &comm, const QString &statement)
{
    qint32 result = 0;
    return comm.Send(statement, result);
}

bool sendWithParam(CommDbsClass &comm, const QString &param, const QString &statement)
{
    qint32 keep = SendKeepsParameter;
    comm.Send(param, keep);
    return send(comm, statement);
}

QString dbsNode(const QString &objName)
{
    return GetCommPath(ConfObjRef(objName)) + QStringLiteral("/DBS");
}

} // namespace

void SvrQueueTables::WriteImsq(CommDbsClass &comm, qint32 qorNum, const QString &objName, Channel &channel,
                               ParseMainClass &driver, QObject *propertyForm, qint32 lastErrorNum)
{
    const QString node = dbsNode(objName);
    const QString portText = ReadConf(node, QStringLiteral("MsqTcpPort")).trimmed();
    const QString computer = GetClientName(true);
    if (!portText.isEmpty()) {
        bool numeric = false;
        const qint32 port = portText.toInt(&numeric);
        if (numeric && port >= 0 && port <= 65535) {
            channel.port = port;
            const QString dns = ReadConf(node, QStringLiteral("MsqTcpDns")).trimmed();
            bool isIndex = false;
            const qint16 index = qint16(dns.toShort(&isIndex));
            if (dns == QLatin1String("N"))
                channel.name = GetLocalIpAddr(0);
            else if (isIndex)
                channel.name = GetLocalIpAddr(index);
            else
                channel.name = GetHostName(QString());
        }
        if (channel.name.isEmpty())
            channel.name = GetLocalIpAddr(0);
        // A channel that listens on one address is found there only: the
        // workstations get that address, whatever the name option says.
        // Without an address of its own it listens on loopback.
        if (channel.port > 0) {
            QString listen = TcpListenAddress(GetCommPath(ConfObjRef(objName)));
            if (listen.isEmpty())
                listen = QStringLiteral("127.0.0.1");
            const QHostAddress address(listen);
            if (address != QHostAddress(QHostAddress::Any) && address != QHostAddress(QHostAddress::AnyIPv4)
                && address != QHostAddress(QHostAddress::AnyIPv6))
                channel.name = address.toString();
        }
    } else {
        channel.name = QStringLiteral("SERV") + QString::number(qorNum) + u'_' + computer;
    }

    const QString n = QString::number(qorNum);
    const bool exists = comm.Query(QStringLiteral("SELECT * From IMSQ  WHERE IMSQ_ICFG_ID = ") + n)
                        && comm.RecCount(0) > 0 && HasValue(comm.ReadField(Variant(QStringLiteral("IMSQ_ICFG_ID"))));
    if (!exists) {
        Variant id;
        comm.GetNextId(QStringLiteral("IMSQ"), id);
        send(comm, QStringLiteral("INSERT INTO IMSQ (IMSQ_ID, IMSQ_ICFG_ID, IMSQ_MQ_NAME, IMSQ_PC_QOR, IMSQ_PORT)"
                                  " VALUES (%1, %2, %3, %4, %5)")
                       .arg(id.toString(), n, Literal(channel.name), Literal(computer))
                       .arg(channel.port));
    } else {
        send(comm, QStringLiteral("UPDATE IMSQ SET IMSQ_PC_QOR = %1, IMSQ_MQ_NAME = %2, IMSQ_PORT = %3"
                                  " WHERE (IMSQ_ICFG_ID = %4)")
                       .arg(Literal(computer), Literal(channel.name))
                       .arg(channel.port)
                       .arg(n));
    }
    if (channel.port == 0)
        channel.name = computer + QStringLiteral("\\private$\\QOR_") + channel.name;
    CheckIMSQ(comm, qorNum, objName, channel.port, driver, propertyForm, lastErrorNum);
}

void SvrQueueTables::CheckIMSQ(CommDbsClass &comm, qint32 qorNum, const QString &objName, qint32 port,
                               ParseMainClass &driver, QObject *propertyForm, qint32 lastErrorNum)
{
    const QString source = QStringLiteral("ParseSvrClass/CheckIMSQ");
    try {
        // Every message-queue server publishes port 0: two of them are no
        // clash, each has its own queue.
        if (port == 0)
            return;
        if (!comm.Query(QStringLiteral("SELECT ICFG_LONGDESC, B.IMSQ_PORT, B.IMSQ_ICFG_ID FROM ICFG, IMSQ A, IMSQ B"
                                       " WHERE A.IMSQ_ICFG_ID=%1 AND ICFG_ID=B.IMSQ_ICFG_ID AND ICFG_ACTIVE = 1"
                                       " AND A.IMSQ_ICFG_ID <> B.IMSQ_ICFG_ID AND A.IMSQ_PORT = B.IMSQ_PORT"
                                       " AND A.IMSQ_PORT <> 0")
                            .arg(qorNum))
            || comm.RecCount(0) == 0 || !HasValue(comm.ReadField(Variant(QStringLiteral("IMSQ_ICFG_ID")))))
            return;
        const QString other = comm.ReadField(Variant(QStringLiteral("ICFG_LONGDESC"))).toString();
        driver.OnError(Config_InvValue_CommPort, source,
                       QStringLiteral("Found duplicates in IMSQ_PORT for: \"") + other + u'"',
                       QStringLiteral("Please check the \"") + objName
                           + QStringLiteral("/Physical Layer/DBS/MsqTcpPort\" configuration!"),
                       0);
        if (propertyForm)
            QMetaObject::invokeMethod(
                propertyForm, "OpenConfNode", Q_ARG(QString, dbsNode(objName)), Q_ARG(bool, true),
                Q_ARG(qint32, lastErrorNum), Q_ARG(bool, false),
                Q_ARG(QString,
                      QStringLiteral("Found duplicates in IMSQ_PORT, check the \"MsqTcpPort\" configuration!")));
    } catch (const RaisedError &error) {
        driver.OnError(error.number(), source + u'/' + error.source(), error.description(), QString(), 0);
    }
}

void SvrQueueTables::WriteIsch(CommDbsClass &comm, qint32 qorNum, XmlDocClass &linkDesc, const XmlDocClass &xmlOut,
                               const XmlDocClass &xmlIn, XmlDocClass &busiOut, XmlDocClass &busiIn,
                               const SvrInterfaceConfig &config, qint32 &dataResyncDefault, CryptKeyPair &keys,
                               ParseMainClass &driver)
{
    SvrSchemaLogic::CheckSchemaToLogic(xmlOut, xmlIn, busiOut, busiIn, config, dataResyncDefault, driver);

    if (GetCardDataMask(linkDesc) != 0) {
        keys = NewRsaKeyPair(LinkKeyBits);
        keys.PrivKey.PadMode = CryptPad_Oaep;
        keys.PubKey.PadMode = CryptPad_Oaep;
        linkDesc.SelectRootElement();
        linkDesc.SetAttrNameVal(QStringLiteral("Cryptogram"),
                                Variant(AddCryptTag(ExportRsaKey(keys.PubKey.KeyText), TagRsaKeyBase64)));
    }

    const QString n = QString::number(qorNum);
    send(comm, QStringLiteral("DELETE From ISCH  WHERE ISCH.ISCH_ICFG_ID = ") + n);
    const auto insert = [&](const QString &name, const QString &data) {
        Variant id;
        comm.GetNextId(QStringLiteral("ISCH"), id);
        sendWithParam(
            comm, data,
            QStringLiteral("INSERT INTO ISCH ( ISCH_ID, ISCH_ICFG_ID, ISCH_NAME, ISCH_DATA ) VALUES ( %1, %2, "
                           "%3, :Param )")
                .arg(id.toString(), n, Literal(name)));
    };
    insert(QStringLiteral("LinkDescription"), linkDesc.Xml(true, true));
    for (const auto &[set, reference] :
         {std::pair<XmlDocClass *, const XmlDocClass *>{&busiOut, &xmlOut}, {&busiIn, &xmlIn}}) {
        const qint32 count = set->SchemaItemNum();
        for (qint32 i = 0; i < count; ++i) {
            const QString name = set->GetSchemaName(i);
            const QString text = set->GetSchemaItemXml(i);
            insert(name, reference->GetSchemaNum(name) == -1 ? kSchemaAddedMarker + text : text);
        }
    }
    // The room views test the schemas of the actions workstations send.
    SvrViewSql::BuildReViews(comm, qorNum, config.mvCmdMsg, config.mvCmdWak, busiIn);
}

int SvrQueueTables::GetIact(CommDbsClass &comm, qint32 qorNum, const std::function<void(const QString &)> &handOn,
                            const std::function<bool()> &alive, ParseMainClass &driver)
{
    const QString source = QStringLiteral("ParseSvrClass/GetIact/");
    const auto report = [&](const RaisedError &error) {
        driver.OnError(error.number(), source + error.source(), error.description(), QString(), 0);
    };
    struct Row
    {
        QString data;
        Variant id;
    };
    QList<Row> rows;
    try {
        if (!comm.Query(
                QStringLiteral("SELECT * FROM IACT WHERE IACT_ICFG_ID = %1 ORDER BY IACT_PRIOR, IACT_DATE").arg(qorNum))
            || comm.RecCount(0) == 0 || !HasValue(comm.ReadField(Variant(QStringLiteral("IACT_ID")))))
            return 0;
        do {
            Row row;
            try {
                row.data = comm.ReadField(Variant(QStringLiteral("IACT_DATA"))).toString();
                row.id = comm.ReadField(Variant(QStringLiteral("IACT_ID")));
            } catch (const RaisedError &error) {
                report(error);
            }
            rows.append(row);
        } while (comm.NextRec());
    } catch (const RaisedError &error) {
        report(error);
    }

    int handed = 0;
    for (const Row &row : rows) {
        bool claimed = false;
        try {
            bool isNumber = false;
            const qint64 id = row.id.toString().toLongLong(&isNumber);
            if (!isNumber)
                continue;
            // The row is taken out of the table before it runs: a row that
            // cannot be taken stays for the next start and does not run now.
            if (comm.BeginTrans()) {
                const bool there = comm.Query(QStringLiteral("SELECT IACT_ID FROM IACT WHERE IACT_ID = %1").arg(id))
                                   && comm.RecCount(0) > 0;
                if (there && send(comm, QStringLiteral("DELETE From IACT  WHERE IACT_ID = %1").arg(id))
                    && comm.CommitTrans())
                    claimed = true;
                else
                    comm.RollBackTrans();
            }
            if (!claimed)
                driver.OnError(DataBase_Global, source + QStringLiteral("ClaimRow"),
                               QStringLiteral("The stored request IACT_ID=%1 could not be taken from IACT;"
                                              " it is left for the next start")
                                   .arg(id),
                               QString(), -1);
        } catch (const RaisedError &error) {
            report(error);
            comm.RollBackTrans();
        }
        if (!claimed)
            continue;
        try {
            handOn(row.data);
            ++handed;
        } catch (const RaisedError &error) {
            report(error);
        }
        if (!alive())
            break;
    }
    return handed;
}

} // namespace qor
