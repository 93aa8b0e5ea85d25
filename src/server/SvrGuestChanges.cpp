// Guest and room changes from the workstations to the devices.
#include "server/SvrGuestChanges.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrDefRefs.h"
#include "server/SvrFrontOfficeNotes.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrWakeupHandlers.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

const QString kRoomNum = QStringLiteral("RoomNum");
const QString kGuestNum = QStringLiteral("GuestNum");
const QString kDefRef0 = QStringLiteral("DefRef0");
const QString kGuestName = QStringLiteral("GuestName");
const QString kFormatted = QStringLiteral("GuestFormattedname");
const QString kShare = QStringLiteral("GuestShareflag");
const QString kSwap = QStringLiteral("SwapFlag");

// A share flag "O" is stored as "N".
Variant ShareStored(const Variant &share)
{
    return share.toString().trimmed() == QLatin1String("O") ? Variant(QStringLiteral("N")) : share;
}

QString Like(const Variant &value)
{
    return Ctx::text(Variant(value.toString() + u'%'));
}

ActionValue Working(const ActionValue &record, const QString &action)
{
    ActionValue working = record;
    Ctx::setAttr(working, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_") + action));
    return working;
}

} // namespace

const QList<SvrGuestChanges::RightColumn> &SvrGuestChanges::rights()
{
    static const QList<RightColumn> list = {
        {"ClassofService", "IRMS_ST_COS", "COS"},
        {"DoNotdisturb", "IRMS_ST_DND", "DND"},
        {"MessageLightstatus", "IRMS_ST_ML", "ML"},
        {"MinibarRights", "IRMS_ST_MR", "MR"},
        {"Tvright", "IRMS_ST_TV", "TV"},
        {"VideoRight", "IRMS_ST_VR", "VR"},
    };
    return list;
}

QList<ActionValue> SvrGuestChanges::takeDeferred()
{
    QList<ActionValue> out;
    out.swap(m_deferred);
    return out;
}

Variant SvrGuestChanges::GetQorLanguage(const Variant &pmsCode) const
{
    const QString code = pmsCode.toString().trimmed();
    const QString where
        = code.isEmpty() ? QStringLiteral(" WHERE ILAN_PMS IS NULL") : QStringLiteral(" WHERE ILAN_PMS = :PmsCode");
    const Variant params = code.isEmpty() ? Variant() : AddSqlParam(QStringLiteral("PmsCode"), Variant(code), 5);
    if (m_ctx.select(QStringLiteral("SELECT ILAN_ID, ILAN_QOR FROM ILAN") + where + QStringLiteral(" ORDER BY ILAN_ID"),
                     QStringLiteral("ILAN_ID"), params)) {
        const QString qor = m_ctx.comm().ReadField(Variant(QStringLiteral("ILAN_QOR"))).toString().trimmed();
        if (!qor.isEmpty())
            return Variant(qor);
    }
    return m_ctx.defaultLanguage();
}

void SvrGuestChanges::translateLanguage(ActionValue &working) const
{
    Ctx::setAttr(working, QStringLiteral("GuestLanguage"),
                 GetQorLanguage(Ctx::attr(working, QStringLiteral("GuestLanguage"))));
}

QList<Variant> SvrGuestChanges::statesOf(const ActionValue &record) const
{
    QList<Variant> states;
    for (const RightColumn &right : rights())
        states << StripStar(Ctx::attr(record, QString::fromLatin1(right.attribute)));
    return states;
}

QList<Variant> SvrGuestChanges::statesOfRow(bool viewColumns) const
{
    QList<Variant> states;
    for (const RightColumn &right : rights()) {
        const QString column
            = viewColumns ? QStringLiteral("ST_") + QLatin1String(right.code) : QString::fromLatin1(right.column);
        states << StripStar(m_ctx.comm().ReadField(Variant(column)));
    }
    return states;
}

