// The bill-view and remote check-out handlers of the interface server.
#include "server/SvrBillView.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrHandlerTransaction.h"
#include "server/SvrInterfaceConfig.h"
#include "xml/XmlDocClass.h"

#include <cmath>

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

// Answers a device's request for a guest's bill and its remote check-out. Both handlers copy the
// request into an answer, look up the guest with findGuest, settle the room number in answerRoom
// and have billStatement write the SQL: a sum for the check-out, a row list for the bill, which
// buildItems turns into items and a balance. The bits of mvCmdBil switch the features and shape
// the statement. Columns are read through m_context from the current row, so each result must be
// used before the next query runs. A RaisedError ends as an AnswerStat in the answer.
const QString kItems = QStringLiteral("GuestBillItem");
const QString kBalanceSchema = QStringLiteral("GuestBillBalanceSchema_O");

QString Quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Gives 0.0 for a value that holds no number, so that a sum can go on and an empty numericForm is
// not dereferenced.
double Amount(const Variant &value)
{
    return HasNumber(value, true) ? *value.numericForm() : 0.0;
}

// A currency value: four decimal places.
double Currency(double value)
{
    // Scales up, rounds and scales back: 12.34567 becomes 123456.7, then 123457, then 12.3457.
    // Rounding ties to even keeps them from pushing long sums upward.
    return RoundHalfEven(value * 10000.0) / 10000.0;
}

QString AmountText(double value)
{
    return QString::number(Currency(value), 'f', 2);
}

} // namespace

// Carries what later steps need from the reservation row once another query has replaced it:
// destType and destId choose the bill view and the room lookup, roomNumber is the key of types 0
// and 2 and the fallback for the answer.
struct SvrBillView::Guest
{
    Variant destType;
    Variant destId;
    QString roomNumber;
    bool found = false;
};

// The lookup may leave destType or destId empty; each gap is then filled from the row it found.
// The room number is read last, so it is still empty when the lookup raises, and GuestRemoteChko_I
// uses that to choose its status.
void SvrBillView::findGuest(ActionValue &rec, Guest &guest) const
{
    guest.found = m_context.lookups().SetFoResQuery(rec, guest.destType, guest.destId, 1, true, 1);
    if (!HasValue(guest.destType))
        guest.destType = m_context.field(QStringLiteral("DEST_TYPE"));
    if (!HasValue(guest.destId))
        guest.destId = m_context.field(QStringLiteral("DEST_ID"));
    guest.roomNumber = m_context.field(QStringLiteral("ROOMNUMBER")).toString();
}

void SvrBillView::answerRoom(ActionValue &answer, const Guest &guest, const QString &schema, const QString &prefix,
                             const QString &start) const
{
    // A room number already in the answer wins, and a schema without RoomNum gets none. Both cases
    // return before the room query.
    if (Ctx::has(answer, QStringLiteral("RoomNum"))
        || !SchemaHasAttr(m_context.published(), schema, QStringLiteral("RoomNum")))
        return;
    // The lookup gets copies, because guest is const here and its destination is still needed for
    // the bill statement.
    Variant type = guest.destType;
    Variant id = guest.destId;
    Variant none;
    if (m_context.lookups().SetRoomQuery(type, id, 2, none, false, false)) {
        const Variant ext = m_context.field(QStringLiteral("EXTNUM"));
        Ctx::setAttr(answer, QStringLiteral("RoomNum"), ext);
        m_context.trace(start, prefix + QStringLiteral("SetRoomQuery.ExtNum=") + Quoted(ext.toString()), MonMessLvl3);
    } else {
        Ctx::setAttr(answer, QStringLiteral("RoomNum"), Variant(guest.roomNumber));
        m_context.trace(start,
                        prefix + QStringLiteral("SetRoomQuery=\"False\" --> QOR5 will use FoRoomNum=")
                            + Quoted(guest.roomNumber) + QStringLiteral(" as ExtNum"),
                        MonMessLvl3);
    }
}

