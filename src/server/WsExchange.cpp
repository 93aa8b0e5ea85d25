// The workstation exchange: channel and queue names, labels, link records
// and the way back of answers.
#include "server/WsExchange.h"

#include "actions/XmlLogicModule.h"
#include "core/FileVersion.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "xml/XmlDocClass.h"

namespace qor {

// Holds the rules of the workstation exchange as functions without state of their own: each works
// out a channel, path, label rule, link record or list of targets from its arguments and the
// constants here. The two Create functions write into a document that the caller owns.
// ReplyTargets reads the caller's connection table and asks the caller's stateOf only when it has
// to broadcast.
const QString WsExchange::SyncData = QStringLiteral("SyncData");
const QString WsExchange::AsyncData = QStringLiteral("AsyncData");
const QString WsExchange::SyncCheck = QStringLiteral("SyncCheck");
const QString WsExchange::InsufficientBusiVers = QStringLiteral(" (Insufficient BusiVers)");
const QString WsExchange::InvalidCryptKey = QStringLiteral(" (Invalid CryptKey)");
const QString WsExchange::MinBusiVer = QStringLiteral("8.4.0.0");

WsExchange::Channel WsExchange::ChooseChannel(const QString &mqName, qint32 port, bool nonNumericPrefix)
{
    // Tested before the port, so a row with this name or a non-numeric prefix takes the table even
    // when its port is above 0.
    if (mqName == QLatin1String("IACT") || nonNumericPrefix)
        return Channel::Table;
    return port > 0 ? Channel::Tcp : Channel::Queues;
}

QString WsExchange::ServerQueuePath(const QString &serverComputer, const QString &mqName)
{
    return serverComputer + QStringLiteral("\\private$\\QOR_") + mqName;
}

QString WsExchange::WorkstationQueuePath(const QString &workstationComputer, const QString &mqName)
{
    return workstationComputer + QStringLiteral("\\private$\\PMS_") + mqName;
}

QString WsExchange::FormatName(const QString &pathName)
{
    return QStringLiteral("DIRECT=OS:") + pathName;
}

bool WsExchange::IsHandedUp(const QString &label)
{
    return label.right(4) == QLatin1String("Data");
}

bool WsExchange::IsTimed(const QString &label)
{
    // With IsRecoverable this makes SyncData timed and recoverable, AsyncData only recoverable and
    // SyncCheck only timed.
    return label == SyncData || label == SyncCheck;
}

bool WsExchange::IsRecoverable(const QString &label)
{
    return label != SyncCheck;
}

QString WsExchange::TcpRecord(const QString &document)
{
    return document + TcpRecordEnd;
}

QString WsExchange::BusiVersionOf(const QString &defRef3)
{
    return QStringLiteral("8.") + defRef3;
}

bool WsExchange::IsBusiVerTooOld(const QString &busiVer)
{
    try {
        return CompareVersion(busiVer, MinBusiVer) < 0;
    } catch (...) {
        // A version part too large to read is no version at all.
        return true;
    }
}

bool WsExchange::LinkEndPassesOn(qint32 requestType)
{
    return (requestType & 3) != 0;
}

void WsExchange::CreateLinkAlive(XmlDocClass &doc, const QString &userId, const QString &reason)
{
    CreateLinkXml(doc, QStringLiteral("LinkAlive"));
    doc.SelectRootElement();
    // The reason follows the name without a separator, so the reason constants begin with their
    // own blank.
    doc.AddAttr(QStringLiteral("UserID"), Variant(userId + reason));
}

void WsExchange::CreateLinkPmsConfRefusal(XmlDocClass &doc, const QString &userId)
{
    CreateLinkXml(doc, QStringLiteral("LinkPmsConf"));
    doc.SelectRootElement();
    doc.AddAttr(QStringLiteral("UserID"), Variant(userId + InsufficientBusiVers));
}

QList<Variant> WsExchange::ReplyTargets(const QList<WsEntry> &table, const Variant &requestMsqIdx,
                                        const Variant &wsNum, bool mayBroadcast,
                                        const std::function<qint16(const Variant &)> &stateOf)
{
    const auto sameIndex = [](const Variant &a, const Variant &b) {
        // Two values without a numeric form do not match, not even with each other.
        return a.numericForm() && b.numericForm() && *a.numericForm() == *b.numericForm();
    };
    // A number that no entry carries ends no search; the answer then falls through to the
    // workstation number.
    if (HasNumber(requestMsqIdx)) {
        for (qsizetype i = 1; i < table.size(); ++i)
            if (sameIndex(table.at(i).MsqIdx, requestMsqIdx))
                return {table.at(i).MsqIdx};
    }
    if (HasValue(wsNum)) {
        // Compared as text, so the number 7 finds "7" but not "07"; the first match wins.
        for (qsizetype i = 1; i < table.size(); ++i)
            if (table.at(i).WSNum.toString() == wsNum.toString())
                return {table.at(i).MsqIdx};
    }
    QList<Variant> targets;
    if (!mayBroadcast)
        return targets;
    for (qsizetype i = 1; i < table.size(); ++i)
        if (stateOf(table.at(i).MsqIdx) == CommSync)
            targets.append(table.at(i).MsqIdx);
    return targets;
}

} // namespace qor
