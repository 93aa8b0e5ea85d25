// The three interface tables through which a workstation library finds and
// reaches the interface server: IMSQ (where the server listens), ISCH (its
// link description and the workstation schemas) and IACT (requests a
// workstation left in the database instead of sending them).
#pragma once

#include "core/CryptMethods.h"

#include <QString>

#include <functional>

namespace qor {

class CommDbsClass;
class ParseMainClass;
class SvrInterfaceConfig;
class XmlDocClass;

class SvrQueueTables
{
public:
    // Bits of the link key; the workstation library is our own end, so
    // its key is never weaker and always padded with OAEP.
    static constexpr qint16 LinkKeyBits = 2048;

    // The server's workstation channel as published.
    struct Channel
    {
        qint32 port = 0; // 0 message queues, else the TCP port
        QString name;    // the own queue's path, or the published host
    };

    // Works out the channel from MsqTcpPort and MsqTcpDns of the object's
    // DBS node, writes the IMSQ row and checks it for duplicate ports. A
    // missing setting raises.
    static void WriteImsq(CommDbsClass &comm, qint32 qorNum, const QString &objName, Channel &channel,
                          ParseMainClass &driver, QObject *propertyForm, qint32 lastErrorNum);
    // Reports (and opens the editor at) a port another active interface
    // also uses; port 0 stands for "message queues" and never counts.
    static void CheckIMSQ(CommDbsClass &comm, qint32 qorNum, const QString &objName, qint32 port,
                          ParseMainClass &driver, QObject *propertyForm, qint32 lastErrorNum);

    // Refills the workstation schema sets and rewrites all ISCH rows of the
    // interface; a link description with card data gets a new link key
    // (keys), whose public half it publishes as its Cryptogram. Ends with
    // the per-object room views built from busiOut.
    static void WriteIsch(CommDbsClass &comm, qint32 qorNum, XmlDocClass &linkDesc, const XmlDocClass &xmlOut,
                          const XmlDocClass &xmlIn, XmlDocClass &busiOut, XmlDocClass &busiIn,
                          const SvrInterfaceConfig &config, qint32 &dataResyncDefault, CryptKeyPair &keys,
                          ParseMainClass &driver);

    // Hands the stored requests of the interface on, in priority and date
    // order. Each row is claimed (deleted in a transaction of its own)
    // before it is handed on, so a row whose DELETE fails is left for the
    // next start and never runs twice. Stops when alive() turns false,
    // leaving the later rows stored. The number handed on.
    static int GetIact(CommDbsClass &comm, qint32 qorNum, const std::function<void(const QString &)> &handOn,
                       const std::function<bool()> &alive, ParseMainClass &driver);
};

} // namespace qor
