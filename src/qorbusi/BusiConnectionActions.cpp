// The connection's actions from the host: the card data it may carry, the parameters and the gates of each action, and sending it.
#include "qorbusi/BusiConnection.h"

#include "actions/ActionNames.h"
#include "actions/CardDataCrypt.h"
#include "core/CryptKeys.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/SystemInfo.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiConfigChecks.h"
#include "qorbusi/BusiRoomActions.h"
#include "qorbusi/BusiCrypt.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/CommHostClass.h"
#include "qorbusi/CommMsqClass.h"
#include "qorbusi/CommMsqDbsClass.h"
#include "qorbusi/CommTcpClass.h"

namespace qor::busi {

namespace {

const QStringList CardParams = {
    QStringLiteral("CreditcardNum"), QStringLiteral("AvsInfo"), QStringLiteral("CvvNum"), QStringLiteral("ExpyDate"),
    QStringLiteral("Track1"),        QStringLiteral("Track2"),  QStringLiteral("Track3"),
};

} // namespace

bool BusiConnection::isCardAction(const QString &name) const
{
    return name.startsWith(u"Cc") || name.startsWith(u"Cp");
}

bool BusiConnection::refuseCardAction(const QString &name, const QString &source)
{
    if (HasSessionKey())
        return false;
    // Card data never travels in clear: until the server and this
    // workstation have agreed a session key there is no card action.
    m_error.SetError(Parse_InvRecType, source,
                     QStringLiteral("ActionType \"%1\" not possible without a session key agreed with the "
                                    "Qor_Server")
                         .arg(name),
                     name + QStringLiteral(" not possible"));
    return true;
}

bool BusiConnection::ParamSet(const QString &name, Variant &value)
{
    const QString action = m_parse.ActionName();
    bool encipher = isCardAction(action);
    if (action == u"CancelRequest") {
        Variant requested;
        encipher = m_parse.ParamGetExist(QStringLiteral("ActionNameReq"), requested) && HasValue(requested)
                   && isCardAction(requested.toString());
    }
    Variant stored = value;
    if (encipher && CardParams.contains(name) && HasValue(value)) {
        if (refuseCardAction(action, QStringLiteral("QorBusi/ParamSet")))
            return false;
        stored = Variant(EncryptText(value.toString(), m_sessionKey, m_sessionForm));
    }
    const bool done = m_parse.ParamSet(name, stored);
    WriteMessLine(QStringLiteral("moParse.ParamSet.%1:\"%2\"=%3")
                      .arg(name,
                           CardParams.contains(name) || name == u"ClearText" || name == u"Cryptogram"
                               ? QStringLiteral("***")
                               : value.toString(),
                           done ? QStringLiteral("True") : QStringLiteral("False")));
    return done;
}

QString BusiConnection::gateOf(const QString &name) const
{
    if (name == u"WakeupSet" || name == u"WakeupClear")
        return QStringLiteral("WAK");
    if (name == u"KeyRequest" || name == u"KeyDelete" || name == u"KeyRead" || name == u"KeydataChange")
        return QStringLiteral("KEY");
    if (name == u"GuestIn" || name == u"GuestOut" || name == u"GuestdataChange")
        return QStringLiteral("CHK");
    if (name == u"GuestMess" || name == u"GuestMessDelete")
        return QStringLiteral("MSG");
    if (name == u"PostAnswer")
        return QStringLiteral("IHST");
    if (isCardAction(name))
        return QStringLiteral("CC");
    return QString();
}

bool BusiConnection::gateOpen(const QString &name) const
{
    // Without the interface's ICFG row (a channel the host carries without
    // interface tables) there are no flags to gate on.
    if (!m_config.HasRow())
        return true;
    const QString gate = gateOf(name);
    if (gate.isEmpty())
        return true;
    if (gate == u"IHST")
        return m_config.IdrvIhst() > 0;
    if (gate == u"MSG")
        return (m_config.GetIcfgCmd(gate) & 2) == 2;
    return m_config.GetIcfgCmdNumber(gate) > 0;
}

bool BusiConnection::ActionSet(const QString &name)
{
    // A web host serves one terminal after another: the log follows the
    // terminal of the action.
    if (m_modes.webMode && m_tray.WriteLog()) {
        const QString logName = GetLogFileName();
        if (logName != m_tray.LogFileName()) {
            WriteMessLine(QStringLiteral("ActionSet(%1) LogFileName will be changed by new TeminalName to \"%2\"")
                              .arg(name, logName));
            m_tray.SetLogFileName(logName);
        }
    }
    // The wake-up clear and the card actions are gated when they are sent.
    const bool passes = name == u"WakeupClear" || isCardAction(name) || name == u"GuestMess"
                        || name == u"GuestMessDelete" || gateOpen(name);
    const bool done = passes && m_parse.ActionSet(name);
    WriteMessLine(
        QStringLiteral("ActionSet(%1)=%2").arg(name, done ? QStringLiteral("True") : QStringLiteral("False")));
    return done;
}

bool BusiConnection::ActionSend(const QString &name)
{
    static const QStringList sent = {
        QStringLiteral("NightauditStart"),
        QStringLiteral("NightauditEnd"),
        QStringLiteral("DataThrough"),
        QStringLiteral("CancelRequest"),
    };
    // Carried out by the library's own handlers, which check and complete
    // them against the PMS tables (without a database they go to the
    // server as the host composed them).
    static const QStringList handled = {
        QStringLiteral("GuestIn"),       QStringLiteral("GuestOut"),   QStringLiteral("GuestdataChange"),
        QStringLiteral("RoomEquipment"), QStringLiteral("KeyRequest"), QStringLiteral("KeydataChange"),
        QStringLiteral("KeyDelete"),     QStringLiteral("KeyRead"),    QStringLiteral("WakeupSet"),
        QStringLiteral("WakeupClear"),   QStringLiteral("GuestMess"),  QStringLiteral("GuestMessDelete"),
        QStringLiteral("PostAnswer"),
    };
    static const QStringList nothing = {
        QStringLiteral("DataresyncStart"), QStringLiteral("DataresyncEnd"),    QStringLiteral("GuestBillOnline"),
        QStringLiteral("GuestBillItem"),   QStringLiteral("GuestBillBalance"), QStringLiteral("GuestMessText"),
        QStringLiteral("PostList"),
    };
    static const QStringList cards = {
        QStringLiteral("CcUsage"),     QStringLiteral("CpUsage"),    QStringLiteral("CcAuthor"),
        QStringLiteral("CpAuthor"),    QStringLiteral("CcSettl"),    QStringLiteral("CpSettl"),
        QStringLiteral("CcPayOnly"),   QStringLiteral("CpPayOnly"),  QStringLiteral("CcCurrency"),
        QStringLiteral("CcBlackList"), QStringLiteral("CcCourtesy"), QStringLiteral("CcBatchStart"),
        QStringLiteral("CcBatchEnd"),
    };
    const QString source = QStringLiteral("QorBusi/ActionSend");
    WriteMessLine(QStringLiteral("ActionSend(%1) Started").arg(name));
    if (m_modes.waitOnIdle)
        m_idleWait.WaitForIdle(QStringLiteral("ActionSend"), 1.9);
    // What the PMS wrote before the action must be in the tables the
    // action's handling reads, and must not be undone with what follows.
    if (m_server && m_server->transactionOpen()) {
        WriteMessLine(QStringLiteral("ActionSend CommitDB by PMS not done"));
        if (m_server->commit())
            WriteMessLine(QStringLiteral("ActionSend CommitDB by QorBusi Done"));
    }
    if (nothing.contains(name))
        return false;
    bool sendIt = sent.contains(name) || handled.contains(name) || cards.contains(name);
    if (!sendIt) {
        m_error.SetError(Parse_InvRecType, source, QStringLiteral("Unsupported ActionType \"%1\"").arg(name),
                         name + QStringLiteral(" not possible"));
    } else if (!gateOpen(name)) {
        m_error.SetError(Parse_InvRecType, source, QStringLiteral("ActionType \"%1\" not active").arg(name),
                         name + QStringLiteral(" not possible"));
        sendIt = false;
    } else if (cards.contains(name) && refuseCardAction(name, source)) {
        sendIt = false;
    }
    bool done = false;
    const bool ownHandling = m_roomActions.Handles(name) && (m_server || name.startsWith(u"Key"));
    if (sendIt && m_server && m_config.HasRow() && m_guestActions.Handles(name)) {
        // Resolved to the room's extensions, with the rights of each from
        // the room table (an interface without its rows has no room table).
        done = m_guestActions.Run(name);
    } else if (sendIt && ownHandling) {
        // The library checks and completes these (against the PMS tables
        // where it has them) and sends them itself; a posting answer goes
        // only into IHST.
        done = m_roomActions.Run(name);
    } else {
        done = sendIt && m_parse.ActionSend(name);
    }
    if (done)
        WriteMessLine(QStringLiteral("--> ") + m_parse.moXmlOut().Xml(false));
    WriteMessLine(
        QStringLiteral("ActionSend(%1)=%2").arg(name, done ? QStringLiteral("True") : QStringLiteral("False")));
    return done;
}

} // namespace qor::busi
