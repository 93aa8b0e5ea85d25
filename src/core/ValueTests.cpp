// Value tests and flag words.
#include "core/ValueTests.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

#include <cmath>

namespace qor {

bool HasValue(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null:
        return false;
    case Variant::Kind::Text:
        return !value.toString().isEmpty();
    // Error values, arrays and objects have no text form, so they end up here as having no value.
    default: {
        const auto text = value.textForm();
        return text && !text->isEmpty();
    }
    }
}

bool HasText(const Variant &value)
{
    if (!HasValue(value))
        return false;
    // The dereference relies on HasValue: when it returns true, the text form exists.
    const QString text = *value.textForm();
    for (QChar c : text) {
        // Only U+0020 is passed over, so a text holding just a tab or a line break still counts as
        // text.
        if (c != u' ')
            return true;
    }
    return false;
}

bool HasNumber(const Variant &value, bool zeroOk)
{
    // This test must come before the conversion: an empty value converts to the number 0 and would
    // otherwise pass when zeroOk is set.
    if (!HasValue(value))
        return false;
    // A date has a serial number to compare with 0, but is not numeric.
    if (value.kind() == Variant::Kind::Date)
        return false;
    const auto number = value.numericForm();
    if (!number)
        return false;
    return zeroOk || *number != 0;
}

// Returns a reference into the array's own data, not a copy, so the array must outlive the loop
// that uses it. The procedure name only fills the location of the error.
static const QList<Variant> &dimensionedElements(const Variant &array, const char *procedure)
{
    if (!array.isArray())
        throw RaisedError(System_IncompatibleType, QStringLiteral("ValueTests/%1/").arg(QLatin1String(procedure)),
                          QStringLiteral("Type mismatch"));
    if (!array.isDimensioned())
        throw RaisedError(System_SubscriptOutOfRange,
                          QStringLiteral("ValueTests/%1/").arg(QLatin1String(procedure)),
                          QStringLiteral("Subscript out of range"));
    return array.elements();
}

bool AryHasValue(const Variant &array)
{
    for (const Variant &element : dimensionedElements(array, "AryHasValue")) {
        if (element.isArray()) {
            // The inner array is read through elements(), which yields nothing for one without
            // dimensions, so unlike the outer array it does not throw. Arrays nested deeper fail
            // HasValue and are ignored.
            for (const Variant &inner : element.elements()) {
                if (HasValue(inner))
                    return true;
            }
        } else if (HasValue(element)) {
            return true;
        }
    }
    return false;
}

bool AryHasNumber(const Variant &array, bool zeroOk)
{
    for (const Variant &element : dimensionedElements(array, "AryHasNumber")) {
        if (HasNumber(element, zeroOk))
            return true;
    }
    return false;
}

Variant AryNumSum(const Variant &array)
{
    // The optional tells "no number found" from a sum of zero: 5 and -5 give a Decimal 0, while an
    // array of zeros gives the empty value.
    std::optional<Decimal> sum;
    for (const Variant &element : dimensionedElements(array, "AryNumSum")) {
        if (!HasNumber(element, false))
            continue;
        const Decimal d = *element.decimalForm();
        sum = sum ? sum->added(d) : d;
    }
    return sum ? Variant(*sum) : Variant();
}

qint32 GetAryUBound(const Variant &value)
{
    if (!value.isArray() || !value.isDimensioned())
        return -1;
    // The lower bound plays no part: three elements give 2 even when the array starts at 1. A
    // dimensioned array without elements gives -1 as well.
    return qint32(value.elements().size()) - 1;
}

qint32 SetFlag(const Variant &value, qint32 bits, bool on)
{
    qint32 word = 0;
    if (value.kind() != Variant::Kind::Date) {
        // A Boolean True converts to -1, a word with all bits set, so clearing bit 4 in it leaves
        // -5. Text "5" with bit 2 set gives 7.
        if (const auto number = value.numericForm()) {
            const std::optional<qint32> rounded = RoundToInteger<qint32>(*number);
            if (!rounded)
                throw RaisedError(System_Overflow, QStringLiteral("ValueTests/SetFlag/"), QStringLiteral("Overflow"));
            word = *rounded;
        }
    }
    return on ? (word | bits) : (word & ~bits);
}

qint32 ClearFlag(qint32 word, qint32 bits)
{
    return word & ~bits;
}

bool IsFlagSet(qint32 word, qint32 bits)
{
    // One shared bit is enough: word 4 tested with 6 is true. Testing with 0 is always false.
    return (word & bits) != 0;
}

double LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    QString number;
    // A sign counts only directly before the number; in "- 5" the blank ends the scan and the
    // result is 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        number += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            number += text[i];
        } else if (text[i] == u'.' && !point) {
            point = true;
            number += u'.';
        } else {
            break;
        }
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace qor
