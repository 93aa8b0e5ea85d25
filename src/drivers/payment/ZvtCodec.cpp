// The ZVT message codec.
#include "drivers/payment/ZvtCodec.h"

#include "actions/DataTable.h"
#include "core/CodePage.h"
#include "core/RecordFields.h"
#include "embedded/ZvtFieldTable.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

#include <stdexcept>

namespace qor {

namespace {

struct Tables
{
    QList<ZvtCodec::FieldDef> bmp;
    QList<ZvtCodec::FieldDef> tlv;
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables made;
        for (const QStringList &cells : ReadDataTable(data::ZvtFieldTable, data::ZvtFieldTableSize)) {
            const QString &kind = cells.value(0);
            if (kind == QLatin1String("bmp")) {
                bool ok = false;
                const qint16 form = qint16(cells.value(3).toShort(&ok));
                if (!ok || form == 0 || form < ZvtCodec::LllVar)
                    throw std::logic_error("ZvtFields: bad length form of BMP " + cells.value(1).toStdString());
                made.bmp.append({cells.value(1), cells.value(2), form});
            } else if (kind == QLatin1String("tlv")) {
                made.tlv.append({cells.value(1), cells.value(2), ZvtCodec::MessageLength});
            } else {
                throw std::logic_error("ZvtFields: unknown kind of row " + kind.toStdString());
            }
        }
        return made;
    }();
    return t;
}

qsizetype indexIn(const QList<ZvtCodec::FieldDef> &table, const QString &id)
{
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table.at(i).id == id)
            return i;
    return -1;
}

void say(ZvtCodec::Lines *lines, qint32 type, const QString &text)
{
    if (lines)
        lines->append({type, text});
}

QString idOf(quint8 byte)
{
    return ZvtCodec::hex(QByteArray(1, char(byte)));
}

// The value's length of an LLVAR (2 bytes) or LLLVAR (3 bytes) field: each
// length byte is 0xF0 and a decimal digit. nullopt when they are not.
std::optional<qsizetype> decimalLength(const QByteArray &data, qsizetype at, int count)
{
    if (at + count > data.size())
        return std::nullopt;
    qsizetype length = 0;
    for (int i = 0; i < count; ++i) {
        const quint8 b = quint8(data.at(at + i));
        if ((b & 0xF0) != 0xF0 || (b & 0x0F) > 9)
            return std::nullopt;
        length = length * 10 + (b & 0x0F);
    }
    return length;
}

// A length in the message-length form at the position: its value and how
// many bytes it took.
std::optional<std::pair<qsizetype, int>> messageLength(const QByteArray &data, qsizetype at)
{
    if (at >= data.size())
        return std::nullopt;
    const quint8 b = quint8(data.at(at));
    if (b != 0xFF)
        return std::pair<qsizetype, int>{b, 1};
    if (at + 3 > data.size())
        return std::nullopt;
    return std::pair<qsizetype, int>{quint8(data.at(at + 1)) | (qsizetype(quint8(data.at(at + 2))) << 8), 3};
}

// One TLV entry at the position.
struct TlvEntry
{
    QString tag;
    QByteArray lengthBytes;
    qsizetype valueAt = 0;
    qsizetype length = 0;
};

enum class TlvRead { Ok, End, BadLength, PastData };

TlvRead readTlv(const QByteArray &data, qsizetype at, TlvEntry &entry)
{
    qsizetype p = at;
    QByteArray tag(1, data.at(p++));
    if ((quint8(tag.at(0)) & 0x1F) == 0x1F) {
        // The next byte always belongs to the tag, further ones while the
        // byte just read has bit 0x80.
        do {
            if (p >= data.size())
                return TlvRead::End;
            tag.append(data.at(p++));
        } while (quint8(tag.back()) & 0x80);
    }
    entry.tag = ZvtCodec::hex(tag);
    if (p >= data.size())
        return TlvRead::End;
    const quint8 l = quint8(data.at(p));
    qsizetype lengthBytes = 1;
    if (l <= 0x7F) {
        entry.length = l;
    } else if (l == 0x81 && p + 2 <= data.size()) {
        entry.length = quint8(data.at(p + 1));
        lengthBytes = 2;
    } else if (l == 0x82 && p + 3 <= data.size()) {
        entry.length = (qsizetype(quint8(data.at(p + 1))) << 8) | quint8(data.at(p + 2));
        lengthBytes = 3;
    } else {
        return TlvRead::BadLength;
    }
    entry.lengthBytes = data.mid(p, lengthBytes);
    entry.valueAt = p + lengthBytes;
    if (entry.valueAt + entry.length > data.size())
        return TlvRead::PastData;
    return TlvRead::Ok;
}

