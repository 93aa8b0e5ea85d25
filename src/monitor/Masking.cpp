// Masking modes, the per-line masking decision and the mask types of values.
#include "monitor/Masking.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/ObjPropertyCol.h"
#include "core/RegionalSettings.h"
#include "monitor/MonLineTags.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace qor {

namespace {

struct DriverMaskRow
{
    const char *driverCode; // first three characters of the type code
    qint32 mode;
};

// Drivers whose own records carry card data whatever their link schemas say.
constexpr DriverMaskRow kDriverMasks[] = {
    {"VXA", MonMaskIncoming}, // point-of-sale posting protocol
    {"NK1", MonMaskOutgoing}, // telephone switches
    {"TP2", MonMaskOutgoing},
    {"SLK", MonMaskOutgoing}, // door-lock systems
    {"SL4", MonMaskOutgoing},
    {"SL6", MonMaskOutgoing},
    {"ZVT", MonMaskOutgoing}, // card-payment terminals
    {"VCT", MonMaskAll},      // door-lock system over TCP
};

const char *const kMaskTexts[] = {
    "Don't mask security relevant fields",
    "Mask security relevant fields for incoming schemas",
    "Mask security relevant fields for outgoing schemas",
    "Mask security relevant fields for all schemas",
};

// Long masked words are marked by this text in place of a run of eleven
// mask characters "*" in their middle.
constexpr qsizetype kMaskedWordMarkLength = 17; // length of "***MASKED-DATA***"
const QString kElevenStars = QStringLiteral("***********");

QString maskedData()
{
    return QString::fromUtf16(kMaskedDataText);
}

bool hasText(const QString &value)
{
    return HasText(Variant(value));
}

// The character that replaces masked ones. An empty mask text would leave the
// value in the clear, so it falls back to "X".
QChar maskCharOf(const QString &maskChar)
{
    return maskChar.isEmpty() ? QLatin1Char('X') : maskChar.at(0);
}

QString maskNonBlanks(QStringView part, QChar mask)
{
    QString out(part.size(), mask);
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part.at(i) == QLatin1Char(' '))
            out[i] = QLatin1Char(' ');
    }
    return out;
}

QString maskDigits(const QString &value, QChar mask)
{
    QString out = value;
    for (QChar &c : out) {
        if (c.isDigit())
            c = mask;
    }
    return out;
}

// Rounds half to even, as every kept length is rounded.
qint64 roundHalfEven(double value)
{
    return RoundToIntegerWithin<qint64>(value).value_or(0);
}

// A closed run of digits in a free text (mask type 6).
QString maskDigitRun(const QString &run, qsizetype digits, bool atEnd, const QString &maskChar)
{
    const QChar mask = maskCharOf(maskChar);
    if ((atEnd ? run.size() : digits) >= 8)
        return MaskKeepLast(run, maskChar, 4);
    if (digits >= 4) {
        if (RegionalSettings::current().readNumber(run).has_value())
            return QString(run.size(), mask);
        return maskDigits(run, mask);
    }
    return run;
}

QString maskDigitRuns(const QString &value, const QString &maskChar)
{
    QString result;
    QString run;
    qsizetype digits = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool nextIsDigit = i + 1 < value.size() && value.at(i + 1).isDigit();
        // A single other character between two digits joins the run.
        if (c.isDigit() || (nextIsDigit && digits > 0)) {
            run += c;
            if (c.isDigit())
                ++digits;
            continue;
        }
        result += maskDigitRun(run, digits, false, maskChar);
        result += c;
        run.clear();
        digits = 0;
    }
    return result + maskDigitRun(run, digits, true, maskChar);
}

QString closeMaskedWord(const QString &word)
{
    if (word.size() <= kMaskedWordMarkLength)
        return word;
    const qsizetype k = (word.size() - 11) / 2;
    QString rest = word.mid(k);
    const qsizetype at = rest.indexOf(kElevenStars);
    if (at >= 0)
        rest.replace(at, kElevenStars.size(), maskedData());
    return word.left(k) + rest;
}

