// The Hypercom terminal messages.
#include "drivers/pos/HypercomMessage.h"

#include "actions/DataTable.h"
#include "core/CodePage.h"
#include "core/RecordFields.h"
#include "embedded/HypercomElementTable.h"

#include <array>
#include <stdexcept>

namespace qor {

namespace {

using Encoding = HypercomMessage::Encoding;
using Table = std::array<HypercomMessage::ElementDef, 65>; // index = element

Encoding encodingOf(const QString &name)
{
    if (name == QLatin1String("n"))
        return Encoding::FixedNumeric;
    if (name == QLatin1String("llvar"))
        return Encoding::VariableNumeric;
    if (name == QLatin1String("llhex"))
        return Encoding::VariableHex;
    if (name == QLatin1String("an"))
        return Encoding::FixedText;
    if (name == QLatin1String("llvar_an"))
        return Encoding::VariableText;
    if (name == QLatin1String("b"))
        return Encoding::Bits;
    throw std::logic_error("HypercomElements: unknown encoding " + name.toStdString());
}

const Table &table()
{
    static const Table t = [] {
        Table made{};
        std::array<bool, 65> defined{};
        for (const QStringList &cells : ReadDataTable(data::HypercomElementTable, data::HypercomElementTableSize)) {
            bool okFirst = false, okLast = false, okSize = false;
            const int first = cells.value(0).toInt(&okFirst);
            const int last = cells.value(1).toInt(&okLast);
            const int size = cells.value(3).toInt(&okSize);
            if (!okFirst || !okLast || !okSize || first < 1 || last > 64 || first > last || size < 1)
                throw std::logic_error("HypercomElements: bad row " + cells.join(u' ').toStdString());
            const HypercomMessage::ElementDef def{encodingOf(cells.value(2)), size,
                                                  cells.value(4) == QLatin1String("card")};
            for (int n = first; n <= last; ++n) {
                made[n] = def;
                defined[n] = true;
            }
        }
        for (int n = 1; n <= 64; ++n)
            if (!defined[n])
                throw std::logic_error("HypercomElements: element " + std::to_string(n) + " is not defined");
        return made;
    }();
    return t;
}

void say(const HypercomMessage::Lines &lines, const QString &text)
{
    if (lines)
        lines(text);
}

QString tooShort(qsizetype length)
{
    return QStringLiteral("Error: record too short for reading complete field with length: ") + QString::number(length);
}

// One element read at a position (from 1): its value and the bytes it took,
// or the text of why it does not read.
struct Taken
{
    QString value;
    qsizetype bytes = 0; // below 1: not read
    QString why;
};

Taken fail(const QString &why)
{
    return {QString(), -1, why};
}

// The number of a length indicator of packed digits; -1 when it is none.
qint32 lengthOf(const QString &bytes)
{
    bool numeric = false;
    const qint32 n = UnpackDigits(bytes, 3).trimmed().toInt(&numeric);
    return numeric ? n : -1;
}

Taken readElement(const QString &message, const HypercomMessage::ElementDef &def, qsizetype position)
{
    const qsizetype available = message.size() - position + 1;
    switch (def.encoding) {
    case Encoding::FixedNumeric: {
        const qsizetype bytes = (def.size + 1) / 2;
        if (available < bytes)
            return fail(tooShort(bytes));
        return {UnpackDigits(message.mid(position - 1, bytes), 3).trimmed(), bytes, QString()};
    }
    case Encoding::VariableNumeric:
    case Encoding::VariableHex: {
        const qsizetype lengthBytes = def.size < 100 ? 1 : 2;
        if (available < lengthBytes)
            return fail(tooShort(lengthBytes));
        const qint32 digits = lengthOf(message.mid(position - 1, lengthBytes));
        if (digits < 0)
            return fail(QStringLiteral("Error: wrong length information in numeric field: ") + QString::number(digits));
        const qsizetype bytes = (digits + 1) / 2;
        const qsizetype maxBytes = (def.size + 1) / 2;
        if (available < lengthBytes + bytes)
            return fail(tooShort(bytes));
        if (bytes > maxBytes)
            return fail(QStringLiteral("Error: field longer as specified: ") + QString::number(bytes) + u'/'
                        + QString::number(maxBytes));
        const qint32 mode = def.encoding == Encoding::VariableHex ? 1 : 3;
        return {UnpackDigits(message.mid(position - 1 + lengthBytes, bytes), mode).trimmed(), lengthBytes + bytes,
                QString()};
    }
    case Encoding::FixedText:
        if (available < def.size)
            return fail(tooShort(def.size));
        return {message.mid(position - 1, def.size).trimmed(), def.size, QString()};
    case Encoding::VariableText: {
        const qsizetype lengthBytes = def.size < 100 ? 1 : 2;
        if (available < lengthBytes)
            return fail(tooShort(lengthBytes));
        const qint32 chars = lengthOf(message.mid(position - 1, lengthBytes));
        if (chars < 0)
            return fail(QStringLiteral("Error: wrong length information in alphanumeric field: ")
                        + QString::number(chars));
        if (available < lengthBytes + chars)
            return fail(tooShort(chars));
        if (chars > def.size)
            return fail(QStringLiteral("Error: field longer as specified: ") + QString::number(chars) + u'/'
                        + QString::number(def.size));
        return {message.mid(position - 1 + lengthBytes, chars).trimmed(), lengthBytes + chars, QString()};
    }
    case Encoding::Bits: {
        const qsizetype bytes = (def.size + 7) / 8;
        if (available < bytes)
            return fail(tooShort(bytes));
        return {message.mid(position - 1, bytes), bytes, QString()};
    }
    }
    return fail(QStringLiteral("Error: unknown encoding"));
}

} // namespace

const HypercomMessage::Element *HypercomMessage::Reading::element(qint32 number) const
{
    for (const Element &e : elements)
        if (e.number == number)
            return &e;
    return nullptr;
}

QString HypercomMessage::Reading::value(qint32 number) const
{
    const Element *e = element(number);
    return e ? e->value : QString();
}

const HypercomMessage::ElementDef *HypercomMessage::definition(qint32 n)
{
    if (n < 1 || n > 64)
        return nullptr;
    return &table()[std::size_t(n)];
}

bool HypercomMessage::isSet(const QString &bitmap, qint32 n)
{
    if (n < 1)
        return false;
    const qsizetype i = (n - 1) / 8;
    if (bitmap.size() < i + 1)
        return false;
    return (ByteOfChar(bitmap.at(i)) >> (7 - (n - 1) % 8)) & 1;
}

std::optional<HypercomMessage::Reading> HypercomMessage::read(const QString &message, const Lines &lines)
{
    if (message.size() < HeaderBytes)
        return std::nullopt;
    Reading reading;
    reading.type = quint16(ByteOfChar(message.at(0)) << 8 | ByteOfChar(message.at(1)));
    reading.bitmap = message.mid(2, 8);
    qsizetype position = HeaderBytes + 1;
    for (qint32 n = 1; n <= 64; ++n) {
        if (!isSet(reading.bitmap, n))
            continue;
        const Taken taken = readElement(message, *definition(n), position);
        if (taken.bytes < 1) {
            say(lines, taken.why);
            say(lines, QStringLiteral("Error: unable to read field (") + QString::number(n)
                           + QStringLiteral(") at offset (") + QString::number(position)
                           + QStringLiteral(") with Length (") + QString::number(message.size()) + u')');
            reading.failed = n;
            reading.failure = taken.why;
            break;
        }
        reading.elements.append({n, taken.value, position, taken.bytes});
        position += taken.bytes;
    }
    return reading;
}

QString HypercomMessage::bitmapOf(const QList<qint32> &elements, const Lines &lines)
{
    std::array<quint8, 8> bytes{};
    for (qint32 n : elements) {
        if (n < 1 || n > 64) {
            say(lines, QStringLiteral("Invalid bitmap offset: ") + QString::number(n));
            continue;
        }
        bytes[std::size_t((n - 1) / 8)] |= quint8(0x80 >> ((n - 1) % 8));
    }
    QString bitmap;
    for (quint8 b : bytes)
        bitmap += CharOfByte(b);
    return bitmap;
}

QString HypercomMessage::packedNumber(const QString &digits, qint32 count)
{
    if (count < 0)
        return QString();
    const qint32 bytes = (count + 1) / 2;
    // Non-digits become the nibble F, as the terminal's pad digit.
    QString aligned = AlignRight(digits, QStringLiteral("0"), bytes * 2, true);
    for (QChar &c : aligned)
        if (!c.isDigit() || c.unicode() > u'9')
            c = u'F';
    return PackDigits(aligned, 1);
}

QString HypercomMessage::variableText(const QString &text, qint32 maxChars)
{
    const qint32 width = maxChars < 100 ? 2 : 4;
    return PackDigits(AlignRight(QString::number(text.size()), QStringLiteral("0"), width), 3) + text;
}

QString HypercomMessage::write(quint16 type, const QMap<qint32, QString> &elements, const Lines &lines)
{
    QString message;
    message += CharOfByte(quint8(type >> 8));
    message += CharOfByte(quint8(type & 0xFF));
    message += bitmapOf(elements.keys(), lines);
    for (auto it = elements.cbegin(); it != elements.cend(); ++it) {
        const ElementDef *def = definition(it.key());
        if (!def)
            continue;
        switch (def->encoding) {
        case Encoding::FixedNumeric:
            message += packedNumber(it.value(), def->size);
            break;
        case Encoding::VariableNumeric:
        case Encoding::VariableHex: {
            QString digits = it.value().trimmed();
            const qint32 width = def->size < 100 ? 2 : 4;
            message += PackDigits(AlignRight(QString::number(digits.size()), QStringLiteral("0"), width), 3);
            if (digits.size() % 2)
                digits += u'F';
            message += PackDigits(digits, 1);
            break;
        }
        case Encoding::FixedText:
            message += AlignLeft(it.value(), QStringLiteral(" "), def->size);
            break;
        case Encoding::VariableText:
            message += variableText(it.value(), def->size);
            break;
        case Encoding::Bits:
            message += AlignLeft(it.value(), QString(QChar(u'\0')), (def->size + 7) / 8);
            break;
        }
    }
    return message;
}

QString HypercomMessage::masked(const QString &message)
{
    const std::optional<Reading> reading = read(message);
    if (!reading)
        return QString(message.size(), u'*');
    QString shown = message;
    for (const Element &e : reading->elements)
        if (definition(e.number)->cardData)
            shown.replace(e.position - 1, e.bytes, QString(e.bytes, u'*'));
    if (reading->failed) {
        const qsizetype from = reading->elements.isEmpty()
                                   ? HeaderBytes
                                   : reading->elements.last().position - 1 + reading->elements.last().bytes;
        shown.replace(from, shown.size() - from, QString(shown.size() - from, u'*'));
    }
    return shown;
}

QString HypercomMessage::hex(const QString &message)
{
    QString digits;
    digits.reserve(message.size() * 2);
    for (QChar c : message)
        digits += QStringLiteral("%1").arg(ByteOfChar(c), 2, 16, QLatin1Char('0')).toUpper();
    return digits;
}

std::optional<QString> HypercomMessage::fromHex(const QString &digits)
{
    if (digits.size() % 2)
        return std::nullopt;
    QString message;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        const uint b = digits.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        message += CharOfByte(quint8(b));
    }
    return message;
}

} // namespace qor