QString maskedValue(const QString &digits, qint32 maskType)
{
    QString maskChar;
    qint32 keepStart = 0, keepEnd = 0;
    return MaskField(digits, maskType, QStringLiteral("D="), maskChar, keepStart, keepEnd);
}

QString maskedTrack(const QString &digits, qint32 maskType)
{
    return MaskInText(digits, digits, maskType, QString(), QStringLiteral("D="), QStringLiteral("X"), 25, 33);
}

// The digits of a card-data value as a monitor line may show them.
QString shownBmp(const QString &id, const QByteArray &value)
{
    const QString digits = ZvtCodec::hex(value);
    if (id == QLatin1String("0E"))
        return maskedValue(digits, 9);
    if (id == QLatin1String("22"))
        return maskedValue(digits, 0);
    if (id == QLatin1String("23"))
        return maskedValue(digits, 2);
    if (id == QLatin1String("24"))
        return maskedTrack(digits, 3);
    if (id == QLatin1String("2D"))
        return maskedTrack(digits, 1);
    return digits;
}

QString shownTlv(const QString &tag, const QByteArray &value)
{
    const QString digits = ZvtCodec::hex(value);
    if (tag == QLatin1String("1F08"))
        return maskedTrack(digits, 1);
    if (tag == QLatin1String("1F09"))
        return maskedTrack(digits, 2);
    if (tag == QLatin1String("1F0A"))
        return maskedTrack(digits, 3);
    return digits;
}

QString pastData(const QString &id)
{
    return QStringLiteral("Error: Field length exceeds data buffer (ID=") + id + u')';
}

// The masked digits packed again: a mask character "X" becomes nibble 1. A
// mask that changed the value's length masks all of it.
QByteArray packMasked(const QString &digits, qsizetype size)
{
    const QByteArray packed = ZvtCodec::bytesOf(PackDigits(digits, 1));
    return packed.size() == size ? packed : QByteArray(size, char(0x11));
}

} // namespace

quint8 ZvtCodec::Apdu::classByte() const
{
    const QByteArray b = fromHex(command.left(2));
    return b.isEmpty() ? 0 : quint8(b.at(0));
}

quint8 ZvtCodec::Apdu::instruction() const
{
    const QByteArray b = fromHex(command.mid(2, 2));
    return b.isEmpty() ? 0 : quint8(b.at(0));
}

ZvtCodec::Fields::Fields() : m_bmp(bmpTable().size()), m_tlv(tlvTable().size()) {}

void ZvtCodec::Fields::clearBmp()
{
    for (auto &value : m_bmp)
        value.reset();
}

void ZvtCodec::Fields::clearTlv()
{
    for (auto &value : m_tlv)
        value.reset();
}

bool ZvtCodec::Fields::parseBmpList(const QByteArray &data, bool clear, Lines *lines)
{
    if (clear)
        clearBmp();
    qsizetype a = 0;
    // A lone byte at the end is no field.
    while (a + 1 < data.size()) {
        const QString id = idOf(quint8(data.at(a)));
        const qsizetype index = bmpIndex(id);
        if (index < 0)
            return false;
        const qint16 form = bmpTable().at(index).lengthForm;
        qsizetype prefix = 0;
        qsizetype length = 0;
        if (form > 0) {
            length = form;
        } else if (form == MessageLength) {
            const auto l = messageLength(data, a + 1);
            if (!l) {
                say(lines, MonErrMsg, QStringLiteral("Error: unknown length information for ") + id);
                return false;
            }
            length = l->first;
            prefix = l->second;
        } else {
            const int count = form == LlVar ? 2 : 3;
            const auto l = decimalLength(data, a + 1, count);
            if (!l) {
                say(lines, MonErrMsg, QStringLiteral("Error: unknown length information for ") + id);
                return false;
            }
            length = *l;
            prefix = count;
        }
        const qsizetype v = a + 1 + prefix;
        if (v + length > data.size()) {
            // A value cut short is no value: the walk fails and keeps none.
            say(lines, MonErrMsg, pastData(id));
            return false;
        }
        const QByteArray value = data.mid(v, length);
        m_bmp[index] = value;
        say(lines, MonMessLvl4,
            QStringLiteral("Field (ID=") + id + QStringLiteral(") = <") + shownBmp(id, value) + u'>');
        a = v + length;
    }
    return true;
}

