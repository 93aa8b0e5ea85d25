// The C interface of the workstation library over BusiConnection.
#include "qorbusi.h"

#include "core/QorErrorModule.h"
#include "core/RunGuarded.h"
#include "core/UserPrompt.h"
#include "qorbusi/BusiConnection.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/tray/SysTrayIcon.h"
#include "qorbusi/SqlDbsServer.h"

#include <QCoreApplication>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <memory>

namespace {

// The library's message boxes go to the host; without its callback they are
// answered Cancel.
class HostPrompt : public qor::UserPrompt
{
public:
    explicit HostPrompt(const qb_host_services &services) : m_services(services) {}
    int messageBox(const QString &text, int style, const QString &title) override
    {
        if (!m_services.prompt)
            return Cancel;
        const QByteArray t = text.toUtf8();
        const QByteArray h = title.toUtf8();
        return m_services.prompt(m_services.user, t.constData(), style, h.constData());
    }

private:
    const qb_host_services &m_services;
};

} // namespace

struct qb_busi
{
    qor::busi::BusiConnection connection;
    qb_events events{};
    qb_host_services services{};
    HostPrompt prompt{services};
    qor::UserPrompt *previousPrompt = nullptr;
    bool promptInstalled = false;
    qb_channel channel{};
    qb_printer printer{};
    QString printerInventory;
    QString connectionName;
    // The tray icon over the connection's tray form, where widgets run.
    std::unique_ptr<qor::busi::SysTrayIcon> tray;
    QByteArray text; // the last text handed out
};

