// One workstation interface connection.
#include "qorbusi/BusiConnection.h"

#include "actions/ActionNames.h"
#include "actions/CardDataCrypt.h"
#include "core/CheckedArithmetic.h"
#include "core/CryptKeys.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RunGuarded.h"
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

#include <QDateTime>
#include <QDir>
#include <QTime>

namespace qor::busi {

namespace {

// Replies that reach the host as they are, and those that bring a receipt.
const QStringList PlainReplies = {
    QStringLiteral("KeyAnswer"),      QStringLiteral("KeyRead"),        QStringLiteral("WakeupResult"),
    QStringLiteral("CcUsage"),        QStringLiteral("CpUsage"),        QStringLiteral("CcCourtesy"),
    QStringLiteral("CcCurrency"),     QStringLiteral("CcBatchEntered"), QStringLiteral("CancelReply"),
    QStringLiteral("RoomAssignment"),
};
// Together with RoomEquipment these are the names that onComm prints. A name that is in neither
// list, and that onComm does not handle before, is reported as an invalid record type.
const QStringList ReceiptReplies = {
    QStringLiteral("CcPayOnly"), QStringLiteral("CpPayOnly"), QStringLiteral("CcAuthor"),
    QStringLiteral("CpAuthor"),  QStringLiteral("CcSettl"),   QStringLiteral("CpSettl"),
};

} // namespace

// Wires the parser, the error object, the tray and the configuration together through callbacks
// that capture this, so the object must stay at its address. The callbacks read the members when
// they run, which lets the host set its services, events and channel after construction.
BusiConnection::BusiConnection()
{
    // The message line comes before the host's event, so the log shows the error ahead of whatever
    // the host does in answer to it.
    m_error.setOccurredHandler([this](qint32 number, bool) {
        WriteMessLine(m_error.ErrMsg());
        if (m_events.qorError)
            m_events.qorError(number);
    });
    // Without a database the reader has nothing to ask, but reports that as
    // the connection's error.
    m_dbs.Init(nullptr, &m_error);
    ParseBusiClass::Events events;
    // The host hears of the new state first and of the schemas second. LinkAlive is set by GetIsch
    // after the table records are read, so the host can ask for action and reply names in its
    // changeSchema handler.
    events.changeLinkState = [this](qint16 state) {
        setTrayCaption(m_parse.CommState(), state);
        WriteMessLine(QStringLiteral("ChangeLinkState Event=\"") + LinkStateToStr(state) + u'"');
        if (m_events.changeLinkState)
            m_events.changeLinkState(state);
        if (state == LinkAlive && m_events.changeSchema)
            m_events.changeSchema();
    };
    events.changeCommState = [this](qint32 state) { onCommState(state); };
    events.changeSchema = [this] {
        if (m_events.changeSchema)
            m_events.changeSchema();
    };
    events.onComm = [this](const QString &record) { onComm(record); };
    m_parse.Init(&m_error, std::move(events));
    // Runs when the parser needs a transport. A channel set by the host wins over the kind asked
    // for; m_hostChannel then only observes the object, which the returned pointer owns. Without
    // one, the kind picks the database queue or the message broker, and every other kind gets TCP.
    m_parse.setTransportMaker([this](qint32 kind) -> std::unique_ptr<CommWsMainClass> {
        if (m_hostSend) {
            auto channel = std::make_unique<CommHostClass>(m_hostSend, m_hostState);
            m_hostChannel = channel.get();
            return channel;
        }
        // The transport gets functions instead of values, so it sees the present interface number
        // and settings. busiFeature reads the configuration again before it answers, which lets a
        // changed feature word take effect without a new Connect.
        BusiLinkServices services;
        services.dbs = &m_dbs;
        services.qorNum = [this] { return m_qorNum; };
        services.activeQorPos = [this] { return m_config.ActiveQorPos(); };
        services.busiFeature = [this](const QString &name) {
            m_config.Read();
            return m_config.GetBusiFeature(name);
        };
        services.icfgStatus = [this] { return m_config.GetIcfgStatus(true); };
        services.writeMessLine = [this](const QString &line) { m_tray.SysTrayMessLine(line); };
        services.doEventOff = [this] { return !m_config.GetBusiFeature(QStringLiteral("EvtOff")).isEmpty(); };
        if (kind == MsqTypeDbs)
            return std::make_unique<CommMsqDbsClass>(std::move(services));
        if (kind == MsqTypeMsMq) {
            // The brokers let each computer write only its own queues: the
            // credentials are the workstation's, the password kept protected.
            const auto setting = [this](const QString &name) {
                return m_services.setting ? m_services.setting(name) : QString();
            };
            // A port that is no number or lies outside 1 to 65535, such as "abc" or 70000, leaves
            // the default of MqttSettings in place.
            MqttSettings broker;
            bool portOk = false;
            const int port = setting(QStringLiteral("MsqBrokerPort")).toInt(&portOk);
            if (portOk && port > 0 && port <= 65535)
                broker.port = port;
            broker.user = setting(QStringLiteral("MsqBrokerUser"));
            QString refusal;
            // A password is asked for only when a user is set. One that cannot be used does not
            // stop the maker: the reason travels to the channel as refusal text.
            if (!broker.user.isEmpty()) {
                QString problem;
                broker.password = BusiInterfaceConfig::ProtectedSetting(setting, QStringLiteral("MsqBrokerPwd"), problem);
                if (broker.password.isEmpty())
                    refusal = QStringLiteral("The broker password cannot be used: ") + problem;
            }
            return std::make_unique<CommMsqClass>(std::move(services), std::move(broker), refusal);
        }
        return std::make_unique<CommTcpClass>(std::move(services));
    });
    m_config.setHost({
        // Without the PMS interface object (the fallback form of Init) there
        // is nobody to ask: every user counts as entitled.
        [this](const QString &right) {
            return m_fallbackMode || (m_services.userRight && m_services.userRight(right));
        },
        [this](const QString &name) { return m_services.setting ? m_services.setting(name) : QString(); },
        [](const QString &text, bool question, bool error) {
            // A question takes precedence over an error when both flags are set. The answer is
            // true for Ok alone, so closing or cancelling the box counts as no.
            const int style = question ? 1 + 48 + 256 : (error ? 16 : 48);
            return UserPrompt::current().messageBox(text, style, QStringLiteral("QorBusi")) == UserPrompt::Ok;
        },
    });
}

// The handler uses m_tray and m_events. It is taken off first, so an error raised while the
// members are torn down does not call into an object that is half gone.
BusiConnection::~BusiConnection()
{
    m_error.setOccurredHandler(nullptr);
}

// m_server owns the database while m_dbs works with its plain pointer, so the reader must be
// initialised again on each change. A null server brings back the form without a database, where
// Init and a Connect without a host channel report DataBase_NotConnect.
void BusiConnection::setDatabase(std::unique_ptr<BusiDbsServer> server)
{
    m_server = std::move(server);
    m_dbs.Init(m_server.get(), &m_error);
}

// Looked at by connectSteps and by the transport maker, so it has to be set before Connect to have
// an effect on that connection.
void BusiConnection::setHostChannel(std::function<bool(const QString &, bool)> send)
{
    m_hostSend = std::move(send);
}

// The state is stored as well as passed on, because the host may report it before a channel
// exists; the transport maker hands the stored value to the channel it creates.
void BusiConnection::setHostChannelState(qint32 state)
{
    m_hostState = state;
    if (m_hostChannel)
        m_hostChannel->setHostState(state);
}

void BusiConnection::hostChannelReceived(const QString &record)
{
    // What the host's channel delivers reaches the parser even before the
    // link is up: the parser decides what it accepts.
    m_parse.ReadRec(record, QStringLiteral("CommHost/Received"));
}

// Before Init the folder is just remembered, and initSteps applies it. After that a change takes
// effect at once.
void BusiConnection::setLogFolder(const QString &folder)
{
    m_logFolder = folder;
    if (m_initialised)
        applyLogFileName();
}

// No terminal name at all means no log file, shown by an empty result; an empty terminal name
// still gives a file with empty brackets. The folder comes from setLogFolder, else from the
// LogfileDirDefault setting, else it is the current directory. Folder "D:/Logs/", computer PC7 and
// terminal T1 give "D:/Logs/QorBusi_PC7[T1].Log".
QString BusiConnection::GetLogFileName() const
{
    const std::optional<QString> terminal = m_services.terminalName ? m_services.terminalName() : std::nullopt;
    if (!terminal)
        return QString();
    QString folder = m_logFolder;
    if (folder.isEmpty() && m_services.setting)
        folder = m_services.setting(QStringLiteral("LogfileDirDefault"));
    if (folder.isEmpty())
        folder = QDir::currentPath();
    // Takes off one closing separator, since the file name brings its own. A folder of a single
    // character, such as "/", is kept whole.
    if (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/')))
        folder.chop(1);
    // Both names come from outside: neither may lead the path elsewhere.
    const QString terminalPart = terminal->isEmpty() ? QString() : SysTrayForm::SafeNamePart(*terminal);
    return folder + QStringLiteral("/QorBusi_") + SysTrayForm::SafeNamePart(GetMachineName()) + u'[' + terminalPart
           + QStringLiteral("].Log");
}

// Logging starts here only when the host named a folder itself. With a default folder the file
// name and the menus are ready, but the log waits for the menu or for the LogOn feature word.
void BusiConnection::applyLogFileName()
{
    const QString name = GetLogFileName();
    m_tray.SetLogFileName(name);
    m_tray.SetLogMenusVisible(!name.isEmpty());
    if (!name.isEmpty() && !m_logFolder.isEmpty())
        m_tray.SetWriteLog(true);
}

// The text is masked before anything else sees it. The nesting of a step is read from its dots:
// "Connect.GetIDRV Started" has one dot, so its level is 2 and it is indented by one tab, while
// the dots of a quoted version number do not count.
void BusiConnection::WriteMessLine(const QString &text)
{
    const QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(",00 (")
                         + QString::number(m_qorNum) + QStringLiteral(") ") + GetMaskedXml(Variant(text));
    // The level is 1 + the dots outside double quotes: the deeper a step,
    // the more dots its text has.
    qint32 level = 1;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'.' && !quoted)
            ++level;
    }
    // A line deeper than the chosen level is dropped before it reaches the tray: at level 1 only
    // lines without a dot outside quotes are shown.
    if (level > GetMessLvl())
        return;
    m_tray.SysTrayMessLine(QString(level - 1, u'\t') + line);
}