bool ZvtCodec::Fields::parseTlvList(const QByteArray &data, bool clear, Lines *lines)
{
    if (clear)
        clearTlv();
    qsizetype p = 0;
    while (p + 1 < data.size()) {
        TlvEntry entry;
        const TlvRead read = readTlv(data, p, entry);
        if (read == TlvRead::End)
            return false;
        if (read == TlvRead::BadLength) {
            say(lines, MonErrMsg, QStringLiteral("Error: unexpected length information for ") + entry.tag);
            return false;
        }
        const qsizetype index = tlvIndex(entry.tag);
        if (index < 0)
            return false;
        if (read == TlvRead::PastData) {
            say(lines, MonErrMsg, pastData(entry.tag));
            return false;
        }
        const QByteArray value = data.mid(entry.valueAt, entry.length);
        m_tlv[index] = value;
        say(lines, MonMessLvl4,
            QStringLiteral("TLV field (ID=") + entry.tag + QStringLiteral(") = <") + shownTlv(entry.tag, value) + u'>');
        p = entry.valueAt + entry.length;
    }
    return true;
}

std::optional<QByteArray> ZvtCodec::Fields::bmp(const QString &id) const
{
    const qsizetype index = bmpIndex(id);
    return index < 0 ? std::nullopt : m_bmp.at(index);
}

std::optional<QByteArray> ZvtCodec::Fields::tlv(const QString &tag) const
{
    const qsizetype index = tlvIndex(tag);
    return index < 0 ? std::nullopt : m_tlv.at(index);
}

QString ZvtCodec::Fields::bmpListing() const
{
    QString text;
    const QList<FieldDef> &table = bmpTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (!m_bmp.at(i))
            continue;
        const QString &id = table.at(i).id;
        if (id == QLatin1String("06"))
            continue;
        const QByteArray &value = *m_bmp.at(i);
        const bool asText = id == QLatin1String("8B") || id == QLatin1String("2A") || id == QLatin1String("3B");
        text += QStringLiteral("\r\n") + table.at(i).name + QStringLiteral(" (") + id + QStringLiteral(")=")
                + (asText ? deviceText(value) : shownBmp(id, value));
    }
    return text;
}

QString ZvtCodec::Fields::tlvListing() const
{
    QString text;
    const QList<FieldDef> &table = tlvTable();
    for (qsizetype i = 0; i < table.size(); ++i)
        if (m_tlv.at(i))
            text += QStringLiteral("\r\n") + table.at(i).name + QStringLiteral(" (") + table.at(i).id
                    + QStringLiteral(")=") + shownTlv(table.at(i).id, *m_tlv.at(i));
    return text;
}

const QList<ZvtCodec::FieldDef> &ZvtCodec::bmpTable()
{
    return tables().bmp;
}

const QList<ZvtCodec::FieldDef> &ZvtCodec::tlvTable()
{
    return tables().tlv;
}

qsizetype ZvtCodec::bmpIndex(const QString &id)
{
    return indexIn(bmpTable(), id);
}

qsizetype ZvtCodec::tlvIndex(const QString &tag)
{
    return indexIn(tlvTable(), tag);
}

QString ZvtCodec::hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray ZvtCodec::fromHex(const QString &digits)
{
    QString even = digits;
    if (even.size() % 2 != 0)
        even += u'0';
    return QByteArray::fromHex(even.toLatin1());
}

// Device text holds each byte as the character of that code in the
// system's code page, as the framings and transports carry it.
QByteArray ZvtCodec::bytesOf(const QString &deviceText)
{
    QByteArray bytes;
    bytes.reserve(deviceText.size());
    for (QChar c : deviceText)
        bytes.append(char(ByteOfChar(c)));
    return bytes;
}

QString ZvtCodec::deviceText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text.append(CharOfByte(quint8(b)));
    return text;
}

QByteArray ZvtCodec::encodeLength(qsizetype n)
{
    if (n < 0xFF)
        return QByteArray(1, char(n));
    QByteArray length(1, char(0xFF));
    length.append(char(n & 0xFF));
    length.append(char((n >> 8) & 0xFF));
    return length;
}