namespace {

const char *keep(qb_busi *busi, const QString &text)
{
    busi->text = text.toUtf8();
    return busi->text.constData();
}

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void ensureApplication()
{
    // Plugins (the SQL drivers) and timers need an application object; a
    // host without Qt gets one of the library's own.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "qorbusi";
        static char *argv[] = {name, nullptr};
        // Receipts are laid out with the system's fonts and the tray icon
        // is a widget, which need a widget application; without a display
        // it works off screen (and shows no icon).
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

qor::Variant toVariant(const qb_value *value)
{
    if (!value)
        return qor::Variant();
    switch (value->kind) {
    case QB_NULL:
        return qor::Variant::null();
    case QB_BOOL:
        return qor::Variant(value->integer != 0);
    case QB_INT:
        return qor::Variant(qint64(value->integer));
    case QB_DOUBLE:
        return qor::Variant(value->number);
    case QB_TEXT:
        return qor::Variant(fromUtf8(value->text));
    default:
        return qor::Variant();
    }
}

// What a member raised, below it or in a host callback it called, becomes
// the handle's error (announced as any other; a host handler that fails in
// turn still leaves it stored), and the member gives its own error return:
// nothing crosses into the host, and the handle stays usable. The member
// is named as the library's class names it. A member that catches its
// failures reports Err_Global with the failing part's number and
// description in its description; a member that catches nothing leaves
// the failure as it was raised, the error of the host's call.
template <typename Result, typename Body> Result answer(qb_busi *busi, const char *member, Result failed, Body body)
{
    // Also when a handler of the host calls it from inside an event-loop
    // road, the member is the host's own call.
    const qor::busi::BusiErrorClass::OwnerCall call(busi ? &busi->connection.QorError() : nullptr);
    return qor::GuardedResult(failed, body, [&](const qor::RaisedError &failure) {
        if (busi)
            busi->connection.ReportFailure(QLatin1String(member), failure);
    });
}

template <typename Result, typename Body>
Result answerAsRaised(qb_busi *busi, const char *member, Result failed, Body body)
{
    const qor::busi::BusiErrorClass::OwnerCall call(busi ? &busi->connection.QorError() : nullptr);
    return qor::GuardedResult(failed, body, [&](const qor::RaisedError &failure) {
        if (busi)
            busi->connection.QorError().SetError(
                failure.number(), QStringLiteral("QorBusi/") + QLatin1String(member) + u'/' + failure.source(),
                failure.description());
    });
}

template <typename Body> void answerVoid(qb_busi *busi, const char *member, Body body)
{
    answer(busi, member, 0, [&] {
        body();
        return 0;
    });
}

} // namespace

extern "C" {

qb_busi *qb_create(void)
{
    return answer<qb_busi *>(nullptr, "Class_Initialize", nullptr, [&]() -> qb_busi * {
        ensureApplication();
        auto busi = std::make_unique<qb_busi>();
        qb_busi *self = busi.get();
        qor::busi::BusiConnection::Events events;
        events.changeLinkState = [self](qint16 state) {
            if (self->events.change_link_state)
                self->events.change_link_state(self->events.user, state);
        };
        events.changeCommState = [self](qint32 state) {
            if (self->events.change_comm_state)
                self->events.change_comm_state(self->events.user, state);
        };
        events.changeSchema = [self] {
            if (self->events.change_schema)
                self->events.change_schema(self->events.user);
        };
        events.qorError = [self](qint32 number) {
            if (self->events.qor_error)
                self->events.qor_error(self->events.user, number);
        };
        events.getReply = [self](const QString &name, const QString &xml) {
            if (self->events.get_reply) {
                const QByteArray n = name.toUtf8();
                const QByteArray x = xml.toUtf8();
                self->events.get_reply(self->events.user, n.constData(), x.constData());
            }
        };
        busi->connection.setEvents(std::move(events));
        qor::busi::BusiConnection::HostServices services;
        services.terminalName = [self]() -> std::optional<QString> {
            const char *name
                = self->services.terminal_name ? self->services.terminal_name(self->services.user) : nullptr;
            if (!name)
                return std::nullopt;
            return fromUtf8(name);
        };
        services.userRight = [self](const QString &right) {
            if (!self->services.user_right)
                return false;
            const QByteArray r = right.toUtf8();
            return self->services.user_right(self->services.user, r.constData()) != 0;
        };
        services.setting = [self](const QString &name) -> QString {
            if (!self->services.setting)
                return QString();
            const QByteArray n = name.toUtf8();
            return fromUtf8(self->services.setting(self->services.user, n.constData()));
        };
        services.printerInventory = [self] { return self->printerInventory; };
        busi->connection.setHostServices(std::move(services));
        // Off screen there is no notification area to show the icon in.
        const QString platform = QGuiApplication::platformName();
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) && platform != u"offscreen"
            && platform != u"minimal") {
            qor::busi::SysTrayIcon::Actions actions;
            // The menu's items run from the event loop: what they raise is
            // the handle's error.
            actions.setMessLvl
                = [self](qint32 level) { answerVoid(self, "SetMessLvl", [&] { self->connection.SetMessLvl(level); }); };
            actions.saveConfig
                = [self] { answerVoid(self, "SetIdrvBusiFeatures", [&] { self->connection.SetIdrvBusiFeatures(); }); };
            actions.rePrint = [self](qint32 index) {
                answerVoid(self, "RePrintReceipt", [&] { self->connection.RePrintReceipt(index); });
            };
            actions.balloonTitle = [self] {
                return answer<QString>(self, "LongDescription", QString(),
                                       [&] { return self->connection.config().LongDescription(); });
            };
            busi->tray = std::make_unique<qor::busi::SysTrayIcon>(busi->connection.tray(), std::move(actions));
        }
        return busi.release();
    });
}

void qb_destroy(qb_busi *busi)
{
    // The handle is gone once deleted: a failure after it is only dropped.
    answerVoid(nullptr, "Class_Terminate", [&] {
        if (!busi)
            return;
        const QString name = busi->connectionName;
        if (busi->promptInstalled && &qor::UserPrompt::current() == &busi->prompt)
            qor::UserPrompt::install(busi->previousPrompt);
        delete busi;
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
    });
}

int qb_set_events(qb_busi *busi, const qb_events *events)
{
    return answer<int>(busi, "SetEvents", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->events = events ? *events : qb_events{};
        return 1;
    });
}

int qb_set_host_services(qb_busi *busi, const qb_host_services *services)
{
    return answer<int>(busi, "SetHostServices", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->services = services ? *services : qb_host_services{};
        if (!busi->promptInstalled) {
            // The boxes of the library's documents are the process's own: the
            // host that gave its services last answers them.
            busi->previousPrompt = qor::UserPrompt::install(&busi->prompt);
            busi->promptInstalled = true;
        }
        return 1;
    });
}

