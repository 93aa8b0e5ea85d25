// Guest rights of the room rows: allowed codes, the "*" mark of an
// unchanged right, the write to IRMS and the room-assignment lists.
#include "qorbusi/BusiGuestRights.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/ParseBusiClass.h"

namespace qor::busi {

namespace {

// Works out, per room row, which guest rights an action may carry and which changes go back to
// IRMS. GetDbDetails gathers the stored permissions and starting values from result set 0 and ends
// in SetDbRights, which settles each right through CalcRight. SetActionRights then copies the
// permitted values into the outgoing action, and the two SetIrms methods write those without a
// "*". ReadSchemaMasks has to run beforehand, because a right whose mask lacks the action's bit is
// handed on empty. The room-assignment helpers at the end filter and test "|" separated equipment
// lists independently of the rights.
const QString RoomStatus = QStringLiteral("RoomStatus");

// The value without mark as text; no value when nothing is left.
Variant unmarked(const Variant &value)
{
    if (!HasValue(value))
        return Variant();
    const QString text = StripStar(value).toString();
    return text.isEmpty() ? Variant() : Variant(text);
}

// Empty or non-integer text becomes 0, which CalcRight and GetAllowedRight both treat as "not
// allowed". " 5 " gives 5, but "5.0" gives 0.
qint32 toCode(const Variant &value)
{
    if (!HasValue(value))
        return 0;
    bool ok = false;
    const qint32 code = value.toString().trimmed().toInt(&ok);
    return ok ? code : 0;
}

// "Greater" of two stored rights: as numbers where both are numbers.
bool greater(const Variant &a, const Variant &b)
{
    bool aNumber = false, bNumber = false;
    const double x = a.toString().trimmed().toDouble(&aNumber);
    const double y = b.toString().trimmed().toDouble(&bNumber);
    // The numeric comparison matters for differing lengths: 10 is above 9, while as text "10"
    // sorts below "9". One entry that is no number switches both to text.
    if (aNumber && bNumber)
        return x > y;
    return a.toString() > b.toString();
}

// The bits must stay the same as those in ReadSchemaMasks, since GetAllowedRight tests one against
// the other. Only the ending counts, so the prefix of the type name does not matter.
qint32 actionBit(const QString &typeName)
{
    if (typeName.endsWith(u"_RoomEquipment"))
        return 1;
    if (typeName.endsWith(u"_GuestdataChange"))
        return 2;
    if (typeName.endsWith(u"_GuestIn"))
        return 4;
    if (typeName.endsWith(u"_GuestOut"))
        return 8;
    return 0;
}

// Writes only members the record already has, so an action never gains an attribute its type does
// not define.
void setOut(ActionRecord &record, const QString &name, const Variant &value)
{
    if (record.hasMember(name))
        record.setMember(name, value);
}

Variant outValue(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant());
}

} // namespace

// The type name is the action's with its prefix exchanged: Qor_Out_Action_GuestIn becomes
// Db_Out_Action_GuestIn, the form GetDbDetails and SetDbRights compare with. Members without a
// value are stored as empty entries.
BusiDbRecord::BusiDbRecord(const ActionRecord &action)
{
    const QString name = action.typeName().mid(action.typeName().indexOf(QStringLiteral("_Action_")) + 8);
    m_typeName = QStringLiteral("Db_Out_Action_") + name;
    for (const QString &member : action.memberNames())
        m_values.insert(member, action.member(member).value_or(Variant()));
}

// A name stored with an empty value counts as missing, just like one never set.
bool BusiDbRecord::has(const QString &name) const
{
    return HasValue(m_values.value(name));
}

// Names the working values that must not reach an action. The match is case-sensitive and needs
// the underscore, so GuestShareflagOld and RoomOldNum are not database-only, while Tvright_Old is.
bool BusiDbRecord::isDatabaseOnly(const QString &name)
{
    return name.startsWith(u"IRMS_") || name.startsWith(u"PoolInfo") || name.endsWith(u"Allowed")
           || name.endsWith(u"Allowed_Old") || name.endsWith(u"_Old");
}

