// Record fields, separated lists and character helpers.
#include "core/RecordFields.h"

#include "core/RegionalSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qor {

namespace {
const QString Module = QStringLiteral("RecordFields/");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString trimBlanks(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

// A text has text when it holds anything but blanks.
bool hasText(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u' '; });
}

QStringList splitList(const QString &list, const QString &separator)
{
    if (list.isEmpty())
        return {};
    if (separator.isEmpty())
        return {list};
    return list.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// A numeric item as a 16-bit integer, rounded half to even: nullopt when it
// is not numeric; the flag tells when the number does not fit 16 bits.
struct NumericItem
{
    bool numeric = false;
    bool fits = false;
    qint16 value = 0;
};

NumericItem readNumericItem(const QString &item)
{
    NumericItem result;
    const std::optional<double> number = RegionalSettings::current().readNumber(item);
    if (!number)
        return result;
    result.numeric = true;
    const std::optional<qint16> rounded = RoundToInteger<qint16>(*number);
    if (!rounded)
        return result;
    result.fits = true;
    result.value = *rounded;
    return result;
}

void checkLength(qint32 length, const char *procedure)
{
    if (length < 0)
        throw RaisedError(Parse_Global, Module + QLatin1String(procedure) + u'/',
                          QStringLiteral("Negative field length %1").arg(length));
}
} // namespace

// ---- Fixed-width fields ----

namespace {
// AlignLeft and AlignRight: the fill goes behind or in front, the double-byte
// cut keeps the start or the end, and so does the final cut.
QString align(const QString &text, const QString &fill, qint32 length, bool trim, qint32 codePage,
              bool right, const char *procedure)
{
    checkLength(length, procedure);
    QString work = text.isEmpty() ? fill : (trim ? trimBlanks(text) : text);
    const auto pad = [&] {
        if (work.size() < length && !fill.isEmpty())
            right ? work.prepend(QString(length, fill[0])) : work.append(QString(length, fill[0]));
    };
    pad();
    if (work.size() > length && IsDbcsCodePage(codePage)) {
        work = CutDbcs(work, length, codePage, right);
        pad();
    }
    return right ? work.right(length) : work.left(length);
}
} // namespace

QString AlignLeft(const QString &text, const QString &fill, qint32 length, bool trim, qint32 codePage)
{
    return align(text, fill, length, trim, codePage, false, "AlignLeft");
}

QString AlignRight(const QString &text, const QString &fill, qint32 length, bool trim, qint32 codePage)
{
    return align(text, fill, length, trim, codePage, true, "AlignRight");
}

bool PutField(QString &record, const QString &text, qint16 position, qint16 length,
              const QString &fill, qint32 alignment, bool trim)
{
    if (length < 0)
        return false;
    const QString fillText = fill.isEmpty() ? QStringLiteral(" ") : fill;
    QString field;
    if (text.isEmpty())
        field = AlignLeft(fillText, fillText, length, trim, -1);
    else if (alignment == 1)
        field = AlignLeft(text, fillText, length, trim, -1);
    else if (alignment == 0)
        field = (text + QString(length, fillText[0])).left(length);
    else
        field = AlignRight(text, fillText, length, trim, -1);

    for (qint32 i = 0; i < length; ++i) {
        const qint32 at = qint32(position) - 1 + i;
        if (at < 0 || at >= record.size())
            return false;
        record[at] = i < field.size() ? field[i] : fillText[0];
    }
    return true;
}

QString GetFieldEx(const QString &record, qint32 position, qint32 length, bool cutZeros, bool keepZero)
{
    if (position < 1 || length < 0)
        return QStringLiteral("0");
    const QString field = trimBlanks(record.mid(position - 1, length));
    if (!cutZeros)
        return field;
    const QString cut = TrimLeadZeros(field);
    if (cut.isEmpty() && keepZero)
        return field.left(1);
    return cut;
}

QString GetField(const QString &record, qint32 position, qint32 length, bool cutZeros)
{
    return GetFieldEx(record, position, length, cutZeros, false);
}

QString CutDbcs(const QString &deviceBytes, qint32 length, qint32 codePage, bool fromRight)
{
    if (deviceBytes.size() <= length)
        return deviceBytes;
    QString work = deviceBytes;
    // Reversed as it is, blanks included: a right cut of blanks keeps them.
    if (fromRight)
        std::reverse(work.begin(), work.end());
    QString taken;
    qint32 i = 0;
    while (i < length) {
        if (IsDbcsLeadChar(work[i], codePage)) {
            if (i + 1 >= length)
                break;
            taken.append(work[i]).append(work[i + 1]);
            i += 2;
        } else {
            taken.append(work[i]);
            ++i;
        }
    }
    if (fromRight)
        std::reverse(taken.begin(), taken.end());
    return taken;
}

