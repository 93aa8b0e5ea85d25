// One interface connection of a workstation: the error object, the link
// parser with its channel, the database access and the tray model, put
// together as the library's public class presents them. The C interface
// (qorbusi.h) is a thin layer over this class.
#pragma once

#include "core/CryptMethods.h"
#include "core/RaisedError.h"
#include "core/Variant.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiInterfaceConfig.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/ParseBusiClass.h"
#include "qorbusi/BusiFeatureItem.h"
#include "qorbusi/BusiGuestActions.h"
#include "qorbusi/BusiGuestRights.h"
#include "qorbusi/BusiIdleWait.h"
#include "qorbusi/BusiReceiptPrinter.h"
#include "qorbusi/BusiRoomActions.h"
#include "qorbusi/SysTrayForm.h"

#include "actions/ActionRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qor::busi {

class CommHostClass;

class BusiConnection
{
public:
    struct Events
    {
        std::function<void(qint16)> changeLinkState;
        std::function<void(qint32)> changeCommState;
        std::function<void()> changeSchema;
        std::function<void(qint32)> qorError;
        std::function<void(const QString &replyName, const QString &replyXml)> getReply;
    };
    // What the host program answers for the library; a missing answer
    // denies or cancels.
    struct HostServices
    {
        // The PMS terminal of this workstation; none when it cannot be
        // found (the workstation log is then not used).
        std::function<std::optional<QString>()> terminalName;
        // True when the PMS user holds the right; without it nobody is
        // entitled.
        std::function<bool(const QString &right)> userRight;
        // A named workstation setting (protected values come tagged).
        std::function<QString(const QString &name)> setting;
        // Prints a receipt on the named printer; false when nothing was
        // printed. Without it the library prints the receipt itself, laid
        // out by its format bits, on the installed printer of that name (or,
        // with the workstation setting "ReceiptPdfFolder", into a PDF file of
        // that folder named after the printer).
        std::function<bool(const QString &text, const QString &printer, const QString &title)> printReceipt;
        // The installed printers, one line per printer (its device name)
        // followed by a line per paper bin: a tab, "(<bin>) <name>".
        std::function<QString()> printerInventory;
    };

    BusiConnection();
    ~BusiConnection();

    void setEvents(Events events) { m_events = std::move(events); }
    void setHostServices(HostServices services) { m_services = std::move(services); }
    // The host's own receipt printing (HostServices::printReceipt); null
    // leaves the printing to the library.
    void setReceiptPrinting(std::function<bool(const QString &, const QString &, const QString &)> print)
    {
        m_services.printReceipt = std::move(print);
    }
    // The database of the interface tables; null for none.
    void setDatabase(std::unique_ptr<BusiDbsServer> server);
    // The channel the host carries; every transport kind then uses it.
    void setHostChannel(std::function<bool(const QString &, bool)> send);
    void setHostChannelState(qint32 state);
    void hostChannelReceived(const QString &record);
    // The host asks for the workstation log, in this folder (before the
    // PMS setting "LogfileDirDefault"); it is written from Init on.
    void setLogFolder(const QString &folder);
    // The workstation log of this computer and terminal:
    // "<folder>/QorBusi_<machine>[<terminal>].Log", the folder the host
    // gave, else the PMS setting "LogfileDirDefault", else the current
    // folder. Empty when the terminal cannot be found.
    QString GetLogFileName() const;

    // Init's third argument. In the array form (fastMode) the host gives
    // the PMS interface object (element 1), then optionally the option text
    // (element 2: a Boolean or "0"/"1", else words joined by "|") and the
    // reply form (element 3); upperBound is the array's upper bound. Any
    // other argument is the fallback form of older hosts.
    struct InitArgs
    {
        bool fastMode = false;
        qint32 upperBound = 1;
        Variant options;
        Variant replyXmlOnly;
    };
    // Connects the database given before, reads the active interfaces
    // (ICFG_ID ascending, into activeQor) and the database's id. False when
    // there is no database or the ICFG query failed. What a step raises is
    // reported (ReportFailure) and Init answers the result reached so far,
    // where a step whose own answer makes the result (here the ICFG query)
    // counts as False while it runs; Connect does the same.
    bool Init(const InitArgs &args, QList<qint32> &activeQor);
    bool FallbackMode() const { return m_fallbackMode; }
    const QList<qint32> &ActiveQorList() const { return m_activeQor; }
    bool ReplyXmlOnly() const { return m_replyXmlOnly; }