// Builds the statement from a view, an id column and a condition chosen by destination type, while
// the bind values collect in params under the names of their placeholders. Type 0 with sum set, no
// GuestNum and bit 4 off gives SELECT SUM(ITEMAMOUNT) BALANCE FROM Y6_QOR_GETBILLITEMYRES WHERE
// ROOMNUMBER = :RoomNumber.
QString SvrBillView::billStatement(const Guest &guest, const ActionValue &request, bool sum, Variant &params) const
{
    const qint64 bill = Ctx::switchValue(m_context.config().mvCmdBil);
    const qint32 type = Ctx::whole(guest.destType);
    const Variant guestNum = Ctx::attr(request, QStringLiteral("GuestNum"));
    QString view, idColumn, where;
    // Types 0 and 2 both select by room number but differ in view and id column. Type 1 shares the
    // view of type 2 and selects by the account id instead.
    if (type == 0) {
        view = QStringLiteral("Y6_QOR_GETBILLITEMYRES");
        idColumn = QStringLiteral("RESERVATION_ID");
        where = QStringLiteral("ROOMNUMBER = :RoomNumber");
        params = AddSqlParam(QStringLiteral("RoomNumber"), Variant(guest.roomNumber), 5);
    } else if (type == 2) {
        view = QStringLiteral("Y6_QOR_GETBILLITEMZFAC");
        idColumn = QStringLiteral("FINANCIALACC_ID");
        where = QStringLiteral("ROOMNUMBER = :RoomNumber");
        params = AddSqlParam(QStringLiteral("RoomNumber"), Variant(guest.roomNumber), 5);
    } else if (type == 1) {
        view = QStringLiteral("Y6_QOR_GETBILLITEMZFAC");
        idColumn = QStringLiteral("FINANCIALACC_ID");
        where = QStringLiteral("FINANCIALACC_ID = :DestId");
        params = AddSqlParam(QStringLiteral("DestId"), guest.destId, 5);
    } else {
        // Both handlers test for the empty text before they query and answer "IA" for it.
        return QString();
    }
    // In SQL a NULL flag does not satisfy <> 0, so this bit drops rows without a display flag
    // together with those flagged 0.
    if (bill & 4)
        where += QStringLiteral(" AND ITEMDISPLAYFLAG <> 0");
    // The check-out sums what the found guest owes; the bill view lists the
    // room's items, or the asked reservation's alone.
    if (HasValue(guestNum) && (sum ? type != 1 : true)) {
        where += QStringLiteral(" AND ") + idColumn + QStringLiteral(" = :QorGuestNum");
        // The list built so far is passed in so that this parameter joins the first one. In the
        // bill view of type 1 both conditions fall on FINANCIALACC_ID, so a DestId of 42 with a
        // GuestNum of 43 selects no rows.
        params = AddSqlParam(QStringLiteral("QorGuestNum"), guestNum, type == 0 ? 3 : 5, params);
    }
    // GuestRemoteChko_I reads the sum under the alias BALANCE, so the two must change together.
    if (sum)
        return QStringLiteral("SELECT SUM(ITEMAMOUNT) BALANCE FROM ") + view + QStringLiteral(" WHERE ") + where;
    // The id column is selected again as QorGuestNum, one name for both views, which
    // GuestBillRequest_I tests and buildItems copies into GuestNum. Bit 8 sorts by check and
    // display flag first, because buildItems merges neighbouring rows and would split a check
    // whose rows lie apart.
    return QStringLiteral("SELECT ") + view + QStringLiteral(".*, ") + idColumn + QStringLiteral(" QorGuestNum FROM ")
           + view + QStringLiteral(" WHERE ") + where
           + ((bill & 8) ? QStringLiteral(" ORDER BY POS_CHECKNR, ITEMDISPLAYFLAG, POSTDATE")
                         : QStringLiteral(" ORDER BY POSTDATE"));
}