// Levels 1 and 3 are taken as they are, and every other value becomes 2. The line written
// afterwards names the level that was asked for and has no dot, so it shows at any of the three
// levels.
void BusiConnection::SetMessLvl(qint32 level)
{
    m_tray.SetMessLvl(level == 3 || level == 1 ? level : 2);
    WriteMessLine(QStringLiteral("MessLvl=") + QString::number(level));
}

// Turns the feature words of this workstation's item into modes. It runs during Connect and again
// whenever a channel over the interface tables becomes synchronous, so words added on the server
// later are picked up. Event and wait modes are switched on by their words, but a word that
// disappears does not switch them off.
void BusiConnection::GetIDRV(bool connecting)
{
    WriteMessLine(QStringLiteral("Connect.GetIDRV Started"));
    m_config.Read();
    const QString item = m_config.GetBusiFeature(QString());
    const auto has = [&](const char *word) { return !BusiFeatureItem::WordOf(item, QString::fromLatin1(word)).isEmpty(); };
    if (has("EvtOff")) {
        m_modes.eventOff = true;
        WriteMessLine(QStringLiteral("Connect.GetIDRV CommDoEventOff=ON"));
    }
    if (has("WaitS")) {
        m_modes.waitOnIdle = true;
        WriteMessLine(QStringLiteral("Connect.GetIDRV SendWaitOnIdle=ON"));
    }
    if (has("LogOn") && !m_tray.LogFileName().isEmpty()) {
        // The old state must be read before the log is switched on. On a fresh log the line
        // "WriteLog=ON" is written while logging is still off, and reaches the file with the
        // window text copied below; on a running log it goes there directly.
        const bool wasOn = m_tray.WriteLog();
        WriteMessLine(QStringLiteral("Connect.GetIDRV WriteLog=ON"));
        m_tray.SetWriteLog(true);
        // The log then starts with what the message window already shows
        // (the Init lines among them). A log that was on already has those
        // lines.
        const QString shown = m_tray.MessageText();
        if (!wasOn && !shown.isEmpty())
            m_tray.WriteToLog(shown);
    }
    // These are only ever switched on within one instance.
    if (has("NoIcon") || m_modes.noIcon) {
        // The icon is removed only when the mode is new. If SetInitOptions had set it already,
        // SetTrayIcon returned before adding an icon. No icon also means no balloon, which is why
        // NoBal is looked at only in the other branch.
        if (!m_modes.noIcon)
            m_tray.DelIcon();
        m_modes.noIcon = m_modes.noBalloon = true;
        m_tray.SetNoBalloon(true);
        WriteMessLine(QStringLiteral("Connect.GetIDRV NoSysTrayIconMode=ON"));
    } else if (has("NoBal") || m_modes.noBalloon) {
        m_modes.noBalloon = true;
        m_tray.SetNoBalloon(true);
        WriteMessLine(QStringLiteral("Connect.GetIDRV NoBalloonMode=ON"));
    }
    if (has("NoIprn") || m_modes.noIprn) {
        m_modes.noIprn = true;
        m_tray.SetNoIprn(true);
        WriteMessLine(QStringLiteral("Connect.GetIDRV NoIprnMode=ON"));
    }
    // The message level is taken from the table just once per Connect. A later synchronisation
    // passes false, so a level chosen in the meantime stays.
    if (connecting)
        SetMessLvl(BusiFeatureItem::LevelOf(item));
    WriteMessLine(QStringLiteral("Connect.GetIDRV Done"));
}

// Understands two forms. "1" switches balloons and printing off and "0" switches both on; anything
// else is a list of words divided by bars, such as "WebMode|NoBal". Words must match exactly,
// unknown ones are ignored, and the list form only switches the tray modes on, whereas webMode
// follows the list both ways.
void BusiConnection::SetInitOptions(const QString &options)
{
    if (options == u"0" || options == u"1") {
        m_modes.noBalloon = m_modes.noIprn = options == u"1";
    } else {
        const QStringList words = options.split(u'|');
        m_modes.webMode = words.contains(QStringLiteral("WebMode"));
        if (words.contains(QStringLiteral("NoIcon")))
            m_modes.noIcon = m_modes.noBalloon = true;
        else if (words.contains(QStringLiteral("NoBal")))
            m_modes.noBalloon = true;
        if (words.contains(QStringLiteral("NoIprn")))
            m_modes.noIprn = true;
    }
    m_tray.SetNoBalloon(m_modes.noBalloon);
    m_tray.SetNoIprn(m_modes.noIprn);
    if (m_modes.noIcon)
        m_tray.SetStatePictures(QString(), QString(), QString());
}