void SvrGuestChanges::fillDetail(Detail &detail, const ActionValue &working) const
{
    detail.irmsId = Variant(m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID"))).toString().trimmed());
    detail.guestNum = Ctx::attr(working, kGuestNum);
    detail.defRef0 = Ctx::attr(working, kDefRef0);
    detail.language = Ctx::attr(working, QStringLiteral("GuestLanguage"));
    detail.name = Ctx::attr(working, kGuestName);
    detail.share = Ctx::attr(working, kShare);
    detail.vip = Ctx::attr(working, QStringLiteral("GuestVip"));
    detail.states = statesOf(working);
}

void SvrGuestChanges::fillRoomRights(ActionValue &working) const
{
    // The rights a device needs that the workstation left out come from
    // the room: free use (5) gives the room's state, a fixed right (1) its
    // standard value, a blocked one (2) 0.
    CommMainClass &db = m_ctx.comm();
    static const QHash<QString, qint32> granted
        = {{QStringLiteral("COS"), 3}, {QStringLiteral("MR"), 2},  {QStringLiteral("VR"), 2},
           {QStringLiteral("TV"), 3},  {QStringLiteral("DND"), 1}, {QStringLiteral("ML"), 1}};
    const QString schema = GetRecSchemaName(working.record());
    for (const RightColumn &right : rights()) {
        const QString attribute = QString::fromLatin1(right.attribute);
        const QString code = QString::fromLatin1(right.code);
        if (HasRealValue(Ctx::attr(working, attribute)) || !SchemaHasAttr(m_ctx.towardsDevices(), schema, attribute))
            continue;
        const Variant allowed = db.ReadField(Variant(QStringLiteral("AL_") + code));
        const qint32 al = HasNumber(allowed, true) ? qint32(*allowed.numericForm()) : -1;
        if (al == 5)
            Ctx::setAttr(working, attribute, StripStar(db.ReadField(Variant(QStringLiteral("ST_") + code))));
        else if (al == 2)
            Ctx::setAttr(working, attribute, Variant(qint32(0)));
        else if (al == 1)
            Ctx::setAttr(working, attribute, Variant(granted.value(code)));
    }
}

void SvrGuestChanges::updateRoomStates(const Variant &irmsId, const QList<Variant> &states, bool writeAll) const
{
    QStringList sets;
    for (qsizetype i = 0; i < rights().size(); ++i) {
        if (writeAll || HasValue(states.value(i)))
            sets << QString::fromLatin1(rights().at(i).column) + QStringLiteral(" = ")
                        + (HasValue(states.value(i)) ? Ctx::text(states.value(i)) : QStringLiteral("''"));
    }
    if (sets.isEmpty())
        return;
    m_ctx.exec(QStringLiteral("UPDATE IRMS SET ") + sets.join(QStringLiteral(", "))
               + QStringLiteral(" WHERE IRMS_ICFG_ID = ") + QString::number(m_ctx.qorNum())
               + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = 2) AND IRMS_ID = ")
               + Ctx::number(irmsId, QStringLiteral("IRMS_ID")));
}

void SvrGuestChanges::completeFromReservation(ActionValue &working, const ActionValue &received, const QString &schema)
{
    XmlDocClass &published = m_ctx.published();
    const bool formatted = SchemaHasAttr(published, schema, kFormatted);
    const bool defRefs = SchemaHasAttr(published, schema, QStringLiteral("DefRef"));
    if (!formatted && !defRefs)
        return;
    CommMainClass &db = m_ctx.comm();
    Variant destType = db.ReadField(Variant(QStringLiteral("DEST_TYPE")));
    Variant destId = db.ReadField(Variant(QStringLiteral("DEST_ID")));
    if (!m_notes.SetFoResQuery(received, destType, destId, 2, false, 1))
        return;
    ParseSvrClass &server = m_ctx.server();
    if (formatted)
        server.defRefs().GetGuestFormattedname(working, db, 0, server);
    if (defRefs)
        server.defRefs().GetDefRef(working, db, 0, Variant(), server);
}

bool SvrGuestChanges::RoomEquipment_O(ActionValue &record)
{
    ActionValue working = Working(record, QStringLiteral("RoomEquipment"));
    if (!m_ctx.findRoom(Ctx::attr(working, kRoomNum), 2, false)) {
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NG")));
        return false;
    }
    const Variant irmsId = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
    QList<Variant> states = statesOf(working);
    const Variant roomStatus = StripStar(Ctx::attr(working, QStringLiteral("RoomStatus")));
    bool any = false;
    for (const Variant &state : states)
        any = any || HasValue(state);
    if (!any && !HasValue(roomStatus))
        return false;
    updateRoomStates(irmsId, states, false);
    if (HasValue(roomStatus))
        m_ctx.exec(QStringLiteral("UPDATE IRMS SET IRMS_ST_RS = ") + Ctx::text(roomStatus)
                   + QStringLiteral(" WHERE IRMS_ICFG_ID = ") + QString::number(m_ctx.qorNum())
                   + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = 2) AND IRMS_ID = ")
                   + Ctx::number(irmsId, QStringLiteral("IRMS_ID")));
    return true;
}