// An empty stored value also overwrites the target's member; names unknown to the target are
// skipped.
void BusiDbRecord::copyOver(ActionRecord &target) const
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (!isDatabaseOnly(it.key()) && target.hasMember(it.key()))
            target.setMember(it.key(), it.value());
    }
}

// Each entry holds the attribute name, the column ending used behind both IRMS_AL_ and IRMS_ST_,
// and the fixed value a right gets when its allowed code is 1.
const QList<BusiGuestRights::Right> &BusiGuestRights::Rights()
{
    static const QList<Right> rights = {
        {"ClassofService", "COS", 3}, {"MessageLightstatus", "ML", 1}, {"DoNotdisturb", "DND", 1},
        {"MinibarRights", "MR", 2},   {"Tvright", "TV", 3},            {"VideoRight", "VR", 2},
    };
    return rights;
}

// Builds one mask per right from the action schemas that contain its attribute. A right found in
// the room-equipment and check-in schemas gets 1 | 4 = 5, so it is withheld from data changes and
// check-outs. Earlier masks are dropped first, so the method can be repeated.
void BusiGuestRights::ReadSchemaMasks()
{
    m_masks.clear();
    const std::pair<const char *, qint32> schemas[] = {
        {"RoomEquipmentSchema_O", 1}, {"GuestdataChangeSchema_O", 2}, {"GuestInSchema_O", 4}, {"GuestOutSchema_O", 8}};
    for (const Right &right : Rights()) {
        qint32 mask = 0;
        for (const auto &[schema, bit] : schemas) {
            if (SchemaHasAttr(m_parse.moXmlOut(), QString::fromLatin1(schema), QString::fromLatin1(right.name)))
                mask |= bit;
        }
        m_masks.insert(QString::fromLatin1(right.name), mask);
    }
    // Room status is looked up for room equipment alone, so its mask is either 1 or 0.
    m_masks.insert(RoomStatus,
                   SchemaHasAttr(m_parse.moXmlOut(), QStringLiteral("RoomEquipmentSchema_O"), RoomStatus) ? 1 : 0);
}

// Reads from result set 0 and gives empty text when that set has no records, so callers need no
// check of their own.
QString BusiGuestRights::field(const QString &name)
{
    if (m_dbs.RecCount(0) <= 0)
        return QString();
    return m_dbs.ReadField(Variant(name), 0).toString().trimmed();
}

void BusiGuestRights::messLine(const QString &text)
{
    if (m_settings.messLine)
        m_settings.messLine(text);
}

// The allowed code picks the source: 2 and 1 take the fixed values, 5 takes the new value or,
// without one, the current value, and other codes give no value. With code 5, current "*3" and new
// "3" yield "*3", unchanged; new "2" yields "2", a change to be written.
Variant BusiGuestRights::CalcRight(const Variant &current, const Variant &newValue, const Variant &forCode2,
                                   const Variant &forCode1, qint32 allowed)
{
    const Variant c = unmarked(current);
    const Variant n = unmarked(newValue);
    Variant result;
    if (allowed == 2)
        result = forCode2;
    else if (allowed == 1)
        result = forCode1;
    else if (allowed == 5 && HasValue(n))
        result = n;
    else if (allowed == 5 && HasValue(c))
        result = c;
    // A right equal to what the room has is unchanged; the fixed values are
    // numbers and so always count as a change.
    if (HasValue(result) && result.isText() && c.isText() && result.toString() == c.toString())
        result = Variant(u'*' + result.toString());
    return result;
}

