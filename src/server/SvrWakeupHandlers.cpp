// The wake-up calls of the interface in IWKC. Every row is written in one
// transaction with its sending: the write goes first, the record then goes
// to the devices, and only when both went through is the row committed, so
// a call counts as sent only once the device side took it. A database or
// link failure leaves the row as it was for the next tick.
#include "server/SvrWakeupHandlers.h"

#include "actions/ActionAttributes.h"
#include "actions/AnswerStatus.h"
#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "server/ParseSvrClass.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrVirtualNumbers.h"
#include "xml/XmlDocClass.h"

#include <cmath>

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

const QString kDate = QStringLiteral("Date");
const QString kTime = QStringLiteral("Time");
const QString kRoomNum = QStringLiteral("RoomNum");
// The type codes of the bound values, for the data component.
constexpr qint32 kWhole = 3;
constexpr qint32 kText = 5;
// How far a selection limit lies from now at most: wake-up mode 2's limit
// ahead, and the start of a retry span back.
constexpr qint64 kFarAheadDays = 657434;

qint32 IntOf(const Variant &value, qint32 fallback = 0)
{
    return Ctx::whole(value, fallback);
}

// A call's IWKC_RETRY at the width the table keeps it, 64 bits; a number
// beyond them is held to their end on its side, so a finished call stays
// finished and a pending one pending. A stored number that is not whole
// (the embedded database keeps one in the INTEGER column) counts by its
// whole part toward minus infinity: the count is 0 or more exactly when
// the statements' "IWKC_RETRY >= 0" holds for the stored number, so a row
// the code takes for pending is one the statements select and update, and
// one retry is left only where a whole one is (0.5 leaves none, -0.25 is
// finished). A missing retry satisfies no comparison of the database: a
// finished call. A text that is no number counts as 0, pending, as the
// embedded database ranks a text above every number.
qint64 RetryOf(const Variant &value)
{
    if (value.kind() == Variant::Kind::Null || value.kind() == Variant::Kind::Empty)
        return -1;
    return FloorToIntegerWithin<qint64>(value).value_or(0);
}

// Whether the statements find a row by its stored start. The embedded
// database keeps a start as a day number, and one between -1 and 0 holds
// the time of 30 December 1899 that the positive number holds as well: the
// start a statement names (TO_Date) is the positive one, which the stored
// number is not. Such a row is written by its id alone.
bool StartFindsRow(const Variant &stored)
{
    if (stored.kind() != Variant::Kind::Date && stored.kind() != Variant::Kind::Double)
        return true;
    const double day = stored.doubleValue();
    return !(day < 0 && day > -1);
}

// The call's start from yymmdd and hhnnss as every action's date and time
// are read: a short or missing date is completed from today, a time past
// its range carries into the next minute, hour or day. To the second, as
// IWKC keeps it.
QDateTime StartOf(const QString &date, const QString &time)
{
    const QDateTime at = XmlToDateTime(date, time);
    return at.addMSecs(-at.time().msec());
}

QString YyMmDd(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyMMdd"));
}

QString HhNnSs(const QDateTime &at)
{
    return at.toString(QStringLiteral("HHmmss"));
}

QString Quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString MonthDayTime(const QDateTime &at)
{
    return at.toString(QStringLiteral("MM.dd/HH:mm:ss"));
}

// The span of steps times seconds, worked out exactly; nothing when it
// leaves 64 bits or lies beyond the centuries of the selection limit, which
// no stored date reaches.
std::optional<qint64> SpanSeconds(qint64 steps, qint64 seconds)
{
    constexpr qint64 farSeconds = kFarAheadDays * 86400;
    const std::optional<qint64> span = CheckedMultiply<qint64>(steps, seconds);
    if (span && *span >= -farSeconds && *span <= farSeconds)
        return span;
    return std::nullopt;
}

// from plus a span less seconds, exactly; nothing (an invalid time) when
// the result leaves 64 bits of milliseconds.
QDateTime StartLess(const QDateTime &from, std::optional<qint64> span, qint64 seconds)
{
    const std::optional<qint64> total = span ? CheckedSubtract<qint64>(*span, seconds) : std::nullopt;
    const std::optional<qint64> msecs = total ? CheckedMultiply<qint64>(*total, 1000) : std::nullopt;
    const std::optional<qint64> at = msecs ? CheckedAdd<qint64>(from.toMSecsSinceEpoch(), *msecs) : std::nullopt;
    if (!at)
        return QDateTime();
    QDateTime sum = from;
    sum.setMSecsSinceEpoch(*at);
    return sum;
}