// ---- Separated lists ----

QString GetListItem(const QString &list, qint32 index, const QString &separator)
{
    if (index < 0)
        throw RaisedError(System_SubscriptOutOfRange, Module + QStringLiteral("GetListItem/"),
                          QStringLiteral("List index %1 below 0").arg(index));
    const QStringList items = splitList(list, separator);
    return index < items.size() ? items[index] : QString();
}

qint32 GetListCount(const QString &list, const QString &separator)
{
    return qint32(splitList(list, separator).size());
}

bool HasListItem(const QString &list, const QString &item, const QString &separator)
{
    return splitList(list, separator).contains(item, Qt::CaseSensitive);
}

QString AddListItem(const QString &list, const QString &item, const QString &separator)
{
    return list.isEmpty() ? item : list + separator + item;
}

QString DelListItem(const QString &list, const QString &item, const QString &separator, bool all)
{
    QString joined;
    bool dropped = false;
    for (const QString &each : splitList(list, separator)) {
        if (each == item && (all || !dropped)) {
            dropped = true;
            continue;
        }
        if (!joined.isEmpty())
            joined.append(separator);
        joined.append(each);
    }
    return joined;
}

// ---- Trimming, picking and testing characters ----

QString TrimLeadChar(const QString &text, const QString &c)
{
    if (c.size() != 1)
        return text;
    qsizetype i = 0;
    while (i < text.size() && text[i] == c[0])
        ++i;
    return text.mid(i);
}

QString TrimLeadZeros(const QString &text)
{
    return TrimLeadChar(text, QStringLiteral("0"));
}

QString TrimSubStr(const QString &text, const QString &part)
{
    if (part.isEmpty())
        throw RaisedError(Parse_Global, Module + QStringLiteral("TrimSubStr/"),
                          QStringLiteral("Empty part to trim"));
    QString work = text;
    while (!work.isEmpty() && work.startsWith(part))
        work.remove(0, part.size());
    while (!work.isEmpty() && work.endsWith(part))
        work.chop(part.size());
    return work;
}

QString DefaultIfEmpty(const QString &text, const QString &defaultText)
{
    return text.isEmpty() ? defaultText : text;
}

QString GetLeadDigits(const QString &text)
{
    if (!hasText(text))
        return {};
    qsizetype i = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return text.left(i);
}

QString GetDigits(const QString &text)
{
    QString digits;
    if (hasText(text))
        std::copy_if(text.cbegin(), text.cend(), std::back_inserter(digits), isDigit);
    return digits;
}

QString RemoveChars(const QString &text, const QString &chars)
{
    if (!hasText(text))
        return {};
    QString kept;
    std::copy_if(text.cbegin(), text.cend(), std::back_inserter(kept),
                 [&](QChar c) { return !chars.contains(c); });
    return kept;
}

QString ExtractChars(const QString &text, const QString &charSet, bool firstRun)
{
    QString taken;
    if (!hasText(text))
        return taken;
    qsizetype i = 0;
    while (i < text.size() && !charSet.contains(text[i]))
        ++i;
    for (; i < text.size(); ++i) {
        if (charSet.contains(text[i]))
            taken.append(text[i]);
        else if (firstRun)
            break;
    }
    return taken;
}

bool IsSingleWord(const QString &text)
{
    return hasText(text) && !text.contains(u' ');
}

bool IsFieldChanged(const QString &newValue, const QString &oldValue, const QString &switchText)
{
    if (!hasText(switchText))
        return false;
    return newValue.isEmpty() || newValue != oldValue;
}

QString ReplaceCtrlChars(const QString &text, qint16 limit, const QString &replacement)
{
    if (limit <= 0)
        return text;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (ByteOfChar(c) < limit)
            result.append(replacement);
        else
            result.append(c);
    }
    return result;
}

bool CheckAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return (c.unicode() & 0xFF) < 128; });
}

// ---- Character codes ----

QString CodesToStr(const QString &codes)
{
    QString chars;
    for (const QString &item : splitList(codes, QStringLiteral(";"))) {
        const NumericItem code = readNumericItem(item);
        if (!code.numeric)
            continue;
        if (!code.fits || code.value < 0 || code.value > 255)
            return {};
        chars.append(CharOfByte(quint8(code.value)));
    }
    return chars;
}