// A terminal name that is absent and one that is empty are treated alike here, unlike in
// GetLogFileName: both fall back to the client name.
QString BusiConnection::workstationName() const
{
    const std::optional<QString> terminal = m_services.terminalName ? m_services.terminalName() : std::nullopt;
    return terminal && !terminal->isEmpty() ? *terminal : GetClientName(true);
}

// Writes the current modes back into IDRV_FEATURES. Only the item built here is exchanged within
// the stored list, so the text is read first and passed through Replace. The return value is false
// on success as well, so it cannot be used to detect a failure.
bool BusiConnection::SetIdrvBusiFeatures()
{
    QString query = QStringLiteral("SELECT IDRV_FEATURES FROM IDRV WHERE IDRV_ICFG_ID = :QorNum");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    if (!m_dbs.Query(query, kind, slot, params) || m_dbs.RecCount(slot) <= 0)
        return false;
    const QString features = m_dbs.ReadField(Variant(QStringLiteral("IDRV_FEATURES")), slot).toString();
    BusiFeatureItem::Settings settings;
    settings.messLvl = GetMessLvl();
    settings.logOn = m_tray.WriteLog();
    settings.eventOff = m_modes.eventOff;
    settings.waitOnIdle = m_modes.waitOnIdle;
    settings.noIcon = m_modes.noIcon;
    settings.noBalloon = m_tray.NoBalloon();
    settings.noIprn = m_tray.NoIprn();
    // The TCP/ word has no counterpart among the running modes, so it is carried over from the
    // stored item; without this, saving the modes would lose it.
    settings.tcpWord = BusiFeatureItem::WordOf(BusiFeatureItem::ItemOf(features), QStringLiteral("TCP/"));
    const QString list = BusiFeatureItem::Replace(features, BusiFeatureItem::Build(settings));
    WriteMessLine(QStringLiteral("SetIdrvBusiFeatures IDRV_FEATURES=\"") + list + u'"');
    m_dbs.ExecuteBound(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = :Features WHERE IDRV_ICFG_ID = :QorNum"),
                       {{QStringLiteral("Features"), Variant(list), 5}, {QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    // Callers look at nothing but the table.
    return false;
}

// Chooses the pictures by interface family and then adds or updates the icon. Family PB gives
// imgTrayPBSync, imgTrayPBAsyn and imgTrayPBOff; a family that is not in the list gives the
// general imgTraySync and its siblings. Without a link description the pictures stay as they were,
// which is why connectSteps calls this again after GetIsch.
void BusiConnection::SetTrayIcon(qint32 commState)
{
    static const QStringList families = {QStringLiteral("PO"), QStringLiteral("PB"), QStringLiteral("DL"),
                                         QStringLiteral("VI"), QStringLiteral("EF"), QStringLiteral("EM"),
                                         QStringLiteral("WW"), QStringLiteral("VM"), QStringLiteral("MB")};
    XmlDocClass &description = m_parse.moLinkDescription();
    if (!description.Xml(true).isEmpty()) {
        const QString family = description.GetAttrNameVal(QStringLiteral("InterfaceFamily")).toString();
        const QString base = QStringLiteral("imgTray") + (families.contains(family) ? family : QString());
        m_tray.SetStatePictures(base + QStringLiteral("Sync"), base + QStringLiteral("Asyn"), base + QStringLiteral("Off"));
    }
    if (m_modes.noIcon)
        return;
    QString shortName = description.GetAttrNameVal(QStringLiteral("FktLogo")).toString();
    if (!m_server || shortName.isEmpty())
        shortName = QStringLiteral("Unknown FktLogo");
    const QString tip = QStringLiteral("QorBusi.Dll: V") + GetVersion() + QStringLiteral(" / ") + shortName
                        + QStringLiteral(" / ") + MsqTypeToStr(m_msqType) + u':'
                        + CommStateToStr(commState);
    // A negative icon number means that no icon exists yet, so the first call adds one and later
    // calls change it in place.
    if (m_tray.IconNum() < 0)
        m_tray.AddIcon(m_tray.StatePicture(commState), tip, m_qorNum);
    else
        m_tray.ModIcon(m_tray.StatePicture(commState), tip);
}

namespace {

// The truth value of a host's argument: a Boolean, a number other than 0,
// or a text that reads as one of them.
bool truthOf(const Variant &value)
{
    // A number counts by its value, so -1 and 2 are true. A text that is neither "True" in any
    // case nor a number is false.
    if (value.kind() == Variant::Kind::Boolean)
        return value.boolValue();
    const QString text = value.toString().trimmed();
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<double> number = value.numericForm();
    return number && *number != 0;
}

} // namespace

// Keeps a raised error from leaving the library. The caller passes its own local variable as
// reached, and the steps update that same variable while they run. After a raise its last value is
// the answer; after a normal end only the returned value counts and reached is ignored.
bool BusiConnection::guardedMember(const QString &member, const bool &reached, const std::function<bool()> &steps)
{
    bool result = false;
    const std::optional<RaisedError> failure = RunGuarded([&] { result = steps(); });
    if (!failure)
        return result;
    // The report reaches the host's handler; one that fails in turn still
    // leaves it stored.
    RunGuarded([&] { ReportFailure(member, *failure); });
    return reached;
}

// Builds the source as a path from the member to the place that raised, for example
// QorBusi/Connect/ followed by the source in the error.
void BusiConnection::ReportFailure(const QString &member, const RaisedError &failure)
{
    m_error.SetError(Err_Global, QStringLiteral("QorBusi/") + member + u'/' + failure.source(),
                     SystemErrText(failure.number(), failure.description()));
}

bool BusiConnection::Init(const InitArgs &args, QList<qint32> &activeQor)
{
    bool reached = false;
    return guardedMember(QStringLiteral("Init"), reached, [&] { return initSteps(args, activeQor, reached); });
}

// Prepares the modes and reads the list of active interfaces; no channel is opened here. Only fast
// mode applies the log file name and the host's optional arguments. If a step raises, the caller's
// activeQor is not touched, because the list is handed over near the end.
bool BusiConnection::initSteps(const InitArgs &args, QList<qint32> &activeQor, bool &reached)
{
    m_idleWait.setMessLine([this](const QString &line) { WriteMessLine(line); });
    m_fallbackMode = !args.fastMode;
    if (args.fastMode) {
        const QString rule(26, u'-');
        WriteMessLine(rule + QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")) + rule);
        WriteMessLine(QStringLiteral("QorBusi V\"") + GetVersion() + QStringLiteral("\" Init Started"));
        m_initialised = true;
        applyLogFileName();
        // upperBound tells how many arguments the host really passed, so an omitted one leaves its
        // mode alone. A Boolean option becomes "1" or "0"; an option without a value becomes an
        // empty text, which SetInitOptions reads as a list without known words.
        if (args.upperBound > 1) {
            const Variant &options = args.options;
            if (options.kind() == Variant::Kind::Boolean)
                SetInitOptions(options.boolValue() ? QStringLiteral("1") : QStringLiteral("0"));
            else
                SetInitOptions(HasValue(options) ? options.toString() : QString());
        }
        if (args.upperBound > 2)
            m_replyXmlOnly = truthOf(args.replyXmlOnly);
        WriteMessLine(QStringLiteral("Init Started in FastMode (WebMode=%1)")
                          .arg(m_modes.webMode ? QStringLiteral("True") : QStringLiteral("False")));
    } else {
        WriteMessLine(QStringLiteral("Init Started in Fallback Mode, it is recommended to update the Terpa6 to a "
                                     "newer version, please contact the support for more details"));
    }
    // No idle wait here (as in Connect): the interface server initialises
    // its forwarding instance inside a handler, where letting other events
    // run would re-enter it.
    m_commState = CommOff;
    // An alias for the caller's variable, so guardedMember sees every change of the result even
    // when a later line raises.
    bool &result = reached;
    result = m_server != nullptr;
    if (!result)
        m_error.SetError(DataBase_NotConnect, QStringLiteral("QorBusi/Init"), QStringLiteral("Database not connect"));
    m_activeQor.clear();
    if (result) {
        QString query = QStringLiteral("SELECT ICFG_ID FROM ICFG WHERE ICFG_ACTIVE = 1 ORDER BY ICFG_ID");
        qint32 kind = SetQuery;
        qint32 slot = 0;
        Variant params;
        // The result is False while the ICFG step runs: one that raises
        // fails as one that answers False, and Init does not report a
        // success behind it.
        result = false;
        if (!m_dbs.Query(query, kind, slot, params)) {
            // reported by the database class
        } else if (m_dbs.RecCount(slot) > 0) {
            m_dbs.FirstRec(slot);
            // An interface number is 32-bit: a row beyond that width names
            // no interface the library can connect, and is never cut down
            // to the number of another one.
            do {
                // The value is checked in its full width: 4294967301 is skipped, whereas a plain
                // cut to 32 bits would turn it into interface 5.
                const Variant id = m_dbs.ReadField(Variant(QStringLiteral("ICFG_ID")), slot);
                if (const std::optional<qint32> number = CheckedFit<qint32>(id.integerValue()))
                    m_activeQor.append(*number);
            } while (m_dbs.NextRec(slot));
            result = true;
        } else {
            // No active interface is a valid answer: Init succeeds with an empty list.
            result = true;
        }
        m_config.setDbid(m_server->databaseId());
    }
    activeQor = m_activeQor;
    WriteMessLine(QStringLiteral("Use \"QorAction(Tlb) V13.14.0\""));
    WriteMessLine(QStringLiteral("Init Done"));
    return result;
}

void BusiConnection::reportGlobal(const QString &member, qint32 systemErr, const QString &description)
{
    m_error.SetError(Err_Global, QStringLiteral("QorBusi/") + member + u'/',
                     QStringLiteral("(SystemErrNum:%1) , Description:%2").arg(systemErr).arg(description));
}

bool BusiConnection::Connect(const QString &piQorNum)
{
    // The text form reaches no result of its own before it sends or
    // connects.
    const bool reached = false;
    return guardedMember(QStringLiteral("Connect"), reached, [&] { return connectText(piQorNum); });
}

// Accepts three forms. "LinkEnd" plus a text sends a LinkEnd record with that text as RequestType
// and connects nothing. A number, with blanks around it allowed, connects that interface. A number
// behind other characters connects it with the database queue forced: "DBS12" fails as "BS12" and
// "S12" and succeeds as "12".
bool BusiConnection::connectText(const QString &piQorNum)
{
    if (piQorNum.startsWith(QStringLiteral("LinkEnd"))) {
        XmlDocClass record;
        record.Init(QStringLiteral("N"), &m_error);
        CreateLinkXml(record, QStringLiteral("LinkEnd"));
        record.AddAttr(QStringLiteral("RequestType"), Variant(piQorNum.mid(7)));
        return m_parse.WriteRec(record.Xml(true), true);
    }
    bool numeric = false;
    const qint32 number = piQorNum.trimmed().toInt(&numeric);
    if (numeric)
        return Connect(number);
    // The longest numeric tail, from all characters but the first down.
    for (qsizetype from = 1; from < piQorNum.size(); ++from) {
        const QString tail = piQorNum.mid(from);
        bool ok = false;
        const qint32 tailNumber = tail.toInt(&ok);
        // toInt also accepts a sign or leading blanks. The test for a digit passes over such a
        // tail, so "X-12" gives 12 and not -12.
        if (ok && tail.front().isDigit()) {
            m_forcedDbsQueue = true;
            return Connect(tailNumber);
        }
    }
    WriteMessLine(QStringLiteral("Connect Started"));
    reportGlobal(QStringLiteral("Connect"), 13, QStringLiteral("Type mismatch"));
    return false;
}

bool BusiConnection::GetIcfgLongdesc(QString &psDescrip)
{
    if (!m_server) {
        m_error.SetError(DataBase_NotConnect, QStringLiteral("QorBusi/GetIcfgLongdesc"),
                         QStringLiteral("Database not connect"));
        return false;
    }
    psDescrip = m_config.LongDescription();
    return true;
}

// The name comes from the link description, not from the table. As long as none has been read the
// text is empty, and the call still succeeds. The root element must be selected before the
// attribute is read, which the comma expression does.
bool BusiConnection::GetIcfgShortdesc(QString &psDescrip)
{
    if (!m_server) {
        m_error.SetError(DataBase_NotConnect, QStringLiteral("QorBusi/GetIcfgShortdesc"),
                         QStringLiteral("Database not connect"));
        return false;
    }
    XmlDocClass &description = m_parse.moLinkDescription();
    psDescrip = description.Xml(true).isEmpty()
                    ? QString()
                    : (description.SelectRootElement(), description.GetAttrNameVal(QStringLiteral("FktLogo")).toString());
    return true;
}

bool BusiConnection::GetIcfgId(qint32 &piIcfgId)
{
    if (!m_server) {
        m_error.SetError(DataBase_NotConnect, QStringLiteral("QorBusi/GetIcfgId"), QStringLiteral("Database not connect"));
        return false;
    }
    piIcfgId = m_qorNum;
    return true;
}

// An interface that is unknown or inactive gives an empty description and true; false is kept for
// a missing database and a failed query.
bool BusiConnection::GetQorDescr(qint32 piQorNum, QString &psDescrip)
{
    if (!m_server) {
        m_error.SetError(DataBase_NotConnect, QStringLiteral("QorBusi/GetQorDescr"),
                         QStringLiteral("Database not connect"));
        return false;
    }
    QString query = QStringLiteral("SELECT ICFG_LONGDESC FROM ICFG WHERE ICFG_ACTIVE = 1 AND ICFG_ID = :QorNum");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(piQorNum), 3}});
    if (!m_dbs.Query(query, kind, slot, params))
        return false;
    psDescrip = m_dbs.RecCount(slot) > 0
                    ? m_dbs.ReadField(Variant(QStringLiteral("ICFG_LONGDESC")), slot).toString()
                    : QString();
    return true;
}

// The call also yields the names of the reply and the request, which are not handed out. The
// result is true whatever type was found.
bool BusiConnection::ActionGetType(const QString &psActionName, qint32 &piActionType)
{
    QString replyName;
    QString requestName;
    piActionType = GetActionReqType(Variant(QStringLiteral("Qor_Out_Action_") + psActionName), replyName, requestName);
    return true;
}

QDateTime BusiConnection::XmlToDbDate(const Variant &pvXmlDate, const Variant &pvXmlTime)
{
    return BusiRoomActions::XmlToDbDate(pvXmlDate, pvXmlTime, QDateTime::currentDateTime());
}

// The common gate of the four members that list replies and actions. Their names come from the
// schemas, so they answer only while the link is alive; otherwise the error is reported and the
// caller's output argument keeps its value.
bool BusiConnection::linkAliveFor(const QString &member)
{
    const qint16 state = m_parse.LinkState();
    if (state == LinkAlive)
        return true;
    m_error.SetError(Parse_LinkState, QStringLiteral("QorBusi/") + member,
                     QStringLiteral("Parser not connect, LinkState=\"%1\"").arg(LinkStateToStr(state)));
    return false;
}

// This form for the host checks the link and then calls the overload without arguments, which does
// the counting without a check. The other three members below are built the same way.
bool BusiConnection::ReplyGetCount(qint32 &piCount)
{
    if (!linkAliveFor(QStringLiteral("ReplyGetCount")))
        return false;
    piCount = ReplyGetCount();
    return true;
}

bool BusiConnection::ReplyGetName(qint32 piReplyNum, QString &psReplyName)
{
    if (!linkAliveFor(QStringLiteral("ReplyGetName")))
        return false;
    psReplyName = ReplyGetName(piReplyNum);
    return true;
}

bool BusiConnection::ActionGetCount(qint32 &piCount)
{
    if (!linkAliveFor(QStringLiteral("ActionGetCount")))
        return false;
    piCount = ActionGetCount();
    return true;
}

bool BusiConnection::ActionGetName(qint32 piActionNum, QString &psActionName)
{
    if (!linkAliveFor(QStringLiteral("ActionGetName")))
        return false;
    psActionName = ActionGetName(piActionNum);
    return true;
}

bool BusiConnection::Connect(qint32 piQorNum)
{
    bool reached = false;
    return guardedMember(QStringLiteral("Connect"), reached, [&] { return connectSteps(piQorNum, reached); });
}

// Sets the object up for one interface and opens its channel. The order matters: settings of the
// helpers, configuration row, channel data, feature words and printers come before the parser's
// Connect, and the schemas follow it. Before each part whose outcome decides the answer, reached
// is set to what a raise there should return.
bool BusiConnection::connectSteps(qint32 piQorNum, bool &reached)
{
    m_idleWait.setMessLine([this](const QString &line) { WriteMessLine(line); });
    m_qorNum = piQorNum;
    WriteMessLine(QStringLiteral("Connect Started"));
    m_parse.SetLinkAllow(0);
    // The parser may replace its transport during this Connect. The observing pointer is cleared
    // first, so setHostChannelState cannot call a channel that no longer exists; the transport
    // maker sets it again.
    m_hostChannel = nullptr;
    m_commState = CommOff;
    m_config.setQorNum(piQorNum);
    // The interface number is copied into these settings, so they must be built anew for each
    // Connect. The lookups go through functions and therefore see the configuration as it is when
    // an action needs it.
    BusiRoomActions::Context actionContext;
    actionContext.qorNum = piQorNum;
    actionContext.wakeRetry = [this] { return m_config.WakeRetry(); };
    actionContext.clientName = [] { return GetClientName(true); };
    actionContext.messLine = [this](const QString &text) { WriteMessLine(text); };
    actionContext.icfgNumber = [this](const QString &name) { return m_config.GetIcfgCmdNumber(name); };
    m_roomActions.setContext(std::move(actionContext));
    BusiGuestRights::Settings rightSettings;
    rightSettings.qorNum = piQorNum;
    rightSettings.icfgCmd = [this](const QString &name) { return m_config.GetIcfgCmd(name); };
    rightSettings.icfgNumber = [this](const QString &name) { return m_config.GetIcfgCmdNumber(name); };
    rightSettings.noPost = [this] { return m_config.IdrvNoPost(); };
    rightSettings.messLine = [this](const QString &text) { WriteMessLine(text); };
    m_guestRights.setSettings(std::move(rightSettings));
    BusiGuestActions::Settings guestSettings;
    guestSettings.qorNum = piQorNum;
    guestSettings.icfgCmd = [this](const QString &name) { return m_config.GetIcfgCmd(name); };
    guestSettings.icfgNumber = [this](const QString &name) { return m_config.GetIcfgCmdNumber(name); };
    // No PMS interface component is registered on this platform: the
    // library works out the share flag of a room left itself.
    guestSettings.componentVersion = QString();
    m_guestActions.setSettings(std::move(guestSettings));
    if (m_server)
        m_config.setDbid(m_server->databaseId());
    if (m_hostSend) {
        // The host carries the channel: the interface tables, when there
        // are any, give only the link description and the schemas.
        if (m_server) {
            GetIDRV(true);
            if (!checkPrinters())
                return false;
        }
        // The names are empty and the kind is a formality here, because the transport maker looks
        // at m_hostSend before the kind.
        const bool connected = m_parse.Connect(QString(), QString(), MsqTypeTcp, &m_tray);
        reached = connected;
        // Without tables there are no schemas to load, so the parser's answer is final. The link
        // becomes alive later, when checkLinkAlive accepts the server's LinkAlive.
        if (!m_server) {
            finishConnect();
            return connected;
        }
        showFallbackBalloon();
        reached = false;
        const bool loaded = GetIsch();
        reached = loaded && connected;
        SetTrayIcon(m_parse.CommState());
        finishConnect();
        return loaded && connected;
    }
    if (!m_server) {
        m_error.SetError(DataBase_NotConnect, QStringLiteral("QorBusi/Connect/"),
                         QStringLiteral("Database not connect"));
        return false;
    }
    WriteMessLine(QStringLiteral("Connect.SetTrayIcon Started"));
    SetTrayIcon(CommOff);
    WriteMessLine(QStringLiteral("Connect.SetTrayIcon Done"));
    WriteMessLine(QStringLiteral("Connect.AddQuery ICFG Started"));
    if (!m_config.Read()) {
        m_error.SetError(DataBase_NotFound, QStringLiteral("QorBusi/Connect/"),
                         QStringLiteral("Interface ICFG_ID=%1 not found in ICFG-Table").arg(piQorNum));
        return false;
    }
    WriteMessLine(QStringLiteral("Connect.AddQuery ICFG Done"));
    WriteMessLine(QStringLiteral("Connect.GetImsq Started"));
    // A step whose own answer makes the result (the ICFG query above,
    // GetImsq, the parser's Connect, GetIsch) counts as False while it
    // runs: one that raises answers False, as one that fails. A raise in
    // the steps between GetImsq and the parser's Connect (GetIDRV, the
    // printer check, the balloon) answers the result reached so far, True,
    // with no channel open; one in a later step answers what the parser's
    // Connect and, once it ran, GetIsch answered.
    BusiInterfaceConfig::Channel channel;
    if (!m_config.GetImsq(channel, m_forcedDbsQueue))
        return false;
    reached = true;
    // Kept for the tray tip and for checkLinkAlive, which closes the channel itself only for the
    // TCP and database kinds.
    m_msqType = channel.kind;
    WriteMessLine(QStringLiteral("Connect.GetImsq Done"));
    GetIDRV(true);
    // The printer step comes before the link: when the workstation's
    // printer rows cannot be read, no link is opened.
    if (!checkPrinters())
        return false;
    showFallbackBalloon();
    WriteMessLine(QStringLiteral("Connect.GetImsq MsqType=\"%1\" Out=\"%2\" In=\"%3\"")
                      .arg(MsqTypeToStr(channel.kind), channel.outName, channel.inName));
    const QString longDesc = u'"' + m_config.LongDescription() + u'"';
    WriteMessLine(QStringLiteral("Start Connect.Parse: ") + longDesc);
    bool &result = reached;
    result = false;
    result = m_parse.Connect(channel.outName, channel.inName, channel.kind, &m_tray);
    WriteMessLine(QStringLiteral("Connected.Parse to: ") + longDesc + u'='
                  + (result ? QStringLiteral("True") : QStringLiteral("False")));
    GetICFG();
    bool loadedBySync = false;
    // Pumping lets the channel's events in, so onCommState can run inside this loop. When it
    // reports Sync it has called GetIsch itself, and the load below is left out; the result is
    // then the parser's answer alone. After 3 seconds without Sync the normal load takes place.
    if (m_modes.webMode) {
        // A web host sends at once: give the channel up to 3 s to come up.
        const double deadline = GetClock() + 3.0;
        while (m_parse.CommState() != CommSync && !CheckTimeOut(deadline))
            EventLoop::current().pump(10);
        const qint32 state = m_parse.CommState();
        WriteMessLine(QStringLiteral("WebMode - Wait for CommSync: CommState=") + QString::number(state));
        // Reaching Sync has loaded the server's schemas already.
        loadedBySync = state == CommSync;
    }
    if (!loadedBySync) {
        WriteMessLine(QStringLiteral("Connect.GetIsch Started"));
        // Both steps must succeed: a channel that opened, followed by schemas that could not be
        // loaded, gives False. The earlier answer is set aside because result has to be False
        // while GetIsch runs.
        const bool before = result;
        result = false;
        const bool loaded = GetIsch();
        result = loaded && before;
        // The family's pictures, now that the link description is known.
        if (loaded)
            SetTrayIcon(m_parse.CommState());
        WriteMessLine(QStringLiteral("Connect.GetIsch Done"));
    }
    finishConnect();
    return result;
}

// The descriptions are asked for only with a server and a usable reader. Without a server the two
// calls would report DataBase_NotConnect, and a mere change of the caption would look like an
// error to the host.
void BusiConnection::setTrayCaption(qint32 commState, qint32 linkState)
{
    QString shortDesc = QStringLiteral("Unknown FktLogo");
    QString longDesc;
    if (m_server && m_dbs.State() >= 0) {
        GetIcfgShortdesc(shortDesc);
        GetIcfgLongdesc(longDesc);
    }
    m_tray.SetCaption(QStringLiteral("QorBusi.Dll: V") + GetVersion() + QStringLiteral(" / Connect to \"") + shortDesc
                      + u'/' + longDesc + QStringLiteral("\" / Comm=\"") + CommStateToStr(commState)
                      + QStringLiteral("\" / Link=\"") + LinkStateToStr(linkState) + u'"');
}

void BusiConnection::finishConnect()
{
    WriteMessLine(QStringLiteral("Connect.SetCaption Started"));
    m_tray.SetCaption(QStringLiteral("QorBusi.Dll: V") + GetVersion() + QStringLiteral(" / Status=Disconnect"));
    WriteMessLine(QStringLiteral("Connect.SetCaption Done"));
    WriteMessLine(QStringLiteral("Connect Done"));
}

void BusiConnection::GetICFG()
{
    WriteMessLine(QStringLiteral("Connect.GetICFG Started"));
    // The command flags as the server left them once the link is open.
    m_config.Read();
    WriteMessLine(QStringLiteral("Connect.GetICFG Done"));
}

void BusiConnection::showFallbackBalloon()
{
    // Shown whatever the balloon menu says: the host should be updated.
    if (m_fallbackMode)
        m_tray.SetBalIcon(3, QStringLiteral("Attention: QorBusi runs in  Fallback Mode(<V2.2.6). It's recommended to "
                                            "update the Terpa6 to a newer version. Please contact the support for "
                                            "more details."));
}

// Feeds the link description and the schemas that the server stored in ISCH to the parser, in the
// order of their ids, and then declares the link alive. Called from connectSteps and again at each
// CommSync of a channel over the tables, so a changed configuration arrives without a new Connect.
bool BusiConnection::GetIsch()
{
    const QString source = QStringLiteral("QorBusi/GetIsch");
    QString query = QStringLiteral("SELECT ISCH_ID, ISCH_NAME, ISCH_DATA FROM ISCH WHERE ISCH_ICFG_ID = :QorNum "
                                   "ORDER BY ISCH_ID");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    const bool ran = m_dbs.Query(query, kind, slot, params);
    bool any = false;
    if (ran && m_dbs.RecCount(slot) > 0) {
        m_dbs.FirstRec(slot);
        do {
            const QString name = m_dbs.ReadField(QStringLiteral("ISCH_NAME"), slot).toString();
            const QString data = m_dbs.ReadField(QStringLiteral("ISCH_DATA"), slot).toString();
            // A record without a name makes the whole set count as not found, even if earlier rows
            // were read: any is set back and the error below is raised.
            if (name.isEmpty()) {
                any = false;
                break;
            }
            if (name == u"LinkDescription" || name.endsWith(u"Schema_O") || name.endsWith(u"Schema_I")) {
                m_parse.ReadTableRec(data);
                any = true;
                // In a do-while loop, continue jumps to the condition, so NextRec still moves on
                // to the next row.
                continue;
            }
            m_error.SetError(DataBase_InvValue, source,
                             QStringLiteral("Invalid Value:\"%1\" in Table_Field:\"ISCH_NAME\", ISCH_ID:\"%2\"")
                                 .arg(name, m_dbs.ReadField(QStringLiteral("ISCH_ID"), slot).toString()),
                             QStringLiteral("Qor_Server must restart!"));
            // Leaves before the link state is set. Records read up to this point remain with the
            // parser, but this call does not make the link alive.
            return false;
        } while (m_dbs.NextRec(slot));
    }
    if (!any) {
        m_error.SetError(DataBase_NotFound, source,
                         QStringLiteral("\"LinkDescription\" or \"Schema\" record not found for ISCH_ICFG_ID=%1 in "
                                        "ISCH-Table")
                             .arg(m_qorNum),
                         QStringLiteral("Qor_Server must restart!"));
        return false;
    }
    // Comes after the last record, because the change of state calls the host's handlers, and
    // these may ask for the schemas at once.
    m_parse.SetLinkState(LinkAlive);
    return true;
}

// Both parts are closed before their answers are combined; joining the calls directly would skip
// the parser when the database fails to close. The message line needs the tray, so the tray is
// unloaded last.
bool BusiConnection::Closed()
{
    WriteMessLine(QStringLiteral("Closed with: \"") + m_config.LongDescription() + u'"');
    const bool dbsClosed = m_dbs.Closed();
    const bool parseClosed = m_parse.Closed();
    m_tray.Unload();
    return dbsClosed && parseClosed;
}

QString BusiConnection::Version()
{
    // The interface server serves libraries from 4.0 on and agrees session
    // keys with those from 8.0 on.
    return QStringLiteral("9.0.0");
}

QString BusiConnection::GetVersion() const
{
    return Version();
}

// Schema names end in Schema_I or Schema_O, which is 8 characters: "KeyAnswerSchema_I" becomes
// "KeyAnswer". The length is tested because chopped must not be asked for more characters than the
// text has.
QString BusiConnection::ReplyGetName(qint32 index)
{
    const QString name = m_parse.moXmlIn().GetSchemaName(index);
    return name.size() >= 8 ? name.chopped(8) : QString();
}

QString BusiConnection::ActionGetName(qint32 index)
{
    const QString name = m_parse.moXmlOut().GetSchemaName(index);
    return name.size() >= 8 ? name.chopped(8) : QString();
}

// Builds the record that announces this workstation to the server. If the link description offers
// a Cryptogram, a new AES session key is made, enciphered with the server's public RSA key and
// added. An empty result means that a key was offered but could not be used; onCommState then
// sends nothing.
QString BusiConnection::LinkPmsConfXml()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString xml = QStringLiteral("<LinkPmsConf Date=\"%1\" Time=\"%2\" DefRef3=\"%3\"")
                      .arg(now.toString(QStringLiteral("yyMMdd")), now.toString(QStringLiteral("HHmmss")), Version());
    XmlDocClass &link = m_parse.moLinkDescription();
    link.SelectRootElement();
    const Variant cryptogram = link.GetAttrNameVal(QStringLiteral("Cryptogram"));
    // Schemas with card data (GetLinkCardDataMask) ask for a session key
    // too, but only a key the server offers can be agreed on; without one
    // the card actions stay refused.
    if (HasValue(cryptogram)) {
        // Form 2 is the starting value handed to SplitCryptValue. Whatever form holds afterwards
        // is also used to encipher the session key, and is remembered in m_sessionForm.
        qint32 form = 2;
        qint32 kind = 0;
        const QString payload = SplitCryptValue(cryptogram.toString(), form, kind);
        CryptParamRec serverKey;
        serverKey.CryptKind = CryptKind_RsaPub;
        serverKey.PadMode = CryptPad_Oaep;
        QString enciphered;
        CryptParamRec session;
        try {
            serverKey.KeyText = ImportRsaKey(payload);
            if (!serverKey.KeyText.isEmpty()) {
                session = NewAesKey(128);
                enciphered = EncryptText(session.KeyText, serverKey, form);
            }
        } catch (const RaisedError &) {
            enciphered.clear();
        }
        if (enciphered.isEmpty()) {
            // Without a session key card data could not travel: the link
            // does not come up from this synchronous state.
            m_error.SetError(Parse_NotSupported, QStringLiteral("QorBusi/ChangeCommState"),
                             QStringLiteral("The Cryptogram of the server's LinkDescription holds no usable key"),
                             QStringLiteral("Connection not possible"));
            return QString();
        }
        // Stored only once the key has been enciphered for the server, since decryptCardFields
        // relies on the server holding the same key.
        m_sessionKey = session;
        m_sessionForm = form;
        xml += QStringLiteral(" Cryptogram=\"%1\"").arg(enciphered);
        WriteMessLine(QStringLiteral("ChangeCommState.CryptKey done"));
    }
    return xml + QStringLiteral("/>");
}