// from and a span of steps times seconds; a span beyond the selection
// limit's centuries stops at them, so the time stays a date that lies
// beyond every stored call on its side.
QDateTime SpanFrom(const QDateTime &from, qint64 steps, qint64 seconds)
{
    if (const std::optional<qint64> span = SpanSeconds(steps, seconds))
        return from.addSecs(*span);
    const bool ahead = (steps < 0) == (seconds < 0);
    return from.addDays(ahead ? kFarAheadDays : -kFarAheadDays);
}

// Whether a time lies on the calendar the tables hold, 1 January 100 to
// 31 December 9999.
bool OnCalendar(const QDateTime &at)
{
    return at.isValid() && at.date().year() >= 100 && at.date().year() <= 9999;
}

} // namespace

SvrWakeupHandlers::SvrWakeupHandlers(SvrHandlerContext &context, SvrVirtualNumbers &numbers)
    : m_ctx(context)
    , m_numbers(numbers)
{}

SvrWakeupHandlers::~SvrWakeupHandlers() = default;

qint64 SvrWakeupHandlers::wakeMode() const
{
    return Ctx::switchValue(m_ctx.config().mvCmdWak);
}

qint32 SvrWakeupHandlers::retryCount() const
{
    return wakeMode() == 2 ? 0 : std::max(0, IntOf(m_ctx.config().mvWakRetNum));
}

qint64 SvrWakeupHandlers::retrySeconds() const
{
    const Variant span = m_ctx.config().mvWakRetTime;
    return HasNumber(span, true) ? RoundToInteger<qint64>(*span.numericForm() * 86400.0).value_or(180) : 180;
}

QDateTime SvrWakeupHandlers::retrySpanStart(const QDateTime &now) const
{
    // The retries' span, (IDRV_WAK_RETNUM + 1) times the time between them,
    // is worked out exactly from the table's numbers; a span beyond the
    // centuries of the selection limit reaches back no further than they
    // do, so every stored call lies within it and the limit stays a date.
    const std::optional<qint64> span
        = CheckedMultiply<qint64>(AddOrOverflow<qint64>(IntOf(m_ctx.config().mvWakRetNum), 1), retrySeconds());
    constexpr qint64 farSeconds = kFarAheadDays * 86400;
    if (span && *span >= -farSeconds && *span <= farSeconds)
        return now.addSecs(-*span);
    return now.addDays(span && *span < 0 ? kFarAheadDays : -kFarAheadDays);
}

qint64 SvrWakeupHandlers::offsetSeconds() const
{
    const Variant span = m_ctx.config().mvWakDelay;
    return HasNumber(span, true) ? RoundToInteger<qint64>(*span.numericForm() * 86400.0).value_or(0) : 0;
}

void SvrWakeupHandlers::startTimer()
{
    if (m_timer)
        return;
    m_timer = EventLoop::current().createTimer();
    m_timer->setInterval(60000);
    m_timer->setTickHandler([this] { WakeTimer_Timer(); });
    m_timer->setEnabled(true);
}

void SvrWakeupHandlers::WakeTimer_Timer()
{
    if (m_ctx.linkAllow() <= LinkCommOff)
        return;
    try {
        if (wakeMode() != 0) {
            IwkcChk();
            return;
        }
        if (m_ctx.comm().State() < 0)
            m_ctx.error(DataBase_NotConnect, QStringLiteral("WakeTimer_Timer"),
                        QStringLiteral("Database disconnect detected"), QStringLiteral("QOR5 will be restarted"));
        else
            m_ctx.monitor(MonMessLvl3, QStringLiteral("Check DbsConnect done"));
    } catch (const RaisedError &error) {
        m_ctx.error(error.number(), QStringLiteral("WakeTimer_Timer/") + error.source(), error.description());
    }
}

bool SvrWakeupHandlers::rowTransient(qint32 number) const
{
    // The database or the road to the devices failed: the row is tried
    // again at the next check. Anything else is the row's own fault.
    return number == DataBase_Global || number == DataBase_NotConnect
           || (number >= Comm_Global && number < Comm_Global + 0x20);
}