int qb_open_database(qb_busi *busi, const char *driver, const char *database, const char *password)
{
    return answer<int>(busi, "OpenDatabase", 0, [&]() -> int {
        if (!busi || !driver || !database)
            return 0;
        busi->connectionName = QStringLiteral("qorbusi-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlDatabase db = QSqlDatabase::addDatabase(fromUtf8(driver), busi->connectionName);
        if (db.driverName() == u"QPSQL") {
            // "key=value" words; the password never comes in this text.
            for (const QString &word : fromUtf8(database).split(u' ', Qt::SkipEmptyParts)) {
                const QString key = word.section(u'=', 0, 0);
                const QString value = word.section(u'=', 1);
                if (key == u"host")
                    db.setHostName(value);
                else if (key == u"port")
                    db.setPort(value.toInt());
                else if (key == u"dbname")
                    db.setDatabaseName(value);
                else if (key == u"user")
                    db.setUserName(value);
            }
            if (password)
                db.setPassword(fromUtf8(password));
        } else {
            // The file, then optionally " user=<name>": the database user the
            // interface server works as, which an embedded database does not
            // know itself.
            QString file = fromUtf8(database);
            const qsizetype userAt = file.lastIndexOf(QStringLiteral(" user="));
            if (userAt >= 0) {
                db.setUserName(file.mid(userAt + 6).trimmed());
                file.truncate(userAt);
            }
            db.setDatabaseName(file);
        }
        const bool opened = db.open();
        busi->connection.setDatabase(std::make_unique<qor::busi::SqlDbsServer>(busi->connectionName));
        if (!opened)
            busi->connection.QorError().SetError(qor::DataBase_NotConnect, QStringLiteral("QorBusi/OpenDatabase"),
                                                 db.lastError().text(), QStringLiteral("check the database settings"));
        return opened ? 1 : 0;
    });
}

int qb_set_channel(qb_busi *busi, const qb_channel *channel)
{
    return answer<int>(busi, "SetChannel", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->channel = channel ? *channel : qb_channel{};
        if (!busi->channel.send) {
            busi->connection.setHostChannel(nullptr);
            return 1;
        }
        qb_busi *self = busi;
        busi->connection.setHostChannel([self](const QString &record, bool sync) {
            const QByteArray bytes = record.toUtf8();
            return self->channel.send(self->channel.user, bytes.constData(), sync ? 1 : 0) != 0;
        });
        return 1;
    });
}

int qb_set_printer(qb_busi *busi, const qb_printer *printer)
{
    return answer<int>(busi, "SetPrinter", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->printer = printer ? *printer : qb_printer{};
        if (!busi->printer.print_receipt) {
            busi->connection.setReceiptPrinting(nullptr);
            return 1;
        }
        qb_busi *self = busi;
        busi->connection.setReceiptPrinting([self](const QString &text, const QString &printer, const QString &title) {
            const QByteArray t = text.toUtf8();
            const QByteArray p = printer.toUtf8();
            const QByteArray h = title.toUtf8();
            return self->printer.print_receipt(self->printer.user, t.constData(), p.constData(), h.constData()) != 0;
        });
        return 1;
    });
}

int qb_channel_state(qb_busi *busi, int32_t comm_state)
{
    return answer<int>(busi, "ChannelState", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->connection.setHostChannelState(comm_state);
        return 1;
    });
}

int qb_channel_receive(qb_busi *busi, const char *record)
{
    return answer<int>(busi, "ChannelReceive", 0, [&]() -> int {
        if (!busi || !record)
            return 0;
        busi->connection.hostChannelReceived(fromUtf8(record));
        return 1;
    });
}

int qb_set_log_folder(qb_busi *busi, const char *folder)
{
    return answer<int>(busi, "SetLogFolder", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->connection.setLogFolder(fromUtf8(folder));
        return 1;
    });
}

int qb_init(qb_busi *busi, int fast_mode, int32_t upper_bound, const qb_value *options,
            const qb_value *reply_xml_only, int32_t *active_qor, int32_t active_qor_size, int32_t *active_qor_count)
{
    return answer<int>(busi, "Init", 0, [&]() -> int {
        if (!busi)
            return 0;
        qor::busi::BusiConnection::InitArgs args;
        args.fastMode = fast_mode != 0;
        args.upperBound = upper_bound;
        args.options = toVariant(options);
        args.replyXmlOnly = toVariant(reply_xml_only);
        QList<qint32> active;
        const bool done = busi->connection.Init(args, active);
        for (qsizetype i = 0; active_qor && i < active.size() && i < active_qor_size; ++i)
            active_qor[i] = active.at(i);
        if (active_qor_count)
            *active_qor_count = qint32(active.size());
        return done ? 1 : 0;
    });
}