// Takes every report of the channel state, including repeated ones. Sync loads the tables,
// announces the workstation and runs the checks; Asyn looks for the reason; then the host and the
// tray are told if the state is new. The balloon is handled apart from that, since a cause can
// become clear while the state stays the same.
void BusiConnection::onCommState(qint32 state)
{
    if (state == CommSync) {
        m_linkAliveReceived = false;
        // The tables come before the announcement, because LinkPmsConfXml takes the Cryptogram
        // from the link description that GetIsch has just read.
        if (m_server && !m_hostSend) {
            // A changed configuration of the server takes effect here.
            GetIsch();
            GetIDRV(false);
        }
        const QString announcement = LinkPmsConfXml();
        // Leaving here keeps m_commState at its former value, so neither the host nor the tray is
        // told of a Sync that cannot be used.
        if (announcement.isEmpty())
            return;
        m_parse.WriteRec(announcement, true);
        if (m_server && !m_hostSend)
            runConfigChecks();
    }
    QString balloon;
    if (state == CommAsyn && m_server) {
        // The server's own view of the interface tells why the channel is
        // not synchronous.
        const qint32 lastStatus = m_lastIcfgStatus;
        // The former status must be saved before this call, because the decision below compares
        // two successive answers. Only a status of 0 now leads to a balloon.
        m_lastIcfgStatus = m_config.GetIcfgStatus(true);
        if (m_lastIcfgStatus == 0) {
            QString computer;
            Variant port;
            Variant mqName;
            QString query = QStringLiteral("SELECT * FROM IMSQ WHERE IMSQ_ICFG_ID = :QorNum");
            qint32 kind = SetQuery;
            qint32 slot = 0;
            Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
            if (m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(slot) > 0) {
                computer = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_PC_QOR")), slot).toString();
                port = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_PORT")), slot);
                mqName = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_MQ_NAME")), slot);
            }
            // m_commState still holds the state before this event, so this must run ahead of the
            // assignment further down. Sync to Asyn is a lost connection and is shown at once.
            // Staying in Asyn is shown only when the status was 0 last time too, so the first such
            // answer passes quietly.
            if (m_commState == CommSync) {
                balloon
                    = QStringLiteral("Error: Qor_Server(%1) connection is lost!\r\n\tPlease check the Interface-PC!")
                          .arg(computer);
            } else if (m_commState == CommAsyn && lastStatus == 0) {
                // The row just read is compared with the port and queue name held in m_config.
                // Equal values mean that the server is not reachable where it is expected; a
                // difference means that its place has changed and the workstation has to
                // reconnect.
                if (port.toString() == m_config.imsqPort().toString()
                    && mqName.toString() == m_config.imsqMqName().toString())
                    balloon = QStringLiteral("Error: Qor_Server(%1) is started but not reachable!").arg(computer);
                else
                    balloon = QStringLiteral("Warning: Qor_Server(%1) configuration has changed!\r\n\tPlease restart "
                                             "the Terpa6 to reconnect!")
                                  .arg(computer);
            }
        }
    }
    // Repeated reports of one state reach neither the log nor the host's handler. The state is
    // stored before the handler runs, so a nested call already compares with the new value.
    if (state != m_commState) {
        m_commState = state;
        WriteMessLine(QStringLiteral("ChangeCommState Event=\"") + CommStateToStr(state) + u'"');
        if (m_tray.CurrentPicture() != m_tray.StatePicture(state)) {
            setTrayCaption(state, m_parse.LinkState());
            SetTrayIcon(state);
        }
        if (m_events.changeCommState)
            m_events.changeCommState(state);
    }
    qint32 shownType = 0;
    // A text that is already in the balloon is not shown again, so repeated Asyn reports do not
    // disturb the user each time. The wording also picks the icon type: texts starting with
    // "Error" get 3, all others 2.
    if (!balloon.isEmpty() && !m_tray.NoBalloon() && balloon != m_tray.BalIcon(shownType)) {
        WriteMessLine(QStringLiteral("ChangeCommState Event=\"") + balloon + u'"');
        m_tray.SetBalIcon(balloon.startsWith(u"Error") ? 3 : 2, balloon);
    }
}