bool SvrWakeupHandlers::IwkcChk()
{
    const qint64 mode = wakeMode();
    const qint32 count = retryCount();
    const qint64 interval = retrySeconds();
    const qint64 offset = offsetSeconds();
    const QDateTime now = m_ctx.now();
    const QDateTime limit = now.addSecs(offset);

    QString text = QStringLiteral("Check stored wake-up calls for due:\r\n");
    if (mode == 1)
        text += QStringLiteral("Starts -> IWKC_START <= '") + MonthDayTime(limit) + QStringLiteral("'\r\n");
    text += QStringLiteral("Results -> IWKC_START >= '") + MonthDayTime(SpanFrom(now, -(qint64(count) + 1), interval))
            + u'\'';
    m_ctx.monitor(MonMessLvl3, text);

    const QString n = QString::number(m_ctx.qorNum());
    // One row per call: a room with two guests gives its first reservation.
    QString select
        = QStringLiteral("SELECT IWKC_ID, IWKC_IRMS_ID, IWKC_GRP_ID, IWKC_LANG, IWKC_START, IWKC_RESULT, IWKC_RETRY,"
                         " IRMS_EXT_NUM, (SELECT MIN(IGST_YRES_ID) FROM IGST WHERE IGST_ICFG_ID = ")
          + n + QStringLiteral(" AND IGST_IRMS_ID = IRMS_ID) IGST_YRES_ID FROM IWKC, IRMS WHERE IRMS_ICFG_ID = ") + n
          + QStringLiteral(" AND IWKC_ICFG_ID = ") + n
          + QStringLiteral(" AND IWKC_RETRY >= 0 AND IRMS_ID = IWKC_IRMS_ID"
                           " AND (IWKC_RESULT IS NULL OR IWKC_RESULT <> 'OK')");
    // Wake-up mode 2: the devices keep the calls; the limit lies centuries
    // ahead, so every pending row with a start counts. A row without one is
    // no call in any mode and is never read.
    select += QStringLiteral(" AND IWKC_START <= ") + Ctx::dateTime(mode == 2 ? now.addDays(kFarAheadDays) : limit);
    select += QStringLiteral(" ORDER BY IWKC_START, IWKC_ID");

    CommMainClass &db = m_ctx.comm();
    if (!db.Query(select) || !HasValue(db.ReadField(Variant(QStringLiteral("IWKC_ID")))))
        return false;

    QList<Row> rows;
    do {
        Row row;
        row.id = db.ReadField(Variant(QStringLiteral("IWKC_ID")));
        row.roomId = db.ReadField(Variant(QStringLiteral("IWKC_IRMS_ID")));
        row.result = StripStar(db.ReadField(Variant(QStringLiteral("IWKC_RESULT")))).toString().trimmed();
        row.storedRetry = db.ReadField(Variant(QStringLiteral("IWKC_RETRY")));
        row.retry = RetryOf(row.storedRetry);
        row.record = Ctx::newRecord(QStringLiteral("Qor_Out_Action_WakeupSet"));
        const Variant stored = db.ReadField(Variant(QStringLiteral("IWKC_START")));
        const QDateTime start = Ctx::readDateTime(stored);
        row.start = start.isValid() ? start.addMSecs(-start.time().msec()) : QDateTime();
        row.byId = !StartFindsRow(stored);
        Ctx::setAttr(row.record, kDate, Variant(start.isValid() ? YyMmDd(start) : QString()));
        Ctx::setAttr(row.record, kTime, Variant(start.isValid() ? HhNnSs(start) : QString()));
        Ctx::setAttr(row.record, QStringLiteral("GuestGroupNum"), db.ReadField(Variant(QStringLiteral("IWKC_GRP_ID"))));
        Ctx::setAttr(row.record, QStringLiteral("GuestLanguage"), db.ReadField(Variant(QStringLiteral("IWKC_LANG"))));
        Ctx::setAttr(row.record, QStringLiteral("GuestNum"), db.ReadField(Variant(QStringLiteral("IGST_YRES_ID"))));
        Ctx::setAttr(row.record, kRoomNum,
                     Variant(db.ReadField(Variant(QStringLiteral("IRMS_EXT_NUM"))).toString().trimmed()));
        Ctx::setAttr(row.record, QStringLiteral("UserID"), Variant(u'\'' + m_ctx.longDesc() + u'\''));
        rows.append(row);
    } while (db.NextRec());

    for (Row &row : rows)
        evaluate(row);
    return true;
}