// Needs the first bill row to be current on entry, since the loop reads a row before it asks for
// the next one. Each row becomes an item, or with bit 8 joins the item of its check; the balance
// is added up row by row either way.
qint32 SvrBillView::buildItems(ActionValue &answer) const
{
    CommMainClass &comm = *m_context.transport();
    const qint64 bill = Ctx::switchValue(m_context.config().mvCmdBil);
    ActionRecord &record = answer.record();
    const QString itemType = record.itemTypeOf(kItems);
    // Columns a view of an older PMS lacks read as empty.
    const auto read = [&comm](const char *column) {
        const QString name = QString::fromLatin1(column);
        return comm.FieldExist(Variant(name)) ? comm.ReadField(Variant(name)) : Variant();
    };
    QList<ActionRecord> items;
    // Starts from the balance in the answer, which the caller has set to 0; any other value would
    // be counted into the sum.
    double balance = Amount(Ctx::attr(answer, QStringLiteral("BalanceAmount")));
    bool continued = false;
    bool more = true;
    while (more) {
        const double amount = Amount(read("ITEMAMOUNT"));
        // Without bit 8 the check stays empty, which also turns off the MAIN_ texts and the
        // merging below.
        const Variant check = (bill & 8) ? read("POS_CHECKNR") : Variant();
        const Variant flag = read("ITEMDISPLAYFLAG");
        if (continued && !items.isEmpty()) {
            // A merged row changes nothing but the amount; department, text, date and folio stay
            // those of the first row. Two rows of check 17 with flag 1 and amounts 10.00 and 5.50
            // give one item of 15.50.
            ActionRecord &item = items.last();
            item.setMember(QStringLiteral("ItemAmount"),
                           Variant(Currency(Amount(item.member(QStringLiteral("ItemAmount")).value_or(Variant())) + amount)));
        } else {
            ActionRecord item = ActionRecord::create(itemType).value_or(ActionRecord());
            // A row with a check takes its department and text from the MAIN_ columns; the
            // DepCode_ columns step in where those are empty or the view does not have them.
            Variant department = HasValue(check) ? read("MAIN_SHORTDESC") : Variant();
            if (!HasValue(department))
                department = read("DepCode_NumericDescription");
            Variant description = HasValue(check) ? read("MAIN_LONGDESC") : Variant();
            if (!HasValue(description)) {
                // Bit 32 sends the long text alone. Otherwise the item's own description is joined
                // to it with a space, so "Bar" and "Cola" become "Bar Cola".
                const QString long_ = read("DepCode_LongDescription").toString();
                description = Variant((bill & 32) ? long_
                                                  : AddListItem(long_, read("ItemDescription").toString(),
                                                                QStringLiteral(" ")));
            }
            const Variant posted = read("POSTDATE");
            item.setMember(QStringLiteral("DepartmentCode"), department);
            item.setMember(QStringLiteral("ItemDescription"), description);
            item.setMember(QStringLiteral("RoomNum"), Ctx::attr(answer, QStringLiteral("RoomNum")));
            item.setMember(QStringLiteral("GuestNum"), read("QorGuestNum"));
            item.setMember(QStringLiteral("Date"), DateToXml(posted));
            item.setMember(QStringLiteral("Time"), TimeToXml(posted));
            item.setMember(QStringLiteral("ItemAmount"), Variant(Currency(amount)));
            item.setMember(QStringLiteral("FolioNum"), read("Window"));
            item.setMember(QStringLiteral("ItemdisplayFlag"), HasValue(flag) ? flag : Variant(qint32(0)));
            items.append(item);
        }
        // Rounded after each row so that binary remainders do not pile up: 0.1 + 0.2 is brought
        // back to 0.3.
        balance = Currency(balance + amount);
        // Moves on to the next row, so what read returns from here on belongs to that row, while
        // check and flag still hold the values of the row just handled. Anything else needed from
        // the old row must be read above.
        more = comm.NextRec(0);
        if (more && (bill & 8)) {
            const Variant nextCheck = read("POS_CHECKNR");
            const Variant nextFlag = read("ITEMDISPLAYFLAG");
            // Rows without a check number stay separate items even when they are neighbours.
            // Checks 17, 17 and 18 with equal flags give two items.
            continued = HasValue(check) && nextCheck.toString() == check.toString()
                        && nextFlag.toString() == (HasValue(flag) ? flag.toString() : QStringLiteral("0"));
        } else {
            continued = false;
        }
    }
    record.setItemList(kItems, items);
    // The balance goes out as text with two decimals, whereas each ItemAmount is a number rounded
    // to four.
    Ctx::setAttr(answer, QStringLiteral("BalanceAmount"), Variant(AmountText(balance)));
    return qint32(items.size());
}