bool SvrGuestChanges::startGuest(ActionValue &record, const QString &action, ActionValue &working, Detail &detail)
{
    working = Working(record, action);
    translateLanguage(working);
    if (!m_ctx.findRoom(Ctx::attr(working, kRoomNum), 2, false)) {
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NG")));
        return false;
    }
    fillDetail(detail, working);
    fillRoomRights(working);
    completeFromReservation(working, record, action + QStringLiteral("Schema_O"));
    return true;
}

bool SvrGuestChanges::GuestIn_O(ActionValue &record)
{
    ActionValue working;
    Detail detail;
    if (!startGuest(record, QStringLiteral("GuestIn"), working, detail))
        return false;
    updateRoomStates(detail.irmsId, detail.states, false);
    const qint32 previous = deleteIgst(detail, Ctx::attr(working, kSwap));
    insertIgst(detail, working, previous + 1);
    record = working;
    return true;
}

bool SvrGuestChanges::GuestdataChange_O(ActionValue &record)
{
    ActionValue working;
    Detail detail;
    if (!startGuest(record, QStringLiteral("GuestdataChange"), working, detail))
        return false;

    const Variant oldRoom = Ctx::attr(working, QStringLiteral("RoomOldNum"));
    if (HasValue(oldRoom)) {
        if (findIgst(oldRoom, detail.guestNum, detail.defRef0)) {
            detail.irmsIdOld = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
            detail.oldStates = statesOfRow(false);
        } else if (m_ctx.findRoom(oldRoom, 2, false)) {
            detail.irmsIdOld = m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID")));
            detail.oldStates = statesOfRow(true);
        } else {
            m_ctx.monitor(MonMessLvl3, QStringLiteral("Guest with ") + guestText(working)
                                           + QStringLiteral("RoomOldNum=\"") + oldRoom.toString()
                                           + QStringLiteral("\" not found in IGST/IRMS"));
        }
    }
    const bool moved = HasValue(detail.irmsIdOld);
    if (moved && HasNumber(m_ctx.config().mvCmdWak, true) && *m_ctx.config().mvCmdWak.numericForm() == 1
        && detail.share.toString().trimmed() == QLatin1String("N"))
        m_ctx.exec(QStringLiteral("UPDATE IWKC SET IWKC_IRMS_ID = ")
                   + Ctx::number(detail.irmsId, QStringLiteral("IRMS_ID")) + QStringLiteral(" WHERE IWKC_ICFG_ID = ")
                   + QString::number(m_ctx.qorNum())
                   + QStringLiteral(" AND IWKC_RETRY >= 0 AND IWKC_RESULT IS NULL AND IWKC_IRMS_ID = ")
                   + Ctx::number(detail.irmsIdOld, QStringLiteral("IRMS_ID_OLD")));
    if (moved)
        updateRoomStates(detail.irmsIdOld, detail.oldStates, true);
    updateRoomStates(detail.irmsId, detail.states, false);
    updateIgstChange(detail, working);
    record = working;
    return true;
}

bool SvrGuestChanges::GuestdataPass_O(ActionValue &record)
{
    ActionValue working = Working(record, QStringLiteral("GuestdataChange"));
    translateLanguage(working);
    if (SchemaHasAttr(m_ctx.published(), QStringLiteral("GuestdataChangeSchema_O"), kFormatted))
        Ctx::setAttr(working, kFormatted, Ctx::attr(working, kGuestName));
    record = working;
    return true;
}