int32_t qb_active_qor(qb_busi *busi, int32_t *active_qor, int32_t size)
{
    return answer<int32_t>(busi, "ActiveQorList", 0, [&]() -> int32_t {
        if (!busi)
            return 0;
        const QList<qint32> &active = busi->connection.ActiveQorList();
        for (qsizetype i = 0; active_qor && i < active.size() && i < size; ++i)
            active_qor[i] = active.at(i);
        return qint32(active.size());
    });
}

int qb_connect(qb_busi *busi, int32_t qor_num)
{
    return answer<int>(busi, "Connect", 0,
                       [&]() -> int { return busi && busi->connection.Connect(qor_num) ? 1 : 0; });
}

int qb_connect_text(qb_busi *busi, const char *qor_num)
{
    return answer<int>(busi, "Connect", 0,
                       [&]() -> int { return busi && busi->connection.Connect(fromUtf8(qor_num)) ? 1 : 0; });
}

int qb_get_icfg_longdesc(qb_busi *busi, const char **descrip)
{
    return answer<int>(busi, "GetIcfgLongdesc", 0, [&]() -> int {
        QString text;
        if (!busi || !busi->connection.GetIcfgLongdesc(text))
            return 0;
        if (descrip)
            *descrip = keep(busi, text);
        return 1;
    });
}

int qb_get_icfg_shortdesc(qb_busi *busi, const char **descrip)
{
    return answer<int>(busi, "GetIcfgShortdesc", 0, [&]() -> int {
        QString text;
        if (!busi || !busi->connection.GetIcfgShortdesc(text))
            return 0;
        if (descrip)
            *descrip = keep(busi, text);
        return 1;
    });
}

int qb_get_icfg_id(qb_busi *busi, int32_t *icfg_id)
{
    return answer<int>(busi, "GetIcfgId", 0, [&]() -> int {
        qint32 id = 0;
        if (!busi || !busi->connection.GetIcfgId(id))
            return 0;
        if (icfg_id)
            *icfg_id = id;
        return 1;
    });
}

int qb_get_qor_descr(qb_busi *busi, int32_t qor_num, const char **descrip)
{
    return answer<int>(busi, "GetQorDescr", 0, [&]() -> int {
        QString text;
        if (!busi || !busi->connection.GetQorDescr(qor_num, text))
            return 0;
        if (descrip)
            *descrip = keep(busi, text);
        return 1;
    });
}

int qb_get_re_menu(qb_busi *busi)
{
    return answerAsRaised<int>(busi, "GetReMenu", 0, [&]() -> int {
        (void)busi;
        return qor::busi::BusiConnection::GetReMenu() ? 1 : 0;
    });
}

int qb_action_get_type(qb_busi *busi, const char *action_name, int32_t *action_type)
{
    return answerAsRaised<int>(busi, "ActionGetType", 0, [&]() -> int {
        if (!busi)
            return 0;
        qint32 type = 0;
        const bool done = qor::busi::BusiConnection::ActionGetType(fromUtf8(action_name), type);
        if (action_type)
            *action_type = type;
        return done ? 1 : 0;
    });
}