QByteArray ZvtCodec::encode(const QString &command, const QByteArray &data)
{
    return fromHex(command.left(4)) + encodeLength(data.size()) + data;
}

QByteArray ZvtCodec::tlvContainer(const QByteArray &entries)
{
    return QByteArray(1, char(0x06)) + encodeLength(entries.size()) + entries;
}

std::optional<ZvtCodec::Apdu> ZvtCodec::decode(const QByteArray &bytes, QString *why)
{
    auto tooShort = [&] {
        if (why)
            *why = QStringLiteral("Warning: received record too short (") + QString::number(bytes.size() * 2) + u')';
        return std::nullopt;
    };
    if (bytes.size() < 3)
        return tooShort();
    const auto length = messageLength(bytes, 2);
    if (!length)
        return tooShort();
    const qsizetype at = 2 + length->second;
    if (at + length->first > bytes.size())
        return tooShort();
    return Apdu{hex(bytes.left(2)), bytes.mid(at, length->first)};
}

std::optional<QByteArray> ZvtCodec::findTlv(const QByteArray &list, const QString &tag, Lines *lines)
{
    qsizetype p = 0;
    while (p + 1 < list.size()) {
        TlvEntry entry;
        const TlvRead read = readTlv(list, p, entry);
        if (read == TlvRead::End)
            return std::nullopt;
        if (read == TlvRead::BadLength) {
            say(lines, MonErrMsg, QStringLiteral("Error: unexpected length information for ") + entry.tag);
            return std::nullopt;
        }
        if (read == TlvRead::PastData) {
            say(lines, MonErrMsg, pastData(entry.tag));
            return std::nullopt;
        }
        if (entry.tag == tag)
            return list.mid(entry.valueAt, entry.length);
        p = entry.valueAt + entry.length;
    }
    return std::nullopt;
}

QByteArray ZvtCodec::maskRecord(const QByteArray &record)
{
    const auto apdu = decode(record);
    if (!apdu)
        return record;
    QByteArray masked = record;
    const qsizetype header = quint8(record.at(2)) == 0xFF ? 5 : 3;
    // 04 FF and 06 1E carry their status or result byte before the list.
    const bool statusFirst = apdu->command == QLatin1String("04FF") || apdu->command == QLatin1String("061E");
    const QByteArray &data = apdu->data;
    qsizetype a = statusFirst ? 1 : 0;
    auto replace = [&](qsizetype at, const QByteArray &value) { masked.replace(header + at, value.size(), value); };
    while (a + 1 < data.size()) {
        const QString id = idOf(quint8(data.at(a)));
        const qsizetype index = bmpIndex(id);
        if (index < 0)
            break;
        const qint16 form = bmpTable().at(index).lengthForm;
        qsizetype prefix = 0, length = form;
        if (form == MessageLength) {
            const auto l = messageLength(data, a + 1);
            if (!l)
                break;
            length = l->first;
            prefix = l->second;
        } else if (form < 0) {
            const int count = form == LlVar ? 2 : 3;
            const auto l = decimalLength(data, a + 1, count);
            if (!l)
                break;
            length = *l;
            prefix = count;
        }
        const qsizetype v = a + 1 + prefix;
        if (v + length > data.size())
            break;
        const QByteArray value = data.mid(v, length);
        if (id == QLatin1String("22")) {
            replace(v, packMasked(maskedTrack(hex(value), 0), value.size()));
        } else if (id == QLatin1String("0E")) {
            replace(v, QByteArray(value.size(), '\0'));
        } else if (id == QLatin1String("06")) {
            const char *tracks[] = {"1F08", "1F09", "1F0A"};
            for (int t = 0; t < 3; ++t) {
                QByteArray container = masked.mid(header + v, length);
                qsizetype p = 0;
                while (p + 1 < container.size()) {
                    TlvEntry entry;
                    if (readTlv(container, p, entry) != TlvRead::Ok)
                        break;
                    if (entry.tag == QLatin1String(tracks[t]) && entry.length > 0) {
                        const QByteArray track = container.mid(entry.valueAt, entry.length);
                        replace(v + entry.valueAt, packMasked(maskedTrack(hex(track), t + 1), track.size()));
                        break;
                    }
                    p = entry.valueAt + entry.length;
                }
            }
        }
        a = v + length;
    }
    return masked;
}

} // namespace qor