// Runs the three table checks after the announcement has been sent, so they do not hold it back.
// Each finding goes to the messages in full, while the balloon carries a shortened form of all of
// them. Nothing here changes the link.
void BusiConnection::runConfigChecks()
{
    BusiConfigChecks checks(m_dbs, m_qorNum);
    const std::pair<const char *, std::function<QString()>> steps[] = {
        {"GetIdcoErr", [&] { return checks.GetIdcoErr(); }},
        {"GetIrmsErr", [&] { return checks.GetIrmsErr(); }},
        {"GetImsqErr", [&] { return checks.GetImsqErr(); }},
    };
    QString balloon;
    for (const auto &[name, run] : steps) {
        const QString found = run();
        const QString step = QString::fromLatin1(name);
        if (found.isEmpty()) {
            WriteMessLine(QStringLiteral("ChangeCommState.") + step + QStringLiteral(" done"));
            continue;
        }
        QString computer;
        QString query = QStringLiteral("SELECT IMSQ_PC_QOR FROM IMSQ WHERE IMSQ_ICFG_ID = :QorNum");
        qint32 kind = SetQuery;
        qint32 slot = 0;
        Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
        // This query uses slot 0 again, as the checks do. That is possible because found is a
        // finished text by now.
        if (m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(slot) > 0)
            computer = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_PC_QOR")), slot).toString();
        const QString full = QStringLiteral("Warning: Qor_Server(%1) ").arg(computer) + found;
        // The balloon shows the first line and the second.
        const QStringList lines = full.split(QStringLiteral("\r\n"));
        const QString part = lines.value(0).section(u'\t', 0, 0) + QStringLiteral("\r\n") + lines.value(1);
        // A later finding goes on top with its first line only, cut at the tab. With wrong
        // department codes and wrong extensions the balloon reads extension warning, department
        // warning, and the dealer line once at the end.
        balloon = balloon.isEmpty() ? part : part.section(u'\t', 0, 0) + balloon;
        WriteMessLine(step + QStringLiteral(" Event= ") + full);
    }
    if (!balloon.isEmpty() && !m_tray.NoBalloon())
        m_tray.SetBalIcon(2, balloon);
}

