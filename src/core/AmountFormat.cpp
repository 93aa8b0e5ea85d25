// Number and amount conversions. Amounts are carried as exact decimal digits
// wherever they come from text, so that no binary rounding changes a digit of
// a money amount on its way through a picture or into minor units.
#include "core/AmountFormat.h"

#include "core/CheckedArithmetic.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QList>
#include <cmath>
#include <limits>

namespace qor {

namespace {

// A decimal number as its digits: integer digits without leading zeros
// (empty for zero) and fraction digits (trailing zeros allowed).
struct ExactNumber
{
    bool negative = false;
    QString intDigits;
    QString fracDigits;

    // Plain C form: optional "-", digits, optional "." and digits, optional
    // "e", sign and digits.
    static std::optional<ExactNumber> fromPlain(QStringView plain);
    // A double through its 15 significant digits, as automation conversions do.
    static std::optional<ExactNumber> fromDouble(double value);
    static ExactNumber fromTenThousandths(qint64 value);
    // Numbers of every kind and numeric text.
    static std::optional<ExactNumber> fromVariant(const Variant &value);

    bool isZero() const;
    // Rounded to n decimals (n >= 0), halves away from zero.
    ExactNumber roundedAway(int n) const;
    // Ten-thousandths rounded half to even, nothing when out of range.
    std::optional<qint64> toTenThousandths() const;
    // Drops leading integer zeros and the sign of zero.
    void normalise();

private:
    // Adds one unit at the last of n fraction digits.
    void incrementAt(int n);
};

// Beyond this many places on either side of the point every amount and
// picture overflows (or rounds to zero) alike; no string of zeros grows
// with a text's exponent past it.
constexpr qint64 kMaxPlaces = 400;

std::optional<ExactNumber> ExactNumber::fromPlain(QStringView plain)
{
    const std::optional<NumberText> text = NumberText::read(plain);
    if (!text)
        return std::nullopt;
    ExactNumber x;
    x.negative = text->isNegative();
    const QString digits = QString::fromStdString(text->digits());
    const qint64 point = text->point();
    if (point > kMaxPlaces || point < -kMaxPlaces)
        return std::nullopt;
    if (point <= 0) {
        x.fracDigits = QString(-point, u'0') + digits;
    } else if (point < digits.size()) {
        x.intDigits = digits.first(point);
        x.fracDigits = digits.sliced(point);
    } else {
        x.intDigits = digits + QString(point - digits.size(), u'0');
    }
    x.normalise();
    return x;
}

std::optional<ExactNumber> ExactNumber::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return fromPlain(QString::number(value, 'g', 15));
}

ExactNumber ExactNumber::fromTenThousandths(qint64 value)
{
    ExactNumber x;
    x.negative = value < 0;
    const quint64 magnitude = x.negative ? quint64(0) - quint64(value) : quint64(value);
    x.intDigits = QString::number(magnitude / 10000);
    x.fracDigits = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QChar(u'0'));
    x.normalise();
    return x;
}

std::optional<ExactNumber> ExactNumber::fromVariant(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Text: {
        const auto plain = RegionalSettings::current().plainNumber(value.toString());
        if (!plain)
            return std::nullopt;
        return fromPlain(*plain);
    }
    case Variant::Kind::Integer:
        return fromPlain(QString::number(value.integerValue()));
    case Variant::Kind::Currency:
        return fromTenThousandths(value.currencyValue());
    case Variant::Kind::Decimal:
        return fromPlain(value.decimalValue().toPlainText());
    case Variant::Kind::Boolean:
    case Variant::Kind::Double: {
        const auto n = value.numericForm();
        if (!n)
            return std::nullopt;
        return fromDouble(*n);
    }
    default:
        return std::nullopt;
    }
}

bool ExactNumber::isZero() const
{
    for (QChar c : intDigits + fracDigits) {
        if (c != u'0')
            return false;
    }
    return true;
}

void ExactNumber::normalise()
{
    qsizetype lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == u'0')
        ++lead;
    intDigits.remove(0, lead);
    if (isZero())
        negative = false;
}

void ExactNumber::incrementAt(int n)
{
    QString all = intDigits + fracDigits.left(n);
    qsizetype i = all.size() - 1;
    for (; i >= 0; --i) {
        if (all[i] == u'9') {
            all[i] = u'0';
        } else {
            all[i] = QChar(char16_t(all[i].unicode() + 1));
            break;
        }
    }
    if (i < 0)
        all.prepend(u'1');
    intDigits = all.left(all.size() - n);
    fracDigits = all.right(n);
}