bool SvrGuestChanges::GuestOut_O(ActionValue &record)
{
    ActionValue working = Working(record, QStringLiteral("GuestOut"));
    translateLanguage(working);
    if (!m_ctx.findRoom(Ctx::attr(working, kRoomNum), 2, false)) {
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NG")));
        return false;
    }
    Detail detail;
    detail.irmsId = Variant(m_ctx.comm().ReadField(Variant(QStringLiteral("IRMS_ID"))).toString().trimmed());
    detail.guestNum = Ctx::attr(working, kGuestNum);
    detail.share = Ctx::attr(working, kShare);

    XmlDocClass &published = m_ctx.published();
    const QString schema = QStringLiteral("GuestOutSchema_O");
    if ((SchemaHasAttr(published, schema, kFormatted) && !HasValue(Ctx::attr(working, kFormatted)))
        || (SchemaHasAttr(published, schema, kDefRef0) && !HasValue(Ctx::attr(working, kDefRef0)))) {
        if (findIgst(Ctx::attr(working, kRoomNum), detail.guestNum, Variant())) {
            CommMainClass &db = m_ctx.comm();
            Ctx::setAttr(working, kFormatted, db.ReadField(Variant(QStringLiteral("IGST_GN_FRM"))));
            if (!HasValue(Ctx::attr(working, kDefRef0)))
                Ctx::setAttr(working, kDefRef0, db.ReadField(Variant(QStringLiteral("IGST_XCMS_ID"))));
        } else {
            m_ctx.monitor(MonMessLvl3, QStringLiteral("Guest with ") + guestText(working) + QStringLiteral("RoomNum=\"")
                                           + Ctx::attr(working, kRoomNum).toString()
                                           + QStringLiteral("\" not found in IGST"));
        }
    }
    updateIgstOut(detail, working);

    XmlDocClass &devices = m_ctx.towardsDevices();
    const bool shared = detail.share.toString().trimmed() != QLatin1String("N");
    if (!SchemaHasAttr(devices, schema, kDefRef0) && !SchemaHasAttr(devices, schema, kGuestNum)
        && !SchemaHasAttr(devices, schema, kShare) && shared) {
        m_ctx.monitor(MonMessLvl3, QStringLiteral("Don't sent \"GuestOut\" for RoomBased VendorSystem if "
                                                  "GuestshareFlag<>\"N\""));
        // The guest's row is closed; nothing goes to the device.
        Ctx::setAttr(record, QStringLiteral("AnswerStat"), Variant(QStringLiteral("OK")));
        return false;
    }
    if (!shared) {
        ActionValue clear = Working(working, QStringLiteral("WakeupClear"));
        QStringList times, dates;
        if (m_wakeups.SetIwkcResult(clear, detail.irmsId, SvrWakeupHandlers::ResultFilter::NotOk, QString(),
                                    QStringLiteral("DE"), -1, &times, &dates)) {
            if (times.isEmpty()) {
                m_deferred.append(clear);
            } else {
                for (qsizetype i = 0; i < times.size(); ++i) {
                    ActionValue one = clear;
                    Ctx::setAttr(one, QStringLiteral("Time"), Variant(times.at(i)));
                    Ctx::setAttr(one, QStringLiteral("Date"), Variant(dates.value(i)));
                    m_deferred.append(one);
                }
            }
        }
    }
    record = working;
    return true;
}

QString SvrGuestChanges::guestText(const ActionValue &record)
{
    QString text;
    if (HasValue(Ctx::attr(record, kGuestNum)))
        text += QStringLiteral("GuestNum = \"") + Ctx::attr(record, kGuestNum).toString() + QStringLiteral("\" ");
    if (HasValue(Ctx::attr(record, kDefRef0)))
        text += QStringLiteral("DefRef0 = \"") + Ctx::attr(record, kDefRef0).toString() + QStringLiteral("\" ");
    return text;
}

// The guest table ---------------------------------------------------------

bool SvrGuestChanges::findIgst(const Variant &roomNum, const Variant &guestNum, const Variant &profile) const
{
    const QString n = QString::number(m_ctx.qorNum());
    QString statement = QStringLiteral("SELECT IGST.*, IRMS.* FROM IGST, IRMS WHERE IRMS_ICFG_ID = ") + n
                        + QStringLiteral(" AND IGST_ICFG_ID = ") + n
                        + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = 2) AND IRMS_EXT_NUM = :RoomNum"
                                         " AND IGST_IRMS_ID = IRMS_ID");
    Variant params = AddSqlParam(QStringLiteral("RoomNum"), Variant(roomNum.toString().trimmed()), 5);
    if (HasValue(guestNum)) {
        statement += QStringLiteral(" AND IGST_YRES_ID = :GuestNum");
        params = AddSqlParam(QStringLiteral("GuestNum"), Variant(guestNum.toString().trimmed()), 3, params);
    }
    if (HasValue(profile)) {
        statement += QStringLiteral(" AND IGST_XCMS_ID = :ProfileNum");
        params = AddSqlParam(QStringLiteral("ProfileNum"), Variant(profile.toString().trimmed()), 3, params);
    }
    return m_ctx.select(statement + QStringLiteral(" ORDER BY IGST_ID"), QStringLiteral("IGST_ID"), params);
}