// Compares the database user named by the server with the user of the own session, ignoring case,
// because both sides must work on the same database. The attribute is accepted in two spellings.
// Without a database the own user is empty, so only a LinkAlive without a user matches.
void BusiConnection::checkLinkAlive()
{
    XmlDocClass &in = m_parse.moXmlIn();
    in.SelectRootElement();
    Variant user = in.GetAttrNameVal(QStringLiteral("UserID"));
    if (!HasValue(user))
        user = in.GetAttrNameVal(QStringLiteral("UserId"));
    const QString serverUser = HasValue(user) ? user.toString() : QString();
    const QString ownUser = m_server ? m_server->sessionUser() : QString();
    if (serverUser.toUpper() == ownUser.toUpper()) {
        m_linkAliveReceived = true;
        // A channel that the host carries without interface tables has no
        // table read to make the link alive: the server's LinkAlive does.
        if (m_hostSend && !m_server && m_parse.LinkState() == LinkStart)
            m_parse.SetLinkState(LinkAlive);
        return;
    }
    if (m_msqType == MsqTypeTcp || m_msqType == MsqTypeDbs)
        m_parse.Closed(CommAsyn); // the transport tries again by itself; the host sees Off below
    // Called directly so that the log, the tray and the host learn of the refused link through the
    // usual path, whatever state the transport reports.
    onCommState(CommOff);
    QString server;
    QString query = QStringLiteral("SELECT IMSQ_MQ_NAME FROM IMSQ WHERE IMSQ_ICFG_ID = :QorNum");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    if (m_server && m_dbs.Query(query, kind, slot, params) && m_dbs.RecCount(slot) > 0)
        server = m_dbs.ReadField(Variant(QStringLiteral("IMSQ_MQ_NAME")), slot).toString();
    const QString description =
        QStringLiteral("Connected to Qor_Server(%1) with different DbUser:\"%2\"").arg(server, serverUser);
    // Read after the channel was closed, so the text names the state that resulted.
    const QString action = QStringLiteral("Changed CommState to \"%1\".").arg(CommStateToStr(m_parse.CommState()));
    m_error.SetError(Parse_InvRecType, QStringLiteral("QorBusi/OnComm"), description, action);
    if (!m_tray.NoBalloon())
        m_tray.SetBalIcon(3, QStringLiteral("Error: ") + description + QStringLiteral("\r\n") + action);
}

