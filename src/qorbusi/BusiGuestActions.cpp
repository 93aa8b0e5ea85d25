// Guest and room-equipment actions by extension.
#include "qorbusi/BusiGuestActions.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "core/FileVersion.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiActionConv.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiRoomActions.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <QStringList>

namespace qor::busi {

namespace {

const QString NotAccepted = QStringLiteral("Action not accepted");
// Record types are created under this prefix plus the action name; sending uses the bare name.
const QString Prefix = QStringLiteral("Qor_Out_Action_");

// An attribute the record type lacks and one that has no value look the same to the caller: both
// give an empty Variant.
Variant attr(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant());
}

// An attribute the type does not have is passed over silently. This lets callers write the same
// attributes to records of different types.
void setAttr(ActionRecord &record, const QString &name, const Variant &value)
{
    if (record.hasMember(name))
        record.setMember(name, value);
}

QString text(const ActionRecord &record, const QString &name)
{
    const Variant value = attr(record, name);
    return HasValue(value) ? value.toString() : QString();
}

// A new record of the type with every attribute of the source that it has.
ActionRecord copyOf(const QString &action, const ActionRecord &source)
{
    // The created record is used without a test, so the action must name a type that ActionRecord
    // knows.
    ActionValue target(*ActionRecord::create(Prefix + action));
    CopyActionRec(ActionValue(source), target);
    return target.record();
}

// The value is a set of bits: 1 sends a data change on as the host made it, 2 limits an action to
// equipment assignments. A text that is no number gives 0, so neither applies.
qint32 requestType(const ActionRecord &action)
{
    bool ok = false;
    const qint32 value = text(action, QStringLiteral("RequestType")).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The rights that make a room-equipment record worth sending.
bool rightsGiven(const ActionRecord &record, bool withVideo)
{
    QStringList names = {QStringLiteral("ClassofService"), QStringLiteral("DoNotdisturb"),
                         QStringLiteral("MessageLightstatus"), QStringLiteral("MinibarRights"),
                         QStringLiteral("RoomStatus"), QStringLiteral("Tvright")};
    if (withVideo)
        names << QStringLiteral("VideoRight");
    for (const QString &name : names) {
        if (IsValueGiven(attr(record, name)))
            return true;
    }
    return false;
}

// The equipment lists of a record through the room-assignment check.
void assignments(BusiGuestRights &rights, ActionRecord &record, const Variant &poolList, bool old)
{
    const QString ids = old ? QStringLiteral("EquipmentOldPoolId") : QStringLiteral("EquipmentPoolId");
    const QString states = old ? QStringLiteral("EquipmentOldStatus") : QStringLiteral("EquipmentStatus");
    const QString numbers = old ? QStringLiteral("EquipmentOldNumber") : QStringLiteral("EquipmentNumber");
    QString a = text(record, ids), b = text(record, states), c = text(record, numbers);
    rights.GetRoomAsgmInfo(poolList, a, b, c);
    setAttr(record, ids, Variant(a));
    setAttr(record, states, Variant(b));
    setAttr(record, numbers, Variant(c));
}

// Replaces each character 3 in the status list, so "1|3|2" becomes "1|0|2". GuestdataChange uses
// it where a move is split into a check-out and a check-in.
void noThrees(ActionRecord &record)
{
    QString states = text(record, QStringLiteral("EquipmentStatus"));
    setAttr(record, QStringLiteral("EquipmentStatus"), Variant(states.replace(u'3', u'0')));
}

} // namespace

// These names must match the branches in Run, where the last branch takes whatever is left as
// RoomEquipment.
bool BusiGuestActions::Handles(const QString &name) const
{
    return name == u"GuestIn" || name == u"GuestOut" || name == u"GuestdataChange" || name == u"RoomEquipment";
}

// Without the callback the result is 0, so the steps that depend on a bit of the setting are off.
qint64 BusiGuestActions::cmd(const char *name) const
{
    return m_settings.icfgCmd ? m_settings.icfgCmd(QString::fromLatin1(name)) : 0;
}

double BusiGuestActions::number(const char *name) const
{
    return m_settings.icfgNumber ? m_settings.icfgNumber(QString::fromLatin1(name)) : 0.0;
}

// Builds the record from the action held by the parser, hands it to the method for its name and
// gives back the extra result set at the end. What a method raises is caught and stored as an
// error.
bool BusiGuestActions::Run(const QString &name)
{
    auto record = ActionRecord::create(Prefix + name);
    if (!record || !XmlToActionSet(*record, m_parse, m_error))
        return false;
    if (name == u"GuestdataChange" && (requestType(*record) & 1)) {
        // A permanent assignment goes to the server as the host made it.
        if (number("VN") == 0) {
            m_error.SetError(Parse_InvRecType, QStringLiteral("QorBusi/ActionSend"),
                             QStringLiteral("ActionType \"%1\" not active").arg(name),
                             name + QStringLiteral(" not possible"));
            return false;
        }
        // Sends what the parser holds; the record built above is not converted back.
        return m_parse.ActionSend(name);
    }
    m_rights.ReadSchemaMasks();
    m_result = false;
    // -1 means that no extra result set is held. The handlers store a slot here when they open
    // one.
    m_resSet = -1;
    try {
        if (name == u"GuestIn")
            m_result = GuestIn(*record);
        else if (name == u"GuestOut")
            m_result = GuestOut(*record);
        else if (name == u"GuestdataChange")
            m_result = GuestdataChange(*record);
        else
            m_result = RoomEquipment(*record);
    } catch (const RaisedError &error) {
        m_error.SetError(Err_Global, QStringLiteral("QorBusi/") + name + u'/' + error.source(),
                         SystemErrText(error.number(), error.description()), QString());
    }
    // Placed after the try block, so a set opened before a raise is released as well.
    releaseSet();
    return m_result;
}

// Gives the room mates' set back with a SubQuery call that has no statement. Resetting the slot
// makes a second call do nothing.
void BusiGuestActions::releaseSet()
{
    if (m_resSet < 0)
        return;
    QString none;
    qint32 kind = SubQuery;
    Variant params;
    m_dbs.Query(none, kind, m_resSet, params);
    m_resSet = -1;
}

// The three results are kept apart because callers treat them differently: a refusal makes the
// whole action fail, a failed conversion does not, and just an accepted send lets rights into the
// room table.
BusiGuestActions::Sent BusiGuestActions::sendOut(const QString &name, const ActionRecord &record)
{
    // A record that does not convert leaves the previous action in the
    // parser: nothing goes out then, whatever the step.
    if (!ActionSetToXml(record, m_parse, m_error))
        return Sent::NotConverted;
    return m_parse.ActionSend(name) ? Sent::Accepted : Sent::Refused;
}

// Walks set 0 from its current record, so SetDestQuery has to fill it first and visit must not
// move or replace it. The result tells whether a row with an extension was found, not whether the
// visits succeeded.
bool BusiGuestActions::forEachExtension(const std::function<void(const QString &extension)> &visit)
{
    // Rows without an extension number are passed over.
    bool counted = false;
    if (m_dbs.RecCount(0) <= 0)
        return false;
    do {
        const QString extension = m_rooms.field(QStringLiteral("IRMS_EXT_NUM"));
        // In this loop continue goes on to the NextRec condition, so a skipped row still moves the
        // set forward.
        if (extension.isEmpty())
            continue;
        counted = true;
        visit(extension);
    } while (m_dbs.NextRec(0));
    return counted;
}

void BusiGuestActions::notFound(const QString &procedure, const QString &description)
{
    m_error.SetError(DataBase_NotFound, QStringLiteral("ParseServ/") + procedure, description, NotAccepted);
}

// Builds a RoomEquipment record from the room's database values. With useOld set, SetActionRights
// is asked for the rights of the old room.
ActionRecord BusiGuestActions::followUp(const BusiDbRecord &db, bool useOld)
{
    ActionRecord record = *ActionRecord::create(Prefix + QStringLiteral("RoomEquipment"));
    db.copyOver(record);
    m_rights.SetActionRights(db, record, useOld);
    return record;
}

// Sends one record for each extension of the room. Unlike the guest actions it demands RoomNum
// before it queries.
bool BusiGuestActions::RoomEquipment(ActionRecord &action)
{
    const QString name = QStringLiteral("RoomEquipment");
    const Variant room = attr(action, QStringLiteral("RoomNum"));
    if (!HasValue(room)) {
        m_error.SetError(Parse_InvAttrValue, QStringLiteral("ParseServ/RoomEquipment"),
                         QStringLiteral("ReqParam:\"RoomNum\" is not set in this Action"),
                         QStringLiteral("Action Not Accepted"));
        return false;
    }
    if (!m_rooms.SetDestQuery(room, 2))
        return false;
    m_result = true;
    const bool counted = forEachExtension([&](const QString &extension) {
        // Each extension starts with a database record of its own, so values found for one are not
        // carried to the next.
        BusiDbRecord db(action);
        m_rights.GetDbDetails(db, action);
        ActionRecord out = copyOf(name, action);
        db.copyOver(out);
        // Set after both copies, so that the extension number goes out and not the room it was
        // looked up by.
        setAttr(out, QStringLiteral("RoomNum"), Variant(extension));
        m_rights.SetActionRights(db, out, false);
        // Leaving the visit here skips this extension and keeps the result as it is.
        if (!rightsGiven(out, true))
            return;
        // The room table follows what the server took, never ahead of it.
        const Sent sent = sendOut(name, out);
        if (sent == Sent::Accepted)
            m_rights.SetIrmsGuestRights(db);
        m_result = m_result && sent != Sent::Refused;
    });
    if (!counted) {
        notFound(name, QStringLiteral("Extension number for RoomNum=\"%1\" not found in IRMS").arg(room.toString()));
        return false;
    }
    return m_result;
}

// For each extension the check-in goes out first, then its rights are stored, and with CHK bit 2 a
// RoomEquipment record follows.
bool BusiGuestActions::GuestIn(ActionRecord &action)
{
    const QString name = QStringLiteral("GuestIn");
    if (!HasValue(attr(action, QStringLiteral("GuestShareflag"))))
        setAttr(action, QStringLiteral("GuestShareflag"), Variant(DefaultYN()));
    const Variant room = attr(action, QStringLiteral("RoomNum"));
    if (!m_rooms.SetDestQuery(room, 2))
        return false;
    const bool assignOnly = requestType(action) & 2;
    // Tested bit by bit below: 2 turns on the follow-up, 8 lets the requested class of service
    // replace the stored one. A value of 10 has both, while 8 alone does nothing because the test
    // for 2 comes first.
    const qint64 chk = cmd("CHK");
    m_result = true;
    const bool counted = forEachExtension([&](const QString &extension) {
        BusiDbRecord db(action);
        db.set(QStringLiteral("RoomNum"), Variant(extension));
        m_rights.GetDbDetails(db, action);
        ActionRecord out = copyOf(name, action);
        db.copyOver(out);
        m_rights.SetActionRights(db, out, false);
        assignments(m_rights, out, db.value(QStringLiteral("PoolInfo")), false);
        // An assignment-only request without equipment sends nothing. Starting with Accepted lets
        // its rights be stored all the same.
        Sent sent = Sent::Accepted;
        if (!text(out, QStringLiteral("EquipmentStatus")).isEmpty() || !assignOnly)
            sent = sendOut(name, out);
        m_result = m_result && sent != Sent::Refused;
        // Rights of a check-in the server never took are not the room's.
        if (sent != Sent::Accepted)
            return;
        m_rights.SetIrmsGuestRights(db);
        if (!(chk & 2))
            return;
        const Variant wanted = attr(action, QStringLiteral("ClassofService"));
        // The stored class is compared without its star, so a star alone is no difference.
        if ((chk & 8) && HasValue(wanted)
            && wanted.toString() != StripStar(db.value(QStringLiteral("ClassofService"))).toString()) {
            // The changed class is written to the room table and is also in db when followUp reads
            // it, so the equipment record carries it.
            db.set(QStringLiteral("ClassofService"), wanted);
            m_rights.SetIrmsGuestRights(db);
        }
        const ActionRecord equipment = followUp(db, false);
        if (rightsGiven(equipment, false) && !assignOnly) {
            // The send stands before && so that it also happens when an earlier one was refused.
            m_result = sendOut(QStringLiteral("RoomEquipment"), equipment) != Sent::Refused && m_result;
        }
    });
    if (!counted) {
        notFound(name, QStringLiteral("Extension number for RoomNum(DEST_TYPE|DEST_ID)=\"%1\" not found in IRMS")
                           .arg(room.toString()));
        return false;
    }
    return m_result;
}

// Sends a GuestdataChange for the guests in the room mates' set. Without a set, or with an empty
// one, there is nothing to refuse and the result is true.
bool BusiGuestActions::mateChanges(const ActionRecord &base, const BusiDbRecord &db, bool useOld,
                                   const Variant &poolList)
{
    bool accepted = true;
    // The set is rewound because this method runs once per extension and the previous run has left
    // it at its end.
    if (m_resSet < 0 || !m_dbs.FirstRec(m_resSet))
        return accepted;
    const bool assigned = number("VN") > 0;
    bool more = true;
    while (more) {
        // Each guest starts from a fresh copy of base, so nothing of the previous guest remains in
        // the record.
        ActionRecord change = base;
        // GuestdataChange puts "O" into the old share flag; for the mates it is sent as "N".
        if (text(change, QStringLiteral("GuestShareflag")) == u"O")
            setAttr(change, QStringLiteral("GuestShareflag"), Variant(QStringLiteral("N")));
        // Reads the current row, so it has to come before the steps below move the set on.
        m_rooms.GetResDetails(change, m_resSet);
        m_rights.SetActionRights(db, change, useOld);
        if (assigned) {
            QStringList numbers, pools, states;
            const QString guest = text(change, QStringLiteral("DefRef0"));
            // Neighbouring rows of one guest are gathered into one action, so the set must be
            // grouped by guest. Rows for guests 7, 7, 9 give two sends, the first with two
            // equipment numbers and the states "2|2". DefRef0 must equal the row's GUESTNUMBER,
            // since just matching rows move the set on.
            while (more && m_rooms.field(QStringLiteral("GUESTNUMBER"), m_resSet) == guest) {
                numbers << m_rooms.field(QStringLiteral("EQUIPMENT_NUMBER"), m_resSet);
                pools << m_rooms.field(QStringLiteral("POOLID"), m_resSet);
                states << QStringLiteral("2");
                more = m_dbs.NextRec(m_resSet);
            }
            QString a = pools.join(u'|'), b = states.join(u'|'), c = numbers.join(u'|');
            m_rights.GetRoomAsgmInfo(poolList, a, b, c);
            setAttr(change, QStringLiteral("EquipmentPoolId"), Variant(a));
            setAttr(change, QStringLiteral("EquipmentStatus"), Variant(b));
            setAttr(change, QStringLiteral("EquipmentNumber"), Variant(c));
        } else {
            more = m_dbs.NextRec(m_resSet);
        }
        // Sent only when it converted: a failed conversion would send the
        // previous action, another guest's data.
        if (sendOut(QStringLiteral("GuestdataChange"), change) == Sent::Refused)
            accepted = false;
    }
    return accepted;
}

// Works in the reverse order of GuestIn: the RoomEquipment record goes out before the check-out,
// and the changes for the room mates come last.
bool BusiGuestActions::GuestOut(ActionRecord &action)
{
    const QString name = QStringLiteral("GuestOut");
    if (!HasValue(attr(action, QStringLiteral("GuestShareflag"))))
        setAttr(action, QStringLiteral("GuestShareflag"), Variant(DefaultYN()));
    const Variant room = attr(action, QStringLiteral("RoomNum"));
    if (!m_rooms.SetDestQuery(room, 2))
        return false;
    // Set 0 holds the room rows; the room mates go into a set of their own.
    if (text(action, QStringLiteral("GuestShareflag")) != u"N") {
        QString none;
        // AddQuery without a statement asks for a further set, and its number comes back in slot.
        qint32 kind = AddQuery;
        qint32 slot = 0;
        Variant params;
        if (m_dbs.Query(none, kind, slot, params)) {
            m_resSet = slot;
            // When GetShareFlag gives false the set is released at once. m_resSet is then -1,
            // which switches off the room mates' step below.
            if (!m_rooms.GetShareFlag(action, room, m_resSet, true))
                releaseSet();
        }
    }
    const bool assignOnly = requestType(action) & 2;
    const qint64 chk = cmd("CHK");
    m_result = true;
    const bool counted = forEachExtension([&](const QString &extension) {
        BusiDbRecord db(action);
        db.set(QStringLiteral("RoomNum"), Variant(extension));
        m_rights.GetDbDetails(db, action);
        // Sent before the check-out and whatever becomes of it, whereas GuestIn sends its
        // follow-up just after an accepted check-in.
        if (chk & 2) {
            const ActionRecord equipment = followUp(db, false);
            if (rightsGiven(equipment, false) && !assignOnly)
                m_result = sendOut(QStringLiteral("RoomEquipment"), equipment) != Sent::Refused && m_result;
        }
        ActionRecord out = copyOf(name, action);
        db.copyOver(out);
        m_rights.SetActionRights(db, out, false);
        assignments(m_rights, out, db.value(QStringLiteral("PoolInfo")), false);
        // As in GuestIn, an assignment-only request without equipment counts as accepted although
        // nothing is sent.
        Sent sent = Sent::Accepted;
        if (!text(out, QStringLiteral("EquipmentStatus")).isEmpty() || !assignOnly)
            sent = sendOut(name, out);
        m_result = m_result && sent != Sent::Refused;
        if (sent == Sent::Accepted)
            m_rights.SetIrmsGuestRights(db);
        // CHK bit 4 turns on the changes for room mates. They go out even if the check-out itself
        // was refused.
        if ((chk & 4) && m_resSet >= 0) {
            ActionRecord base = copyOf(QStringLiteral("GuestdataChange"), action);
            db.copyOver(base);
            // The call stands before && so that the mates are told even when the result is already
            // false.
            m_result = mateChanges(base, db, false, db.value(QStringLiteral("PoolInfo"))) && m_result;
        }
    });
    if (!counted) {
        notFound(name, QStringLiteral("Extension number for RoomNum(DEST_TYPE|DEST_ID)=\"%1\" not found in IRMS")
                           .arg(room.toString()));
        return false;
    }
    return m_result;
}

// Collects one database record per extension: first those of the old room if the guest moves, then
// those of the new room, paired by extension type where possible. The final loop sends each record
// as one change or as a check-out and a check-in, followed by equipment and room mates.
bool BusiGuestActions::GuestdataChange(ActionRecord &action)
{
    const QString name = QStringLiteral("GuestdataChange");
    const QString roomNum = text(action, QStringLiteral("RoomNum"));
    const QString roomOldNum = text(action, QStringLiteral("RoomOldNum"));
    // An old room equal to the new one is no move: with "101" in both, the old attributes are
    // cleared and the change is handled in place.
    if (roomOldNum.isEmpty() || roomOldNum == roomNum) {
        for (const char *cleared : {"RoomOldNum", "GuestShareflagOld", "EquipmentOldNumber", "EquipmentOldPoolId",
                                    "EquipmentOldStatus"})
            setAttr(action, QString::fromLatin1(cleared), Variant());
    } else if (text(action, QStringLiteral("GuestShareflagOld")).isEmpty()) {
        setAttr(action, QStringLiteral("GuestShareflagOld"), Variant(DefaultYN()));
    }
    if (text(action, QStringLiteral("GuestShareflag")).isEmpty())
        setAttr(action, QStringLiteral("GuestShareflag"), Variant(DefaultYN()));
    // Read again after the clearing above, so an old room equal to the new one does not count.
    const bool move = !text(action, QStringLiteral("RoomOldNum")).isEmpty();
    const qint64 chk = cmd("CHK");
    QList<BusiDbRecord> records;

    if (move) {
        const Variant roomOld = attr(action, QStringLiteral("RoomOldNum"));
        if (text(action, QStringLiteral("GuestShareflagOld")) != u"N") {
            QString none;
            qint32 kind = AddQuery;
            qint32 slot = 0;
            Variant params;
            if (m_dbs.Query(none, kind, slot, params)) {
                m_resSet = slot;
                const bool store = CompareVersion(m_settings.componentVersion, QStringLiteral("8.9.5.1")) < 0;
                if (!m_rooms.GetShareFlag(action, roomOld, m_resSet, store))
                    releaseSet();
                // The flag was not "N" on the way into this block, so an "N" here comes from
                // GetShareFlag. Marked as "O" it remains distinct from a plain "N" in the
                // equipment step below, and mateChanges turns it back to "N" for the mates.
                if (text(action, QStringLiteral("GuestShareflagOld")) == u"N")
                    setAttr(action, QStringLiteral("GuestShareflagOld"), Variant(QStringLiteral("O")));
            }
        }
        if (!m_rooms.SetDestQuery(roomOld, 2))
            return false;
        // Needed just for the error text: a room given without "|" is shown as the type and id of
        // the row found.
        QString destination = roomOld.toString();
        if (!destination.contains(u'|'))
            destination = m_rooms.field(QStringLiteral("IRMS_DEST_TYPE")) + u'|' + m_rooms.field(QStringLiteral("IRMS_DEST_ID"));
        const bool counted = forEachExtension([&](const QString &extension) {
            BusiDbRecord left(action);
            // An empty RoomNum with a filled RoomOldNum marks a record that has been left but not
            // yet entered; the final loop tells the cases apart by these two.
            left.set(QStringLiteral("RoomNum"), Variant());
            // The row's id is kept under the old name, because a record without IRMS_ID counts as
            // free for pairing below.
            left.set(QStringLiteral("IRMS_ID_OLD"), Variant(m_rooms.field(QStringLiteral("IRMS_ID"))));
            left.set(QStringLiteral("RoomOldNum"), Variant(extension));
            left.set(QStringLiteral("IRMS_EXT_TYPE"), Variant(m_rooms.field(QStringLiteral("IRMS_EXT_TYPE"))));
            left.set(QStringLiteral("PoolInfo_Old"), Variant(m_rooms.field(QStringLiteral("IPOL_POOL_INFO"))));
            for (const BusiGuestRights::Right &right : BusiGuestRights::Rights()) {
                const QString rightName = QString::fromLatin1(right.name);
                const QString code = m_rooms.field(QStringLiteral("IRMS_AL_") + QString::fromLatin1(right.column));
                left.set(rightName + QStringLiteral("Allowed_Old"), Variant(code));
                // The old status is taken over just for rights whose code is 5; a code that is no
                // number reads as 0 and is passed over.
                if (code.toInt() == 5)
                    left.set(rightName + QStringLiteral("_Old"),
                             StripStar(Variant(m_rooms.field(QStringLiteral("IRMS_ST_") + QString::fromLatin1(right.column)))));
            }
            records.append(left);
        });
        if (!counted)
            notFound(name, QStringLiteral("Extension number for RoomOld(DEST_TYPE|DEST_ID)=\"%1\" not found in IRMS")
                               .arg(destination));
    }

    const Variant room = attr(action, QStringLiteral("RoomNum"));
    // This fills set 0 anew, which is why everything needed of the old room's rows has been copied
    // into records before.
    if (!m_rooms.SetDestQuery(room, 2))
        return false;
    QString destination = room.toString();
    if (!destination.contains(u'|'))
        destination = m_rooms.field(QStringLiteral("IRMS_DEST_TYPE")) + u'|' + m_rooms.field(QStringLiteral("IRMS_DEST_ID"));
    const bool counted = forEachExtension([&](const QString &extension) {
        // Points into records, which is sound because the list grows just in the branch where no
        // partner was found.
        BusiDbRecord *paired = nullptr;
        if (move) {
            const QString type = m_rooms.field(QStringLiteral("IRMS_EXT_TYPE"));
            for (BusiDbRecord &record : records) {
                // Takes the first free record of the same extension type and relies on
                // GetDbDetails giving a paired one its IRMS_ID. With types 1, 1, 2 in the old room
                // and 1, 2, 2 in the new one, two pairs arise; one old extension is left without a
                // partner and one new extension gets its own record.
                if (!record.has(QStringLiteral("IRMS_ID")) && record.value(QStringLiteral("IRMS_EXT_TYPE")).toString() == type) {
                    paired = &record;
                    break;
                }
            }
        }
        if (paired) {
            paired->set(QStringLiteral("RoomNum"), Variant(extension));
            m_rights.GetDbDetails(*paired, action);
        } else {
            BusiDbRecord entered(action);
            entered.set(QStringLiteral("RoomNum"), Variant(extension));
            // Emptied so that the final loop sees a record that is entered but not left.
            entered.set(QStringLiteral("RoomOldNum"), Variant());
            m_rights.GetDbDetails(entered, action);
            records.append(entered);
        }
    });
    if (!counted) {
        notFound(name, QStringLiteral("Extension number for RoomNum=\"%1\" not found in IRMS").arg(destination));
        // Records of the old room are still worked through when the new room has no extension, so
        // the guest can be checked out there.
        if (records.isEmpty())
            return false;
    }

    const bool assignOnly = requestType(action) & 2;
    m_result = true;
    // A refused send makes the result false; one that did not convert only
    // keeps its rights out of the room table.
    const auto settle = [this](Sent sent) {
        if (sent == Sent::Refused)
            m_result = false;
        return sent == Sent::Accepted;
    };
    for (const BusiDbRecord &record : records) {
        const bool entered = record.has(QStringLiteral("RoomNum"));
        const bool left = record.has(QStringLiteral("RoomOldNum"));
        // Without a move each record is one change. A move is one change if the record has both
        // rooms, CHK bit 1 is set and RM is 1; otherwise it is split.
        const bool inPlace = !move || (entered && left && (chk & 1) && number("RM") == 1);
        // Starts as true, so a record for which nothing has to be sent still has its rights
        // stored.
        bool delivered = true;
        if (inPlace) {
            ActionRecord change = copyOf(name, action);
            record.copyOver(change);
            m_rights.SetActionRights(record, change, false);
            assignments(m_rights, change, record.value(QStringLiteral("PoolInfo")), false);
            // An in-place change carries the equipment of both rooms, so each set of lists is
            // checked against its own room's pool list.
            assignments(m_rights, change, record.value(QStringLiteral("PoolInfo_Old")), true);
            if (BusiGuestRights::CheckEquipmentStat(attr(change, QStringLiteral("EquipmentStatus"))) || !assignOnly)
                delivered = settle(sendOut(name, change));
        } else {
            // The check-out comes before the check-in, so the old room is left before the new one
            // is entered.
            if ((chk & 1) && left) {
                ActionRecord out = copyOf(QStringLiteral("GuestOut"), action);
                // A check-out names the room being left in its plain attributes, so the old flag,
                // extension and equipment lists are moved there.
                setAttr(out, QStringLiteral("GuestShareflag"), attr(action, QStringLiteral("GuestShareflagOld")));
                setAttr(out, QStringLiteral("RoomNum"), record.value(QStringLiteral("RoomOldNum")));
                setAttr(out, QStringLiteral("EquipmentNumber"), attr(action, QStringLiteral("EquipmentOldNumber")));
                setAttr(out, QStringLiteral("EquipmentPoolId"), attr(action, QStringLiteral("EquipmentOldPoolId")));
                setAttr(out, QStringLiteral("EquipmentStatus"), attr(action, QStringLiteral("EquipmentOldStatus")));
                m_rights.SetActionRights(record, out, true);
                assignments(m_rights, out, record.value(QStringLiteral("PoolInfo_Old")), false);
                noThrees(out);
                // settle stands before && so that its effect on m_result is not skipped; delivered
                // is true once both halves were accepted.
                delivered = settle(sendOut(QStringLiteral("GuestOut"), out)) && delivered;
            }
            if ((chk & 1) && entered) {
                ActionRecord in = copyOf(QStringLiteral("GuestIn"), action);
                record.copyOver(in);
                m_rights.SetActionRights(record, in, false);
                assignments(m_rights, in, record.value(QStringLiteral("PoolInfo")), false);
                noThrees(in);
                delivered = settle(sendOut(QStringLiteral("GuestIn"), in)) && delivered;
            }
        }
        // The rights go into the room table once the server took the
        // actions that carry them.
        if (delivered) {
            m_rights.SetIrmsGuestRights(record);
            m_rights.SetIrmsOldGuestRights(record);
        }
        // Depends on CHK bit 2 alone, so the new room's equipment is sent even if the change
        // itself was refused.
        if (move && entered && (chk & 2)) {
            const ActionRecord equipment = followUp(record, false);
            if (rightsGiven(equipment, false))
                m_result = sendOut(QStringLiteral("RoomEquipment"), equipment) != Sent::Refused && m_result;
        }
        if (move && left && (chk & 2)) {
            ActionRecord equipment = followUp(record, true);
            // followUp fills in the record's own RoomNum, so the old extension has to be set
            // afterwards. The guest number is emptied because the guest has left this room.
            setAttr(equipment, QStringLiteral("RoomNum"), record.value(QStringLiteral("RoomOldNum")));
            setAttr(equipment, QStringLiteral("GuestNum"), Variant());
            // Converted and sent in separate steps, because the action is examined in the parser
            // between the two.
            if (rightsGiven(equipment, false) && ActionSetToXml(equipment, m_parse, m_error)) {
                Variant guestNum;
                // The record goes out if the old room was not shared, or if the converted action
                // has no GuestNum parameter.
                if (text(action, QStringLiteral("GuestShareflagOld")) == u"N"
                    || !m_parse.ParamGetExist(QStringLiteral("GuestNum"), guestNum))
                    m_result = m_parse.ActionSend(QStringLiteral("RoomEquipment")) && m_result;
            }
        }
        // The mates who stay behind get their change once for each extension that was left.
        if (left && (chk & 4) && m_resSet >= 0) {
            ActionRecord base = copyOf(name, action);
            record.copyOver(base);
            setAttr(base, QStringLiteral("RoomNum"), record.value(QStringLiteral("RoomOldNum")));
            setAttr(base, QStringLiteral("GuestShareflag"), attr(action, QStringLiteral("GuestShareflagOld")));
            // For the mates this is no move, so the attributes of the old room are emptied after
            // the flag and the extension have been taken from them.
            for (const char *cleared : {"GuestShareflagOld", "RoomOldNum", "EquipmentOldNumber", "EquipmentOldPoolId",
                                        "EquipmentOldStatus"})
                setAttr(base, QString::fromLatin1(cleared), Variant());
            m_result = mateChanges(base, record, true, record.value(QStringLiteral("PoolInfo"))) && m_result;
        }
    }
    return m_result;
}

} // namespace qor::busi
