// The dialect's functions on SQLite.
#include "sqlite/SqliteFunctions.h"

#include "core/EventLoop.h"
#include "core/Rounding.h"
#include "core/Variant.h"

#include <QDateTime>
#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace qor {

namespace {

// Gives SQLite the dialect's functions for dates, numbers and session values.
// RegisterSqliteFunctions enters them on a connection together with the session pointer, through
// which setHotelId stores the value that sysContext reads; the session therefore has to outlive
// their use. Dates pass through SQL as automation dates, that is, doubles counting days.
// FormatOracleDate and ParseOracleDate convert these to and from text and share one token table,
// so both understand the same formats.
struct FormatToken
{
    const char *name;
    // The digits written, padded with zeros, and the most digits read. It differs from the name's
    // length for HH24, which has four letters and two digits.
    int width;
};

// Longest first, so that HH24 wins over HH and YYYY over YY.
constexpr FormatToken Tokens[] = {{"YYYY", 4}, {"HH24", 2}, {"YY", 2}, {"MM", 2}, {"DD", 2},
                                  {"HH", 2},   {"MI", 2},   {"SS", 2}};

// Finds the token starting at i regardless of case, or null for a literal character. Near the end
// of the format mid() returns fewer characters, which simply do not match.
const FormatToken *tokenAt(const QString &format, qsizetype i)
{
    for (const FormatToken &t : Tokens) {
        const QLatin1String name(t.name);
        if (format.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// SQL NULL becomes an empty text, so callers that must tell the two apart test isNull first.
QString argText(sqlite3_value *value)
{
    const unsigned char *text = sqlite3_value_text(value);
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

bool isNull(sqlite3_value *value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is destroyed
    // on return.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString numberText(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(value));
    const double d = sqlite3_value_double(value);
    // Whole values are written without fraction or exponent, so 3.0 gives "3" while 2.5 stays
    // "2.5". From 1e15 on the general form below is used.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        if (const std::optional<qint64> whole = TruncateToInteger<qint64>(d))
            return QString::number(*whole);
    return QString::number(d, 'g', 15);
}

// The embedded database has no clock of its own: its now is the program's,
// so that what the handlers compare with SYSDATE and what they compute from
// their own clock are one time (and a test's virtual clock moves both).
void sysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    QDateTime now = EventLoop::current().now();
    // Drops the milliseconds, so SYSDATE is a whole second like the dates that toDate reads.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sqlite3_result_double(ctx, DateTimeToAutomationDate(now));
}

void toDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A number is taken as an automation date already and passes through; the format is then
    // ignored.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const QString format = argc > 1 ? argText(argv[1]) : QStringLiteral("DD.MM.YYYY HH24:MI:SS");
    const std::optional<double> date = ParseOracleDate(argText(argv[0]), format);
    if (!date) {
        // Ends the statement with an error instead of yielding NULL; the -1 lets SQLite find the
        // length of the message itself.
        sqlite3_result_error(ctx, "TO_DATE: the text does not match the format", -1);
        return;
    }
    sqlite3_result_double(ctx, *date);
}

void toChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int type = sqlite3_value_type(argv[0]);
    // A number with a format is written as a date. With no format, or a NULL one, it is written as
    // a plain number below.
    if (argc > 1 && !isNull(argv[1]) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        resultText(ctx, FormatOracleDate(sqlite3_value_double(argv[0]), argText(argv[1])));
        return;
    }
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
        resultText(ctx, numberText(argv[0]));
    else
        resultText(ctx, argText(argv[0]));
}

void toNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // Hands the value back with its type, so an integer stays an integer.
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = argText(argv[0]).trimmed();
    // Blank text counts as NULL here, not as an invalid number.
    if (type == SQLITE_NULL || text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    bool ok = false;
    // Tried before the double so that long integers stay exact: "9007199254740993" would lose its
    // last digit as a double. "12.5" fails here and is read below.
    const qint64 whole = text.toLongLong(&ok);
    if (ok) {
        sqlite3_result_int64(ctx, whole);
        return;
    }
    const double d = text.toDouble(&ok);
    if (!ok) {
        sqlite3_result_error(ctx, "TO_NUMBER: invalid number", -1);
        return;
    }
    sqlite3_result_double(ctx, d);
}

void trunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // An integer is its own whole part; through a double it would lose its
    // last digits beyond 2^53.
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    const double value = sqlite3_value_double(argv[0]);
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        // A date to the start of its day, month, year, hour or minute.
        const QString unit = argText(argv[1]).toUpper();
        QDateTime dt = AutomationDateToDateTime(value);
        QDate d = dt.date();
        // Midnight is the default, so "DD" and any unit not named below give the start of the day.
        QTime t(0, 0);
        if (unit == QStringLiteral("MM") || unit == QStringLiteral("MONTH"))
            d = QDate(d.year(), d.month(), 1);
        else if (unit == QStringLiteral("YYYY") || unit == QStringLiteral("YEAR"))
            d = QDate(d.year(), 1, 1);
        else if (unit == QStringLiteral("HH") || unit == QStringLiteral("HH24"))
            t = QTime(dt.time().hour(), 0);
        else if (unit == QStringLiteral("MI"))
            t = QTime(dt.time().hour(), dt.time().minute());
        sqlite3_result_double(ctx, DateTimeToAutomationDate(QDateTime(d, t)));
        return;
    }
    const int digits = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    // With 2 digits 12.349 becomes 1234.9, is cut to 1234 and gives 12.34. With -2 digits 1278
    // becomes 12.78, is cut to 12 and gives 1200.
    const double scale = std::pow(10.0, digits);
    const double result = std::trunc(value * scale) / scale;
    const std::optional<qint64> whole = TruncateToInteger<qint64>(result);
    // Without decimals the result is returned as an integer, but only below 9e15, where a double
    // still holds each whole number exactly.
    if (digits <= 0 && std::fabs(result) < 9e15 && whole)
        sqlite3_result_int64(ctx, *whole);
    else
        sqlite3_result_double(ctx, result);
}

void addMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime dt = AutomationDateToDateTime(sqlite3_value_double(argv[0]));
    // Qt moves a day the target month lacks to that month's last day, so 31 January plus one month
    // gives 28 or 29 February. The time of day is kept.
    sqlite3_result_double(ctx, DateTimeToAutomationDate(dt.addMonths(sqlite3_value_int(argv[1]))));
}

void sign(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const double v = sqlite3_value_double(argv[0]);
    sqlite3_result_int(ctx, v > 0 ? 1 : (v < 0 ? -1 : 0));
}

// The result takes the sign of the dividend, so MOD(-7, 3) is -1.
void mod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const qint64 b = sqlite3_value_int64(argv[1]);
        // A zero divisor returns the dividend, so MOD(7, 0) is 7; the test also keeps the integer
        // division by zero from happening.
        sqlite3_result_int64(ctx, b == 0 ? sqlite3_value_int64(argv[0]) : sqlite3_value_int64(argv[0]) % b);
        return;
    }
    const double b = sqlite3_value_double(argv[1]);
    const double a = sqlite3_value_double(argv[0]);
    // The same rule for fractions: MOD(7.5, 2) gives 1.5.
    sqlite3_result_double(ctx, b == 0 ? a : std::fmod(a, b));
}

void sysContext(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *session = static_cast<SqliteSession *>(sqlite3_user_data(ctx));
    // Upper case makes the lookup independent of the caller's spelling: 'ht_ctx' and 'hotel_id'
    // form HT_CTX.HOTEL_ID, the key that setHotelId writes.
    const QString key = (argText(argv[0]) + u'.' + argText(argv[1])).toUpper();
    const auto it = session->context.constFind(key);
    // A value never set and one set to empty text both read as NULL.
    if (it == session->context.constEnd() || it->isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, *it);
}

void setHotelId(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *session = static_cast<SqliteSession *>(sqlite3_user_data(ctx));
    // A NULL argument is stored as empty text, which sysContext reports as NULL again.
    session->context.insert(QStringLiteral("HT_CTX.HOTEL_ID"), argText(argv[0]));
    sqlite3_result_null(ctx);
}

} // namespace