ExactNumber ExactNumber::roundedAway(int n) const
{
    ExactNumber x = *this;
    if (x.fracDigits.size() <= n) {
        x.fracDigits += QString(n - x.fracDigits.size(), u'0');
        return x;
    }
    const bool up = x.fracDigits[n] >= u'5';
    x.fracDigits.truncate(n);
    if (up)
        x.incrementAt(n);
    x.normalise();
    return x;
}

std::optional<qint64> ExactNumber::toTenThousandths() const
{
    ExactNumber x = *this;
    bool up = false;
    if (x.fracDigits.size() > 4) {
        const QStringView dropped = QStringView(x.fracDigits).sliced(4);
        if (dropped[0] > u'5') {
            up = true;
        } else if (dropped[0] == u'5') {
            bool beyondHalf = false;
            for (QChar c : dropped.sliced(1))
                beyondHalf = beyondHalf || c != u'0';
            const QString kept = x.intDigits + x.fracDigits.left(4);
            const bool lastOdd = !kept.isEmpty() && (kept.back().unicode() - u'0') % 2 == 1;
            up = beyondHalf || lastOdd;
        }
        x.fracDigits.truncate(4);
    } else {
        x.fracDigits += QString(4 - x.fracDigits.size(), u'0');
    }
    if (up)
        x.incrementAt(4);
    x.normalise();
    const QString all = x.intDigits + x.fracDigits;
    if (all.size() > 19)
        return std::nullopt;
    bool ok = false;
    const quint64 magnitude = all.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (x.negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    return x.negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

// ---- Pictures ----

struct PictureToken
{
    enum Type : quint8 { Required, Optional, Literal } type;
    QString text; // for literals
};

struct PictureSection
{
    QList<PictureToken> integerPart;
    QList<PictureToken> fractionPart;
    bool hasPoint = false;
    bool grouping = false;
    bool percent = false;
};

// Splits a picture at the ";" that are not quoted or escaped.
QStringList splitSections(const QString &picture)
{
    QStringList sections(1);
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < picture.size()) {
            sections.back() += c;
            sections.back() += picture[++i];
            continue;
        }
        if (!quoted && c == u';') {
            sections.append(QString());
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

PictureSection parseSection(const QString &section)
{
    PictureSection s;
    auto part = [&s]() -> QList<PictureToken> & { return s.hasPoint ? s.fractionPart : s.integerPart; };
    auto literal = [&](const QString &text) { part().append({PictureToken::Literal, text}); };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0') {
            part().append({PictureToken::Required, QString()});
        } else if (c == u'#') {
            part().append({PictureToken::Optional, QString()});
        } else if (c == u'.' && !s.hasPoint) {
            s.hasPoint = true;
        } else if (c == u',') {
            if (!s.hasPoint)
                s.grouping = true;
        } else if (c == u'%') {
            s.percent = true;
            literal(QStringLiteral("%"));
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal(QString(section[++i]));
        } else if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            literal(section.mid(i + 1, stop - i - 1));
            i = stop;
        } else {
            literal(QString(c));
        }
    }
    return s;
}

int placeholderCount(const QList<PictureToken> &tokens)
{
    int n = 0;
    for (const PictureToken &t : tokens)
        n += t.type != PictureToken::Literal ? 1 : 0;
    return n;
}

QString applySection(const PictureSection &s, ExactNumber x, bool withSign)
{
    const RegionalSettings &rs = RegionalSettings::current();
    if (s.percent) {
        x.fracDigits += QStringLiteral("00");
        x.intDigits += x.fracDigits.left(2);
        x.fracDigits.remove(0, 2);
        x.normalise();
    }
    const int fractionPlaces = placeholderCount(s.fractionPart);
    const ExactNumber r = x.roundedAway(fractionPlaces);

    // Integer part, filled from the right; the leftmost placeholder takes all
    // digits that are left.
    int minimum = 0;
    int leftmost = -1;
    for (int i = 0; i < s.integerPart.size(); ++i) {
        if (s.integerPart[i].type == PictureToken::Literal)
            continue;
        if (leftmost < 0)
            leftmost = i;
        if (s.integerPart[i].type == PictureToken::Required && minimum == 0)
            minimum = placeholderCount(s.integerPart.mid(i));
    }
    QString digits = r.intDigits;
    if (digits.size() < minimum)
        digits.prepend(QString(minimum - digits.size(), u'0'));
    QString integerText;
    qsizetype left = digits.size();
    int written = 0;
    auto writeDigit = [&] {
        if (s.grouping && written > 0 && written % 3 == 0)
            integerText.prepend(rs.groupSeparator);
        integerText.prepend(digits[--left]);
        ++written;
    };
    for (int i = int(s.integerPart.size()) - 1; i >= 0; --i) {
        const PictureToken &t = s.integerPart[i];
        if (t.type == PictureToken::Literal) {
            integerText.prepend(t.text);
        } else if (i == leftmost) {
            while (left > 0)
                writeDigit();
        } else if (left > 0) {
            writeDigit();
        }
    }

    // Fraction part: trailing optional places drop their zeros.
    QList<PictureToken::Type> places;
    for (const PictureToken &t : s.fractionPart) {
        if (t.type != PictureToken::Literal)
            places.append(t.type);
    }
    int kept = fractionPlaces;
    while (kept > 0 && places[kept - 1] == PictureToken::Optional && r.fracDigits[kept - 1] == u'0')
        --kept;
    QString fractionText;
    int place = 0;
    for (const PictureToken &t : s.fractionPart) {
        if (t.type == PictureToken::Literal) {
            fractionText += t.text;
        } else {
            if (place < kept)
                fractionText += r.fracDigits[place];
            ++place;
        }
    }

    QString text = integerText;
    if (s.hasPoint)
        text += rs.decimalSeparator;
    text += fractionText;
    if (withSign && r.negative)
        text.prepend(u'-');
    return text;
}