// For a room move the caller must already have put IRMS_ID_OLD, the _Old rights and their
// Allowed_Old codes into db, and result set 0 must hold the new room's row. The unmarked
// candidates set here become final only in SetDbRights.
void BusiGuestRights::GetDbDetails(BusiDbRecord &db, const ActionRecord &out)
{
    const QString type = db.typeName();
    const auto cmd = [this](const char *name) {
        return m_settings.icfgCmd ? m_settings.icfgCmd(QString::fromLatin1(name)) : 0;
    };
    const auto number = [this](const char *name) {
        return m_settings.icfgNumber ? m_settings.icfgNumber(QString::fromLatin1(name)) : 0.0;
    };
    Variant roomOld, irmsIdOld, share, shareOld;
    if (type == u"Db_Out_Action_GuestdataChange") {
        roomOld = outValue(out, QStringLiteral("RoomOldNum"));
        irmsIdOld = db.value(QStringLiteral("IRMS_ID_OLD"));
        share = outValue(out, QStringLiteral("GuestShareflag"));
        shareOld = outValue(out, QStringLiteral("GuestShareflagOld"));
    } else if (type == u"Db_Out_Action_GuestIn" || type == u"Db_Out_Action_GuestOut") {
        share = outValue(out, QStringLiteral("GuestShareflag"));
    } else if (type == u"Db_Out_Action_RoomEquipment") {
        // Room status has no permission column read for it; the fixed code 5 lets CalcRight take
        // the given or the stored status.
        if (SchemaMask(RoomStatus) & 1)
            db.set(QStringLiteral("RoomStatusAllowed"), Variant(5));
    } else {
        // Leaves before anything is stored, so db is unchanged for a type that is not supported.
        m_error.SetError(Parse_NotSupported, QStringLiteral("ParseServ/GetDbDetails"),
                         u'"' + type + QStringLiteral("\" not supported in GetDbDetails"), QString());
        return;
    }
    if (number("VN") > 0 && type != u"Db_Out_Action_RoomEquipment")
        db.set(QStringLiteral("PoolInfo"), Variant(field(QStringLiteral("IPOL_POOL_INFO"))));
    if (type == u"Db_Out_Action_GuestdataChange")
        db.set(QStringLiteral("IRMS_EXT_TYPE"), Variant(field(QStringLiteral("IRMS_EXT_TYPE"))));
    db.set(QStringLiteral("IRMS_ID"), Variant(field(QStringLiteral("IRMS_ID"))));
    for (const Right &right : Rights()) {
        const QString name = QString::fromLatin1(right.name);
        Variant allowed(field(QStringLiteral("IRMS_AL_") + QString::fromLatin1(right.column)));
        // With bit 1 of MSG off, the message light is barred whatever the room row permits.
        if (name == u"MessageLightstatus" && (cmd("MSG") & 1) == 0)
            allowed = Variant(0);
        db.set(name + QStringLiteral("Allowed"), allowed);
    }
    // Anything but "N" counts as shared, including a missing flag.
    const bool shared = share.toString() != u"N";
    // Only a guest-data change fills both values, so this branch is the room move.
    if (HasValue(roomOld) && HasValue(irmsIdOld)) {
        const bool nobodyStays = shareOld.toString() == u"N";
        for (const Right &right : Rights()) {
            const QString name = QString::fromLatin1(right.name);
            const QString oldName = name + QStringLiteral("_Old");
            const Variant old = db.value(oldName);
            // A guest alone in the new room brings the old room's rights along. In a shared room
            // the higher right wins, so a roommate loses nothing: old 1 against 3 leaves 3.
            if (!shared || greater(old, db.value(name)))
                db.set(name, old);
            qint32 code1 = right.fixedForCode1;
            if (nobodyStays && name == u"VideoRight")
                code1 = 1;
            // An empty old room is set to 0. Where someone stays, the old value is offered again,
            // so under code 5 a stored "3" comes back as "*3" and is not written.
            const Variant newValue = nobodyStays ? Variant(0) : old;
            db.set(oldName, CalcRight(old, newValue, Variant(0), Variant(code1),
                                      toCode(db.value(name + QStringLiteral("Allowed_Old")))));
        }
    } else if ((type == u"Db_Out_Action_GuestIn" || type == u"Db_Out_Action_GuestOut") && !shared) {
        // Starting values for a room with no other guest; at check-out they are all 0. In a shared
        // room they are left out, so the roommate's rights are not reset.
        const bool checkIn = type == u"Db_Out_Action_GuestIn";
        const QList<std::pair<const char *, qint32>> start = {
            {"ClassofService", 3}, {"DoNotdisturb", 0}, {"MessageLightstatus", 0},
            {"MinibarRights", 2},  {"Tvright", 3},      {"VideoRight", 1}};
        for (const auto &[name, value] : start)
            db.set(QString::fromLatin1(name), Variant(checkIn ? value : 0));
    }
    // SetDbRights may change the record it is given, and out is const here, so it works on a copy.
    ActionRecord copy = out;
    SetDbRights(db, copy);
}

