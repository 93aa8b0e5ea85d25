// The room-equipment handler of the interface server.
#include "server/SvrRoomEquipment.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/CodeTexts.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/ParseSvrClass.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrHandlerTransaction.h"
#include "server/SvrInterfaceConfig.h"

#include <QRegularExpression>

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// Source name given with the errors this handler raises or reports.
const QString kSource = QStringLiteral("RoomEquipment_I");

// What the later steps need of one result row. The rows are copied out because the UPDATE
// statements run through the same comm object that NextRec steps through.
struct KeptRoom
{
    // As read: the room's states are written back to the row of that id.
    Variant irmsId;
    // Type and id are joined to "type|id" as the room number for the PMS and the front office, for
    // example "0|105".
    QString destType;
    QString destId;
    // Only the value "5" in these two columns lets the matching state, class of service or
    // do-not-disturb, be written.
    QString alCos;
    QString alDnd;
};

// Lets a column holding only blanks count as empty in the tests below.
QString Trimmed(const Variant &value)
{
    return value.toString().trimmed();
}

// For message texts only. Nothing is escaped here, so values for SQL go through AddSqlParam
// instead.
QString Quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

// Brings the voice-mail value into one of three forms: a pair "a|b", a yes/no flag or a whole
// number. The tests run from the most specific form to the most general, and their order matters.
Variant SvrRoomEquipment::NormaliseVoiceMail(const Variant &voiceMail)
{
    const QString text = voiceMail.toString().trimmed();
    // An entry that is no number counts as 0, so "3|x" becomes "3|0".
    const auto number = [](const QString &item) {
        return RoundToInteger<qint64>(Variant(item)).value_or(0);
    };
    // Only the first two entries are kept: "3|2|9" becomes "3|2".
    if (GetListCount(text, QStringLiteral("|")) > 1)
        return Variant(QString::number(number(GetListItem(text, 0, QStringLiteral("|")))) + u'|'
                       + QString::number(number(GetListItem(text, 1, QStringLiteral("|")))));
    // Four digits are two counts of two digits each: "0302" becomes "3|2". This has to precede the
    // plain number test, which would read the same text as 302.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (fourDigits.match(text).hasMatch())
        return Variant(QString::number(text.left(2).toInt()) + u'|' + QString::number(text.right(2).toInt()));
    if (text.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
        return Variant(FlagToYN(1));
    if (text.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return Variant(FlagToYN(0));
    // Any other number is taken as it is, rounded to a whole one.
    if (const std::optional<qint64> number = RoundToInteger<qint64>(Variant(text)))
        return Variant(*number);
    // Text in none of the known forms still counts as 1 and not as an error.
    return Variant(qint64(1));
}

// Finds the rooms the record means, reads all their rows, then serves the PMS, the front office
// and the IRMS table in that order. Returns false when no room was found or a PMS hand-over
// failed; raises an error when the record names no target or the states could not be written or
// committed.
bool SvrRoomEquipment::RoomEquipment_I(ActionValue &rec)
{
    CommMainClass *comm = m_context.transport();
    // The room number is translated on this copy and not on rec, which is still asked below for
    // the attributes the request came with.
    ActionValue dup = Ctx::globalCopy(rec, Ctx::attr(rec, QStringLiteral("ActionName")).toString());
    // Only a virtual number needs the lookup: any other room is its own
    // extension.
    if (Ctx::flags(dup, QStringLiteral("RequestType")) & 512)
        Ctx::setAttr(dup, QStringLiteral("RoomNum"), m_context.lookups().GetExtByDidNum(dup));
    ActionValue equipment(*ActionRecord::create(ActionInPrefix + QStringLiteral("RoomEquipment")));
    CopyActionRec(dup, equipment);
    // RoomNum now holds an extension, so the bit for a virtual number must go: a RequestType of
    // 513 becomes 1.
    Ctx::setAttr(equipment, QStringLiteral("RequestType"),
                 Variant(qint32(Ctx::flags(equipment, QStringLiteral("RequestType")) & ~512)));

    const Variant room = Ctx::attr(equipment, QStringLiteral("RoomNum"));
    const Variant guest = Ctx::attr(equipment, QStringLiteral("GuestNum"));
    const bool printout = Ctx::has(equipment, QStringLiteral("PrinterPort"));
    // Tested after the lookup, so a virtual number that yields no extension counts as no room. The
    // error is raised before a transaction is opened.
    if (!HasValue(room) && !HasValue(guest) && !printout)
        throw RaisedError(Parse_InvAttrValue, kSource, QStringLiteral("RoomNum, GuestNum or PrinterPort does not found in Action"));

    const QString n = QString::number(m_context.qorNum());
    // The attributes present in rec choose the query, while the values bound to it come from the
    // translated equipment record.
    const bool byGuest = Ctx::has(rec, QStringLiteral("GuestNum"));
    const bool byRoom = Ctx::has(rec, QStringLiteral("RoomNum"));
    const Variant voiceMail = Ctx::attr(equipment, QStringLiteral("VoiceMail"));
    // Starts at FROM so that a column list can be put in front. The UPDATE further down repeats
    // the same limit on IRMS_IO.
    const QString roomRows = QStringLiteral(" FROM IRMS WHERE IRMS_ICFG_ID = ") + n
                             + QStringLiteral(" AND IRMS_EXT_NUM = :ExtNum AND (IRMS_IO = 0 OR IRMS_IO = 1)");
    QString sql;
    QString note;
    Variant params;
    if (byGuest && byRoom) {
        // The guest must be linked to the very room that is named. If the guest is in another
        // room, no row comes back and the destination counts as not found.
        sql = QStringLiteral("SELECT IRMS.*, IGST_YRES_ID, IGST_GN FROM IRMS, IGST WHERE IRMS_ICFG_ID = ") + n
              + QStringLiteral(" AND IGST_ICFG_ID = ") + n
              + QStringLiteral(" AND IGST_IRMS_ID = IRMS_ID AND IRMS_EXT_NUM = :ExtNum AND (IRMS_IO = 0 OR IRMS_IO = 1)"
                               " AND IGST_YRES_ID = :GuestNum");
        params = AddSqlParam(QStringLiteral("ExtNum"), room, 5);
        params = AddSqlParam(QStringLiteral("GuestNum"), guest, 3, params);
        note = QStringLiteral("- GuestNum/RoomNum=") + Quoted(guest.toString() + u'/' + room.toString())
               + QStringLiteral(" in IGST_YRES_ID/IRMS_EXT_NUM");
    } else if (byRoom) {
        // Rows of this plain query carry no guest columns, which is enough as long as only room
        // states are to be set.
        sql = QStringLiteral("SELECT IRMS.*") + roomRows;
        params = AddSqlParam(QStringLiteral("ExtNum"), room, 5);
        note = QStringLiteral("- ExtNum=") + Quoted(room.toString()) + QStringLiteral(" in IRMS_EXT_NUM");
        // A voice-mail notice needs a guest number, so this first query only fetches the room's
        // id, by which its guests can be joined. If it finds nothing, the plain query stays in
        // place and is run again below.
        if (HasValue(voiceMail) && comm && comm->Query(sql, 0, 0, params)) {
            const Variant first = comm->ReadField(Variant(QStringLiteral("IRMS_ID")));
            if (!Trimmed(first).isEmpty()) {
                // The room's guests come with every row; a room without one
                // still gets its states.
                sql = QStringLiteral("SELECT IRMS.*, IGST_YRES_ID, IGST_GN FROM IRMS LEFT JOIN IGST ON IGST_ICFG_ID = ")
                      + n + QStringLiteral(" AND IGST_IRMS_ID = :FirstId WHERE IRMS_ICFG_ID = ") + n
                      + QStringLiteral(" AND IRMS_EXT_NUM = :ExtNum AND (IRMS_IO = 0 OR IRMS_IO = 1)");
                // FirstId joins the list that already holds ExtNum, since the new statement uses
                // both.
                params
                    = AddSqlParam(QStringLiteral("FirstId"), SqlBoundNumber(first, Variant(Trimmed(first))), 3, params);
                note = QStringLiteral("- IRMS_ID=") + Quoted(Trimmed(first)) + QStringLiteral(" in IGST_IRMS_ID");
            }
        }
    } else if (byGuest) {
        // The guest leads to the room here, through IGST_IRMS_ID, and only rows of destination
        // type 0 are taken.
        sql = QStringLiteral("SELECT IRMS.*, IGST_YRES_ID, IGST_GN FROM IGST, IRMS WHERE IGST_ICFG_ID = ") + n
              + QStringLiteral(" AND IGST_YRES_ID = :GuestNum AND IRMS_ID = IGST_IRMS_ID AND IRMS_ICFG_ID = ") + n
              + QStringLiteral(" AND IRMS_DEST_TYPE = 0");
        params = AddSqlParam(QStringLiteral("GuestNum"), guest, 3);
        note = QStringLiteral("- GuestNum=") + Quoted(guest.toString()) + QStringLiteral(" in IGST_YRES_ID");
    }

    bool result = false;
    // Opened before the main query, so the reading, the hand-overs and the updates all lie between
    // here and the commit.
    SvrHandlerTransaction transaction(m_context);
    if (transaction.refused())
        return m_context.answerRefused(rec, QStringLiteral("RoomEquipment_I"));
    // Without a room or guest in the request there are no rows to touch, and a printout alone
    // counts as success.
    if (sql.isEmpty()) {
        result = printout;
    } else {
        // A query that succeeds may still stand on no row, so a filled extension number is
        // required too. This also covers a missing transport: past this test comm is not null.
        const bool found = comm && comm->Query(sql, 0, 0, params)
                           && !Trimmed(comm->ReadField(Variant(QStringLiteral("IRMS_EXT_NUM")))).isEmpty();
        if (!found) {
            // Reported to the monitor and not raised: the result stays false, but the commit and a
            // printout reply still follow.
            m_context.monitor(MonMessLvl3, QStringLiteral("Destination not found in DataBase for: \r\n") + note
                                           + QStringLiteral("\r\nCannot send notification to FO."));
        } else {
            result = true;
            // True only for the queries that join IGST; the guest columns may not be read
            // otherwise.
            const bool withGuests = comm->FieldExist(Variant(QStringLiteral("IGST_YRES_ID")));
            // Needs bit 4 of the message switch as well as a value in the record.
            const bool voiceMailOn = (Ctx::switchValue(m_context.config().mvCmdMsg) & 4) == 4 && HasValue(voiceMail);
            const Variant status = Ctx::attr(equipment, QStringLiteral("RoomStatus"));
            // The second room status travels in WSNum of the record, which
            // no device fills.
            const Variant second = Ctx::attr(equipment, QStringLiteral("WSNum"));
            QList<KeptRoom> kept;
            // The PMS and the front office are served after the rows are
            // read: each of them runs statements of its own.
            QList<ActionValue> toThePms;
            QList<ActionValue> notifications;
            // The query already stands on its first row, so that row is handled before NextRec is
            // called. A room with two guests comes as two rows.
            do {
                KeptRoom row{comm->ReadField(Variant(QStringLiteral("IRMS_ID"))),
                             Trimmed(comm->ReadField(Variant(QStringLiteral("IRMS_DEST_TYPE")))),
                             Trimmed(comm->ReadField(Variant(QStringLiteral("IRMS_DEST_ID")))),
                             Trimmed(comm->ReadField(Variant(QStringLiteral("IRMS_AL_COS")))),
                             Trimmed(comm->ReadField(Variant(QStringLiteral("IRMS_AL_DND"))))};
                const bool roomExtension
                    = Trimmed(comm->ReadField(Variant(QStringLiteral("IRMS_EXT_TYPE")))).startsWith(u'R');
                const QString destText = row.destType + u'|' + row.destId;
                // Only the first row can pass this test, so the PMS gets the room status once even
                // when several guests multiply the rows. If that row is no R extension, no status
                // is sent.
                if (kept.isEmpty() && roomExtension && (HasValue(status) || HasValue(second))) {
                    ActionValue toPms = Ctx::globalCopy(ActionValue(*ActionRecord::create(GlobalActionType)),
                                                        ActionInPrefix + QStringLiteral("RoomEquipment"));
                    Ctx::setAttr(toPms, QStringLiteral("RoomNum"), Variant(destText));
                    Ctx::setAttr(toPms, QStringLiteral("RoomStatus"), status);
                    Ctx::setAttr(toPms, QStringLiteral("WSNum"), second);
                    Ctx::setAttr(toPms, QStringLiteral("UserID"), Ctx::attr(equipment, QStringLiteral("UserID")));
                    toThePms.append(toPms);
                }
                // Unlike the status, the notice is built for each row, so every joined guest of a
                // room gets one.
                if (roomExtension && voiceMailOn) {
                    // A guest number from the request goes before the one in the row.
                    Variant guestNum = guest;
                    if (!HasValue(guestNum) && withGuests)
                        guestNum = comm->ReadField(Variant(QStringLiteral("IGST_YRES_ID")));
                    if (HasValue(guestNum)) {
                        ActionValue notice = Ctx::globalCopy(ActionValue(*ActionRecord::create(GlobalActionType)),
                                                             ActionInPrefix + QStringLiteral("RoomEquipment"));
                        Ctx::setAttr(notice, QStringLiteral("RoomNum"), Variant(destText));
                        Ctx::setAttr(notice, QStringLiteral("GuestNum"), guestNum);
                        Ctx::setAttr(notice, QStringLiteral("VoiceMail"), NormaliseVoiceMail(voiceMail));
                        Ctx::setAttr(notice, QStringLiteral("GuestName"),
                                     withGuests ? comm->ReadField(Variant(QStringLiteral("IGST_GN"))) : Variant());
                        Ctx::setAttr(notice, QStringLiteral("Date"), Variant(GetXmlDate()));
                        Ctx::setAttr(notice, QStringLiteral("Time"), Variant(GetXmlTime()));
                        notifications.append(notice);
                    } else {
                        m_context.error(DataBase_NotFound, kSource,
                                        QStringLiteral("Set VoiceMail not possible. GuestNum not found in IGST for "
                                                       "RoomNum= ")
                                            + Quoted(Ctx::attr(rec, QStringLiteral("RoomNum")).toString()),
                                        QStringLiteral("DataResync recommended!"));
                    }
                }
                // Must come after the test for an empty list above, which uses it to recognise the
                // first row.
                kept.append(row);
            } while (comm->NextRec(0));

            // A failure makes the result false but does not keep the notices and the updates from
            // running.
            for (ActionValue &state : toThePms)
                if (!m_context.morAction(state))
                    result = false;
            for (ActionValue &notice : notifications)
                m_context.lookups().FoNotify(notice);
            const Variant cos = Ctx::attr(equipment, QStringLiteral("ClassofService"));
            const Variant dnd = Ctx::attr(equipment, QStringLiteral("DoNotdisturb"));
            for (const KeptRoom &row : kept) {
                // A state is written only if the room allows it and the record brings a value.
                // With alCos "5", alDnd "3" and both values given, only IRMS_ST_COS is set.
                const bool setCos = row.alCos == QLatin1String("5") && HasValue(cos);
                const bool setDnd = row.alDnd == QLatin1String("5") && HasValue(dnd);
                // Without this skip a room with nothing to set would produce an UPDATE with an
                // empty SET list.
                if (!HasNumber(row.irmsId) || (!setCos && !setDnd))
                    continue;
                // The assignments and their parameters grow side by side, so the statement names
                // exactly the values that are bound.
                QStringList sets;
                Variant values;
                if (setCos) {
                    sets << QStringLiteral("IRMS_ST_COS = :StCos");
                    values = AddSqlParam(QStringLiteral("StCos"), cos, 5, values);
                }
                if (setDnd) {
                    sets << QStringLiteral("IRMS_ST_DND = :StDnd");
                    values = AddSqlParam(QStringLiteral("StDnd"), dnd, 5, values);
                }
                // The id comes last because every statement needs it. A room kept twice for its
                // two guests is written twice with the same values.
                values = AddSqlParam(QStringLiteral("IrmsId"), SqlBoundNumber(row.irmsId), 3, values);
                if (!comm->Query(QStringLiteral("UPDATE IRMS SET ") + sets.join(QStringLiteral(", "))
                                     + QStringLiteral(" WHERE IRMS_ID = :IrmsId AND IRMS_ICFG_ID = ") + n
                                     + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = 1)"),
                                 0, 0, values))
                    // A state the rooms did not take is no state: nothing of
                    // this record stays half-written.
                    throw RaisedError(DataBase_InvValue, kSource,
                                      QStringLiteral("Room states of IRMS_ID=") + Quoted(Trimmed(row.irmsId))
                                          + QStringLiteral(" not written"));
            }
        }
    }
    // Reached by the not-found and printout cases too. A failed commit raises an error, so no
    // printout reply goes out after it.
    if (!transaction.commit())
        throw RaisedError(DataBase_InvValue, kSource, QStringLiteral("The room states were not written"));
    if (printout) {
        const Variant ws = Ctx::attr(equipment, QStringLiteral("WSNum"));
        m_context.server().SendReplyToMsq(equipment, Variant(), ws, true);
    }
    return result;
}

} // namespace qor