QString formatExact(const ExactNumber &x, const QString &picture)
{
    const QStringList sections = splitSections(picture);
    if (x.negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        ExactNumber magnitude = x;
        magnitude.negative = false;
        return applySection(parseSection(sections[1]), magnitude, false);
    }
    if (x.isZero() && sections.size() >= 3 && !sections[2].isEmpty())
        return applySection(parseSection(sections[2]), x, false);
    return applySection(parseSection(sections[0]), x, true);
}

QString formatPicture(const QString &text, const QString &picture)
{
    return FormatByPicture(Variant(text), picture);
}

QString withoutSeparator(QString text, const QString &separator)
{
    if (!separator.isEmpty())
        text.remove(separator);
    return text;
}

// The currency digits of the regional settings as a number; a value that is
// none is an error of the caller's.
int currencyDigits(const char *procedure)
{
    bool ok = false;
    const int digits = GetCurrDigits().trimmed().toInt(&ok);
    if (!ok)
        throw RaisedError(System_IncompatibleType,
                          QStringLiteral("UtilityModule/%1/").arg(QLatin1StringView(procedure)),
                          QStringLiteral("Type mismatch"));
    return digits;
}

std::optional<qint64> roundedInteger(double value, qint64 low, qint64 high)
{
    const std::optional<qint64> r = RoundToInteger<qint64>(value);
    if (!r || *r < low || *r > high)
        return std::nullopt;
    return r;
}

// Numeric text rounded half to even into an integer type, or the default.
template<typename Int>
Int roundedText(const QString &text, Int defaultValue)
{
    const auto n = RegionalSettings::current().readNumber(text);
    if (!n)
        return defaultValue;
    const auto whole = roundedInteger(*n, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
    return whole ? Int(*whole) : defaultValue;
}

bool isNonZeroNumber(const QString &text)
{
    return HasNumber(Variant(text), false);
}

} // namespace

std::optional<qint64> TextToCurrency(QStringView text)
{
    const auto plain = RegionalSettings::current().plainNumber(text);
    if (!plain)
        return std::nullopt;
    const auto x = ExactNumber::fromPlain(*plain);
    if (!x)
        return std::nullopt;
    return x->toTenThousandths();
}

std::optional<qint64> DoubleToCurrency(double value)
{
    return RoundToInteger<qint64>(value * 10000.0);
}

QString CurrencyToText(qint64 amount)
{
    return Variant::currency(amount).toString();
}

QString FormatByPicture(const Variant &value, const QString &picture)
{
    const auto x = ExactNumber::fromVariant(value);
    if (!x)
        return value.isText() ? value.toString() : QString();
    return formatExact(*x, picture);
}

qint16 StrToInt(const QString &text, qint16 defaultValue)
{
    return roundedText<qint16>(text, defaultValue);
}

qint32 StrToLong(const QString &text, qint32 defaultValue)
{
    return roundedText<qint32>(text, defaultValue);
}

qint64 StrToCur(const QString &text, qint64 defaultValue)
{
    return TextToCurrency(text).value_or(defaultValue);
}

qint32 SngToLong(float value, qint32 defaultValue)
{
    return qint32(roundedInteger(double(value), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())
                      .value_or(defaultValue));
}