qint32 SvrGuestChanges::deleteIgst(const Detail &detail, const Variant &swapFlag) const
{
    const QString room = QStringLiteral(" WHERE IGST_IRMS_ID = ")
                         + Ctx::number(detail.irmsId, QStringLiteral("IRMS_ID"))
                         + QStringLiteral(" AND IGST_ICFG_ID = ") + QString::number(m_ctx.qorNum());
    qint32 swapNum = -1;
    if (swapFlag.toString().trimmed() == QLatin1String("Y")) {
        QString guest = room;
        if (HasValue(detail.defRef0)) {
            guest += QStringLiteral(" AND IGST_XCMS_ID = ") + Ctx::number(detail.defRef0, QStringLiteral("DefRef0"));
        } else {
            if (HasValue(detail.guestNum))
                guest += QStringLiteral(" AND IGST_YRES_ID = ")
                         + Ctx::number(detail.guestNum, QStringLiteral("GuestNum"));
            if (HasValue(detail.name))
                guest += QStringLiteral(" AND IGST_GN LIKE ") + Like(detail.name);
        }
        swapNum = 0;
        if (m_ctx.select(QStringLiteral("SELECT IGST_ID, IGST_SWAP_NUM FROM IGST") + guest,
                         QStringLiteral("IGST_ID"))) {
            const Variant stored = m_ctx.comm().ReadField(Variant(QStringLiteral("IGST_SWAP_NUM")));
            swapNum = HasNumber(stored, true) ? qint32(*stored.numericForm()) : 0;
        }
    }
    QString remove = room;
    if (detail.share.toString().trimmed() != QLatin1String("N")) {
        if (HasValue(detail.guestNum))
            remove += QStringLiteral(" AND IGST_YRES_ID = ") + Ctx::number(detail.guestNum, QStringLiteral("GuestNum"));
        if (HasValue(detail.defRef0))
            remove += QStringLiteral(" AND (IGST_XCMS_ID = ") + Ctx::number(detail.defRef0, QStringLiteral("DefRef0"))
                      + QStringLiteral(" OR IGST_XCMS_ID IS NULL)");
    }
    m_ctx.exec(QStringLiteral("DELETE FROM IGST") + remove);
    return swapNum;
}

