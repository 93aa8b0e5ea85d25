// Kinds and conversions of the dynamic value.
#include "core/Variant.h"

#include "core/RegionalSettings.h"
#include "core/Rounding.h"

#include <cmath>

namespace qor {

namespace {
const QDate AutomationEpoch(1899, 12, 30);
// elements() hands out a reference to this list for values that are not arrays, so it has to
// outlive every call.
const QList<Variant> NoElements;
} // namespace

// The day count becomes the whole part and the time of day the fraction: 29 December 1899, 06:00,
// gives -1.25, not -0.75.
double DateTimeToAutomationDate(const QDateTime &dateTime)
{
    const qint64 days = AutomationEpoch.daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts away from zero as well.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime AutomationDateToDateTime(double automationDate)
{
    // Far beyond any calendar (a billion days): no date, rather than a day
    // count no integer holds.
    if (!(std::fabs(automationDate) <= 1e9))
        return QDateTime();
    const double whole = std::trunc(automationDate);
    const double fraction = std::fabs(automationDate - whole);
    // The fraction is taken as an absolute value, so the time of day runs forward before the epoch
    // too: -1.25 is 06:00 on the day before it.
    qint64 ms = std::llround(fraction * 86400000.0);
    // The range check above ensures that the day count fits, so the result can be dereferenced.
    qint64 days = *TruncateToInteger<qint64>(automationDate);
    // Rounding to milliseconds can reach a full day: 1.9999999999 rounds to 86400000 ms and
    // becomes midnight of day 2. For negative dates the carry goes away from zero, as the day
    // count does.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += automationDate >= 0 ? 1 : -1;
    }
    return QDateTime(AutomationEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// The kind and the type held in m_data must match in every constructor and factory, because the
// readers pick the std::get type by kind. Integer, Currency and Error share qint64, and Double and
// Date share double, so only the kind tells those apart.
Variant::Variant(bool value) : m_kind(Kind::Boolean), m_data(value) {}
Variant::Variant(int value) : m_kind(Kind::Integer), m_data(qint64(value)) {}
Variant::Variant(qint64 value) : m_kind(Kind::Integer), m_data(value) {}
Variant::Variant(double value) : m_kind(Kind::Double), m_data(value) {}
Variant::Variant(const QString &value) : m_kind(Kind::Text), m_data(value) {}
Variant::Variant(const char16_t *value) : m_kind(Kind::Text), m_data(QString::fromUtf16(value)) {}
Variant::Variant(const char *utf8) : m_kind(Kind::Text), m_data(QString::fromUtf8(utf8)) {}
Variant::Variant(const Decimal &value) : m_kind(Kind::Decimal), m_data(value) {}

// The storage stays the same as in an empty value; the kind alone makes it null.
Variant Variant::null()
{
    Variant v;
    v.m_kind = Kind::Null;
    return v;
}

// Takes the amount already scaled: 12.5 is passed as 125000.
Variant Variant::currency(qint64 tenThousandths)
{
    Variant v;
    v.m_kind = Kind::Currency;
    v.m_data = tenThousandths;
    return v;
}

Variant Variant::date(double automationDate)
{
    Variant v;
    v.m_kind = Kind::Date;
    v.m_data = automationDate;
    return v;
}

Variant Variant::fromDateTime(const QDateTime &dateTime)
{
    return date(DateTimeToAutomationDate(dateTime));
}

Variant Variant::error(qint32 code)
{
    Variant v;
    v.m_kind = Kind::Error;
    v.m_data = qint64(code);
    return v;
}

Variant Variant::array(const QList<Variant> &elements, int lowerBound)
{
    Variant v;
    v.m_kind = Kind::Array;
    // The elements sit behind a shared pointer, so copies of this Variant share them until one
    // asks for write access through elementsRef.
    v.m_data = std::make_shared<ArrayData>(ArrayData{elements, lowerBound, true});
    return v;
}

Variant Variant::undimensionedArray()
{
    Variant v;
    v.m_kind = Kind::Array;
    v.m_data = std::make_shared<ArrayData>(ArrayData{{}, 0, false});
    return v;
}

Variant Variant::object(QObject *object)
{
    Variant v;
    v.m_kind = Kind::Object;
    // QPointer does not own the object and turns null when the object is destroyed.
    v.m_data = QPointer<QObject>(object);
    return v;
}

bool Variant::isNumber() const
{
    return m_kind == Kind::Integer || m_kind == Kind::Double || m_kind == Kind::Currency
        || m_kind == Kind::Decimal;
}

static QString currencyText(qint64 value, const RegionalSettings &rs)
{
    const bool negative = value < 0;
    // Negating as unsigned also works for the smallest qint64, whose magnitude has no signed
    // counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString text = QString::number(magnitude / 10000);
    quint64 fraction = magnitude % 10000;
    if (fraction != 0) {
        // Padding to four digits keeps leading zeros: 120500 splits into 12 and 500, which becomes
        // "0500" and then, without its trailing zeros, "05", giving "12.05".
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QChar(u'0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += rs.decimalSeparator + digits;
    }
    return negative ? QStringLiteral("-") + text : text;
}

std::optional<QString> Variant::textForm() const
{
    // Text is by far the most common kind on the road: it needs no regional
    // settings.
    if (m_kind == Kind::Text)
        return std::get<QString>(m_data);
    const RegionalSettings &rs = RegionalSettings::current();
    switch (m_kind) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return std::get<QString>(m_data);
    case Kind::Boolean:
        return std::get<bool>(m_data) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer:
        return QString::number(std::get<qint64>(m_data));
    case Kind::Double:
        return rs.numberText(std::get<double>(m_data));
    case Kind::Currency:
        return currencyText(std::get<qint64>(m_data), rs);
    case Kind::Decimal: {
        QString t = std::get<Decimal>(m_data).toPlainText();
        if (rs.decimalSeparator != QStringLiteral("."))
            t.replace(u'.', rs.decimalSeparator);
        return t;
    }
    case Kind::Date: {
        // A date without time shows the date only, a time without date the
        // time only.
        const double d = std::get<double>(m_data);
        const QDateTime dt = AutomationDateToDateTime(d);
        // The date part is judged by the stored number: 0.5 is noon with no date and shows only
        // the time. Exactly 0 has neither part and falls through to the date format, as 30
        // December 1899.
        const bool hasDate = std::trunc(d) != 0;
        const bool hasTime = dt.time().msecsSinceStartOfDay() != 0;
        if (hasDate && hasTime)
            return dt.toString(rs.shortDateFormat + u' ' + rs.timeFormat);
        if (hasTime)
            return dt.time().toString(rs.timeFormat);
        return dt.date().toString(rs.shortDateFormat);
    }
    case Kind::Null:
    case Kind::Error:
    case Kind::Array:
    case Kind::Object:
        break;
    }
    // No text form is different from an empty text: HasValue tests for the missing one, while
    // toString turns it into a zero-length text.
    return std::nullopt;
}

std::optional<double> Variant::numericForm() const
{
    switch (m_kind) {
    case Kind::Empty:
        return 0.0;
    case Kind::Boolean:
        return std::get<bool>(m_data) ? -1.0 : 0.0;
    case Kind::Integer:
        return double(std::get<qint64>(m_data));
    case Kind::Double:
        return std::get<double>(m_data);
    case Kind::Currency:
        return std::get<qint64>(m_data) / 10000.0;
    case Kind::Decimal:
        return std::get<Decimal>(m_data).toDouble();
    case Kind::Text:
        return RegionalSettings::current().readNumber(std::get<QString>(m_data));
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> Variant::decimalForm() const
{
    // Integers and currency amounts do not pass through double here, which would lose digits
    // beyond 2^53. Double and Text do go through numericForm, so a number in a text has the
    // precision of a double.
    switch (m_kind) {
    case Kind::Empty:
        return Decimal();
    case Kind::Boolean:
        return Decimal::fromInt64(std::get<bool>(m_data) ? -1 : 0);
    case Kind::Integer:
        return Decimal::fromInt64(std::get<qint64>(m_data));
    case Kind::Currency: {
        // Uses default regional settings rather than the current ones, so the user's decimal
        // separator cannot affect the parsing.
        const auto d = Decimal::fromPlainText(currencyText(std::get<qint64>(m_data), RegionalSettings()));
        return d;
    }
    case Kind::Decimal:
        return std::get<Decimal>(m_data);
    case Kind::Double:
    case Kind::Text: {
        const auto n = numericForm();
        if (!n)
            return std::nullopt;
        return Decimal::fromDouble(*n);
    }
    default:
        return std::nullopt;
    }
}

QString Variant::toString() const
{
    if (m_kind == Kind::Text)
        return std::get<QString>(m_data);
    return textForm().value_or(QString());
}

bool Variant::boolValue() const
{
    if (m_kind == Kind::Boolean)
        return std::get<bool>(m_data);
    // A numeric reading goes first, so the text "0" is false and "-1" true. Only a text that is no
    // number is compared with "True"; other texts, dates, null, errors, arrays and objects give
    // false.
    const auto n = numericForm();
    if (n)
        return *n != 0;
    if (m_kind == Kind::Text) {
        const QString t = std::get<QString>(m_data).trimmed();
        return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

qint64 Variant::integerValue() const
{
    if (m_kind == Kind::Integer)
        return std::get<qint64>(m_data);
    const auto n = numericForm();
    // A number beyond 64 bits takes the nearest end, so that a range test
    // after this one still finds it too large.
    return n ? RoundToIntegerWithin<qint64>(*n).value_or(0) : 0;
}

double Variant::doubleValue() const
{
    // Date needs its own place here because numericForm refuses dates; the result is the
    // automation date itself.
    if (m_kind == Kind::Double || m_kind == Kind::Date)
        return std::get<double>(m_data);
    return numericForm().value_or(0.0);
}

qint64 Variant::currencyValue() const
{
    // A stored amount is returned unscaled and exact. Other kinds go through double and are scaled
    // by 10000, so 1.23 gives 12300.
    if (m_kind == Kind::Currency)
        return std::get<qint64>(m_data);
    return RoundToIntegerWithin<qint64>(numericForm().value_or(0.0) * 10000.0).value_or(0);
}

Decimal Variant::decimalValue() const
{
    return decimalForm().value_or(Decimal());
}

qint32 Variant::errorValue() const
{
    // 0 also comes back for an error created with code 0, so kind() must be asked to tell them
    // apart.
    return m_kind == Kind::Error ? qint32(std::get<qint64>(m_data)) : 0;
}

QDateTime Variant::toDateTime() const
{
    return m_kind == Kind::Date ? AutomationDateToDateTime(std::get<double>(m_data)) : QDateTime();
}

QObject *Variant::objectValue() const
{
    // Null can mean three things: not an object, an object value holding none, or an object since
    // destroyed.
    return m_kind == Kind::Object ? std::get<QPointer<QObject>>(m_data).data() : nullptr;
}

bool Variant::isDimensioned() const
{
    return m_kind == Kind::Array && std::get<std::shared_ptr<ArrayData>>(m_data)->dimensioned;
}

int Variant::lowerBound() const
{
    return m_kind == Kind::Array ? std::get<std::shared_ptr<ArrayData>>(m_data)->lowerBound : 0;
}

// The reference points into the shared array data and is good only while that data lives;
// assigning to the Variant may end it.
const QList<Variant> &Variant::elements() const
{
    if (m_kind != Kind::Array)
        return NoElements;
    return std::get<std::shared_ptr<ArrayData>>(m_data)->elements;
}

QList<Variant> &Variant::elementsRef()
{
    // Asking a value of another kind for write access turns it into an empty array, and its former
    // value is lost.
    if (m_kind != Kind::Array)
        *this = array({});
    auto &data = std::get<std::shared_ptr<ArrayData>>(m_data);
    // Separates this Variant from its copies before the caller writes, or the change would show in
    // them too. Nested arrays are still shared after this copy and separate only when elementsRef
    // is called on them.
    if (data.use_count() > 1)
        data = std::make_shared<ArrayData>(*data);
    // Write access alone makes the array dimensioned, even if the caller adds nothing.
    data->dimensioned = true;
    return data->elements;
}

bool Variant::operator==(const Variant &other) const
{
    // No conversion takes place: Integer 1 and Double 1.0 are unequal. The check also keeps apart
    // kinds with the same storage, such as Integer 10000 and a currency amount of 1.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty:
    // Null equals null here, unlike in database comparisons.
    case Kind::Null:
        return true;
    case Kind::Array: {
        // Compares contents rather than pointers, so arrays built separately can be equal; nested
        // arrays are compared the same way through their own operator==.
        const auto &a = *std::get<std::shared_ptr<ArrayData>>(m_data);
        const auto &b = *std::get<std::shared_ptr<ArrayData>>(other.m_data);
        return a.dimensioned == b.dimensioned && a.lowerBound == b.lowerBound && a.elements == b.elements;
    }
    case Kind::Object:
        return objectValue() == other.objectValue();
    default:
        return m_data == other.m_data;
    }
}

} // namespace qor
