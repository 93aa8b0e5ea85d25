// The shared means of the interface server's handlers.
#include "server/SvrHandlerContext.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "server/CommDbsClass.h"
#include "server/ParseSvrClass.h"
#include "monitor/MonLineTags.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrHandlerTransaction.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrKeyCoders.h"

namespace qor {

namespace {

// Until the shared lookups are plugged, a handler that needs one fails with
// a numbered error and answers with a status; the encoders are there.
class MissingLookups : public SvrDeviceLookups
{
public:
    explicit MissingLookups(ParseSvrClass &server) : m_server(server) {}
    Variant GetExtByDidNum(ActionValue &) override { missing(QStringLiteral("GetExtByDidNum")); }
    bool SetRoomQuery(Variant &, Variant &, qint32, Variant &, bool, bool) override
    {
        missing(QStringLiteral("SetRoomQuery"));
    }
    bool SetFoResQuery(ActionValue &, Variant &, Variant &, qint32, bool, qint32) override
    {
        missing(QStringLiteral("SetFoResQuery"));
    }
    bool FoNotify(ActionValue &) override { missing(QStringLiteral("FoNotify")); }
    bool GetIDMP(ActionValue &rec) override { return SvrKeyCoders::GetIDMP(m_server.lookupContext(), rec); }
    bool FillDidAssignments(ActionValue &, qint32) override { missing(QStringLiteral("FillDidAssignments")); }

private:
    ParseSvrClass &m_server;
    [[noreturn]] static void missing(const QString &name)
    {
        throw RaisedError(Parse_NotSupported, name,
                          QStringLiteral("The lookup \"%1\" is not available in this build").arg(name));
    }
};

const QString kContextName = QStringLiteral("SvrHandlerContext");

} // namespace

SvrHandlerContext::SvrHandlerContext(ParseSvrClass &server)
    : QObject(&server), m_server(server), m_lookups(std::make_shared<MissingLookups>(server))
{
    setObjectName(kContextName);
}

SvrHandlerContext &SvrHandlerContext::attach(ParseSvrClass &server)
{
    if (SvrHandlerContext *context = of(server))
        return *context;
    return *new SvrHandlerContext(server);
}

SvrHandlerContext *SvrHandlerContext::of(ParseSvrClass &server)
{
    return server.findChild<SvrHandlerContext *>(kContextName, Qt::FindDirectChildrenOnly);
}

CommMainClass &SvrHandlerContext::comm() const
{
    CommMainClass *comm = transport();
    if (!comm)
        throw RaisedError(DataBase_NotConnect, QString(), QStringLiteral("No PMS database transport"));
    return *comm;
}

CommMainClass *SvrHandlerContext::transport() const
{
    return m_server.comm();
}

CommDbsClass *SvrHandlerContext::dbs() const
{
    return qobject_cast<CommDbsClass *>(transport());
}

qint32 SvrHandlerContext::qorNum() const
{
    return m_server.qorNum();
}

const SvrInterfaceConfig &SvrHandlerContext::config() const
{
    return m_server.interfaceConfig();
}

XmlDocClass &SvrHandlerContext::published() const
{
    return m_server.xmlBusiIn();
}

XmlDocClass &SvrHandlerContext::toWorkstations() const
{
    return m_server.xmlBusiOut();
}

XmlDocClass &SvrHandlerContext::towardsDevices() const
{
    return *m_server.XmlIn();
}

XmlDocClass &SvrHandlerContext::fromDevices() const
{
    return *m_server.XmlOut();
}

Variant SvrHandlerContext::defaultLanguage() const
{
    return m_server.defaultLanguage();
}

QString SvrHandlerContext::longDesc() const
{
    return config().mvIcfgLongdesc.toString();
}

qint32 SvrHandlerContext::linkAllow() const
{
    if (const DriverHost *host = DriverHostOf(m_server.collection()))
        return host->LinkAllow();
    return LinkAlive;
}

QDateTime SvrHandlerContext::now() const
{
    // Whole seconds: the database keeps its times to the second.
    const QDateTime now = EventLoop::current().now();
    return now.addMSecs(-now.time().msec());
}

void SvrHandlerContext::setLookups(std::shared_ptr<SvrDeviceLookups> lookups)
{
    m_lookups = lookups ? std::move(lookups) : std::make_shared<MissingLookups>(m_server);
}

bool SvrHandlerContext::routedNoProcess(const ActionValue &record, QString &text) const
{
    text.clear();
    DriverHost *host = DriverHostOf(m_server.collection());
    if (!host)
        return false;
    // The routing reads the request's name and attributes as a document;
    // whether the request is complete is the handler's own check, after.
    XmlDocClass doc;
    doc.Init(QString(), false);
    doc.LoadXml(u'<' + GetActionName(record) + QStringLiteral("/>"));
    doc.SelectRootElement();
    for (const QString &name : record.record().memberNames()) {
        const Variant value = attr(record, name);
        if (name != QLatin1String("ActionName") && HasValue(value))
            doc.AppendAttr(name, value);
    }
    const Variant dest = host->GetRouteDest(doc, text);
    return dest.isText() && dest.toString() == QLatin1String("NoProcess");
}

void SvrHandlerContext::passToQor(ActionValue &record) const
{
    m_server.ForwardWsAction(record, Variant());
}

void SvrHandlerContext::sendToWorkstations(ActionValue &record) const
{
    m_server.SendReplyToMsq(record, Variant(), Variant(), true);
}

bool SvrHandlerContext::morAction(ActionValue &record) const
{
    CommDbsClass *db = dbs();
    if (!db || !record.isRecord())
        return false;
    Variant reply = Variant(QString());
    Variant replyId = Variant(qint32(0));
    Variant icfg;
    return db->MorAction(record.record(), 3, 0, reply, replyId, icfg);
}

void SvrHandlerContext::toDevice(const ActionValue &record) const
{
    qint32 own = 0;
    m_server.MsqRead(record, own);
}

void SvrHandlerContext::monitor(qint32 type, const QString &text) const
{
    m_server.OnMonDisplay(type, Variant(text));
}

void SvrHandlerContext::trace(const QString &startMark, const QString &text, qint32 type) const
{
    monitor(type, FormatElapsed(startMark, text, 0));
}

void SvrHandlerContext::error(qint32 number, const QString &source, const QString &description,
                              const QString &action) const
{
    m_server.OnError(number, QStringLiteral("ParseSvrClass/") + source, description, action, -1);
}

void SvrHandlerContext::error(const RaisedError &raised, const QString &sourcePrefix, const QString &action) const
{
    error(raised.number(), sourcePrefix + raised.source(), raised.description(), action);
}

QString SvrHandlerContext::text(const Variant &value)
{
    if (!HasValue(value))
        return QStringLiteral("NULL");
    return u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString SvrHandlerContext::number(const Variant &value, const QString &what)
{
    return SqlNumberLiteral(numberValue(value, what));
}

Variant SvrHandlerContext::numberValue(const Variant &value, const QString &what)
{
    const std::optional<Variant> exact = SqlExactNumber(value);
    if (!exact)
        throw RaisedError(DataBase_InvValue, QString(),
                          QStringLiteral("Invalid number for %1: \"%2\"").arg(what, value.toString()));
    return *exact;
}

QString SvrHandlerContext::dateTime(const QDateTime &value)
{
    return QStringLiteral("TO_Date('") + value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
           + QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS')");
}

QDateTime SvrHandlerContext::readDateTime(const Variant &value)
{
    if (!HasValue(value))
        return QDateTime();
    QDateTime read = value.toDateTime();
    if (read.isValid())
        return read;
    const QString text = value.toString().trimmed();
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                  QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("dd.MM.yyyy HH:mm:ss"),
                                  QStringLiteral("yyyy-MM-dd")}) {
        read = QDateTime::fromString(text, format);
        if (read.isValid())
            return read;
    }
    return QDateTime();
}

