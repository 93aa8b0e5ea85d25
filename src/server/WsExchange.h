// The exchange between the interface server and the PMS workstations: how a
// workstation chooses its channel and names the queues, the labels of queue
// messages, the record end on TCP, the link records both ways and where an
// answer goes back to.
#pragma once

#include "server/WsEntry.h"

#include <QList>
#include <QString>

#include <functional>

namespace qor {

class XmlDocClass;

class WsExchange
{
public:
    enum class Channel { Table, Tcp, Queues };

    // The end of every TCP record, both ways.
    static constexpr QChar TcpRecordEnd = QChar(0x0004);
    // Labels of queue messages.
    static const QString SyncData;
    static const QString AsyncData;
    static const QString SyncCheck;
    // What a refused library finds behind the server's user name.
    static const QString InsufficientBusiVers;
    static const QString InvalidCryptKey;
    // Time a synchronous message or a heartbeat has to be received.
    static constexpr int SyncReceiveMs = 3000;
    // The workstation's heartbeat: first after 100 ms, then every 4 s.
    static constexpr int FirstSyncCheckMs = 100;
    static constexpr int SyncCheckMs = 4000;
    // The oldest library the server serves.
    static const QString MinBusiVer;

    // The channel a workstation takes from the server's IMSQ row.
    static Channel ChooseChannel(const QString &mqName, qint32 port, bool nonNumericPrefix = false);
    // "<computer>\private$\QOR_<name>", the server's input queue.
    static QString ServerQueuePath(const QString &serverComputer, const QString &mqName);
    // "<computer>\private$\PMS_<name>", a workstation's input queue.
    static QString WorkstationQueuePath(const QString &workstationComputer, const QString &mqName);
    // The address of a queue for the other end: "DIRECT=OS:" and the path.
    static QString FormatName(const QString &pathName);
    // A message goes up to the reader when its label ends in "Data".
    static bool IsHandedUp(const QString &label);
    // Whether a message of the label must be received in SyncReceiveMs and
    // survives a restart of the queue system.
    static bool IsTimed(const QString &label);
    static bool IsRecoverable(const QString &label);
    // The document as one TCP record.
    static QString TcpRecord(const QString &document);

    // The library's version as the server keeps it: "8." and the DefRef3
    // of its LinkPmsConf.
    static QString BusiVersionOf(const QString &defRef3);
    // True when the version is below the oldest one served.
    static bool IsBusiVerTooOld(const QString &busiVer);
    // A workstation's LinkEnd goes on to the device side only when it asks
    // for a shut-down (1) or a restart (2).
    static bool LinkEndPassesOn(qint32 requestType);

    // The server's LinkAlive to a workstation, with a reason of refusal
    // after the user name when there is one.
    static void CreateLinkAlive(XmlDocClass &doc, const QString &userId, const QString &reason = QString());
    // The refusal of a request from a library older than MinBusiVer.
    static void CreateLinkPmsConfRefusal(XmlDocClass &doc, const QString &userId);

    // The connections an answer goes to: the one its request came from;
    // else the one whose workstation number is the answer's WSNum; else,
    // when broadcasting is allowed, every connection whose state is Sync.
    // Entry 0 is the server itself and never receives.
    static QList<Variant> ReplyTargets(const QList<WsEntry> &table, const Variant &requestMsqIdx,
                                       const Variant &wsNum, bool mayBroadcast,
                                       const std::function<qint16(const Variant &)> &stateOf);
};

} // namespace qor