QString maskWords(const QString &value, const QString &maskChar)
{
    const QChar mask = maskCharOf(maskChar);
    QString result;
    QString word;
    for (const QChar c : value) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            result += closeMaskedWord(word);
            result += c;
            word.clear();
        } else {
            word += mask;
        }
    }
    return result + closeMaskedWord(word);
}

// Joins list items as items are added to a list: an item added to an empty
// list stands alone.
QString joinListItems(const QStringList &items, const QString &separator)
{
    QString list;
    for (const QString &item : items)
        list = list.isEmpty() ? item : list + separator + item;
    return list;
}

} // namespace

qint32 GetMonMaskMode(const QString &fktLogo, std::optional<qint32> cardDataMask, const MonMaskSettings &settings)
{
    if (!settings.switchOffValue.isEmpty() && settings.checkMonMask == settings.switchOffValue)
        return MonMaskNone;

    qint32 mode = MonMaskNone;
    if (cardDataMask) {
        const qint32 bits = (*cardDataMask >= MonMaskIncoming && *cardDataMask <= MonMaskAll) ? *cardDataMask : 0;
        // A Kova link with card data in its outgoing schemas is masked in
        // both directions.
        mode = (fktLogo.left(4) == QLatin1String("KOVA") && bits == MonMaskOutgoing) ? MonMaskAll : bits;
    }
    if (hasText(fktLogo)) {
        const QString driverCode = fktLogo.left(3);
        for (const DriverMaskRow &row : kDriverMasks) {
            if (driverCode == QLatin1String(row.driverCode))
                return row.mode;
        }
    }
    return mode;
}

QString GetMonMaskText(qint32 monMaskMode)
{
    if (monMaskMode >= MonMaskNone && monMaskMode <= MonMaskAll)
        return QString::fromLatin1(kMaskTexts[monMaskMode]);
    return QStringLiteral("Invalid setting");
}

namespace {

// The decision of one collection for both directions.
struct MaskDecision
{
    bool received = true;
    bool sent = true;
};

MaskDecision decideMasking(const ObjPropertyCol &col)
{
    // Whatever cannot be read masks the line.
    if (!col.contains(QStringLiteral("ObjName")) || !col.contains(QStringLiteral("MonMask")))
        return {};
    const std::optional<QString> name = col.value(QStringLiteral("ObjName")).textForm();
    const std::optional<double> number = col.value(QStringLiteral("MonMask")).numericForm();
    if (!name || !number || !std::isfinite(*number))
        return {};
    const std::optional<qint32> rounded = RoundToInteger<qint32>(*number);
    if (!rounded)
        return {};
    const qint32 mode = *rounded;

    const QStringView side = QStringView(*name).left(3);
    const bool deviceSide = side == QLatin1String("QOR");
    const bool pmsSide = side == QLatin1String("PMS");
    // What a device-side object receives belongs to the outgoing schemas,
    // what it sends to the incoming ones; a PMS-side object the other way.
    MaskDecision d;
    d.received = (deviceSide && (mode & MonMaskOutgoing)) || (pmsSide && (mode & MonMaskIncoming));
    d.sent = (deviceSide && (mode & MonMaskIncoming)) || (pmsSide && (mode & MonMaskOutgoing));
    return d;
}

// The decisions last made, by the collection's revision. A revision is never
// handed out twice and collections of equal revisions hold the same items,
// so a decision stays right while its revision is the collection's; the
// links ask for every record, each for its own object's collection.
struct RememberedDecision
{
    quint64 revision = 0; // 0: none
    MaskDecision decision;
};
constexpr qsizetype kRememberedDecisions = 16;
thread_local RememberedDecision rememberedDecisions[kRememberedDecisions];

} // namespace

bool IsMaskNeeded(const ObjPropertyCol &col, qint32 messType)
{
    const quint64 revision = col.revision();
    RememberedDecision &slot = rememberedDecisions[revision % kRememberedDecisions];
    if (slot.revision != revision) {
        slot.decision = decideMasking(col);
        slot.revision = revision;
    }
    return IsReceivedMessType(messType) ? slot.decision.received : slot.decision.sent;
}