qint16 ParseCharCodes(const QString &codes, QString &chars, const QString &separator)
{
    chars.clear();
    if (!hasText(codes))
        return 0;
    QString parsed;
    for (const QString &raw : splitList(codes, separator)) {
        const QString item = trimBlanks(raw);
        if (item.isEmpty())
            return -4;
        const NumericItem code = readNumericItem(item);
        if (!code.numeric)
            return -3;
        if (!code.fits)
            return -1;
        if (code.value < 0 || code.value > 255)
            return -2;
        parsed.append(CharOfByte(quint8(code.value)));
    }
    chars = parsed;
    return 1;
}

QString StrToHex(const QString &text, bool wide, const QString &prefix, const QString &suffix)
{
    QString hex;
    for (QChar c : text) {
        QString code = QString::number(wide ? c.unicode() : ByteOfChar(c), 16).toUpper();
        if (code.size() == 1 || (wide && code.size() == 3))
            code.prepend(u'0');
        hex += prefix + code + suffix;
    }
    return hex;
}

QString ReverseChunks(const QString &text, qint16 chunkLength)
{
    if (chunkLength < 1 || !hasText(text))
        return {};
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype start = 0; start < text.size(); start += chunkLength)
        reversed.prepend(text.mid(start, chunkLength));
    return reversed;
}

qint16 BitStrToInt(const QString &bits, qint16 maxBits)
{
    const qsizetype count = std::min<qsizetype>(bits.size(), maxBits);
    qint32 value = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (bits[i] != u'1')
            continue;
        if (i >= 15)
            return 0; // beyond a signed 16-bit value
        value += 1 << i;
    }
    return qint16(value);
}

// ---- Packed digits ----

namespace {
quint8 packNibble(QChar c, qint32 mode)
{
    const quint8 b = ByteOfChar(c);
    quint8 nibble = quint8((b < 64 ? b : b - 7) & 15);
    if (mode == 1)
        return nibble;
    if (nibble >= 10)
        return 15;
    if (nibble == 0 && (mode == 0 || mode == 2))
        return 10;
    return nibble;
}

QString unpackByte(QChar c, qint32 mode)
{
    const quint8 b = ByteOfChar(c);
    return NibbleToDigit(qint16(b >> 4), mode) + NibbleToDigit(qint16(b & 15), mode);
}
} // namespace

QString PackDigits(const QString &digits, qint32 mode)
{
    QString packed;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const quint8 high = packNibble(digits[i], mode);
        const quint8 low = i + 1 < digits.size() ? packNibble(digits[i + 1], mode) : 0;
        packed.append(CharOfByte(quint8(high << 4 | low)));
    }
    return packed;
}

QString UnpackDigits(const QString &deviceBytes, qint32 mode)
{
    QString digits;
    for (QChar c : deviceBytes)
        digits += unpackByte(c, mode);
    return digits;
}

QString UnpackDigitsRev(const QString &deviceBytes, qint32 mode)
{
    QString digits;
    for (auto it = deviceBytes.crbegin(); it != deviceBytes.crend(); ++it)
        digits += unpackByte(*it, mode);
    return digits;
}

QString NibbleToDigit(qint16 nibble, qint32 mode)
{
    if (nibble < 0 || nibble > 15)
        return QStringLiteral("0");
    if (nibble >= 1 && nibble <= 9)
        return QString(QChar(u'0' + nibble));
    switch (mode) {
    case 0:
        if (nibble == 0)
            return QStringLiteral(" ");
        return nibble == 10 ? QStringLiteral("0") : QString(CharOfByte(quint8(nibble)));
    case 2:
        if (nibble == 0 || nibble == 10)
            return QStringLiteral("0");
        return QString(CharOfByte(quint8(nibble)));
    case 3:
        return nibble == 0 ? QStringLiteral("0") : QStringLiteral(" ");
    default:
        return nibble == 0 ? QStringLiteral("0") : QString(QChar(u'A' + nibble - 10));
    }
}

// ---- Card track 2 ----

QString FormatTrack2(const QString &cardData, const QString &startSentinel,
                     const QString &endSentinel, const QString &firstSeparator)
{
    const QString data = trimBlanks(cardData);
    qsizetype i = 0;
    while (i < data.size() && !isDigit(data[i]))
        ++i;
    QString track;
    bool separated = false;
    for (; i < data.size(); ++i) {
        if (isDigit(data[i])) {
            track.append(data[i]);
        } else if (!separated) {
            track.append(hasText(firstSeparator) ? firstSeparator : QStringLiteral("="));
            separated = true;
        } else {
            track.append(u'=');
        }
    }
    if (hasText(startSentinel))
        track.prepend(startSentinel);
    if (hasText(endSentinel))
        track.append(endSentinel);
    return track;
}

} // namespace qor