void SvrGuestChanges::insertIgst(const Detail &detail, const ActionValue &guest, qint32 swapNum) const
{
    const Variant id = m_ctx.nextId(QStringLiteral("IGST"));
    QStringList columns = {QStringLiteral("IGST_CHKIN"), QStringLiteral("IGST_ID"), QStringLiteral("IGST_ICFG_ID"),
                           QStringLiteral("IGST_SWAP_NUM")};
    QStringList values = {QStringLiteral("1"), Ctx::number(id, QStringLiteral("IGST_ID")),
                          QString::number(m_ctx.qorNum()), Ctx::text(Variant(QString::number(swapNum)))};
    const auto add = [&](const char *column, const QString &value) {
        columns << QString::fromLatin1(column);
        values << value;
    };
    if (HasValue(detail.irmsId))
        add("IGST_IRMS_ID", Ctx::number(detail.irmsId, QStringLiteral("IRMS_ID")));
    if (HasValue(detail.guestNum))
        add("IGST_YRES_ID", Ctx::number(detail.guestNum, QStringLiteral("GuestNum")));
    if (HasValue(detail.defRef0))
        add("IGST_XCMS_ID", Ctx::number(detail.defRef0, QStringLiteral("DefRef0")));
    if (HasValue(detail.vip))
        add("IGST_VIP", Ctx::text(detail.vip));
    if (HasValue(detail.name))
        add("IGST_GN", Ctx::text(detail.name));
    if (HasValue(Ctx::attr(guest, kFormatted)))
        add("IGST_GN_FRM", Ctx::text(Ctx::attr(guest, kFormatted)));
    if (HasValue(detail.language))
        add("IGST_GL", Ctx::text(detail.language));
    if (HasValue(detail.share))
        add("IGST_SHARE", Ctx::text(ShareStored(detail.share)));
    m_ctx.exec(QStringLiteral("INSERT INTO IGST (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
               + values.join(QStringLiteral(", ")) + u')');
}

void SvrGuestChanges::updateIgstChange(const Detail &detail, const ActionValue &data) const
{
    const QString n = QString::number(m_ctx.qorNum());
    const Variant defRef0 = Ctx::attr(data, kDefRef0);
    const Variant guestNum = Ctx::attr(data, kGuestNum);
    const Variant name = Ctx::attr(data, kGuestName);
    const Variant formatted = Ctx::attr(data, kFormatted);
    const auto guest = [&](bool byName) {
        if (HasValue(defRef0))
            return QStringLiteral(" AND IGST_XCMS_ID = ") + Ctx::number(defRef0, QStringLiteral("DefRef0"));
        QString condition;
        if (HasValue(guestNum))
            condition += QStringLiteral(" AND IGST_YRES_ID = ") + Ctx::number(guestNum, QStringLiteral("GuestNum"));
        if (byName && HasValue(name))
            condition += QStringLiteral(" AND IGST_GN LIKE ") + Like(name);
        if (byName && HasValue(formatted))
            condition += QStringLiteral(" AND IGST_GN_FRM LIKE ") + Like(formatted);
        return condition;
    };
    const bool moved = HasValue(detail.irmsIdOld);
    if (moved)
        m_ctx.exec(QStringLiteral("UPDATE IGST SET IGST_IRMS_ID = ")
                   + Ctx::number(detail.irmsId, QStringLiteral("IRMS_ID")) + QStringLiteral(" WHERE IGST_IRMS_ID = ")
                   + Ctx::number(detail.irmsIdOld, QStringLiteral("IRMS_ID_OLD"))
                   + QStringLiteral(" AND IGST_ICFG_ID = ") + n + guest(true));
    QStringList sets;
    if (HasValue(detail.language))
        sets << QStringLiteral("IGST_GL = ") + Ctx::text(detail.language);
    if (HasValue(detail.name))
        sets << QStringLiteral("IGST_GN = ") + Ctx::text(detail.name);
    if (HasValue(formatted))
        sets << QStringLiteral("IGST_GN_FRM = ") + Ctx::text(formatted);
    if (HasValue(detail.share))
        sets << QStringLiteral("IGST_SHARE = ") + Ctx::text(ShareStored(detail.share));
    if (HasValue(detail.vip))
        sets << QStringLiteral("IGST_VIP = ") + Ctx::text(detail.vip);
    if (Ctx::attr(data, kSwap).toString().trimmed() == QLatin1String("Y"))
        sets << QStringLiteral("IGST_SWAP_NUM = ") + QStringLiteral("TO_NUMBER(NVL(IGST_SWAP_NUM, '0')) + 1");
    if (sets.isEmpty())
        return;
    m_ctx.exec(QStringLiteral("UPDATE IGST SET ") + sets.join(QStringLiteral(", "))
               + QStringLiteral(" WHERE IGST_IRMS_ID = ") + Ctx::number(detail.irmsId, QStringLiteral("IRMS_ID"))
               + QStringLiteral(" AND IGST_ICFG_ID = ") + n + guest(moved));
}

void SvrGuestChanges::updateIgstOut(const Detail &detail, const ActionValue &data) const
{
    QString sets = QStringLiteral("IGST_CHKIN = 0");
    if (Ctx::attr(data, kSwap).toString().trimmed() == QLatin1String("Y"))
        sets += QStringLiteral(", IGST_SWAP_NUM = TO_NUMBER(NVL(IGST_SWAP_NUM, '0')) + 1");
    QString where = QStringLiteral(" WHERE IGST_ICFG_ID = ") + QString::number(m_ctx.qorNum())
                    + QStringLiteral(" AND IGST_IRMS_ID = ") + Ctx::number(detail.irmsId, QStringLiteral("IRMS_ID"));
    if (HasValue(Ctx::attr(data, kGuestNum)))
        where += QStringLiteral(" AND IGST_YRES_ID = ")
                 + Ctx::number(Ctx::attr(data, kGuestNum), QStringLiteral("GuestNum"));
    if (HasValue(Ctx::attr(data, kGuestName)))
        where += QStringLiteral(" AND IGST_GN LIKE ") + Like(Ctx::attr(data, kGuestName));
    if (HasValue(Ctx::attr(data, kFormatted)))
        where += QStringLiteral(" AND IGST_GN_FRM LIKE ") + Like(Ctx::attr(data, kFormatted));
    m_ctx.exec(QStringLiteral("UPDATE IGST SET ") + sets + where);
}

} // namespace qor