// Finds the guest, completes GuestNum and RoomNum, takes or sums the balance, hands the check-out
// to morAction and then commits. The guest is declared outside the try block so that the catch can
// see whether a room number was read before the error.
bool SvrBillView::GuestRemoteChko_I(ActionValue &rec)
{
    const QString start = GetTimeStr(QStringLiteral("ss.00"));
    const QString prefix = QStringLiteral("GuestRemoteChko_I: ");
    m_context.trace(start, prefix + QStringLiteral("start"), MonMessLvl4);
    ActionValue answer = Ctx::globalCopy(rec, ActionOutPrefix + QStringLiteral("GuestRemoteChko"));
    Ctx::setAttr(answer, QStringLiteral("Date"), Variant(GetXmlDate()));
    Ctx::setAttr(answer, QStringLiteral("Time"), Variant(GetXmlTime()));
    Guest guest;
    try {
        // Belongs to the try block, so on an exception the transaction object is already destroyed
        // when the catch fills in the answer.
        SvrHandlerTransaction transaction(m_context);
        transaction.raiseIfRefused();
        // Tests bit 16: a switch value of 17 passes, 15 does not. AnswerStat is set before the
        // throw because the catch keeps a status that is already there, so the device gets "NF"
        // and not "UR".
        if ((Ctx::switchValue(m_context.config().mvCmdBil) & 16) != 16) {
            Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NF")));
            throw RaisedError(Config_Global, QStringLiteral("GuestRemoteChko_I"),
                              QStringLiteral("GuestRemoteChko feature not active in ICFG_CMD_BIL"));
        }
        findGuest(rec, guest);
        if (Ctx::has(answer, QStringLiteral("GuestNum"))) {
            m_context.trace(start, prefix + QStringLiteral("SetFoResQuery.Dest_Type|Dest_ID=")
                                       + Quoted(guest.destType.toString() + u'|' + guest.destId.toString()),
                            MonMessLvl3);
        } else {
            // Read while the found reservation is still the current row. The number also reaches
            // billStatement, which is given the answer as its request, and narrows the sum for
            // types 0 and 2.
            Ctx::setAttr(answer, QStringLiteral("GuestNum"), m_context.field(QStringLiteral("RESERVATIONNUMBER")));
            m_context.trace(start, prefix + QStringLiteral("SetFoResQuery.Dest_Type|Dest_ID|GuestNum=")
                                       + Quoted(guest.destType.toString() + u'|' + guest.destId.toString() + u'|'
                                                + Ctx::attr(answer, QStringLiteral("GuestNum")).toString()),
                            MonMessLvl3);
        }
        answerRoom(answer, guest, QStringLiteral("GuestRemoteChkoSchema_O"), prefix, start);
        bool settled = true;
        // A balance that is already in the answer is kept, and no sum is queried.
        if (!Ctx::has(answer, QStringLiteral("BalanceAmount"))) {
            Variant params;
            const QString sql = billStatement(guest, answer, true, params);
            if (sql.isEmpty() || !m_context.transport()->Query(sql, 0, 0, params)) {
                m_context.trace(start, prefix + QStringLiteral("Get BalanceAmount failed"), MonMessLvl3);
                Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("IA")));
                // Without a balance there is no check-out: morAction and the commit are both
                // skipped.
                settled = false;
            } else {
                // SUM returns one row even when no item matches, then with NULL as its value.
                // Amount is there for a value that is no number and makes it 0.0, which is sent as
                // "0.00".
                const QString balance = AmountText(Amount(m_context.field(QStringLiteral("BALANCE"))));
                Ctx::setAttr(answer, QStringLiteral("BalanceAmount"), Variant(balance));
                m_context.trace(start, prefix + QStringLiteral("Get BalanceAmount=") + Quoted(balance)
                                           + QStringLiteral(" done"),
                                MonMessLvl3);
            }
        }
        if (settled) {
            // While morAction runs, RoomNum carries the destination as type and id, for example
            // "0|4711". The room number is kept here and put back afterwards, because the device
            // expects the room.
            const Variant room = Ctx::attr(answer, QStringLiteral("RoomNum"));
            Ctx::setAttr(answer, QStringLiteral("RoomNum"),
                         Variant(guest.destType.toString() + u'|' + guest.destId.toString()));
            m_context.morAction(answer);
            Ctx::setAttr(answer, QStringLiteral("RoomNum"), room);
            // The commit follows morAction, and its failure overwrites the status found there, so
            // that the device is not told of a success that was not kept.
            if (!transaction.commit())
                Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("UR")));
            m_context.trace(start, prefix + QStringLiteral("MorAction.RemoteChko=")
                                       + Quoted(Ctx::attr(answer, QStringLiteral("AnswerStat")).toString()),
                            MonMessLvl3);
        }
    } catch (const RaisedError &error) {
        m_context.error(error.number(), error.source(), error.description());
        // "NG" needs a not-found error and an empty room number together, as when findGuest itself
        // raises. A not-found error raised after a room number was read gives "UR".
        if (!Ctx::has(answer, QStringLiteral("AnswerStat")))
            Ctx::setAttr(answer, QStringLiteral("AnswerStat"),
                         Variant(guest.roomNumber.isEmpty() && error.number() == DataBase_NotFound ? QStringLiteral("NG")
                                                                                                    : QStringLiteral("UR")));
        if (!Ctx::has(answer, QStringLiteral("BalanceAmount")))
            Ctx::setAttr(answer, QStringLiteral("BalanceAmount"), Variant(qint32(0)));
    }
    m_context.toDevice(answer);
    m_context.trace(start, QStringLiteral("GuestRemoteChko_I done"), MonMessLvl2);
    return true;
}

