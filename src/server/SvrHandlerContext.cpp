// The shared working parts of the device-request handlers.
#include "server/SvrHandlerContext.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "server/CommDbsClass.h"
#include "server/ParseSvrClass.h"
#include "server/SvrHandlerLookups.h"
#include "server/SvrKeyCoders.h"
#include "layers/CommMainClass.h"

namespace qor {

namespace {

// Until the shared lookups are plugged, a handler that needs one fails with
// a numbered error and answers with a status; the encoders are there.
class MissingLookups : public SvrHandlerLookups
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

SvrHandlerContext::SvrHandlerContext(ParseSvrClass &server, ObjPropertyCol &col)
    : QObject(&server), m_server(server), m_col(&col), m_lookups(std::make_shared<MissingLookups>(server))
{
    setObjectName(kContextName);
}

SvrHandlerContext &SvrHandlerContext::attach(ParseSvrClass &server, ObjPropertyCol &col)
{
    if (SvrHandlerContext *context = of(server)) {
        context->m_col = &col;
        return *context;
    }
    return *new SvrHandlerContext(server, col);
}

SvrHandlerContext *SvrHandlerContext::of(ParseSvrClass &server)
{
    return server.findChild<SvrHandlerContext *>(kContextName, Qt::FindDirectChildrenOnly);
}

CommMainClass *SvrHandlerContext::comm() const
{
    return m_col ? qobject_cast<CommMainClass *>(m_col->value(QStringLiteral("CommClass")).objectValue()) : nullptr;
}

CommDbsClass *SvrHandlerContext::dbs() const
{
    return qobject_cast<CommDbsClass *>(comm());
}

const SvrInterfaceConfig &SvrHandlerContext::config() const
{
    return m_server.interfaceConfig();
}

qint32 SvrHandlerContext::qorNum() const
{
    return m_server.qorNum();
}

XmlDocClass &SvrHandlerContext::published() const
{
    return m_server.xmlBusiIn();
}

XmlDocClass &SvrHandlerContext::toDevices() const
{
    return *m_server.XmlIn();
}

XmlDocClass &SvrHandlerContext::fromDevices() const
{
    return *m_server.XmlOut();
}

void SvrHandlerContext::setLookups(std::shared_ptr<SvrHandlerLookups> lookups)
{
    m_lookups = lookups ? std::move(lookups) : std::make_shared<MissingLookups>(m_server);
}

Variant SvrHandlerContext::attr(const ActionValue &rec, const QString &name)
{
    return GetActionAttr(rec, Variant(name));
}

void SvrHandlerContext::setAttr(ActionValue &rec, const QString &name, const Variant &value)
{
    Variant copy = value;
    SetActionAttr(rec, Variant(name), copy);
}

bool SvrHandlerContext::has(const ActionValue &rec, const QString &name)
{
    return HasValue(attr(rec, name));
}

qint32 SvrHandlerContext::flags(const ActionValue &rec, const QString &name)
{
    return whole(attr(rec, name));
}

qint32 SvrHandlerContext::whole(const Variant &value)
{
    return HasNumber(value, true) ? qint32(*value.numericForm()) : 0;
}

Variant SvrHandlerContext::field(const QString &column) const
{
    CommMainClass *c = comm();
    return c ? c->ReadField(Variant(column)) : Variant();
}

ActionValue SvrHandlerContext::globalCopy(const ActionValue &rec, const QString &actionName)
{
    ActionValue copy(*ActionRecord::create(GlobalActionType));
    CopyActionRec(rec, copy);
    setAttr(copy, QStringLiteral("ActionName"), Variant(actionName));
    return copy;
}

bool SvrHandlerContext::morAction(ActionValue &rec) const
{
    CommDbsClass *db = dbs();
    if (!db || !rec.isRecord())
        return false;
    Variant reply = Variant(QString());
    Variant replyId = Variant(qint32(0));
    Variant icfg;
    return db->MorAction(rec.record(), 3, 0, reply, replyId, icfg);
}

void SvrHandlerContext::toDevice(const ActionValue &rec) const
{
    qint32 own = 0;
    m_server.MsqRead(rec, own);
}

void SvrHandlerContext::error(qint32 number, const QString &source, const QString &description,
                              const QString &action) const
{
    m_server.OnError(number, source, description, action, -1);
}

void SvrHandlerContext::error(const RaisedError &raised, const QString &sourcePrefix, const QString &action) const
{
    error(raised.number(), sourcePrefix + raised.source(), raised.description(), action);
}

void SvrHandlerContext::mon(qint32 type, const QString &text) const
{
    m_server.OnMonDisplay(type, Variant(text));
}

void SvrHandlerContext::trace(const QString &startMark, const QString &text, qint32 type) const
{
    mon(type, FormatElapsed(startMark, text, 0));
}

} // namespace qor