    // Opens the link of interface piQorNum: the channel, then the link
    // description and schemas of the interface tables when there is a
    // database.
    bool Connect(qint32 piQorNum);
    // The text form: "LinkEnd<n>" sends a LinkEnd of request type n over the
    // open link and nothing else; a number connects that interface; a text
    // ending in digits connects the interface of those digits through the
    // database queue. Any other text is reported (Err_Global).
    bool Connect(const QString &piQorNum);
    bool ForcedDbsQueue() const { return m_forcedDbsQueue; }

    // Reports what a member caught: Err_Global under "QorBusi/<member>/"
    // and the failing part's source, its number and description in the
    // description ("(SystemErrNum:<n>) , Description:<text>").
    void ReportFailure(const QString &member, const RaisedError &failure);

    // The interface's descriptions and number; each needs the database
    // (DataBase_NotConnect without one).
    bool GetIcfgLongdesc(QString &psDescrip);
    bool GetIcfgShortdesc(QString &psDescrip);
    bool GetIcfgId(qint32 &piIcfgId);
    // ICFG_LONGDESC of the active interface piQorNum; true when the query ran.
    bool GetQorDescr(qint32 piQorNum, QString &psDescrip);
    // Kept for hosts that call it: it does nothing.
    static bool GetReMenu() { return false; }
    // The exchange kind of the outgoing action (0 notice, 1 batch start, 2
    // and 3 requests, 3 with an answer expected, ...). Always true.
    static bool ActionGetType(const QString &psActionName, qint32 &piActionType);
    // The date-time of a received date ("yymmdd", missing leading parts
    // from today) and time ("hhnnss"), now where a part is missing.
    static QDateTime XmlToDbDate(const Variant &pvXmlDate, const Variant &pvXmlTime);
    // The schema walk of the public members: false (Parse_LinkState, with
    // the member's name in the source) while the link is not LinkAlive.
    bool ReplyGetCount(qint32 &piCount);
    bool ReplyGetName(qint32 piReplyNum, QString &psReplyName);
    bool ActionGetCount(qint32 &piCount);
    bool ActionGetName(qint32 piActionNum, QString &psActionName);
    // The typed record of the reply whose GetReply event runs; none with
    // ReplyXmlOnly for a plain reply.
    const ActionRecord *ReplyAction() const { return m_replyAction ? &*m_replyAction : nullptr; }
    bool Closed();
    // Loads the link description and the schemas of table ISCH.
    bool GetIsch();

    QString GetVersion() const;
    qint16 GetLinkState() const { return m_parse.LinkState(); }
    // The state last told to the host (ChangeCommState), not the channel's
    // own: a Sync whose handling ended early was never told. The channel
    // is asked first, so that a change it has not told yet is told now.
    qint32 GetCommState()
    {
        m_parse.CommState();
        return m_commState;
    }
    qint32 ReplyGetCount() { return m_parse.moXmlIn().SchemaItemNum(); }
    QString ReplyGetName(qint32 index);
    qint32 ActionGetCount() { return m_parse.moXmlOut().SchemaItemNum(); }
    QString ActionGetName(qint32 index);
    bool ActionSet(const QString &name);
    bool ActionSend(const QString &name);
    bool ParamGetNext(QString &param, bool &required, bool &eot) { return m_parse.ParamGetNext(param, required, eot); }
    bool ParamListReset() { return m_parse.ParamListReset(); }
    bool ParamSet(const QString &name, Variant &value);

    BusiErrorClass &QorError() { return m_error; }
    ParseBusiClass &parser() { return m_parse; }
    SysTrayForm &tray() { return m_tray; }
    CommWsDbsClass &CommDbs() { return m_dbs; }
    qint32 QorNum() const { return m_qorNum; }
    BusiInterfaceConfig &config() { return m_config; }
    BusiRoomActions &roomActions() { return m_roomActions; }
    BusiGuestRights &guestRights() { return m_guestRights; }
    // The transport kind chosen at the last Connect.
    qint32 MsqType() const { return m_msqType; }
    // True once a LinkAlive of the server named this workstation's user.
    bool LinkAliveReceived() const { return m_linkAliveReceived; }
    // True while a session key has been agreed with the server.
    bool HasSessionKey() const { return m_sessionKey.CryptKind != CryptKind_None; }
    // The library's version as the server reads it.
    static QString Version();
    // The link record that answers the server's link description.
    QString LinkPmsConfXml();
    // Prints the receipt of a reply through the IPRN row of its action and,
    // unless it is a reprint, keeps it as the newest of the last three.
    bool PrintOut(const QString &actionName, const QString &clearText, const Variant &printerPort,
                  bool rePrint = false);
    // Prints kept receipt 1 (newest) to 3 again.
    bool RePrintReceipt(qint32 index);

    // The options the host starts the library with: "0"/"1" (no balloons
    // and no printer inventory, or both on), else words separated by "|":
    // WebMode (Connect waits up to 3 s for Sync), NoIcon, NoBal, NoIprn.
    void SetInitOptions(const QString &options);
    // The workstation's printers into IPRN; true when the row was rebuilt,
    // false when only its time was renewed.
    bool SetIPRN();