const char *qb_xml_to_db_date(qb_busi *busi, const qb_value *xml_date, const qb_value *xml_time)
{
    return answer<const char *>(busi, "XmlToDbDate", nullptr, [&]() -> const char * {
        if (!busi)
            return nullptr;
        const QDateTime when = qor::busi::BusiConnection::XmlToDbDate(toVariant(xml_date), toVariant(xml_time));
        return keep(busi, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    });
}

const char *qb_reply_action_type(qb_busi *busi)
{
    return answer<const char *>(busi, "ReplyActionType", nullptr, [&]() -> const char * {
        const qor::ActionRecord *record = busi ? busi->connection.ReplyAction() : nullptr;
        return record ? keep(busi, record->typeName()) : nullptr;
    });
}

const char *qb_reply_action_member(qb_busi *busi, const char *member)
{
    return answer<const char *>(busi, "ReplyActionMember", nullptr, [&]() -> const char * {
        const qor::ActionRecord *record = busi ? busi->connection.ReplyAction() : nullptr;
        if (!record)
            return nullptr;
        const std::optional<qor::Variant> value = record->member(fromUtf8(member));
        return value ? keep(busi, value->toString()) : nullptr;
    });
}
int qb_link_alive_received(qb_busi *busi)
{
    return answer<int>(busi, "GetLinkState", 0,
                       [&]() -> int { return busi && busi->connection.LinkAliveReceived() ? 1 : 0; });
}
int qb_set_mess_lvl(qb_busi *busi, int16_t level)
{
    return answer<int>(busi, "SetMessLvl", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->connection.SetMessLvl(level);
        return 1;
    });
}

int qb_set_init_options(qb_busi *busi, const char *options)
{
    return answer<int>(busi, "SetInitOptions", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->connection.SetInitOptions(QString::fromUtf8(options ? options : ""));
        return 1;
    });
}

int qb_set_printer_inventory(qb_busi *busi, const char *inventory)
{
    return answer<int>(busi, "SetPrinterInventory", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->printerInventory = QString::fromUtf8(inventory ? inventory : "");
        return 1;
    });
}

int qb_save_config(qb_busi *busi)
{
    return answer<int>(busi, "SetIdrvBusiFeatures", 0, [&]() -> int {
        if (!busi)
            return 0;
        busi->connection.SetIdrvBusiFeatures();
        return 1;
    });
}

int qb_reprint_receipt(qb_busi *busi, int16_t index)
{
    return answer<int>(busi, "RePrintReceipt", 0,
                       [&]() -> int { return busi && busi->connection.RePrintReceipt(index) ? 1 : 0; });
}

int qb_closed(qb_busi *busi)
{
    return answerAsRaised<int>(busi, "Closed", 0, [&]() -> int { return busi && busi->connection.Closed() ? 1 : 0; });
}
const char *qb_get_version(qb_busi *busi)
{
    return answer<const char *>(busi, "GetVersion", nullptr, [&]() -> const char * {
        return busi ? keep(busi, busi->connection.GetVersion()) : nullptr;
    });
}
int16_t qb_get_link_state(qb_busi *busi)
{
    return answer<int16_t>(busi, "GetLinkState", int16_t(-2),
                           [&]() -> int16_t { return busi ? busi->connection.GetLinkState() : int16_t(-2); });
}
int32_t qb_get_comm_state(qb_busi *busi)
{
    return answer<int32_t>(busi, "GetCommState", -2,
                           [&]() -> int32_t { return busi ? busi->connection.GetCommState() : -2; });
}
int32_t qb_reply_get_count(qb_busi *busi)
{
    return answerAsRaised<int32_t>(busi, "ReplyGetCount", -1, [&]() -> int32_t {
        qint32 count = 0;
        return busi && busi->connection.ReplyGetCount(count) ? count : -1;
    });
}

const char *qb_reply_get_name(qb_busi *busi, int32_t index)
{
    return answerAsRaised<const char *>(busi, "ReplyGetName", nullptr, [&]() -> const char * {
        QString name;
        return busi && busi->connection.ReplyGetName(index, name) ? keep(busi, name) : nullptr;
    });
}

int32_t qb_action_get_count(qb_busi *busi)
{
    return answerAsRaised<int32_t>(busi, "ActionGetCount", -1, [&]() -> int32_t {
        qint32 count = 0;
        return busi && busi->connection.ActionGetCount(count) ? count : -1;
    });
}

const char *qb_action_get_name(qb_busi *busi, int32_t index)
{
    return answerAsRaised<const char *>(busi, "ActionGetName", nullptr, [&]() -> const char * {
        QString name;
        return busi && busi->connection.ActionGetName(index, name) ? keep(busi, name) : nullptr;
    });
}

int qb_action_set(qb_busi *busi, const char *action_name)
{
    return answerAsRaised<int>(busi, "ActionSet", 0,
                       [&]() -> int { return busi && busi->connection.ActionSet(fromUtf8(action_name)) ? 1 : 0; });
}

