// The dynamic value that records, documents, the configuration and the
// database hand around: empty, null, Boolean, number, date, text, error value,
// array or object. Empty and null differ: an attribute that does not exist
// reads as null, a member that has nothing to return gives empty.
#pragma once

#include "core/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace qor {

class Variant
{
public:
    enum class Kind : quint8 {
        Empty,
        Null,
        Boolean,
        Integer,  // 64-bit integer
        Double,
        Currency, // fixed-point amount in ten-thousandths
        Decimal,
        Date,     // automation date: days since 30 December 1899, local time
        Text,
        Error,    // an error value, such as an optional argument not passed
        Array,    // one dimension; elements may themselves hold arrays
        Object,   // a reference to an object, possibly none
    };

    // The error code of an optional argument that was not passed.
    static constexpr qint32 ParamNotFound = qint32(0x80020004u);

    Variant() = default;
    Variant(bool value);
    Variant(int value);
    Variant(qint64 value);
    Variant(double value);
    Variant(const QString &value);
    Variant(const char16_t *value);
    // UTF-8 text. Without it a string literal would silently become a Boolean.
    Variant(const char *utf8);
    Variant(const Decimal &value);

    static Variant null();
    static Variant currency(qint64 tenThousandths);
    static Variant date(double automationDate);
    static Variant fromDateTime(const QDateTime &dateTime);
    static Variant error(qint32 code = ParamNotFound);
    static Variant array(const QList<Variant> &elements, int lowerBound = 0);
    // An array variable that was declared but never given a size.
    static Variant undimensionedArray();
    static Variant object(QObject *object);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isArray() const { return m_kind == Kind::Array; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isObject() const { return m_kind == Kind::Object; }
    // Integer, Double, Currency or Decimal.
    bool isNumber() const;

    // The text form: a text unchanged, a number by the regional settings, a
    // Boolean as "True"/"False", a date by the short date and time formats,
    // empty as the zero-length text. Null, error values, arrays and objects
    // have none.
    std::optional<QString> textForm() const;
    // The numeric form: numbers as they are, a Boolean as -1 or 0, empty as
    // 0, a text that reads as a number by the regional settings. A date,
    // null, an error value, an array or an object has none.
    std::optional<double> numericForm() const;
    // The same as an exact decimal; overflow throws.
    std::optional<Decimal> decimalForm() const;

    // The text form, or the zero-length text where there is none.
    QString toString() const;

    bool boolValue() const;
    qint64 integerValue() const;
    double doubleValue() const;  // Double and Date
    qint64 currencyValue() const;
    Decimal decimalValue() const;
    qint32 errorValue() const;
    QDateTime toDateTime() const;
    QObject *objectValue() const;

    // Arrays. elements() is empty for an undimensioned array.
    bool isDimensioned() const;
    int lowerBound() const;
    const QList<Variant> &elements() const;
    // Write access; copies the elements first when they are shared.
    QList<Variant> &elementsRef();

    bool operator==(const Variant &other) const;

private:
    struct ArrayData
    {
        QList<Variant> elements;
        int lowerBound = 0;
        bool dimensioned = true;
    };
    using Storage = std::variant<std::monostate, bool, qint64, double, Decimal, QString,
                                 std::shared_ptr<ArrayData>, QPointer<QObject>>;

    Kind m_kind = Kind::Empty;
    Storage m_data;
};

// Conversions between automation dates and local date-times; a date beyond
// a billion days, or NaN, gives no date-time (an invalid one).
double DateTimeToAutomationDate(const QDateTime &dateTime);
QDateTime AutomationDateToDateTime(double automationDate);

} // namespace qor