QString MaskField(const QString &value, qint32 maskType, const QString &option, QString &maskChar,
                  qint32 &keepStart, qint32 &keepEnd)
{
    if (keepStart == 0 && keepEnd == 0) {
        keepStart = 25;
        keepEnd = maskType == FieldMaskKeepLast ? 25 : 33;
    }
    maskChar = (maskType == FieldMaskWords && maskChar.isEmpty()) ? QStringLiteral("*") : QStringLiteral("X");

    switch (maskType) {
    case FieldMaskKeepLast:
        return MaskKeepLast(value, maskChar, 4);
    case FieldMaskMiddle:
        return MaskMiddle(value, maskChar, keepStart, keepEnd);
    case FieldMaskTrackData:
        return MaskTrackData(value, option, maskChar);
    case FieldMaskListItems:
        return MaskListItems(value, QStringLiteral("="), maskChar, keepStart, keepEnd);
    case FieldMaskWhole:
        return QString(value.size(), maskCharOf(maskChar));
    case FieldMaskDigitRuns:
        return maskDigitRuns(value, maskChar);
    case FieldMaskDigits:
    case FieldMaskDate:
        return maskDigits(value, maskCharOf(maskChar));
    case FieldMaskWords:
        return maskWords(value, maskChar);
    default:
        return value;
    }
}

QString MaskInText(const QString &text, const QString &value, qint32 maskType, const QString &separator,
                   const QString &option, QString maskChar, qint32 keepStart, qint32 keepEnd)
{
    if (!hasText(text))
        return QString();
    if (!hasText(value))
        return text;
    const QString masked = MaskField(value, maskType, option, maskChar, keepStart, keepEnd);
    QString out = text;
    return out.replace(separator + value, separator + masked, Qt::CaseSensitive);
}

QString MaskMiddle(const QString &value, const QString &maskChar, qint32 keepStart, qint32 keepEnd)
{
    const qint64 length = value.size();
    const qint64 start = roundHalfEven(double(length) / 100.0 * keepStart);
    const qint64 end = roundHalfEven(double(length) / 100.0 * keepEnd);
    if (start < 0 || end < 0 || start + end > length)
        return maskedData();
    return value.left(start) + maskNonBlanks(QStringView(value).mid(start, length - start - end), maskCharOf(maskChar))
        + value.right(end);
}

QString MaskKeepLast(const QString &value, const QString &maskChar, qint32 kept)
{
    if (!hasText(value))
        return value;
    if (kept < 0)
        return maskedData();
    if (value.size() < 2 * qsizetype(kept))
        return MaskMiddle(value, QStringLiteral("X"), 0, 49);
    const qsizetype masked = value.size() - kept;
    return maskNonBlanks(QStringView(value).left(masked), maskCharOf(maskChar)) + value.mid(masked);
}

QString MaskTrackData(const QString &value, const QString &separators, const QString &maskChar)
{
    if (!hasText(value))
        return value;
    // Cut at the first separator character that occurs at all; the later
    // ones are not looked at.
    qsizetype cut = value.size(); // 1-based
    for (const QChar separator : separators) {
        const qsizetype at = value.indexOf(separator);
        if (at >= 0) {
            cut = at + 1;
            break;
        }
    }
    const QString head = cut < 2 ? QString() : MaskKeepLast(value.left(cut - 1), maskChar, 4);
    return head + QString(value.size() - cut + 1, maskCharOf(maskChar));
}

QString MaskListItems(const QString &value, const QString &listSeparator, const QString &maskChar,
                      qint32 keepStart, qint32 keepEnd)
{
    if (!hasText(value))
        return value;
    QStringList items = listSeparator.isEmpty() ? QStringList{value} : value.split(listSeparator);
    for (QString &item : items) {
        if (item.size() > 5)
            item = MaskMiddle(item, maskChar, keepStart, keepEnd);
    }
    return joinListItems(items, listSeparator);
}

} // namespace qor
