// The virtual-number lists of records towards the devices.
#include "server/SvrVirtualNumbers.h"

#include "core/SystemInfo.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrHandlerLookups.h"

namespace qor {

namespace {

// The three lists are read by position: the nth entry of each belongs to the same assignment, so
// they are always cleared and extended together.
const QString kNumbers = QStringLiteral("EquipmentNumber");
const QString kPools = QStringLiteral("EquipmentPoolId");
const QString kStatus = QStringLiteral("EquipmentStatus");
const QString kSwap = QStringLiteral("|SWAP");

using Ctx = SvrHandlerContext;

// The separator depends on the item's position, not on its content, so a blank item still holds
// its place: "7", "" and "9" give "7||9". Skipping blanks would shift the later entries against
// the other two lists.
void append(ActionValue &record, const QString &name, const QString &item, bool separator)
{
    QString list = Ctx::attr(record, name).toString();
    if (separator)
        list += u'|';
    Ctx::setAttr(record, name, Variant(list + item));
}

// What the record already carries wins over the view's value, and an empty column never creates or
// blanks an attribute.
void setWhenEmpty(ActionValue &record, const QString &name, const Variant &value)
{
    if (!HasValue(Ctx::attr(record, name)) && HasValue(value))
        Ctx::setAttr(record, name, value);
}

} // namespace

Variant SvrVirtualNumbers::read(const char *column, qint32 slot) const
{
    return m_ctx.comm().ReadField(Variant(QString::fromLatin1(column)), slot);
}

// The four fill methods ignore this result and judge by a column of the first row whether there is
// anything to fill.
bool SvrVirtualNumbers::run(const QString &statement, qint32 &slot, const Variant &params)
{
    return m_ctx.query(statement, slot, params);
}

bool SvrVirtualNumbers::FillDidAssignments(ActionValue &record, qint32 &slot)
{
    const QString action = Ctx::attr(record, QStringLiteral("ActionName")).toString();
    const bool swap = Ctx::attr(record, QStringLiteral("SwapFlag")).toString() == QLatin1String("Y");
    // The whole value is compared, not single bits: 3 selects the swap cases, while 515 (3 with
    // bit 512 set) falls through to the number and extension lookups.
    const qint32 request = Ctx::flags(record, QStringLiteral("RequestType"));
    if (action == QLatin1String("Qor_Out_Action_GuestdataChange") && swap && request == 3)
        return permanent(record, slot);
    if (action == QLatin1String("Qor_Out_Action_GuestOut") && swap && request == 3)
        return unassigned(record, slot);
    // A record that carries both a number and a room is looked up by its number; the room decides
    // only when the number is empty.
    if (HasValue(Ctx::attr(record, kNumbers)))
        return byNumber(record, slot);
    if (HasValue(Ctx::attr(record, QStringLiteral("RoomNum"))))
        return byExtension(record, slot);
    return false;
}

// Works as a cursor over several calls, with m_open and m_end as its state. With rows A/101, A/102
// and B/200, the first call fills profile A with "101|102", the second fills B with "200", and the
// third answers false. The caller must pass the same slot each time and go on until false, or a
// later run resumes the old query instead of starting a new one.
bool SvrVirtualNumbers::permanent(ActionValue &record, qint32 &slot)
{
    if (!m_open) {
        // The sort by profile is what makes the grouping below work, since a record ends at the
        // first row with another XCMS_ID. The join leaves out assignments whose profile is not in
        // the search view.
        run(QStringLiteral("SELECT EQUIPMENT_NUMBER, POOLID, XCMS_ID, GUEST_FIRSTNAME, GUEST_LANGUAGE, GUEST_NAME,"
                           " GUEST_FORMATTEDNAME, GUEST_TITLE, GUEST_VIP FROM Y6_QOR_DID_ASSIGNMENTS,"
                           " Y6_QOR_PROFILESEARCH WHERE ICFG_ID = ")
                + QString::number(m_ctx.qorNum())
                + QStringLiteral(" AND GUEST_XCMS_ID = XCMS_ID AND INUSE = 1 AND PERMANENT = 1"
                                 " AND RESERVATIONNUMBER IS NULL ORDER BY GUEST_XCMS_ID, EQUIPMENT_NUMBER"),
            slot);
        m_open = HasValue(read("EQUIPMENT_NUMBER", slot));
        m_end = false;
    } else if (m_end) {
        // The last row went out with the previous call. Closing here gives the one false answer
        // that ends the run, and the call after it queries afresh.
        m_open = false;
    }
    if (!m_open)
        return false;
    // Kept from the first row, because the loop moves the slot on and compares each later row with
    // it.
    const Variant profile = read("XCMS_ID", slot);
    Ctx::setAttr(record, QStringLiteral("DefRef0"), profile);
    Ctx::setAttr(record, QStringLiteral("GuestFirstname"), read("GUEST_FIRSTNAME", slot));
    Ctx::setAttr(record, QStringLiteral("GuestLanguage"), read("GUEST_LANGUAGE", slot));
    Ctx::setAttr(record, QStringLiteral("GuestName"), read("GUEST_NAME", slot));
    Ctx::setAttr(record, QStringLiteral("GuestFormattedname"), read("GUEST_FORMATTEDNAME", slot));
    Ctx::setAttr(record, QStringLiteral("GuestTitle"), read("GUEST_TITLE", slot));
    Ctx::setAttr(record, QStringLiteral("GuestVip"), read("GUEST_VIP", slot));
    // A caller may pass the same record for the next profile, so the previous profile's entries
    // must go before appending starts.
    for (const QString &list : {kStatus, kPools, kNumbers})
        Ctx::setAttr(record, list, Variant(QString()));
    Ctx::setAttr(record, QStringLiteral("WSNum"), Variant(GetClientName(true)));
    for (bool first = true;; first = false) {
        append(record, kStatus, QStringLiteral("1"), !first);
        append(record, kPools, read("POOLID", slot).toString(), !first);
        append(record, kNumbers, read("EQUIPMENT_NUMBER", slot).toString(), !first);
        // m_end is tested first, so no column is read past the last row. When the profile changes,
        // the slot already stands on the next profile's first row, and the next call starts there
        // without moving.
        m_end = !m_ctx.comm().NextRec(slot);
        if (m_end || read("XCMS_ID", slot).toString() != profile.toString())
            return true;
    }
}

// Puts all free numbers into one record within a single call, each marked "0"; two free numbers
// give the status list "0|0".
bool SvrVirtualNumbers::unassigned(ActionValue &record, qint32 &slot)
{
    run(QStringLiteral("SELECT EQUIPMENT_NUMBER, POOLID FROM Y6_QOR_DID_ASSIGNMENTS WHERE ICFG_ID = ")
            + QString::number(m_ctx.qorNum()) + QStringLiteral(" AND INUSE = 0 ORDER BY EQUIPMENT_NUMBER"),
        slot);
    if (!HasValue(read("EQUIPMENT_NUMBER", slot)))
        return false;
    for (const QString &list : {kStatus, kPools, kNumbers})
        Ctx::setAttr(record, list, Variant(QString()));
    Ctx::setAttr(record, QStringLiteral("WSNum"), Variant(GetClientName(true)));
    for (bool first = true;; first = false) {
        append(record, kStatus, QStringLiteral("0"), !first);
        append(record, kPools, read("POOLID", slot).toString(), !first);
        append(record, kNumbers, read("EQUIPMENT_NUMBER", slot).toString(), !first);
        if (!m_ctx.comm().NextRec(slot))
            return true;
    }
}

// Expects a single number: the attribute is bound as one text, so a "|"-joined list would be
// compared as a whole.
bool SvrVirtualNumbers::byNumber(ActionValue &record, qint32 &slot)
{
    run(QStringLiteral("SELECT * FROM Y6_QOR_DID_ASSIGNMENTS WHERE ICFG_ID = ") + QString::number(m_ctx.qorNum())
            + QStringLiteral(" AND EQUIPMENT_NUMBER = :EquipmentNumber"),
        slot, AddSqlParam(QStringLiteral("EquipmentNumber"), Variant(Ctx::attr(record, kNumbers).toString()), 5));
    // INUSE serves as the sign that a row was found; its value, 0 or 1, does not matter here.
    if (!HasValue(read("INUSE", slot)))
        return false;
    setWhenEmpty(record, QStringLiteral("WSNum"), read("WSNAME", slot));
    QString ws = Ctx::attr(record, QStringLiteral("WSNum")).toString();
    // The swap mark travels as a suffix of the workstation name: "PC7|SWAP" becomes WSNum "PC7"
    // with SwapFlag "Y". This also applies to a name the record brought along.
    if (ws.endsWith(kSwap)) {
        Ctx::setAttr(record, QStringLiteral("SwapFlag"), Variant(QStringLiteral("Y")));
        Ctx::setAttr(record, QStringLiteral("WSNum"), Variant(ws.remove(kSwap)));
    }
    setWhenEmpty(record, QStringLiteral("RoomNum"), read("EXT_NUM", slot));
    setWhenEmpty(record, kPools, read("POOLID", slot));
    setWhenEmpty(record, QStringLiteral("GuestFormattedname"), read("GUESTNAME", slot));
    setWhenEmpty(record, QStringLiteral("DefRef0"), read("XCMS_ID", slot));
    setWhenEmpty(record, QStringLiteral("GuestNum"), read("RESERVATIONNUMBER", slot));
    setWhenEmpty(record, QStringLiteral("GuestPin"), read("PIN", slot));
    // Unlike in the list cases, the status comes from the row's action type rather than a fixed
    // "1" or "0".
    setWhenEmpty(record, kStatus, read("QOR_ACTION_TYPE", slot));
    return true;
}

bool SvrVirtualNumbers::byExtension(ActionValue &record, qint32 &slot)
{
    run(QStringLiteral("SELECT * FROM Y6_QOR_DID_ASSIGNMENTS WHERE ICFG_ID = ") + QString::number(m_ctx.qorNum())
            + QStringLiteral(" AND EXT_NUM = :RoomNum ORDER BY EQUIPMENT_NUMBER"),
        slot,
        AddSqlParam(QStringLiteral("RoomNum"), Variant(Ctx::attr(record, QStringLiteral("RoomNum")).toString()), 5));
    if (!HasValue(read("INUSE", slot)))
        return false;
    // A workstation named by the caller is kept here, whereas the permanent and unassigned cases
    // overwrite it.
    if (!HasValue(Ctx::attr(record, QStringLiteral("WSNum"))))
        Ctx::setAttr(record, QStringLiteral("WSNum"), Variant(GetClientName(true)));
    // The three lists stay in step: a separator after every item but the
    // last, whatever the item holds.
    for (const QString &list : {kStatus, kPools, kNumbers})
        Ctx::setAttr(record, list, Variant(QString()));
    for (bool first = true;; first = false) {
        append(record, kStatus, QStringLiteral("1"), !first);
        append(record, kPools, read("POOLID", slot).toString(), !first);
        append(record, kNumbers, read("EQUIPMENT_NUMBER", slot).toString(), !first);
        if (!m_ctx.comm().NextRec(slot))
            return true;
    }
}

QString SvrVirtualNumbers::GetExtByDidNum(ActionValue &record) const
{
    // The postings' resolution, on a copy: the caller's record keeps its
    // RequestType, and takes the guest a guest-pool number names.
    ActionValue copy = record;
    // The lookup requires these outputs, but only the extension and the guest attributes set on
    // the copy are used.
    Variant destType, destId, extType, poolId;
    const QString ext
        = SvrHandlerLookups::GetExtByDidNum(m_ctx.server().lookupContext(), copy, destType, destId, extType, poolId)
              .toString()
              .trimmed();
    // Only attributes the record lacks are taken over, so a guest the caller has already named is
    // not replaced.
    for (const QString &name : {QStringLiteral("GuestNum"), QStringLiteral("DefRef0")})
        if (!SvrHandlerContext::has(record, name) && SvrHandlerContext::has(copy, name))
            SvrHandlerContext::setAttr(record, name, SvrHandlerContext::attr(copy, name));
    return ext;
}

} // namespace qor