void SvrHandlerContext::exec(const QString &statement) const
{
    qint32 result = 0;
    if (!comm().Send(statement, result))
        throw RaisedError(DataBase_Global, QStringLiteral("Send"), QStringLiteral("The database refused a write"));
}

void SvrHandlerContext::exec(const QString &statement, const Variant &params) const
{
    CommMainClass &db = comm();
    qint32 result = 0;
    auto *dbs = qobject_cast<CommDbsClass *>(&db);
    if (!(dbs ? dbs->SendBound(statement, params, result) : db.Query(statement, SetQuery, 0, params)))
        throw RaisedError(DataBase_Global, QStringLiteral("Send"), QStringLiteral("The database refused a write"));
}

bool SvrHandlerContext::select(const QString &statement, const QString &keyColumn, const Variant &params) const
{
    CommMainClass &db = comm();
    if (!db.Query(statement, SetQuery, 0, params))
        throw RaisedError(DataBase_Global, QStringLiteral("Query"), QStringLiteral("The database refused a query"));
    return HasValue(db.ReadField(Variant(keyColumn)));
}

bool SvrHandlerContext::query(const QString &statement, qint32 &slot, const Variant &params) const
{
    CommMainClass &db = comm();
    auto *dbs = qobject_cast<CommDbsClass *>(&db);
    if (!dbs)
        return db.Query(statement, SetQuery, slot, params);
    QString text = statement;
    qint32 type = slot == 0 ? qint32(AddQuery) : qint32(SetQuery);
    Variant bound = params;
    return dbs->QueryRef(text, type, slot, bound);
}

Variant SvrHandlerContext::field(const QString &column) const
{
    CommMainClass *c = transport();
    return c ? c->ReadField(Variant(column)) : Variant();
}