QString FormatOracleDate(double automationDate, const QString &format)
{
    const QDateTime dt = AutomationDateToDateTime(automationDate);
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const FormatToken *t = tokenAt(format, i);
        if (!t) {
            // Characters that start no token, such as dots and colons, are copied as they are.
            out += format.at(i++);
            continue;
        }
        const QLatin1String name(t->name);
        // HH counts on the twelve-hour clock: 15 o'clock gives 03, and both midnight and noon give
        // 12. HH24 keeps 15.
        int value = 0;
        if (name == QLatin1String("YYYY"))
            value = dt.date().year();
        else if (name == QLatin1String("YY"))
            value = dt.date().year() % 100;
        else if (name == QLatin1String("MM"))
            value = dt.date().month();
        else if (name == QLatin1String("DD"))
            value = dt.date().day();
        else if (name == QLatin1String("HH24"))
            value = dt.time().hour();
        else if (name == QLatin1String("HH"))
            value = dt.time().hour() % 12 == 0 ? 12 : dt.time().hour() % 12;
        else if (name == QLatin1String("MI"))
            value = dt.time().minute();
        else
            value = dt.time().second();
        // Pads with zeros to the token's width, so March under MM becomes "03".
        out += QStringLiteral("%1").arg(value, t->width, 10, QLatin1Char('0'));
        // Advances by the token's letters, not its digits, or the "24" of HH24 would be copied as
        // text.
        i += name.size();
    }
    return out;
}

std::optional<double> ParseOracleDate(const QString &text, const QString &format)
{
    // Fields the format does not name keep these values. The date is day zero of automation dates,
    // so "12:00" read with HH24:MI gives 0.5.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    bool haveDate = false;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < format.size();) {
        const FormatToken *t = tokenAt(format, i);
        if (!t) {
            // Any punctuation or space in the text may stand for a literal of the format, so
            // "01/02/2024" fits DD.MM.YYYY. A text that ends too early does not fit.
            if (pos >= text.size() || (text.at(pos) != format.at(i) && !(text.at(pos).isPunct() || text.at(pos).isSpace())))
                return std::nullopt;
            ++pos;
            ++i;
            continue;
        }
        const QLatin1String name(t->name);
        qsizetype end = pos;
        // Reads at most the token's width, which lets "05032024" split under DDMMYYYY, and accepts
        // fewer digits, as in "5.3.2024".
        while (end < text.size() && end - pos < t->width && text.at(end).isDigit())
            ++end;
        // A field without a single digit means the text does not fit.
        if (end == pos)
            return std::nullopt;
        const int value = text.mid(pos, end - pos).toInt();
        pos = end;
        i += name.size();
        if (name == QLatin1String("YYYY")) {
            year = value;
            haveDate = true;
        } else if (name == QLatin1String("YY")) {
            // Two-digit years belong to this century: 24 becomes 2024.
            year = 2000 + value;
            haveDate = true;
        } else if (name == QLatin1String("MM")) {
            month = value;
        } else if (name == QLatin1String("DD")) {
            day = value;
        } else if (name == QLatin1String("HH24") || name == QLatin1String("HH")) {
            hour = value;
        } else if (name == QLatin1String("MI")) {
            minute = value;
        } else {
            second = value;
        }
    }
    // Spaces after the last field are accepted; anything else left over rejects the text.
    if (pos != text.trimmed().size() && text.mid(pos).trimmed().size() > 0)
        return std::nullopt;
    Q_UNUSED(haveDate);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Catches values that fit the format but not the calendar or clock, such as 31 February or
    // hour 25.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return DateTimeToAutomationDate(QDateTime(date, time));
}

bool RegisterSqliteFunctions(sqlite3 *db, SqliteSession *session)
{
    struct Entry
    {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
        // True lets SQLite reuse a result for equal arguments. It has to be false for functions
        // that depend on the clock or the session, or change the session.
        bool deterministic;
    };
    // SQLite tells functions apart by name and number of arguments, so a function with an optional
    // argument needs one entry for each form.
    const Entry entries[] = {
        {"SYSDATE", 0, sysdate, false},       {"TO_DATE", 1, toDate, true},     {"TO_DATE", 2, toDate, true},
        {"TO_CHAR", 1, toChar, true},         {"TO_CHAR", 2, toChar, true},     {"TO_NUMBER", 1, toNumber, true},
        {"TRUNC", 1, trunc, true},            {"TRUNC", 2, trunc, true},        {"ADD_MONTHS", 2, addMonths, true},
        {"SIGN", 1, sign, true},              {"MOD", 2, mod, true},            {"SYS_CONTEXT", 2, sysContext, false},
        {"SEC_CTX_SET_HOTEL_ID", 1, setHotelId, false},
    };
    for (const Entry &e : entries) {
        const int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The session pointer becomes the user data that sysContext and setHotelId fetch. The
        // first failure ends the registration, and entries made before it stay on the connection.
        if (sqlite3_create_function(db, e.name, e.args, flags, session, e.fn, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace qor