    // The message level of the tray menu (1 to 3): a progress line shows
    // when its level (1 + its dots outside double quotes) is not above it.
    qint32 GetMessLvl() const { return m_tray.MessLvl(); }
    void SetMessLvl(qint32 level);
    // Writes the tray menu's settings into the interface's IDRV_FEATURES.
    bool SetIdrvBusiFeatures();
    // The wait for an idle host before sends ("WaitS"), and its idle wait.
    bool SendWaitOnIdle() const { return m_modes.waitOnIdle; }
    BusiIdleWait &idleWait() { return m_idleWait; }

    // "hh:nn:ss,00 (<n>) <text>" into the message window and the log.
    void WriteMessLine(const QString &text);

private:
    struct Modes
    {
        bool eventOff = false;
        bool waitOnIdle = false;
        bool noIcon = false;
        bool noBalloon = false;
        bool noIprn = false;
        bool webMode = false;
    };
    bool linkAliveFor(const QString &member);
    void showFallbackBalloon();
    // The tray caption: the library, the interface and both states.
    void setTrayCaption(qint32 commState, qint32 linkState);
    // The last lines of Connect: the caption of a link not yet up.
    void finishConnect();
    // The interface's command flags, read again once the link is open.
    void GetICFG();
    // The log file of Init (its menus shown only with one).
    void applyLogFileName();
    // Err_Global of a failure inside a member, as "QorBusi/<member>/".
    void reportGlobal(const QString &member, qint32 systemErr, const QString &description);
    // The steps of Init and Connect; reached follows the result as the
    // steps set it.
    bool initSteps(const InitArgs &args, QList<qint32> &activeQor, bool &reached);
    bool connectSteps(qint32 piQorNum, bool &reached);
    bool connectText(const QString &piQorNum);
    // Runs a member's steps: what they raise is reported and the member
    // answers what they had reached.
    bool guardedMember(const QString &member, const bool &reached, const std::function<bool()> &steps);
    struct Receipt
    {
        QString action;
        QString clearText;
        Variant printerPort;
        QString time;
    };
    // The interface's IDRV values and the library's feature words.
    void GetIDRV(bool connecting);
    // The pictures of the interface's device family, and the icon.
    void SetTrayIcon(qint32 commState);
    // The printer inventory step of Connect, at most once a minute.
    // False when the inventory row could not be read.
    bool checkPrinters();
    // After the inventory step: warns when the PMS business date lags the
    // calendar by 99 days or more.
    void checkBusinessDate();
    QString workstationName() const;
    void onComm(const QString &record);
    void onCommState(qint32 state);
    void checkLinkAlive();
    // The interface-table checks, shown when the channel comes up.
    void runConfigChecks();
    bool isCardAction(const QString &name) const;
    // The command flag that an action needs, or empty for none.
    QString gateOf(const QString &name) const;
    bool gateOpen(const QString &name) const;
    bool refuseCardAction(const QString &name, const QString &source);
    void decryptCardFields();

    Events m_events;
    HostServices m_services;
    BusiErrorClass m_error;
    ParseBusiClass m_parse;
    SysTrayForm m_tray;
    CommWsDbsClass m_dbs;
    std::unique_ptr<BusiDbsServer> m_server;
    std::function<bool(const QString &, bool)> m_hostSend;
    CommHostClass *m_hostChannel = nullptr; // owned by the parser
    qint32 m_hostState = -2;
    QString m_logFolder;
    bool m_initialised = false;
    qint32 m_qorNum = 0;
    BusiInterfaceConfig m_config{m_dbs, m_error};
    BusiRoomActions m_roomActions{m_parse, m_error, m_dbs};
    BusiGuestRights m_guestRights{m_parse, m_error, m_dbs};
    BusiGuestActions m_guestActions{m_parse, m_error, m_dbs, m_roomActions, m_guestRights};
    qint32 m_msqType = 1;
    qint32 m_commState = -2;
    qint32 m_lastIcfgStatus = -2;
    bool m_linkAliveReceived = false;
    CryptParamRec m_sessionKey;
    qint32 m_sessionForm = 2;
    Modes m_modes;
    bool m_fallbackMode = false;
    bool m_replyXmlOnly = false;
    bool m_forcedDbsQueue = false;
    QList<qint32> m_activeQor;
    std::optional<ActionRecord> m_replyAction;
    QList<Receipt> m_receipts; // newest first, at most three
    BusiIdleWait m_idleWait;
    BusiReceiptPrinter m_receiptPrinter;
};

} // namespace qor::busi