// Settles each right in rising order of precedence: the value in db, the one in the outgoing
// action, then the CHK rule for ClassofService. CalcRight compares the winner with the room's
// stored state and applies the allowed code. Besides db, this can change out.
void BusiGuestRights::SetDbRights(BusiDbRecord &db, ActionRecord &out)
{
    const QString outType = out.typeName();
    const QString type = db.typeName();
    // Has to come before the loop, which reads these members back as if the host had sent them.
    // Both the action's NoPost and the setting must be 1.
    if (outType == u"Qor_Out_Action_GuestIn" && toCode(outValue(out, QStringLiteral("NoPost"))) == 1
        && m_settings.noPost && m_settings.noPost() == 1) {
        setOut(out, QStringLiteral("ClassofService"), Variant(0));
        setOut(out, QStringLiteral("Tvright"), Variant(1));
        setOut(out, QStringLiteral("MinibarRights"), Variant(0));
    }
    const qint64 chk = m_settings.icfgCmd ? m_settings.icfgCmd(QStringLiteral("CHK")) : 0;
    for (const Right &right : Rights()) {
        const QString name = QString::fromLatin1(right.name);
        const Variant current = unmarked(Variant(field(QStringLiteral("IRMS_ST_") + QString::fromLatin1(right.column))));
        const qint32 allowed = toCode(db.value(name + QStringLiteral("Allowed")));
        Variant newValue = unmarked(db.value(name));
        // At check-out the host's values for these three are ignored and the db value stands, for
        // instance the 0 GetDbDetails sets for an unshared room.
        const bool kept = outType == u"Qor_Out_Action_GuestOut"
                          && (name == u"MinibarRights" || name == u"Tvright" || name == u"VideoRight");
        const Variant given = unmarked(outValue(out, name));
        if (!kept && HasValue(given))
            newValue = given;
        // Bit 8 of CHK overrides even a value sent by the host: 3 at check-in, 0 at check-out. The
        // allowed code still applies afterwards.
        if (name == u"ClassofService" && (chk & 8)) {
            if (type == u"Db_Out_Action_GuestIn")
                newValue = Variant(3);
            else if (type == u"Db_Out_Action_GuestOut")
                newValue = Variant(0);
        }
        db.set(name, CalcRight(current, newValue, Variant(0), Variant(right.fixedForCode1), allowed));
    }
    // Both fixed values are empty, so room status gets a value only under code 5.
    if (outType == u"Qor_Out_Action_RoomEquipment" && SchemaMask(RoomStatus) != 0)
        db.set(RoomStatus, CalcRight(Variant(field(QStringLiteral("IRMS_ST_RS"))), db.value(RoomStatus), Variant(),
                                     Variant(), toCode(db.value(QStringLiteral("RoomStatusAllowed")))));
}

// Updates one room row with the given columns. With no row id or no columns there is nothing to
// do, and that counts as success.
bool BusiGuestRights::writeRights(const QString &procedure, const Variant &irmsId,
                                  const QList<std::pair<QString, QString>> &columns, const BusiDbRecord &db)
{
    const QString head = m_parse.ActionName() + QStringLiteral(".IRMS_ID=(") + db.value(QStringLiteral("IRMS_ID")).toString()
                         + QStringLiteral(").") + procedure;
    messLine(head + QStringLiteral(" Started"));
    bool done = true;
    if (HasValue(irmsId) && !columns.isEmpty()) {
        QStringList sets;
        QList<BusiSqlParam> params;
        for (const auto &[column, value] : columns) {
            // The column name doubles as the parameter name, so each column may occur only once in
            // the list. Values are bound and never become part of the statement text.
            sets << column + QStringLiteral(" = :") + column;
            params.append({column, Variant(value), 5});
        }
        params.append({QStringLiteral("QorNum"), Variant(m_settings.qorNum), 3});
        params.append({QStringLiteral("IrmsId"), Variant(irmsId.toString()), 3});
        done = m_dbs.ExecuteBound(QStringLiteral("UPDATE IRMS SET ") + sets.join(QStringLiteral(", "))
                                      + QStringLiteral(" WHERE IRMS_ICFG_ID = :QorNum AND (IRMS_IO = 0 OR IRMS_IO = 2) "
                                                       "AND IRMS_ID = :IrmsId"),
                                  params);
    }
    messLine(head + QStringLiteral(" Done"));
    return done;
}