int qb_action_send(qb_busi *busi, const char *action_name)
{
    return answerAsRaised<int>(busi, "ActionSend", 0,
                       [&]() -> int { return busi && busi->connection.ActionSend(fromUtf8(action_name)) ? 1 : 0; });
}

const char *qb_param_get_next(qb_busi *busi, int *required, int *eot)
{
    return answerAsRaised<const char *>(busi, "ParamGetNext", nullptr, [&]() -> const char * {
        if (!busi)
            return nullptr;
        QString name;
        bool req = false;
        bool end = eot && *eot;
        if (!busi->connection.ParamGetNext(name, req, end))
            return nullptr;
        if (required)
            *required = req ? 1 : 0;
        if (eot)
            *eot = end ? 1 : 0;
        return keep(busi, name);
    });
}

int qb_param_list_reset(qb_busi *busi)
{
    return answerAsRaised<int>(busi, "ParamListReset", 0,
                       [&]() -> int { return busi && busi->connection.ParamListReset() ? 1 : 0; });
}

int qb_param_set(qb_busi *busi, const char *param_name, const qb_value *value)
{
    return answerAsRaised<int>(busi, "ParamSet", 0, [&]() -> int {
        if (!busi)
            return 0;
        qor::Variant v = toVariant(value);
        return busi->connection.ParamSet(fromUtf8(param_name), v) ? 1 : 0;
    });
}

int32_t qb_err_number(qb_busi *busi)
{
    return answerAsRaised<int32_t>(busi, "ErrNumber", 0,
                           [&]() -> int32_t { return busi ? busi->connection.QorError().Number() : 0; });
}
const char *qb_err_source(qb_busi *busi)
{
    return answerAsRaised<const char *>(busi, "ErrSorce", nullptr, [&]() -> const char * {
        return busi ? keep(busi, busi->connection.QorError().Sorce()) : nullptr;
    });
}

const char *qb_err_description(qb_busi *busi)
{
    return answerAsRaised<const char *>(busi, "ErrDescr", nullptr, [&]() -> const char * {
        return busi ? keep(busi, busi->connection.QorError().Description()) : nullptr;
    });
}

const char *qb_err_action(qb_busi *busi)
{
    return answerAsRaised<const char *>(busi, "ErrAction", nullptr, [&]() -> const char * {
        return busi ? keep(busi, busi->connection.QorError().Action()) : nullptr;
    });
}
const char *qb_err_msg(qb_busi *busi)
{
    return answerAsRaised<const char *>(busi, "ErrMsg", nullptr, [&]() -> const char * {
        return busi ? keep(busi, busi->connection.QorError().ErrMsg()) : nullptr;
    });
}

int qb_get_err_event_off(qb_busi *busi, int *event_off)
{
    return answerAsRaised<int>(busi, "GetErrEventOff", 0, [&]() -> int {
        if (!busi)
            return 0;
        bool off = false;
        busi->connection.QorError().GetEventOff(off);
        if (event_off)
            *event_off = off ? 1 : 0;
        return 1;
    });
}

int qb_set_err_event_off(qb_busi *busi, int event_off)
{
    return answerAsRaised<int>(busi, "SetErrEventOff", 0, [&]() -> int {
        return busi && busi->connection.QorError().SetEventOff(event_off != 0) ? 1 : 0;
    });
}

int qb_open_reg_key(uint32_t root_key, const char *key_path, uint16_t access)
{
    return answer<int>(nullptr, "OpenRegKey", 0, [&]() -> int {
        ensureApplication();
        return qor::busi::OpenRegKey(qint32(root_key), fromUtf8(key_path), access) ? 1 : 0;
    });
}

void qb_close_reg_key(void)
{
    answerVoid(nullptr, "CloseRegKey", [&] { qor::busi::CloseRegKey(); });
}

int32_t qb_get_link_card_data_mask(qb_busi *busi)
{
    return answerAsRaised<int32_t>(busi, "GetLinkCardDataMask", 0, [&]() -> int32_t {
        if (!busi)
            return 0;
        qor::busi::ParseBusiClass &parse = busi->connection.parser();
        return qor::busi::GetLinkCardDataMask(parse.moXmlIn(), parse.moXmlOut());
    });
}

void qb_process_events(void)
{
    answerVoid(nullptr, "ProcessEvents", [&] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    });
}

} // extern "C"