void SvrWakeupHandlers::evaluate(Row &row)
{
    const qint32 count = retryCount();
    const qint64 interval = retrySeconds();
    const qint64 r = row.retry;
    const auto clock = [this] { return m_ctx.now(); };
    const auto report = [&](const RaisedError &error) {
        m_ctx.error(error.number(), QStringLiteral("IwkcChk/") + error.source(),
                    error.description() + QStringLiteral(" (Cannot create Wakeup for IRMS_ID=")
                        + Quoted(row.roomId.toString()) + u')');
    };

    // The record's Date and Time read back are the row's IWKC_START to the
    // second; that start itself keeps its century from 2051 on. A row whose
    // start cannot be read (a value beyond every calendar) has no time to
    // read back: it is no call, and it is written back by its id alone.
    const QDateTime start = row.start;
    QString result = row.result;
    qint64 retry = r;
    bool valid = start.isValid();
    bool send = valid;
    bool writeBack = HasValue(row.roomId);
    const Variant onlyRow = valid && !row.byId ? Variant() : row.id;
    QDateTime next;
    if (valid && wakeMode() == 2) {
        // Wake-up mode 2: the devices keep the calls, a stored one is due
        // at once.
        next = start.addYears(-1000);
    } else if (valid) {
        // The next attempt, the start plus the retries already used times
        // their interval, less the offset: worked out exactly in 64 bits
        // (32-bit counts times a 32-bit interval fit), then held to the
        // calendar. A far attempt that is still a date is a time like any
        // other; one that leaves 64 bits or the calendar is none.
        const std::optional<qint64> used = CheckedSubtract<qint64>(count, r);
        next = StartLess(start, used ? CheckedMultiply<qint64>(*used, interval) : std::nullopt, offsetSeconds());
        valid = OnCalendar(next);
        send = valid;
    }
    if (!valid) {
        report(RaisedError(
            Parse_InvAttrValue, QStringLiteral("SystemInternal"),
            QStringLiteral("Invalid date format in Iwkc.StartNext=")
                + Quoted(Ctx::attr(row.record, kDate).toString() + Ctx::attr(row.record, kTime).toString())));
        result = writeBack ? QStringLiteral("UR") : QStringLiteral("NG");
        retry = -1;
    }
    const QDateTime windowEnd = valid ? SpanFrom(start, qint64(count) + 1, interval) : QDateTime();

    if (valid && clock() > windowEnd) {
        if (result.isEmpty())
            result = QStringLiteral("UR");
        if (result == QLatin1String("SV"))
            result = QStringLiteral("NR");
        retry = -1;
        send = false;
    } else if (valid && result.isEmpty() && clock() > next) {
        result = QStringLiteral("SV");
        send = true;
    } else if (valid && result == QLatin1String("DE")) {
        retry = -1;
        Ctx::setAttr(row.record, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_WakeupClear")));
        send = true;
    } else if (r > 0 && valid && clock() > next) {
        if (result == QLatin1String("SV") || result == QLatin1String("NR")) {
            next = next.addSecs(interval);
            if (clock() < next) {
                send = false;
            } else {
                result = QStringLiteral("NR");
                retry = r - 1;
                send = true;
            }
        } else {
            retry = r - 1;
            send = true;
        }
    } else if (r == 0 && valid && clock() <= windowEnd) {
        // Retries used up: the call waits up to its window end, that second
        // included (it closes once the end has passed).
        send = false;
        writeBack = false;
    }
    // Otherwise a valid row is sent as it stands: a device's failure with
    // retries left goes out again at every check until its next attempt.
    if (!send && !writeBack)
        return;

    try {
        m_ctx.inTransaction([&] {
            // A count the check left as it was goes back as it was read.
            if (writeBack)
                SetIwkcResult(row.record, row.roomId, ResultFilter::Open, QString(), result, retry, nullptr, nullptr,
                              start, onlyRow, retry == r ? row.storedRetry : Variant());
            if (send) {
                const QString schema = GetRecSchemaName(row.record.record());
                if (SchemaHasAttr(m_ctx.published(), schema, QStringLiteral("EquipmentNumber"))
                    && Ctx::switchNumber(m_ctx.config().mvCmdVn) > 0)
                    m_numbers.FillDidAssignments(row.record, m_slot);
                m_ctx.passToQor(row.record);
            }
        });
        flushReports();
    } catch (const RaisedError &error) {
        dropReports();
        report(error);
        if (rowTransient(error.number()) || !writeBack)
            return;
        // The row's own fault ends the call.
        try {
            m_ctx.inTransaction([&] {
                SetIwkcResult(row.record, row.roomId, ResultFilter::Open, QString(), QStringLiteral("UR"), -1, nullptr,
                              nullptr, start, onlyRow);
            });
            flushReports();
        } catch (const RaisedError &again) {
            dropReports();
            report(again);
        }
    }
}

bool SvrWakeupHandlers::SetIwkcResult(ActionValue &record, const Variant &irmsId, ResultFilter filter,
                                      const QString &filterValue, const QString &result, qint64 retry,
                                      QStringList *times, QStringList *dates, const QDateTime &start,
                                      const Variant &iwkcId, const Variant &storedRetry)
{
    const QDateTime now = m_ctx.now();
    // The values are bound as their columns take them: a number as it was
    // read, so that the rows written are the rows read.
    Variant params = AddSqlParam(QStringLiteral("IcfgId"), Variant(qint64(m_ctx.qorNum())), kWhole);
    QString where = QStringLiteral(" WHERE IWKC_ICFG_ID = :IcfgId");
    if (!(m_ctx.config().mbWakFixRy && retry < -1))
        where += QStringLiteral(" AND IWKC_RETRY >= 0");
    switch (filter) {
    case ResultFilter::Open:
        break;
    case ResultFilter::NotOk:
        where += QStringLiteral(" AND IWKC_RESULT <> 'OK'");
        break;
    case ResultFilter::NotOkOrNone:
        where += QStringLiteral(" AND (IWKC_RESULT <> 'OK' OR IWKC_RESULT IS NULL)");
        break;
    case ResultFilter::Equal:
        where += QStringLiteral(" AND IWKC_RESULT = :Filter");
        params = AddSqlParam(QStringLiteral("Filter"), Variant(filterValue), kText, params);
        break;
    }
    const Variant group = Ctx::attr(record, QStringLiteral("GuestGroupNum"));
    if (HasValue(group)) {
        where += QStringLiteral(" AND IWKC_GRP_ID = :GroupId");
        params = AddSqlParam(QStringLiteral("GroupId"), Ctx::numberValue(group, QStringLiteral("GuestGroupNum")),
                             kWhole, params);
    } else {
        where += QStringLiteral(" AND IWKC_IRMS_ID = :RoomId");
        params = AddSqlParam(QStringLiteral("RoomId"), Ctx::numberValue(irmsId, QStringLiteral("IRMS_ID")), kWhole,
                             params);
    }
    const QString date = Ctx::attr(record, kDate).toString();
    const QString time = Ctx::attr(record, kTime).toString();
    const bool timed = !date.trimmed().isEmpty() && !time.trimmed().isEmpty();
    // A row named by its id is that call whatever start it holds.
    if (timed && !HasValue(iwkcId)) {
        where += QStringLiteral(" AND IWKC_START = ") + Ctx::dateTime(start.isValid() ? start : StartOf(date, time));
    }
    if (HasValue(iwkcId)) {
        where += QStringLiteral(" AND IWKC_ID = :IwkcId");
        params = AddSqlParam(QStringLiteral("IwkcId"), Ctx::numberValue(iwkcId, QStringLiteral("IWKC_ID")), kWhole,
                             params);
    }

    if (!m_ctx.select(QStringLiteral("SELECT * FROM IWKC") + where + QStringLiteral(" ORDER BY IWKC_START, IWKC_ID"),
                      QStringLiteral("IWKC_ID"), params))
        return false;

    ActionValue answer = Ctx::newRecord(QStringLiteral("Qor_In_Action_WakeupResult"));
    CopyActionRec(record, answer);
    Ctx::setAttr(answer, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_In_Action_WakeupResult")));
    Ctx::setAttr(answer, QStringLiteral("AnswerStat"), Variant(result));
    Ctx::setAttr(answer, QStringLiteral("ClearText"), Variant());
    m_ctx.server().errorTexts().SetIerrText(answer, m_ctx.server());
    QString clear = Ctx::attr(answer, QStringLiteral("ClearText")).toString().left(64);
    if (result != QLatin1String("SV") && retry > -1)
        clear.prepend(QStringLiteral("Retrying: "));
    Ctx::setAttr(answer, QStringLiteral("ClearText"), Variant(clear));

    if (!timed && (times || dates)
        && (SchemaHasAttr(m_ctx.published(), QStringLiteral("WakeupSetSchema_O"), kTime)
            || SchemaHasAttr(m_ctx.published(), QStringLiteral("WakeupSetSchema_O"), kDate))) {
        CommMainClass &db = m_ctx.comm();
        do {
            const QDateTime start = Ctx::readDateTime(db.ReadField(Variant(QStringLiteral("IWKC_START"))));
            if (times)
                times->append(HhNnSs(start));
            if (dates)
                dates->append(YyMmDd(start));
        } while (db.NextRec());
    }

    params = AddSqlParam(QStringLiteral("Result"), Variant(result), kText, params);
    params = AddSqlParam(QStringLiteral("ResultDesc"), Variant(clear), kText, params);
    params = AddSqlParam(QStringLiteral("ResUsr"), Variant(m_ctx.longDesc()), kText, params);
    params = AddSqlParam(QStringLiteral("Retry"), SqlBoundNumber(storedRetry, Variant(retry)), kWhole, params);
    m_ctx.exec(QStringLiteral("UPDATE IWKC SET IWKC_RESULT = :Result, IWKC_RESULT_DESC = :ResultDesc, IWKC_RES_DATE = ")
                   + Ctx::dateTime(now) + QStringLiteral(", IWKC_RES_USR = :ResUsr, IWKC_RETRY = :Retry") + where,
               params);

    if ((retry < 0 || result == QLatin1String("OK")) && result != QLatin1String("DE")
        && m_ctx.toWorkstations().GetSchemaNum(QStringLiteral("WakeupResultSchema_I")) >= 0) {
        if (result != QLatin1String("OK"))
            m_ctx.monitor(MonMessLvl2, QStringLiteral("Unsuccessful Wakeup detected for ExtNum=")
                                           + Quoted(Ctx::attr(record, kRoomNum).toString()));
        m_reports.append(answer);
    }
    return true;
}

bool SvrWakeupHandlers::InsertIwkc(ActionValue &record, const Variant &irmsId, const QString &result, qint32 retry,
                                   const QDateTime &start)
{
    if (!HasValue(Ctx::attr(record, QStringLiteral("GuestLanguage"))))
        Ctx::setAttr(record, QStringLiteral("GuestLanguage"), m_ctx.defaultLanguage());
    if (!HasValue(Ctx::attr(record, QStringLiteral("UserID"))))
        Ctx::setAttr(record, QStringLiteral("UserID"), Variant(m_ctx.longDesc()));
    ActionValue set = Ctx::newRecord(QStringLiteral("Qor_Out_Action_WakeupSet"));
    CopyActionRec(record, set);
    if (SetIwkcResult(record, irmsId, ResultFilter::NotOk, QString(), result, retry, nullptr, nullptr, start))
        return true;
    const QDateTime now = m_ctx.now();
    const QDateTime at
        = start.isValid() ? start : StartOf(Ctx::attr(record, kDate).toString(), Ctx::attr(record, kTime).toString());
    const Variant id = m_ctx.nextId(QStringLiteral("IWKC"));
    const Variant group = Ctx::attr(record, QStringLiteral("GuestGroupNum"));
    QString columns = QStringLiteral("IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_LANG, IWKC_SET_DATE, IWKC_SET_USR,"
                                     " IWKC_RESULT, IWKC_RETRY, IWKC_START");
    QString values = QStringLiteral(":IwkcId, :IcfgId, :RoomId, :Lang, ") + Ctx::dateTime(now)
                     + QStringLiteral(", :SetUsr, :Result, :Retry, ") + Ctx::dateTime(at);
    // The new call's room id is a whole number, the room's own when it is
    // one; the other values are bound as they stand.
    Variant room = Ctx::numberValue(irmsId, QStringLiteral("IRMS_ID"));
    if (!room.isNull() && room.kind() != Variant::Kind::Integer) {
        const std::optional<qint64> whole = RoundToInteger<qint64>(room);
        if (!whole)
            throw RaisedError(DataBase_InvValue, QString(),
                              QStringLiteral("Invalid number for IRMS_ID: \"%1\"").arg(irmsId.toString()));
        room = Variant(*whole);
    }
    Variant params = AddSqlParam(QStringLiteral("IwkcId"), Ctx::numberValue(id, QStringLiteral("IWKC_ID")), kWhole);
    params = AddSqlParam(QStringLiteral("IcfgId"), Variant(qint64(m_ctx.qorNum())), kWhole, params);
    params = AddSqlParam(QStringLiteral("RoomId"), room, kWhole, params);
    params = AddSqlParam(QStringLiteral("Lang"), Ctx::attr(record, QStringLiteral("GuestLanguage")), kText, params);
    params = AddSqlParam(QStringLiteral("SetUsr"), Ctx::attr(record, QStringLiteral("UserID")), kText, params);
    params = AddSqlParam(QStringLiteral("Result"), Variant(result), kText, params);
    params = AddSqlParam(QStringLiteral("Retry"), Variant(qint64(retry)), kWhole, params);
    if (HasValue(group)) {
        columns += QStringLiteral(", IWKC_GRP_ID");
        values += QStringLiteral(", :GroupId");
        params = AddSqlParam(QStringLiteral("GroupId"), Ctx::numberValue(group, QStringLiteral("GuestGroupNum")),
                             kWhole, params);
    }
    m_ctx.exec(QStringLiteral("INSERT INTO IWKC (") + columns + QStringLiteral(") VALUES (") + values
                   + QStringLiteral(")"),
               params);
    return true;
}

void SvrWakeupHandlers::flushReports()
{
    QList<ActionValue> reports;
    reports.swap(m_reports);
    for (ActionValue &report : reports)
        m_ctx.sendToWorkstations(report);
}

void SvrWakeupHandlers::dropReports()
{
    m_reports.clear();
}

bool SvrWakeupHandlers::deviceStart(ActionValue &own, const ActionValue &global, const QString &type, bool defaultDate,
                                    Variant &irmsId, QDateTime &start)
{
    start = QDateTime();
    own = Ctx::newRecord(QStringLiteral("Qor_In_Action_") + type);
    CopyActionRec(global, own);
    Ctx::setAttr(own, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_In_Action_") + type));
    Ctx::setAttr(own, kRoomNum, Variant(m_numbers.GetExtByDidNum(own)));
    Ctx::setAttr(own, QStringLiteral("RequestType"),
                 Variant(qint32(Ctx::flags(own, QStringLiteral("RequestType")) & ~512)));
    if (defaultDate && !HasValue(Ctx::attr(own, kDate))) {
        const QDateTime now = m_ctx.now();
        // Today's date, not that of the time read: a time past its range
        // carries over once more when the date is read with it.
        const QDateTime today = StartOf(QString(), Ctx::attr(own, kTime).toString());
        Ctx::setAttr(own, kDate, Variant(YyMmDd(today > now ? now : now.addDays(1))));
        start = today > now ? today : today.addDays(1);
    }
    m_ctx.findRoom(Ctx::attr(own, kRoomNum), 1, true);
    CommMainClass &db = m_ctx.comm();
    if (IntOf(db.ReadField(Variant(QStringLiteral("AL_WAK")))) != 5)
        return false;
    irmsId = db.ReadField(Variant(QStringLiteral("IRMS_ID")));
    return true;
}

bool SvrWakeupHandlers::WakeupSet_I(ActionValue &record)
{
    ActionValue own;
    Variant irmsId;
    QDateTime start;
    if (!deviceStart(own, record, QStringLiteral("WakeupSet"), true, irmsId, start))
        return false;
    const QString result = wakeMode() == 2 ? AnswerStatusToStr(15) : QString();
    return InsertIwkc(own, irmsId, result, IntOf(m_ctx.config().mvWakRetNum), start);
}

bool SvrWakeupHandlers::WakeupClear_I(ActionValue &record)
{
    ActionValue own;
    Variant irmsId;
    QDateTime start;
    if (!deviceStart(own, record, QStringLiteral("WakeupClear"), true, irmsId, start))
        return false;
    SetIwkcResult(own, irmsId, ResultFilter::NotOkOrNone, QString(), QStringLiteral("DE"), -1, nullptr, nullptr, start);
    return false;
}

bool SvrWakeupHandlers::WakeupResult_I(ActionValue &record)
{
    ActionValue own;
    Variant irmsId;
    QDateTime given;
    if (!deviceStart(own, record, QStringLiteral("WakeupResult"), false, irmsId, given))
        return false;
    const auto &config = m_ctx.config();
    const QDateTime now = m_ctx.now();
    const QString answerStat = Ctx::attr(own, QStringLiteral("AnswerStat")).toString().trimmed();
    const QDateTime wake = StartOf(Ctx::attr(own, kDate).toString(), Ctx::attr(own, kTime).toString());
    // The call's start, the stored one once it is corrected; the row's id
    // when the statements cannot find it by that start.
    QDateTime start = wake;
    Variant foundId;
    const QString base = QStringLiteral("SELECT * FROM IWKC WHERE IWKC_ICFG_ID = :IcfgId");
    const QString room = QStringLiteral(" AND IWKC_IRMS_ID = :RoomId AND (IWKC_RESULT IS NULL OR IWKC_RESULT <> 'OK')");
    Variant params = AddSqlParam(QStringLiteral("IcfgId"), Variant(qint64(m_ctx.qorNum())), kWhole);
    params = AddSqlParam(QStringLiteral("RoomId"), Ctx::numberValue(irmsId, QStringLiteral("IRMS_ID")), kWhole, params);
    const QString atWake = QStringLiteral(" AND IWKC_START = ") + Ctx::dateTime(wake);
    const QString order = QStringLiteral(" ORDER BY IWKC_START, IWKC_ID");
    const QString key = QStringLiteral("IWKC_ID");

    QString notice;
    const QString created = QStringLiteral(", Qor5 creates an additional record in IWKC");
    const auto overwrite = [&] {
        return QStringLiteral(", IDRV_FEATURES=") + Quoted(QStringLiteral("WakFixRy"))
               + QStringLiteral(" is active --> found WakeupResult IWKC_RESULT=")
               + Quoted(m_ctx.comm().ReadField(Variant(QStringLiteral("IWKC_RESULT"))).toString().trimmed())
               + QStringLiteral(" overwrite with ") + Quoted(answerStat);
    };
    bool found = m_ctx.select(base + QStringLiteral(" AND IWKC_RETRY >= 0") + room + atWake + order, key, params);
    if (!found) {
        notice = QStringLiteral("No active WakeUp found for RoomNum=") + Quoted(Ctx::attr(own, kRoomNum).toString())
                 + QStringLiteral("/Time=") + Quoted(wake.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        if (config.mbWakFixTi) {
            const QDateTime upper = wakeMode() == 2 ? now.addSecs(180) : now.addSecs(offsetSeconds());
            found
                = m_ctx.select(base + (config.mbWakFixRy ? QString() : QStringLiteral(" AND IWKC_RETRY >= 0")) + room
                                   + QStringLiteral(" AND IWKC_START <= ") + Ctx::dateTime(upper)
                                   + QStringLiteral(" AND IWKC_START >= ") + Ctx::dateTime(retrySpanStart(now)) + order,
                               key, params);
            if (found) {
                CommMainClass &db = m_ctx.comm();
                const Variant storedStart = db.ReadField(Variant(QStringLiteral("IWKC_START")));
                const QDateTime stored = Ctx::readDateTime(storedStart);
                if (!StartFindsRow(storedStart))
                    foundId = db.ReadField(Variant(QStringLiteral("IWKC_ID")));
                if (stored.isValid() && stored != wake) {
                    start = stored;
                    Ctx::setAttr(own, kDate, Variant(YyMmDd(stored)));
                    Ctx::setAttr(own, kTime, Variant(HhNnSs(stored)));
                    notice += QStringLiteral(", IDRV_FEATURES=") + Quoted(QStringLiteral("WakFixTi"))
                              + QStringLiteral(" is active --> correction of WakeTime=")
                              + Quoted(stored.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
                }
                if (RetryOf(db.ReadField(Variant(QStringLiteral("IWKC_RETRY")))) < 0)
                    notice += overwrite();
            } else {
                notice += created;
            }
        } else if (config.mbWakFixRy) {
            found = m_ctx.select(base + room + atWake + order, key, params);
            notice += found ? overwrite() : created;
        } else {
            notice += created + QStringLiteral(" (maybe this could be fixed by IDRV_FEATURES=")
                      + Quoted(QStringLiteral("WakFixTi")) + QStringLiteral(" or ") + Quoted(QStringLiteral("WakFixRy"))
                      + u')';
        }
    }
    if (found) {
        // One retry less, at the width the row's retry already has: 32 bits
        // (all a backend with 32-bit columns holds), or 64 for a number
        // beyond them. With "WakFixRy" a finished row at the smallest retry
        // of its width is found too, and it stays finished as it is.
        const qint64 stored = RetryOf(m_ctx.comm().ReadField(Variant(QStringLiteral("IWKC_RETRY"))));
        const std::optional<qint32> narrow = CheckedFit<qint32>(stored);
        const std::optional<qint64> less
            = narrow ? std::optional<qint64>(CheckedSubtract<qint32>(*narrow, 1)) : CheckedSubtract<qint64>(stored, 1);
        qint64 retry = less.value_or(stored);
        if (answerStat == QLatin1String("OK") && retry > -1)
            retry = -1;
        // The row found may hold no result yet: it is written all the same.
        SetIwkcResult(own, irmsId, ResultFilter::NotOkOrNone, QString(), answerStat, retry, nullptr, nullptr, start,
                      foundId);
    } else {
        ActionValue set = Ctx::newRecord(QStringLiteral("Qor_Out_Action_WakeupSet"));
        CopyActionRec(own, set);
        Ctx::setAttr(set, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_WakeupSet")));
        InsertIwkc(set, irmsId, answerStat, 0, start);
        SetIwkcResult(own, irmsId, ResultFilter::Equal, answerStat, answerStat, -1, nullptr, nullptr, start);
    }
    if (!notice.isEmpty())
        m_ctx.monitor(MonMessLvl3, notice);
    return false;
}

} // namespace qor