Variant SvrHandlerContext::nextId(const QString &table) const
{
    Variant id;
    if (!comm().GetNextId(table, id) || !HasValue(id))
        throw RaisedError(DataBase_Global, QStringLiteral("GetNextId"),
                          QStringLiteral("No new id for table \"%1\"").arg(table));
    return id;
}

bool SvrHandlerContext::findRoom(const Variant &roomNum, qint32 direction, bool raise) const
{
    if (!HasValue(roomNum)) {
        if (raise)
            throw RaisedError(DataBase_NotFound, QStringLiteral("FindRoom"), QStringLiteral("No RoomNum given"));
        return false;
    }
    // The interface's own room row, whether or not the PMS knows the room:
    // unlike the postings' room search (the room view holds only rooms of
    // the PMS), a device's extension of an unknown room is still found.
    const QString statement
        = QStringLiteral("SELECT IRMS_ID, IRMS_EXT_NUM ExtNum, IRMS_EXT_TYPE ExtType, IRMS_DEST_TYPE DEST_TYPE,"
                         " IRMS_DEST_ID DEST_ID, IRMS_AL_COS AL_COS, IRMS_ST_COS ST_COS, IRMS_AL_ML AL_ML,"
                         " IRMS_ST_ML ST_ML, IRMS_AL_DND AL_DND, IRMS_ST_DND ST_DND, IRMS_AL_MR AL_MR,"
                         " IRMS_ST_MR ST_MR, IRMS_AL_VR AL_VR, IRMS_ST_VR ST_VR, IRMS_AL_TV AL_TV, IRMS_ST_TV ST_TV,"
                         " IRMS_AL_WAK AL_WAK, IRMS_ST_RS ST_RS FROM IRMS WHERE IRMS_ICFG_ID = ")
          + QString::number(qorNum()) + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = ") + QString::number(direction)
          + QStringLiteral(") AND IRMS_EXT_NUM = :RoomNum ORDER BY IRMS_ID");
    if (select(statement, QStringLiteral("IRMS_ID"),
               AddSqlParam(QStringLiteral("RoomNum"), Variant(roomNum.toString().trimmed()), 5)))
        return true;
    if (raise)
        throw RaisedError(DataBase_NotFound, QStringLiteral("FindRoom"),
                          QStringLiteral("RoomNum=\"%1\" not found in IRMS").arg(roomNum.toString()));
    return false;
}

Variant SvrHandlerContext::attr(const ActionValue &record, const QString &name)
{
    return GetActionAttr(record, Variant(name));
}

void SvrHandlerContext::setAttr(ActionValue &record, const QString &name, const Variant &value)
{
    Variant copy = value;
    SetActionAttr(record, Variant(name), copy);
}

bool SvrHandlerContext::has(const ActionValue &record, const QString &name)
{
    return HasValue(attr(record, name));
}

qint32 SvrHandlerContext::flags(const ActionValue &record, const QString &name)
{
    return whole(attr(record, name));
}

qint32 SvrHandlerContext::whole(const Variant &value, qint32 fallback)
{
    return RoundToInteger<qint32>(value).value_or(fallback);
}

double SvrHandlerContext::switchNumber(const Variant &value)
{
    return HasNumber(value, true) ? value.numericForm().value_or(0.0) : 0.0;
}

qint64 SvrHandlerContext::switchValue(const Variant &value)
{
    return HasNumber(value, true) ? value.integerValue() : 0;
}

ActionValue SvrHandlerContext::newRecord(const QString &actionName)
{
    ActionValue record(*ActionRecord::create(GlobalActionType));
    setAttr(record, QStringLiteral("ActionName"), Variant(actionName));
    return record;
}

ActionValue SvrHandlerContext::globalCopy(const ActionValue &record, const QString &actionName)
{
    ActionValue copy(*ActionRecord::create(GlobalActionType));
    CopyActionRec(record, copy);
    setAttr(copy, QStringLiteral("ActionName"), Variant(actionName));
    return copy;
}

void SvrHandlerContext::reportRefused(const QString &source) const
{
    error(DataBase_Global, source, QStringLiteral("The database refused to begin a transaction"));
}

bool SvrHandlerContext::answerRefused(ActionValue &record, const QString &source) const
{
    reportRefused(source);
    m_server.answerDeviceAction(record, QStringLiteral("the database refused its transaction"));
    return false;
}

void SvrHandlerContext::inTransaction(const std::function<void()> &work) const
{
    SvrHandlerTransaction transaction(*this);
    transaction.raiseIfRefused();
    work(); // an error leaves the transaction to roll back
    if (!transaction.commit())
        throw RaisedError(DataBase_Global, QStringLiteral("CommitTrans"),
                          QStringLiteral("The database refused to commit the transaction"));
}

} // namespace qor