// Replaces the enciphered card fields of the received record with their clear values in place, so
// that the typed record and the XML built afterwards both have them. Without a session key the
// record stays as it came, and fields that are not tagged as enciphered are skipped.
void BusiConnection::decryptCardFields()
{
    if (!HasSessionKey())
        return;
    XmlDocClass &in = m_parse.moXmlIn();
    in.SelectRootElement();
    QStringList failed;
    std::optional<RaisedError> firstFailure;
    for (const QString &field : CardFieldNames()) {
        const Variant value = in.GetAttrNameVal(field);
        if (!IsCrypted(value))
            continue;
        // A field that does not decipher goes on empty: the reply still
        // carries the server's answer, and neither the tagged value nor
        // anything made of it reaches the host.
        QString plain;
        // plain is new for each field and stays empty when deciphering raises, so no value of an
        // earlier field can slip into this one.
        if (std::optional<RaisedError> failure
            = RunGuarded([&] { plain = DecryptText(value.toString(), m_sessionKey); })) {
            failed << field;
            if (!firstFailure)
                firstFailure = std::move(failure);
        }
        in.SetAttrNameVal(field, Variant(plain));
    }
    // One error covers the whole record: if two fields fail, both names are listed, with the
    // number and description of the first failure.
    if (firstFailure)
        m_error.SetError(firstFailure->number(), QStringLiteral("QorBusi/OnComm/") + firstFailure->source(),
                         QStringLiteral("Card data that does not decipher is passed on empty: %1 (%2)")
                             .arg(failed.join(QStringLiteral(", ")), firstFailure->description()));
}

