// Key-card, wake-up, guest-message and posting-answer actions of the
// workstation, and the room look-up they share.
#include "qorbusi/BusiRoomActions.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiActionConv.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <QStringList>

#include <limits>

namespace qor::busi {

namespace {

const QString NotAccepted = QStringLiteral("Action Not Accepted");
// A right code that leaves the right free for the room.
const qint32 RightFree = 5;

Variant attr(const ActionRecord &record, const QString &name)
{
    return GetActionAttr(ActionValue(record), Variant(name));
}

void setAttr(ActionRecord &record, const QString &name, const QString &value)
{
    Variant v(value);
    SetActionAttr(record, Variant(name), v);
}

QString q(const QString &text)
{
    return u'"' + text + u'"';
}

// A whole 32-bit number of a text; false for anything else.
bool toInt32(const QString &text, qint32 &value)
{
    // The value is written only on success, so a caller's starting value survives empty,
    // non-numeric or too large text.
    bool ok = false;
    const qint64 wide = text.trimmed().toLongLong(&ok);
    if (!ok || text.trimmed().isEmpty() || wide < std::numeric_limits<qint32>::min()
        || wide > std::numeric_limits<qint32>::max())
        return false;
    value = qint32(wide);
    return true;
}

} // namespace

// Run relies on this list: it sends a name that matches none of its own tests to guestMess, so a
// new action needs an entry here and a branch there.
bool BusiRoomActions::Handles(const QString &name) const
{
    static const QStringList names = {
        QStringLiteral("KeyRequest"), QStringLiteral("KeydataChange"), QStringLiteral("KeyDelete"),
        QStringLiteral("KeyRead"),    QStringLiteral("WakeupSet"),     QStringLiteral("WakeupClear"),
        QStringLiteral("GuestMess"),  QStringLiteral("GuestMessDelete"), QStringLiteral("PostAnswer"),
    };
    return names.contains(name);
}

// Builds a typed record for the action, fills it from the parser and passes it to the method for
// that name. The methods change the record, and send writes it back to the parser before it goes
// out. Errors raised on the way are turned into a reported error and false.
bool BusiRoomActions::Run(const QString &name)
{
    auto record = ActionRecord::create(QStringLiteral("Qor_Out_Action_") + name);
    if (!record) {
        m_error.SetError(Err_Global, QStringLiteral("QorBusi/") + name,
                         QStringLiteral("no action record for \"%1\"").arg(name), QString());
        return false;
    }
    // The host composed the action in the parser's current action.
    if (!XmlToActionSet(*record, m_parse, m_error))
        return false;
    try {
        if (name.startsWith(u"Key"))
            return keyAction(name, *record);
        if (name == u"WakeupSet")
            return wakeupSet(*record);
        if (name == u"WakeupClear")
            return wakeupClear(*record);
        if (name == u"PostAnswer")
            return postAnswer(*record);
        return guestMess(name, *record);
    } catch (const RaisedError &error) {
        // PostAnswer keeps the raised number and text under its own source. The other actions
        // report Err_Global, with the action's name and the raising source joined into the source
        // text.
        const QString source = name == u"PostAnswer" ? QStringLiteral("ParseServ/PostAnswer")
                                                     : QStringLiteral("QorBusi/") + name + u'/' + error.source();
        m_error.SetError(name == u"PostAnswer" ? error.number() : Err_Global, source,
                         name == u"PostAnswer" ? error.description()
                                               : SystemErrText(error.number(), error.description()),
                         name == u"PostAnswer" ? NotAccepted : QString());
        return false;
    }
}

// Splits "<type>|<id>" into its two numbers: "1|205" gives type 1 and id 205. When the left half
// is a number and the right is not, destType is already set though the result is false, so callers
// must go by the result or by whether destId has a value.
bool BusiRoomActions::GetDest(const Variant &room, qint32 &destType, Variant &destId)
{
    const QString source = QStringLiteral("QorBusi/GetDest");
    if (!HasValue(room)) {
        m_error.SetError(Parse_InvAttrValue, source, QStringLiteral("RoomNum not exist in Action"), NotAccepted);
        return false;
    }
    const QString text = room.toString();
    const qsizetype bar = text.indexOf(u'|');
    qint32 number = 0;
    // The text is cut at the first bar and each half must be a whole number, so "1|2|3" is refused
    // because "2|3" is none.
    if (bar >= 0 && toInt32(text.left(bar), destType) && toInt32(text.mid(bar + 1), number)) {
        destId = Variant(number);
        return true;
    }
    m_error.SetError(Parse_InvAttrValue, source,
                     QStringLiteral("Invalid RoomNum format in Action. RoomNum:") + q(text) + QStringLiteral(" valid format is ")
                         + q(QStringLiteral("<DEST_TYPE>|<DEST_ID>")) + u' ',
                     NotAccepted);
    return false;
}

// Runs a select with bound parameters and leaves its rows in the slot for field and NextRec. A new
// query in a slot replaces the rows of the one before, so callers must read what they need first.
bool BusiRoomActions::query(const QString &statement, const QList<BusiSqlParam> &params, qint32 slot)
{
    QString text = statement;
    qint32 kind = SetQuery;
    Variant info = InfoOfParams(params);
    return m_dbs.Query(text, kind, slot, info);
}

QString BusiRoomActions::field(const QString &name, qint32 slot)
{
    // An empty result has no current row: nothing to read, nothing to report.
    if (m_dbs.RecCount(slot) <= 0)
        return QString();
    return m_dbs.ReadField(Variant(name), slot).toString().trimmed();
}

// Finds the IRMS rows of a room, given either as "<type>|<id>" or as a plain extension number.
// True says that the query ran, not that a row was found: callers test the record count or a field
// themselves.
bool BusiRoomActions::SetDestQuery(const Variant &room, qint32 direction)
{
    const QString action = m_parse.ActionName();
    if (m_context.messLine)
        m_context.messLine(action + QStringLiteral(".SetDestQuery Started"));
    qint32 destType = 0;
    Variant destId;
    // Text without a bar is not split, so destId stays without a value and roomQuery searches by
    // extension number.
    const bool split = room.toString().contains(u'|');
    if (split)
        GetDest(room, destType, destId);
    // The filter takes rows whose IRMS_IO is 0 or equals the direction. A destination id has
    // precedence over the room text; with neither there is nothing to search for and the result is
    // false.
    auto roomQuery = [&](qint32 type, const Variant &id) {
        QString statement = QStringLiteral("SELECT IRMS.*, IPOL.IPOL_POOL_INFO FROM IRMS LEFT OUTER JOIN IPOL "
                                           "ON IPOL.IPOL_EXT_TYPE = IRMS.IRMS_EXT_TYPE AND IPOL.IPOL_ICFG_ID = "
                                           "IRMS.IRMS_ICFG_ID WHERE IRMS.IRMS_ICFG_ID = :QorNum AND "
                                           "(IRMS.IRMS_IO = 0 OR IRMS.IRMS_IO = :Direction)");
        QList<BusiSqlParam> params = {{QStringLiteral("QorNum"), Variant(m_context.qorNum), 3},
                                      {QStringLiteral("Direction"), Variant(direction), 3}};
        if (HasValue(id)) {
            statement += QStringLiteral(" AND IRMS.IRMS_DEST_TYPE = :DestType AND IRMS.IRMS_DEST_ID = :DestId");
            params.append({QStringLiteral("DestType"), Variant(type), 3});
            params.append({QStringLiteral("DestId"), id, 3});
        } else if (HasValue(room)) {
            statement += QStringLiteral(" AND IRMS.IRMS_EXT_NUM = :FoRoomNum");
            params.append({QStringLiteral("FoRoomNum"), Variant(room.toString()), 5});
        } else {
            return false;
        }
        return query(statement, params);
    };
    bool result = false;
    bool done = false;
    // A destination of type 1 is first translated through the view. If "1|57" has the description
    // "204", the IRMS row of type 2 with id 204 is tried before the one of type 1 with id 57.
    if (HasValue(destId) && destType == 1
        && query(QStringLiteral("SELECT * FROM Y6_QOR_ZFAC_ID WHERE DEST_TYPE = :DestType AND DEST_ID = :DestId"),
                 {{QStringLiteral("DestType"), Variant(destType), 3}, {QStringLiteral("DestId"), destId, 3}})) {
        qint32 described = 0;
        if (toInt32(field(QStringLiteral("DEST_DESCRIPTION")), described)) {
            result = roomQuery(2, Variant(described));
            // The translated search counts only when it found a row; otherwise the search below
            // runs with the destination as it was given.
            done = result && !field(QStringLiteral("IRMS_ID")).isEmpty();
        }
    }
    if (!done)
        result = roomQuery(destType, destId);
    if (m_context.messLine)
        m_context.messLine(action + QStringLiteral(".SetDestQuery=")
                           + (result ? QStringLiteral("True") : QStringLiteral("False")));
    return result;
}

// Builds a date and time from texts that may be short or missing, filling the gaps from now. The
// date is laid over the right end of today's yyMMdd: on 14 March 2025, "05" gives 250305 and
// "1224" gives 251224.
QDateTime BusiRoomActions::XmlToDbDate(const Variant &xmlDate, const Variant &xmlTime, const QDateTime &now)
{
    const QDate today = now.date();
    QString text = today.toString(QStringLiteral("yyMMdd"));
    // A date text of more than six characters is ignored, which leaves today's date.
    const QString given = HasValue(xmlDate) ? xmlDate.toString() : QString();
    if (!given.isEmpty() && given.size() <= 6)
        text = text.left(6 - given.size()) + given;
    // Reads one two-digit group: 0 is the year, 1 the month, 2 the day. Text that is no number,
    // and "00", give the fallback, so day "00" becomes today's day.
    auto part = [&](int index, int fallback) {
        bool ok = false;
        const int value = text.mid(index * 2, 2).toInt(&ok);
        return ok && value != 0 ? value : fallback;
    };
    // Only a year the text reached into is expanded; a year that is still
    // today's is this year as the clock has it, not its two digits read
    // again (from 2051 they would give a year a century back).
    int year = given.size() >= 5 && given.size() <= 6 ? part(0, -1) : -1;
    year = year < 0 ? today.year() : ExpandTwoDigitYear(year);
    const int month = part(1, today.month());
    const int day = part(2, today.day());
    // Counting on from 1 January lets a day or month that is too large roll over instead of giving
    // an invalid date: 30 February 2025 becomes 2 March 2025.
    QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        date = today;
    // Without a numeric time text the current time of day is used, in whole seconds.
    qint64 seconds = now.time().msecsSinceStartOfDay() / 1000;
    const QString time = HasValue(xmlTime) ? xmlTime.toString().trimmed() : QString();
    bool numeric = false;
    time.toLongLong(&numeric);
    if (numeric) {
        // Groups that the text does not reach count as 0: "0730" gives 7 * 3600 + 30 * 60 = 27000
        // seconds.
        auto timePart = [&](int index) {
            bool ok = false;
            const int value = time.mid(index * 2, 2).toInt(&ok);
            return ok ? value : 0;
        };
        seconds = qint64(timePart(0)) * 3600 + timePart(1) * 60 + timePart(2);
    }
    return AtTimeOfDay(date, seconds);
}

// wakeupSet stores the start of a call in this form and wakeupClear compares with it for equality,
// so both must go on using the same text.
QString BusiRoomActions::DbDateText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Translates a PMS language to the interface's own through ILAN. A missing language needs its own
// statement, since "= NULL" matches no row in SQL. A failed query, no row or an empty column all
// end in "EN", so the result is not empty.
QString BusiRoomActions::GetInterfaceLanguage(const Variant &pmsLanguage)
{
    const bool given = HasValue(pmsLanguage);
    const bool ran = given ? query(QStringLiteral("SELECT * FROM ILAN WHERE ILAN_PMS = :Lang"),
                                   {{QStringLiteral("Lang"), Variant(pmsLanguage.toString()), 5}})
                           : query(QStringLiteral("SELECT * FROM ILAN WHERE ILAN_PMS IS NULL"), {});
    const QString language = ran ? field(QStringLiteral("ILAN_QOR")) : QString();
    return language.isEmpty() ? QStringLiteral("EN") : language;
}

// The clock can be replaced through m_clock. An action should ask once and pass the value on, as
// wakeupSet does, so that its date, time and set date agree even across midnight.
QDateTime BusiRoomActions::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool BusiRoomActions::roomRequired(const QString &name, const ActionRecord &record)
{
    if (HasValue(attr(record, QStringLiteral("RoomNum"))))
        return true;
    m_error.SetError(Parse_InvAttrValue, QStringLiteral("ParseServ/") + name,
                     QStringLiteral("ReqParam:") + q(QStringLiteral("RoomNum")) + QStringLiteral(" is not set in this Action"),
                     NotAccepted);
    return false;
}

// Writes the record back to the parser's current action and then sends that action. Changes made
// to the record before this call therefore go out, later ones do not.
bool BusiRoomActions::send(const QString &name, const ActionRecord &record)
{
    // A failed conversion leaves the current action as it was: nothing of
    // it may go out.
    return ActionSetToXml(record, m_parse, m_error) && m_parse.ActionSend(name);
}

// Key actions touch no table here: they fill in defaults and send. KeyRead is the one that may
// come without a room.
bool BusiRoomActions::keyAction(const QString &name, ActionRecord &record)
{
    if (name != u"KeyRead" && !roomRequired(name, record))
        return false;
    const QString client = m_context.clientName ? m_context.clientName() : QString();
    // A workstation number given by the caller is kept; the client's name stands in only when
    // there is none.
    if (!HasValue(attr(record, QStringLiteral("WSNum"))))
        setAttr(record, QStringLiteral("WSNum"), client);
    if (name == u"KeyRequest" && !HasValue(attr(record, QStringLiteral("KeyCount"))))
        setAttr(record, QStringLiteral("KeyCount"), QStringLiteral("1"));
    return send(name, record);
}

// Finds the room's row and checks that wake-up calls are allowed for it. On success that IRMS row
// is still the current one, and both wake-up actions read its ids from there before their next
// query.
bool BusiRoomActions::wakeRoomRow(const QString &name, const Variant &room)
{
    if (!SetDestQuery(room, 2))
        return false;
    const QString source = QStringLiteral("ParseBusi/") + name;
    // field gives empty text for an empty result too, so this covers both a missing row and a row
    // without an extension number.
    if (field(QStringLiteral("IRMS_EXT_NUM")).isEmpty()) {
        m_error.SetError(DataBase_NotFound, source,
                         QStringLiteral("Extension:") + q(room.toString()) + QStringLiteral(" not found in IRMS_EXT_NUM"),
                         NotAccepted);
        return false;
    }
    qint32 right = 0;
    // An empty or non-numeric right refuses the call just as a number other than 5 does.
    if (!toInt32(field(QStringLiteral("IRMS_AL_WAK")), right) || right != RightFree) {
        m_error.SetError(Config_InvValue, source,
                         QStringLiteral("WakeUp not allowed for Extension:") + q(room.toString())
                             + QStringLiteral(" (IRMS_AL_WAK)"),
                         NotAccepted);
        return false;
    }
    return true;
}

// Stores the wake-up call in IWKC first and then sends it, taking the row out again when the send
// fails. Time and date are completed in the record itself, so the message and the table row rest
// on the same values.
bool BusiRoomActions::wakeupSet(ActionRecord &record)
{
    const QString name = QStringLiteral("WakeupSet");
    if (!roomRequired(name, record))
        return false;
    const Variant room = attr(record, QStringLiteral("RoomNum"));
    if (!wakeRoomRow(name, room))
        return false;
    const QDateTime current = now();
    if (!HasValue(attr(record, QStringLiteral("UserID"))))
        setAttr(record, QStringLiteral("UserID"), m_context.clientName ? m_context.clientName() : QString());
    // Seconds are dropped: "073045" becomes "073000". Without a time the current minute is taken.
    const Variant time = attr(record, QStringLiteral("Time"));
    setAttr(record, QStringLiteral("Time"),
            (HasValue(time) ? time.toString().left(4) : current.toString(QStringLiteral("HHmm"))) + QStringLiteral("00"));
    // Read again on purpose: the attribute now holds the completed time, while the variable above
    // still has what the caller gave.
    const Variant wakeTime = attr(record, QStringLiteral("Time"));
    QDateTime start;
    if (!HasValue(attr(record, QStringLiteral("Date")))) {
        // Without a date the call goes to the next moment with that time. At 22:15, "2330" stays
        // today and "0630" moves to tomorrow. A time equal to now also moves on, as does the
        // defaulted current minute, whose seconds are 00.
        const QDateTime today = XmlToDbDate(Variant(), wakeTime, current);
        const QDate day = today > current ? current.date() : current.date().addDays(1);
        setAttr(record, QStringLiteral("Date"), day.toString(QStringLiteral("yyMMdd")));
        // The call starts on that day with its year as the clock has it:
        // its two digits read back would be a year a century back from 2051.
        start = XmlToDbDate(Variant(), wakeTime, QDateTime(day, current.time()));
    } else {
        start = XmlToDbDate(attr(record, QStringLiteral("Date")), wakeTime, current);
    }
    // These must be read before the reservation query below, which replaces the IRMS row in the
    // same slot.
    const QString destType = field(QStringLiteral("IRMS_DEST_TYPE"));
    const QString destId = field(QStringLiteral("IRMS_DEST_ID"));
    const QString irmsId = field(QStringLiteral("IRMS_ID"));
    // The guest's language is looked up only when the action brings none. If no reservation is
    // found the attribute becomes empty, and GetInterfaceLanguage then uses the row for no
    // language.
    if (!HasValue(attr(record, QStringLiteral("GuestLanguage")))
        && query(QStringLiteral("SELECT * FROM Y6_QOR_RESERVATIONSEARCH WHERE DEST_ID = :DestId AND DEST_TYPE = "
                                ":DestType AND GUESTRESSTATUS > 0"),
                 {{QStringLiteral("DestId"), Variant(destId), 3}, {QStringLiteral("DestType"), Variant(destType), 3}}))
        setAttr(record, QStringLiteral("GuestLanguage"), field(QStringLiteral("LANGUAGE")));
    const QString language = GetInterfaceLanguage(attr(record, QStringLiteral("GuestLanguage")));
    // The id is fetched before the insert because the clean-up after a failed send needs it to
    // find exactly this row.
    Variant id;
    if (!m_dbs.GetNextId(QStringLiteral("IWKC"), id))
        return false;
    const Variant group = attr(record, QStringLiteral("GuestGroupNum"));
    QString columns = QStringLiteral("IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_LANG, IWKC_SET_DATE, IWKC_SET_USR, "
                                     "IWKC_RETRY, IWKC_START");
    // The placeholders stand in the order of the column list; a column added to one must be added
    // to the other and to the parameters.
    QString values = QStringLiteral(":Id, :QorNum, :IrmsId, :Lang, :SetDate, :SetUsr, :Retry, :Start");
    QList<BusiSqlParam> params = {
        {QStringLiteral("Id"), id, 3},
        {QStringLiteral("QorNum"), Variant(m_context.qorNum), 3},
        {QStringLiteral("IrmsId"), Variant(irmsId), 3},
        {QStringLiteral("Lang"), Variant(language), 5},
        {QStringLiteral("SetDate"), Variant(DbDateText(current)), 7},
        {QStringLiteral("SetUsr"), attr(record, QStringLiteral("UserID")), 5},
        {QStringLiteral("Retry"), Variant(m_context.wakeRetry ? m_context.wakeRetry() : 3), 3},
        {QStringLiteral("Start"), Variant(DbDateText(start)), 7},
    };
    // The group column is named only when there is a group, so the insert leaves it out for a
    // single room.
    if (HasValue(group)) {
        columns += QStringLiteral(", IWKC_GRP_ID");
        values += QStringLiteral(", :GrpId");
        params.append({QStringLiteral("GrpId"), group, 3});
    }
    if (!m_dbs.ExecuteBound(QStringLiteral("INSERT INTO IWKC (%1) VALUES (%2)").arg(columns, values), params))
        return false;
    if (send(name, record))
        return true;
    // A call the server never heard of must not wait in the table as if it
    // had: the row goes again, the refusal stays reported.
    m_dbs.ExecuteBound(QStringLiteral("DELETE FROM IWKC WHERE IWKC_ID = :Id"), {{QStringLiteral("Id"), id, 3}});
    return false;
}

// Marks the matching pending calls as deleted, sends the clear and restores the rows when the send
// fails. A clear with no matching row is still sent, since nothing here tests for an empty list.
bool BusiRoomActions::wakeupClear(ActionRecord &record)
{
    const QString name = QStringLiteral("WakeupClear");
    if (!roomRequired(name, record))
        return false;
    const Variant room = attr(record, QStringLiteral("RoomNum"));
    if (!wakeRoomRow(name, room))
        return false;
    if (!HasValue(attr(record, QStringLiteral("UserID"))))
        setAttr(record, QStringLiteral("UserID"), m_context.clientName ? m_context.clientName() : QString());
    const QDateTime current = now();
    // Only calls without a result, or with the text of status 15, are open to clearing; calls with
    // another result keep it. The same condition serves the select and the update, so both must be
    // given the same parameters.
    QString condition = QStringLiteral("IWKC_ICFG_ID = :QorNum AND (IWKC_RESULT IS NULL OR IWKC_RESULT = '' OR "
                                       "IWKC_RESULT = :Sent)");
    QList<BusiSqlParam> params = {{QStringLiteral("QorNum"), Variant(m_context.qorNum), 3},
                                  {QStringLiteral("Sent"), Variant(AnswerStatusToStr(15)), 5}};
    const Variant date = attr(record, QStringLiteral("Date"));
    const Variant time = attr(record, QStringLiteral("Time"));
    // The start narrows the clear only when date and time are both present. With just one of them,
    // all pending calls of the room or group are cleared.
    if (HasValue(date) && HasValue(time)) {
        condition += QStringLiteral(" AND IWKC_START = :Start");
        params.append({QStringLiteral("Start"), Variant(DbDateText(XmlToDbDate(date, time, current))), 7});
    }
    const Variant group = attr(record, QStringLiteral("GuestGroupNum"));
    // A group takes the place of the room: the calls of that group are cleared in whatever room
    // they are, within this interface.
    if (HasValue(group)) {
        condition += QStringLiteral(" AND IWKC_GRP_ID = :GrpId");
        params.append({QStringLiteral("GrpId"), group, 3});
    } else {
        condition += QStringLiteral(" AND IWKC_IRMS_ID = :IrmsId");
        // The IRMS row is still current here; the select on IWKC below replaces it.
        params.append({QStringLiteral("IrmsId"), Variant(field(QStringLiteral("IRMS_ID"))), 3});
    }
    // The rows this clear cancels, with their state, so that a refused send
    // can hand them back as they were.
    struct Pending
    {
        Variant id;
        QString result;
    };
    QList<Pending> pending;
    // This must run before the update, which overwrites the very result that the condition tests
    // and that has to be restored later.
    if (!query(QStringLiteral("SELECT IWKC_ID, IWKC_RESULT FROM IWKC WHERE ") + condition, params))
        return false;
    if (m_dbs.RecCount(0) > 0) {
        // The first row is already current after the query, so it is handled before NextRec; the
        // count test keeps an empty result out of the loop.
        do {
            if (!field(QStringLiteral("IWKC_ID")).isEmpty())
                pending.append({Variant(field(QStringLiteral("IWKC_ID"))), field(QStringLiteral("IWKC_RESULT"))});
        } while (m_dbs.NextRec(0));
    }
    // The update needs the condition's parameters as well as its own, so it starts from a copy of
    // them.
    QList<BusiSqlParam> update = params;
    update.append({QStringLiteral("Deleted"), Variant(AnswerStatusToStr(19)), 5});
    update.append({QStringLiteral("ResDate"), Variant(DbDateText(current)), 5});
    update.append({QStringLiteral("ResUsr"), attr(record, QStringLiteral("UserID")), 5});
    if (!m_dbs.ExecuteBound(QStringLiteral("UPDATE IWKC SET IWKC_RESULT = :Deleted, IWKC_RES_DATE = :ResDate, "
                                           "IWKC_RES_USR = :ResUsr WHERE ")
                                + condition,
                            update))
        return false;
    if (send(name, record))
        return true;
    // The rows are found by id, because with their new result they no longer meet the condition.
    // The condition accepts NULL and empty text alike, so a call that had no result counts as
    // pending again in either form.
    for (const Pending &row : pending)
        m_dbs.ExecuteBound(QStringLiteral("UPDATE IWKC SET IWKC_RESULT = :Result, IWKC_RES_DATE = NULL, "
                                          "IWKC_RES_USR = NULL WHERE IWKC_ID = :Id"),
                           {{QStringLiteral("Result"), Variant(row.result), 5}, {QStringLiteral("Id"), row.id, 3}});
    return false;
}

// Sends the message once for each extension found for the room, and succeeds when at least one
// send did. Rows that are refused or fail do not stop the others.
bool BusiRoomActions::guestMess(const QString &name, ActionRecord &record)
{
    const Variant room = attr(record, QStringLiteral("RoomNum"));
    if (!SetDestQuery(room, 2))
        return false;
    bool accepted = false;
    if (m_dbs.RecCount(0) <= 0)
        return false;
    try {
        do {
            const QString extension = field(QStringLiteral("IRMS_EXT_NUM"));
            // In this loop, continue goes to the NextRec test at the end, so a skipped row still
            // moves on to the next one.
            if (extension.isEmpty()) {
                m_error.SetError(DataBase_NotFound, QStringLiteral("ParseServ/") + name,
                                 QStringLiteral("Extension number for RoomNum(DEST_TYPE|DEST_ID):") + q(room.toString())
                                     + QStringLiteral(" not found in IRMS"),
                                 QStringLiteral("Record Not Accepted"));
                continue;
            }
            qint32 right = 0;
            // A room without the message right is passed over without an error; if that holds for
            // each row, the result is simply false.
            if (!toInt32(field(QStringLiteral("IRMS_AL_ML")), right) || right != RightFree)
                continue;
            // The extension replaces the destination in the record, and the same record is used
            // again for the next row. The original text stays in the variable room for the error
            // message above.
            setAttr(record, QStringLiteral("RoomNum"), extension);
            if (send(name, record))
                accepted = true;
        } while (m_dbs.NextRec(0));
    } catch (const RaisedError &error) {
        // Catching here rather than in Run keeps the result of the sends made before the error: a
        // message already accepted for one extension still returns true.
        m_error.SetError(Err_Global, QStringLiteral("QorBusi/") + name + u'/' + error.source(),
                         SystemErrText(error.number(), error.description()), QString());
    }
    return accepted;
}

// Records the answer to a posting in its IHST row; nothing is sent. AnswerStat has the same
// "<number>|<number>" form as a room, so GetDest splits it: "4711|88" puts post id 88 into the row
// with IHST_ID 4711.
bool BusiRoomActions::postAnswer(ActionRecord &record)
{
    const QString source = QStringLiteral("ParseServ/PostAnswer");
    const Variant answer = attr(record, QStringLiteral("AnswerStat"));
    if (!HasValue(answer)) {
        m_error.SetError(Parse_InvAttrValue, source,
                         QStringLiteral("ReqParam:") + q(QStringLiteral("AnswerStat")) + QStringLiteral(" is not set in this Action"),
                         NotAccepted);
        return false;
    }
    qint32 key = 0;
    Variant postId;
    if (!GetDest(Variant(answer.toString()), key, postId))
        return false;
    // The row is looked up first because an SQL update that matches no row is not an error, and an
    // unknown id would pass unnoticed.
    if (!query(QStringLiteral("SELECT IHST_ID FROM IHST WHERE IHST_ID = :IhstId"),
               {{QStringLiteral("IhstId"), Variant(key), 3}}))
        return false;
    if (m_dbs.RecCount(0) <= 0 || field(QStringLiteral("IHST_ID")).isEmpty()) {
        m_error.SetError(DataBase_NotFound, source,
                         QStringLiteral("IHST_ID:") + q(QString::number(key)) + QStringLiteral(" not found in IHST"),
                         NotAccepted);
        return false;
    }
    return m_dbs.ExecuteBound(QStringLiteral("UPDATE IHST SET IHST_POST_ID = :PostId, IHST_ANSW_STAT = :Stat "
                                             "WHERE IHST_ID = :IhstId"),
                              {{QStringLiteral("PostId"), postId, 3},
                               {QStringLiteral("Stat"), Variant(AnswerStatusToStr(0)), 5},
                               {QStringLiteral("IhstId"), Variant(key), 3}});
}

// Selects the reservations with status 1 for a room into the slot named by set, narrowed to one
// reservation or guest when these are given. True means that a first row with a reservation number
// is there to read.
bool BusiRoomActions::SetResQuery(const Variant &room, qint32 set, const Variant &reservation, const Variant &guest)
{
    qint32 destType = 0;
    Variant destId;
    // The result of GetDest needs no test here: after a failure destId has no value, and the check
    // further down returns false.
    if (room.toString().contains(u'|')) {
        GetDest(room, destType, destId);
    } else {
        if (!query(QStringLiteral("SELECT IRMS_DEST_TYPE, IRMS_DEST_ID FROM IRMS WHERE IRMS_EXT_NUM = :FoRoomNum AND "
                                  "IRMS_IO <> 1 AND IRMS_ICFG_ID = :QorNum"),
                   {{QStringLiteral("FoRoomNum"), Variant(room.toString()), 5},
                    {QStringLiteral("QorNum"), Variant(m_context.qorNum), 3}},
                   set))
            return false;
        // A room number without row has no destination to convert: that is
        // the caller's failure to report.
        if (!toInt32(field(QStringLiteral("IRMS_DEST_TYPE"), set), destType))
            throw RaisedError(13, QStringLiteral("SetResQuery"),
                              QStringLiteral("no destination in IRMS for the room \"%1\"").arg(room.toString()));
        // An empty destination id leaves destId without a value, which ends in false rather than
        // in a raised error as an unreadable type does.
        const QString id = field(QStringLiteral("IRMS_DEST_ID"), set);
        if (!id.isEmpty())
            destId = Variant(id);
    }
    if (!HasValue(destId))
        return false;
    // A view's name cannot be a bound parameter, so it is put into the statement as text. It comes
    // from the interface number alone: interface 3 reads Y6_QOR_RES_3.
    const QString view = QStringLiteral("Y6_QOR_RES_") + QString::number(m_context.qorNum);
    // Without the callback the switch counts as off; any value above 0 turns the join on.
    const bool assignments = m_context.icfgNumber && m_context.icfgNumber(QStringLiteral("VN")) > 0;
    QString statement = QStringLiteral("SELECT R.*");
    QList<BusiSqlParam> params;
    if (assignments) {
        // The outer join keeps guests who have no equipment, and for that the INUSE test must stay
        // in the ON part. A guest with several assignments comes back as several rows, so rows
        // must not be counted as guests.
        statement += QStringLiteral(", D.EQUIPMENT_NUMBER, D.POOLID FROM %1 R LEFT OUTER JOIN Y6_QOR_DID_ASSIGNMENTS D "
                                    "ON D.ICFG_ID = :QorNum AND D.INUSE = 1 AND D.RESERVATIONNUMBER = "
                                    "R.RESERVATIONNUMBER AND D.XCMS_ID = R.GUESTNUMBER")
                         .arg(view);
        params.append({QStringLiteral("QorNum"), Variant(m_context.qorNum), 3});
    } else {
        statement += QStringLiteral(" FROM %1 R").arg(view);
    }
    statement += QStringLiteral(" WHERE R.GUESTRESSTATUS = 1");
    // Type 2 is matched by room number, the reverse of the translation in SetDestQuery: "2|204"
    // searches for DEST_TYPE 1 and ROOMNUMBER '204'. The number is bound as text for that.
    if (destType == 2) {
        statement += QStringLiteral(" AND R.DEST_TYPE = :DestType AND R.ROOMNUMBER = :DestId");
        params.append({QStringLiteral("DestType"), Variant(1), 3});
        params.append({QStringLiteral("DestId"), Variant(destId.toString()), 5});
    } else {
        statement += QStringLiteral(" AND R.DEST_TYPE = :DestType AND R.DEST_ID = :DestId");
        params.append({QStringLiteral("DestType"), Variant(destType), 3});
        params.append({QStringLiteral("DestId"), destId, 3});
    }
    if (HasValue(reservation)) {
        statement += QStringLiteral(" AND R.RESERVATIONNUMBER = :YresId");
        params.append({QStringLiteral("YresId"), reservation, 3});
    }
    if (HasValue(guest)) {
        statement += QStringLiteral(" AND R.GUESTNUMBER = :XcmsId");
        params.append({QStringLiteral("XcmsId"), guest, 3});
    }
    // The rows of one guest follow each other: the share flag and the
    // equipment lists of a guest walk them so.
    statement += QStringLiteral(" ORDER BY R.GUESTNUMBER, R.RESERVATIONNUMBER");
    // The slot holds the new result from here on; whatever the caller had in it before is gone.
    if (!query(statement, params, set))
        return false;
    return !field(QStringLiteral("RESERVATIONNUMBER"), set).isEmpty();
}

// Works out how a room is occupied: "N" for no guest, "O" for one and "Y" for more than one. The
// return value tells whether a reservation was found, and the flag goes to the record, to the
// pointer or to both.
bool BusiRoomActions::GetShareFlag(ActionRecord &record, const Variant &room, qint32 set, bool store, QString *flag)
{
    QString share = QStringLiteral("N");
    const bool found = SetResQuery(room, set);
    if (found) {
        share = QStringLiteral("O");
        for (;;) {
            // Each row's guest is compared with the next row's, which works because the query
            // sorts by guest. Guests 10, 10 give "O" and 10, 10, 12 give "Y". The walk moves the
            // slot off its first row, so details of the first guest must be read before it or
            // after a new query.
            const QString guest = field(QStringLiteral("GUESTNUMBER"), set);
            if (!m_dbs.NextRec(set))
                break;
            if (field(QStringLiteral("GUESTNUMBER"), set) != guest) {
                share = QStringLiteral("Y");
                break;
            }
        }
    }
    // The flag has a different attribute in each of the two record types; with store set, a record
    // of another type is left unchanged.
    if (store) {
        if (record.typeName() == u"Qor_Out_Action_GuestdataChange")
            setAttr(record, QStringLiteral("GuestShareflagOld"), share);
        else if (record.typeName() == u"Qor_Out_Action_GuestOut")
            setAttr(record, QStringLiteral("GuestShareflag"), share);
    }
    if (flag)
        *flag = share;
    return found;
}

// Copies the current reservation row of the slot into the record, so SetResQuery must have filled
// that slot first. The table pairs each column with its attribute and marks the dates, so another
// field needs just one more entry.
void BusiRoomActions::GetResDetails(ActionRecord &record, qint32 set)
{
    struct Column
    {
        const char *column;
        const char *attribute;
        bool date;
    };
    static const Column columns[] = {
        {"GUESTNUMBER", "DefRef0", false},       {"ARRIVALDATE", "GuestArrival", true},
        {"DEPARTUREDATE", "GuestDeparture", true}, {"FIRSTNAME", "GuestFirstname", false},
        {"GROUPID", "GuestGroupNum", false},     {"LANGUAGE", "GuestLanguage", false},
        {"LASTNAME", "GuestName", false},        {"RESERVATIONNUMBER", "GuestNum", false},
        {"TITLE", "GuestTitle", false},          {"VIP", "GuestVip", false},
        {"NOPOSTFLAG", "NoPost", false},
    };
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.column);
        // Without a row the value is empty but is still written, so details left from an earlier
        // guest do not stay in the record.
        Variant value = m_dbs.RecCount(set) > 0 ? m_dbs.ReadField(Variant(name), set) : Variant();
        if (c.date)
            value = Variant(DateToXml(value));
        SetActionAttr(record, Variant(QString::fromLatin1(c.attribute)), value);
    }
    // A missing VIP value goes out as "0"; the other attributes may stay empty.
    if (!HasValue(attr(record, QStringLiteral("GuestVip"))))
        setAttr(record, QStringLiteral("GuestVip"), QStringLiteral("0"));
}