// Works out which attributes the schema requires, then fills the answer from the reservation, the
// room lookup and the bill rows. That order matters, because each query replaces the row the
// earlier values are read from.
bool SvrBillView::GuestBillRequest_I(ActionValue &rec)
{
    const QString start = GetTimeStr(QStringLiteral("ss.00"));
    const QString prefix = QStringLiteral("GuestBillRequest_I: ");
    m_context.trace(start, prefix + QStringLiteral("start"), MonMessLvl4);
    // What the device's bill schema requires gets a placeholder when the
    // guest is not known.
    QStringList required;
    for (const char *name : {"GuestNum", "DefRef0", "GuestName", "GuestFormattedname"}) {
        QString element;
        // A negative schema number means the schema is not known on the device side; its
        // attributes then count as not required.
        const Variant model = m_context.towardsDevices().GetSchemaNum(kBalanceSchema) < 0
                                  ? Variant()
                                  : m_context.towardsDevices().GetSchemaNameAttrModel(
                                        kBalanceSchema, QString::fromLatin1(name), element, Variant(QStringLiteral("required")));
        if (model.toString().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            required << QString::fromLatin1(name);
    }
    // Touches required attributes that are still missing and no others: GuestName and
    // GuestFormattedname become "*", GuestNum and DefRef0 become -1.
    const auto placeholders = [&required](ActionValue &answer) {
        for (const QString &name : required)
            if (!Ctx::has(answer, name))
                Ctx::setAttr(answer, name,
                             name.startsWith(QLatin1String("Guest")) && name != QLatin1String("GuestNum")
                                 ? Variant(QStringLiteral("*"))
                                 : Variant(qint32(-1)));
    };
    // A function and not a single value, because the catch needs a second, untouched answer:
    // whatever was filled in before the error, items included, is dropped with the first one.
    const auto fresh = [&rec] {
        ActionValue answer(*ActionRecord::create(ActionOutPrefix + QStringLiteral("GuestBillBalance")));
        CopyActionRec(rec, answer);
        ActionValue global = Ctx::globalCopy(answer, ActionOutPrefix + QStringLiteral("GuestBillBalance"));
        // A request carries no bill items.
        global.record().setItemList(kItems, {});
        // The starting value for buildItems, and also the balance that is sent when the bill has
        // no rows.
        Ctx::setAttr(global, QStringLiteral("BalanceAmount"), Variant(qint32(0)));
        Ctx::setAttr(global, QStringLiteral("Date"), Variant(GetXmlDate()));
        Ctx::setAttr(global, QStringLiteral("Time"), Variant(GetXmlTime()));
        return global;
    };
    ActionValue answer = fresh();
    try {
        // Tests bit 1. The refusal is reported without a throw, so the answer made above is kept
        // and just gets its status and placeholders.
        if ((Ctx::switchValue(m_context.config().mvCmdBil) & 1) == 0) {
            m_context.error(Config_Global, QStringLiteral("GuestBillRequest_I"),
                            QStringLiteral("BillView feature not active in ICFG_CMD_BIL"));
            Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("NF")));
            placeholders(answer);
        } else {
            Guest guest;
            findGuest(rec, guest);
            m_context.trace(start,
                            prefix + QStringLiteral("SetFoResQuery.Dest_Type|Dest_ID")
                                + (Ctx::has(rec, QStringLiteral("GuestNum"))
                                       ? QStringLiteral("|GuestNum=")
                                             + Quoted(guest.destType.toString() + u'|' + guest.destId.toString() + u'|'
                                                      + Ctx::attr(rec, QStringLiteral("GuestNum")).toString())
                                       : u'=' + Quoted(guest.destType.toString() + u'|' + guest.destId.toString())),
                            MonMessLvl3);
            // This and the next three attributes are filled where the schema requires them and the
            // request left them out. They come before answerRoom and the bill query, while the
            // reservation is still the current row.
            if (required.contains(QStringLiteral("GuestNum")) && !Ctx::has(answer, QStringLiteral("GuestNum")))
                Ctx::setAttr(answer, QStringLiteral("GuestNum"), m_context.field(QStringLiteral("RESERVATIONNUMBER")));
            if (required.contains(QStringLiteral("DefRef0")) && !Ctx::has(answer, QStringLiteral("DefRef0")))
                Ctx::setAttr(answer, QStringLiteral("DefRef0"), m_context.field(QStringLiteral("DefRef0")));
            if (required.contains(QStringLiteral("GuestName")) && !Ctx::has(answer, QStringLiteral("GuestName")))
                Ctx::setAttr(answer, QStringLiteral("GuestName"), m_context.field(QStringLiteral("LASTNAME")));
            if (required.contains(QStringLiteral("GuestFormattedname"))
                && !Ctx::has(answer, QStringLiteral("GuestFormattedname")))
                m_context.server().defRefs().GetGuestFormattedname(answer, *m_context.transport(), 0, m_context.server());
            // Copying starts at index 1, since DefRef0 has been handled above under its own
            // condition.
            if (SchemaHasAttr(m_context.published(), kBalanceSchema, QStringLiteral("DefRef[1-6]")))
                m_context.server().defRefs().GetDefRef(answer, *m_context.transport(), 0, Variant(qint32(1)),
                                                       m_context.server());
            answerRoom(answer, guest, kBalanceSchema, prefix, start);
            Variant params;
            // Passes rec and not answer: a GuestNum that was filled in from the reservation would
            // narrow the list to that reservation, and this is meant for a number the device asked
            // for.
            const QString sql = billStatement(guest, rec, false, params);
            if (sql.isEmpty() || !m_context.transport()->Query(sql, 0, 0, params)) {
                Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("IA")));
                m_context.trace(start, prefix + QStringLiteral("Get BalanceAmount failed"), MonMessLvl3);
            } else {
                // Set before any row is looked at, so a bill without items is a valid answer: "OK"
                // with a balance of 0.
                Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(QStringLiteral("OK")));
                // An empty QorGuestNum means there is no first row, and buildItems must not be
                // entered without one.
                if (HasValue(m_context.field(QStringLiteral("QorGuestNum")))) {
                    const qint32 count = buildItems(answer);
                    m_context.trace(start,
                                    prefix + QStringLiteral("Get GuestBillItem(%1) with BalanceAmount=").arg(count)
                                        + Quoted(Ctx::attr(answer, QStringLiteral("BalanceAmount")).toString())
                                        + QStringLiteral(" done"),
                                    MonMessLvl3);
                }
            }
        }
    } catch (const RaisedError &error) {
        m_context.error(error.number(), QStringLiteral("GuestBillRequest_I/") + error.source(), error.description());
        answer = fresh();
        // Here a not-found error gives "NG" whatever the room number, unlike in the check-out.
        Ctx::setAttr(answer, QStringLiteral("AnswerStat"),
                     Variant(error.number() == DataBase_NotFound ? QStringLiteral("NG") : QStringLiteral("UR")));
        placeholders(answer);
    }
    m_context.toDevice(answer);
    m_context.trace(start,
                    QStringLiteral("GuestBillRequest_I done for RoomNum=")
                        + Quoted(Ctx::attr(answer, QStringLiteral("RoomNum")).toString()) + QStringLiteral("/GuestNum=")
                        + Quoted(Ctx::attr(answer, QStringLiteral("GuestNum")).toString()),
                    MonMessLvl2);
    return true;
}

} // namespace qor