QString AmountToDigits(const QString &amount, qint16 decimals)
{
    QString t = amount.trimmed();
    if (!HasText(Variant(t)) || decimals < 0)
        return QStringLiteral("0");
    t.replace(u',', u'.');
    const qsizetype point = t.indexOf(u'.');
    if (point >= 0) {
        const QString integerPart = t.left(point);
        t = (integerPart + t.mid(point + 1) + QString(decimals + 1, u'0')).left(integerPart.size() + decimals);
    } else {
        t += QString(decimals, u'0');
    }
    qsizetype lead = 0;
    while (lead < t.size() && t[lead] == u'0')
        ++lead;
    t.remove(0, lead);
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString FormatAmount(const QString &amount, const QString &picture, qint16 maxDigits,
                     const std::optional<QString> &separator)
{
    QString working = isNonZeroNumber(amount) ? amount.trimmed() : QStringLiteral("0");
    const QString local = GetNumSeparator();
    const QString target = separator.value_or(local);
    for (;;) {
        QString text = target.isEmpty() ? withoutSeparator(formatPicture(working, QStringLiteral("#0.00##")), local)
                                        : formatPicture(working, QStringLiteral("#0.####"));
        QString candidate = formatPicture(text, picture);
        if (!local.isEmpty())
            candidate.replace(local, target);
        if (withoutSeparator(formatPicture(candidate, QStringLiteral("#.####")), local).size() <= maxDigits)
            return candidate;

        const auto fixed = TextToCurrency(working);
        if (!fixed)
            return QStringLiteral("0");
        if (withoutSeparator(formatPicture(candidate, picture), local).size() <= maxDigits)
            return candidate;
        // Nothing left to scale away: the digits can never fit.
        if (*fixed == 0)
            return QStringLiteral("0");
        working = RegionalSettings::current().numberText(double(*fixed) / 10000.0 / 10.0);
    }
}

bool AmountToField(const QString &amount, QString &digits, qint16 fieldLength, qint16 decimals, bool pad)
{
    const QString t = amount.trimmed();
    digits = QStringLiteral("0");
    if (!isNonZeroNumber(t))
        return false;
    const auto fixed = TextToCurrency(t);
    if (!fixed)
        return false;
    const auto scaled = DoubleToCurrency(double(*fixed) / 10000.0 * std::pow(10.0, decimals));
    if (!scaled)
        return false;
    digits = FormatByPicture(Variant::currency(*scaled), QStringLiteral("#0"));
    if (digits.size() > fieldLength)
        return false;
    if (pad)
        digits = AlignRight(digits, QStringLiteral("0"), fieldLength, true);
    return true;
}

double AmountToMinor(const Variant &amount)
{
    if (!HasNumber(amount, false))
        return 0;
    const int digits = currencyDigits("AmountToMinor");
    return amount.numericForm().value_or(0.0) * std::pow(10.0, digits);
}

QString MinorToAmount(const Variant &minorUnits)
{
    const int digits = currencyDigits("MinorToAmount");
    const QString picture = digits <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(digits, u'0');
    if (!HasNumber(minorUnits, false))
        return FormatByPicture(Variant(0), picture);
    return FormatByPicture(Variant(minorUnits.numericForm().value_or(0.0) / std::pow(10.0, digits)), picture);
}

QString DigitsToAmount(const QString &digits, qint16 decimals, const std::optional<QString> &separator)
{
    if (!isNonZeroNumber(digits))
        return QStringLiteral("0");
    QString t = digits.trimmed();
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(u'-');
    const QString sep = separator.value_or(GetNumSeparator());
    if (!sep.isEmpty() && decimals > 0) {
        if (t.size() > decimals)
            t = t.left(t.size() - decimals) + sep + t.right(decimals);
        else
            t = QStringLiteral("0") + sep + QString(decimals - t.size(), u'0') + t;
    }
    return negative ? QStringLiteral("-") + t : t;
}

QString CurToCents(qint64 amount)
{
    const std::optional<qint64> hundredfold = CheckedMultiply<qint64>(amount, 100);
    if (!hundredfold)
        return QString();
    return FormatAmount(CurrencyToText(*hundredfold), QStringLiteral("#0"), 29, GetNumSeparator());
}

qint64 ParseAmount(const QString &amount)
{
    const QString local = GetNumSeparator();
    QString t = amount;
    t.replace(u'.', local);
    t.replace(u',', local);
    return TextToCurrency(t).value_or(0);
}

QString ScaleNum(const QString &number, float factor, const QString &defaultText)
{
    const auto n = RegionalSettings::current().readNumber(number.trimmed());
    if (!n)
        return defaultText;
    const auto whole = roundedInteger(*n, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (!whole)
        return defaultText;
    const auto scaled = roundedInteger(double(*whole) * double(factor), std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max());
    return scaled ? QString::number(*scaled) : defaultText;
}

double LogBase(double value, qint16 base)
{
    return std::log(value) / std::log(double(base));
}

} // namespace qor