namespace {

// A date value, or a text in one of the forms the databases give dates.
QDateTime readDateTime(const Variant &value)
{
    // A real date is taken as it is. A value that is neither date nor text, such as a number,
    // gives an invalid date, which the two converters below turn into empty text.
    if (value.kind() == Variant::Kind::Date)
        return value.toDateTime();
    if (!value.isText())
        return QDateTime();
    const QString text = value.toString().trimmed();
    // Each form must fit the whole text, so a value with fractions of a second fails the first
    // form and is read by a later one.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd"}) {
        const QDateTime read = QDateTime::fromString(text, QString::fromLatin1(format));
        if (read.isValid())
            return read;
    }
    // The last attempt is Qt's ISO reader, which also takes forms with a time zone; if it fails
    // too, the invalid result is returned.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
    return iso;
}

} // namespace

// A date that cannot be read gives empty text instead of an error: "2025-03-14" becomes "250314",
// and "unknown" becomes empty.
QString BusiRoomActions::DateToXml(const Variant &value)
{
    const QDateTime read = readDateTime(value);
    return read.isValid() ? read.toString(QStringLiteral("yyMMdd")) : QString();
}

// A text with a date but no time counts as midnight and gives "000000", which differs from the
// empty text of an unreadable value.
QString BusiRoomActions::TimeToXml(const Variant &value)
{
    const QDateTime read = readDateTime(value);
    return read.isValid() ? read.toString(QStringLiteral("HHmmss")) : QString();
}

} // namespace qor::busi