namespace {

// A right to write: it has a value and no mark anywhere.
void collect(QList<std::pair<QString, QString>> &columns, const QString &column, const Variant &value)
{
    // A changed "2" is stored as "*2", while "*2" is skipped as unchanged. The mark in the table
    // does no harm to later comparisons, since CalcRight strips it first.
    const Variant bare = unmarked(value);
    if (HasValue(bare) && !value.toString().contains(u'*'))
        columns.append({column, u'*' + bare.toString()});
}

} // namespace

bool BusiGuestRights::SetIrmsGuestRights(const BusiDbRecord &db)
{
    QList<std::pair<QString, QString>> columns;
    // This list fixes the column order of the update, which differs from the order of Rights();
    // the inner loop only finds the column ending for each name.
    for (const char *name : {"ClassofService", "DoNotdisturb", "MessageLightstatus", "MinibarRights", "Tvright",
                             "VideoRight"}) {
        for (const Right &right : Rights()) {
            if (qstrcmp(right.name, name) == 0)
                collect(columns, QStringLiteral("IRMS_ST_") + QString::fromLatin1(right.column),
                        db.value(QString::fromLatin1(name)));
        }
    }
    if (db.typeName() == u"Db_Out_Action_RoomEquipment" && SchemaMask(RoomStatus) != 0)
        collect(columns, QStringLiteral("IRMS_ST_RS"), db.value(RoomStatus));
    return writeRights(QStringLiteral("SetIrmsGuestRights"), db.value(QStringLiteral("IRMS_ID")), columns, db);
}

// The counterpart for the room a guest moved out of: it takes the _Old values and the old row id.
// Without an old id nothing is written and the result is true.
bool BusiGuestRights::SetIrmsOldGuestRights(const BusiDbRecord &db)
{
    QList<std::pair<QString, QString>> columns;
    for (const Right &right : Rights())
        collect(columns, QStringLiteral("IRMS_ST_") + QString::fromLatin1(right.column),
                db.value(QString::fromLatin1(right.name) + QStringLiteral("_Old")));
    return writeRights(QStringLiteral("SetIrmsOldGuestRights"), db.value(QStringLiteral("IRMS_ID_OLD")), columns, db);
}

// The value passes with its "*" intact; a right missing from the action's schema or with code 0
// comes back empty.
Variant BusiGuestRights::GetAllowedRight(const Variant &value, qint32 mask, qint32 bit, qint32 allowed)
{
    if ((mask & bit) != bit || allowed <= 0)
        return Variant();
    return value;
}

// Expects the rights in db to be settled already. A right that is not permitted overwrites the
// member in out with an empty value, so a value the host sent for it does not slip through. With
// useOld the action gets the rights of the room being left.
void BusiGuestRights::SetActionRights(const BusiDbRecord &db, ActionRecord &out, bool useOld)
{
    const qint32 bit = actionBit(out.typeName());
    if (out.typeName() == u"Qor_Out_Action_RoomEquipment")
        setOut(out, RoomStatus,
               GetAllowedRight(db.value(RoomStatus), SchemaMask(RoomStatus), bit,
                               toCode(db.value(QStringLiteral("RoomStatusAllowed")))));
    for (const Right &right : Rights()) {
        const QString name = QString::fromLatin1(right.name);
        const bool roomRight = name == u"MinibarRights" || name == u"Tvright" || name == u"VideoRight";
        // A check-out hands on no minibar, TV or video right.
        if (roomRight && bit == 8)
            continue;
        const Variant value = db.value(useOld ? name + QStringLiteral("_Old") : name);
        const qint32 allowed = toCode(db.value(name + (useOld ? QStringLiteral("Allowed_Old") : QStringLiteral("Allowed"))));
        setOut(out, name, GetAllowedRight(value, SchemaMask(name), bit, allowed));
    }
}