// The path of a received record to the host. Link records end early; then card fields are
// deciphered, the name is checked against the lists, the typed record is made, receipts are
// printed, and getReply fires last. The order matters because the typed record and the printout
// need the deciphered values.
void BusiConnection::onComm(const QString &record)
{
    Q_UNUSED(record);
    XmlDocClass &in = m_parse.moXmlIn();
    in.SelectRootElement();
    const QString name = in.GetElementName().toString();
    // Written before the card fields are deciphered and masked as well, so the message line is
    // made from the record as it arrived.
    WriteMessLine(QStringLiteral("GetReply Event: ") + GetMaskedXml(Variant(in.Xml(true))));
    if (name == u"LinkAlive") {
        checkLinkAlive();
        return;
    }
    if (name == u"LinkStart" || name == u"LinkEnd" || name == u"DataresyncEnd" || name == u"CcBlackList")
        return;
    decryptCardFields();
    in.SelectRootElement();
    const bool receipt = ReceiptReplies.contains(name) || name == u"RoomEquipment";
    if (!receipt && !PlainReplies.contains(name)) {
        m_error.SetError(Parse_InvRecType, QStringLiteral("QorBusi/OnComm"),
                         QStringLiteral("Receiving invalid record type:\"%1\"").arg(name));
        return;
    }
    // The typed record: receipts always need it; a plain reply goes without
    // it when the host asked for the XML only.
    m_replyAction.reset();
    if (receipt || !m_replyXmlOnly) {
        std::optional<ActionRecord> action = ActionRecord::create(QStringLiteral("Qor_In_Action_") + name);
        // A name without a typed record is no error: the reply goes on, and the host gets the XML
        // alone.
        if (action) {
            try {
                XmlToActionType(in, *action);
            } catch (const RaisedError &error) {
                // A reply that does not fit its record reaches nobody.
                m_error.SetError(error.number(), QStringLiteral("QorBusi/OnComm/") + error.source(),
                                 error.description());
                return;
            }
            m_replyAction = std::move(action);
        }
        in.SelectRootElement();
    }
    if (receipt) {
        const Variant text = in.GetAttrNameVal(QStringLiteral("ClearText"));
        // Printing happens before the host is told. Printed room equipment ends here; if it could
        // not be printed, the host receives it like any other reply. The payment receipts reach
        // the host in both cases.
        const bool printed = PrintOut(name, HasValue(text) ? text.toString() : QString(),
                                      in.GetAttrNameVal(QStringLiteral("PrinterPort")));
        if (printed && name == u"RoomEquipment")
            return;
    }
    in.SelectRootElement();
    // A receipt had its record built for printing even if the host wants XML only, so it is
    // dropped again before the event.
    if (m_replyXmlOnly)
        m_replyAction.reset();
    if (m_events.getReply)
        m_events.getReply(name, in.Xml(true));
    m_replyAction.reset();
}

} // namespace qor::busi