// The three lists are both input and output: true leaves them reduced to the room's own pools,
// false leaves them empty. A RaisedError ends here as an entry in m_error and is not passed on to
// the caller.
bool BusiGuestRights::GetRoomAsgmInfo(const Variant &poolList, QString &poolIds, QString &statuses, QString &numbers)
{
    const QString pools = HasValue(poolList) ? poolList.toString() : QString();
    try {
        // Missing numbers become one "*" per pool of the room, so "4|7" gives "*|*"; that count
        // must then equal the number of ids.
        if (numbers.isEmpty() && !pools.isEmpty())
            numbers = QStringList(pools.split(u'|').size(), QStringLiteral("*")).join(u'|');
        const double vn = m_settings.icfgNumber ? m_settings.icfgNumber(QStringLiteral("VN")) : 0.0;
        // Captures by reference, so the message shows the lists as they are when the error is
        // raised, before the handler clears them.
        const auto mismatch = [&] {
            return RaisedError(Parse_InvAttrValue, QString(),
                               QStringLiteral("Not matching elements in attributes: EqipmentPoolId=\"%1\" "
                                              "EqipmentStat=\"%2\" EqipmentNumber=\"%3\"")
                                   .arg(poolIds, statuses, numbers));
        };
        // A room without pools is no error: the lists are just emptied.
        if (vn == 0 || pools.isEmpty() || poolIds.isEmpty() || statuses.isEmpty() || numbers.isEmpty()) {
            if ((!poolIds.isEmpty() || !statuses.isEmpty() || !numbers.isEmpty()) && !pools.isEmpty()) {
                if (vn == 0)
                    throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("RoomAssignment not active"));
                throw mismatch();
            }
            poolIds.clear();
            statuses.clear();
            numbers.clear();
            return false;
        }
        const QStringList roomPools = pools.split(u'|');
        const QStringList ids = poolIds.split(u'|');
        const QStringList states = statuses.split(u'|');
        const QStringList nums = numbers.split(u'|');
        // The loop below reads all three lists by one index, so they must be equally long.
        if (states.size() != ids.size() || nums.size() != ids.size())
            throw mismatch();
        QStringList keptIds, keptStates, keptNums;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // Dropping an id drops its status and number too, keeping positions aligned. Ids
            // "4|7|9" with statuses "2|1|2" in a room with pools "4|9" become "4|9" and "2|2". If
            // none match, the lists are empty and the result is still true.
            if (!roomPools.contains(ids[i]))
                continue;
            keptIds << ids[i];
            keptStates << states[i];
            keptNums << nums[i];
        }
        poolIds = keptIds.join(u'|');
        statuses = keptStates.join(u'|');
        numbers = keptNums.join(u'|');
        return true;
    } catch (const RaisedError &error) {
        poolIds.clear();
        statuses.clear();
        numbers.clear();
        m_error.SetError(error.number(), QStringLiteral("QorBusi/GetRoomAsgmInfo"), error.description(),
                         QStringLiteral("RoomAssignment not possible"));
        return false;
    }
}

// True as soon as one entry is something other than the number 2: "2|2" gives false, "2|1" gives
// true, and so does "2|", whose last entry is no number.
bool BusiGuestRights::CheckEquipmentStat(const Variant &statuses)
{
    if (!HasValue(statuses))
        return false;
    for (const QString &entry : statuses.toString().split(u'|')) {
        bool ok = false;
        const double value = entry.trimmed().toDouble(&ok);
        if (!ok || value != 2)
            return true;
    }
    return false;
}

} // namespace qor::busi
