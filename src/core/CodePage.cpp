// The device-byte model, the lead-byte rule and the system's code pages.
#include "core/CodePage.h"

#include "core/CodePageTable.h"
#include "core/DbcsCodec.h"
#include "core/Utf8Decoder.h"
#include "monitor/QorErrorModule.h"
#include "monitor/RaisedError.h"

#include <QHash>
#include <QLocale>

#include <cstddef>

namespace qor::data {
extern const char LocaleCodePages[];
extern const std::size_t LocaleCodePagesSize;
} // namespace qor::data

namespace qor {

namespace {
struct LocaleRow
{
    qint32 lcid = 0;
    QString name;
    qint32 ansiCodePage = 0;
    qint32 oemCodePage = 0;
};

// The checked-in locale rows: identifier, POSIX name, ANSI and OEM code page.
const QList<LocaleRow> &localeRows()
{
    static const QList<LocaleRow> rows = [] {
        QList<LocaleRow> list;
        const QByteArray text = QByteArray::fromRawData(data::LocaleCodePages,
                                                        qsizetype(data::LocaleCodePagesSize));
        for (const QByteArray &raw : text.split('\n')) {
            const QByteArray line = raw.simplified();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 4)
                qFatal("locale table data out of shape");
            list.append({f[0].toInt(), QString::fromLatin1(f[1]), f[2].toInt(), f[3].toInt()});
        }
        return list;
    }();
    return rows;
}

const LocaleRow *findLocale(qint32 lcid)
{
    for (const LocaleRow &row : localeRows())
        if (row.lcid == lcid)
            return &row;
    return nullptr;
}

struct SystemState
{
    SystemCodePages pages = SystemCodePages::fromSystem();
    const CodePageTable *ansi = CodePageTable::find(pages.ansiCodePage);
};

SystemState &systemState()
{
    static SystemState state;
    return state;
}
} // namespace

SystemCodePages SystemCodePages::fromSystem()
{
    SystemCodePages pages;
    const QString name = QLocale::system().name();
    for (const LocaleRow &row : localeRows())
        if (row.name == name)
            pages.lcid = row.lcid;
    return pages;
}

const SystemCodePages &SystemCodePages::current()
{
    return systemState().pages;
}

void SystemCodePages::setCurrent(const SystemCodePages &pages)
{
    const CodePageTable *ansi = CodePageTable::find(pages.ansiCodePage);
    if (!ansi || !ansi->definesAllBytes())
        throw RaisedError(Config_InvValue, QStringLiteral("CodePage/SetSystemCodePages/"),
                          QStringLiteral("The ANSI code page %1 is not a single-byte code page of the program")
                              .arg(pages.ansiCodePage));
    systemState().pages = pages;
    systemState().ansi = ansi;
}

qint32 GetAnsiCodePage()
{
    return SystemCodePages::current().ansiCodePage;
}

qint32 GetSystemLcid()
{
    return SystemCodePages::current().lcid;
}

qint32 GetLocaleCodePage(qint32 &lcid, bool oem)
{
    if (lcid == -1)
        lcid = GetSystemLcid();
    const LocaleRow *row = findLocale(lcid);
    if (!row)
        return -1;
    return oem ? row->oemCodePage : row->ansiCodePage;
}

bool IsDbcsCodePage(qint32 codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool IsDbcsLeadByte(quint8 byte, qint32 codePage)
{
    return (byte >= 129 && byte <= 159) || byte >= 224 || (byte > 128 && codePage != 932);
}

bool IsDbcsLeadChar(QChar c, qint32 codePage)
{
    return IsDbcsLeadByte(ByteOfChar(c), codePage);
}

quint8 ByteOfChar(QChar c)
{
    const auto byte = systemState().ansi->toByte(c.unicode());
    return byte ? *byte : quint8('?');
}

QChar CharOfByte(quint8 byte)
{
    // The tables define every byte of the pages allowed as ANSI code page.
    return QChar(systemState().ansi->toChar(byte).value_or(char16_t(byte)));
}

QByteArray DeviceStringToBytes(const QString &deviceBytes)
{
    QByteArray bytes;
    bytes.reserve(deviceBytes.size());
    for (QChar c : deviceBytes)
        bytes.append(char(ByteOfChar(c)));
    return bytes;
}

QString BytesToDeviceString(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text.append(CharOfByte(quint8(b)));
    return text;
}

// ---- Text and bytes in a code page ----

namespace {
constexpr qint32 Utf8CodePage = 65001;

qint32 resolved(qint32 codePage)
{
    return codePage == -1 ? GetAnsiCodePage() : codePage;
}

[[noreturn]] void unknownCodePage(qint32 codePage, const char *procedure)
{
    throw RaisedError(Config_InvValue, QStringLiteral("CodePage/") + QLatin1String(procedure) + u'/',
                      QStringLiteral("Unknown code page %1").arg(codePage));
}
} // namespace

QByteArray EncodeInCodePage(const QString &text, qint32 codePage, const QString &defaultChar)
{
    const qint32 cp = resolved(codePage);
    if (cp == Utf8CodePage)
        return text.toUtf8();
    if (DbcsCodec *codec = DbcsCodec::find(cp))
        return codec->encode(text, defaultChar);
    const CodePageTable *table = CodePageTable::find(cp);
    if (!table)
        unknownCodePage(codePage, "EncodeInCodePage");

    quint8 replacement = '?';
    if (!defaultChar.isEmpty())
        replacement = table->toByte(defaultChar[0].unicode()).value_or(quint8('?'));
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is one character the page lacks.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes.append(char(replacement));
            ++i;
            continue;
        }
        bytes.append(char(table->toByte(c.unicode()).value_or(replacement)));
    }
    return bytes;
}

QString DecodeFromCodePage(const QByteArray &bytes, qint32 codePage)
{
    const qint32 cp = resolved(codePage);
    if (cp == Utf8CodePage) {
        Utf8Decoder decoder;
        QString text = decoder.decode(bytes);
        if (decoder.hasPending())
            throw RaisedError(Parse_InvAttrValue, QStringLiteral("CodePage/DecodeFromCodePage/"),
                              QStringLiteral("UTF-8 text ends inside a character"));
        return text;
    }
    if (DbcsCodec *codec = DbcsCodec::find(cp))
        return codec->decode(bytes);
    const CodePageTable *table = CodePageTable::find(cp);
    if (!table)
        unknownCodePage(codePage, "DecodeFromCodePage");
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = table->toChar(quint8(bytes[i]));
        if (!c)
            throw RaisedError(Parse_InvAttrValue, QStringLiteral("CodePage/DecodeFromCodePage/"),
                              QStringLiteral("Byte %1 is not defined in code page %2")
                                  .arg(quint8(bytes[i]))
                                  .arg(cp));
        text.append(QChar(*c));
    }
    return text;
}

QString MultiByteToText(const QString &deviceBytes, qint32 codePage, qint32)
{
    return DecodeFromCodePage(DeviceStringToBytes(deviceBytes), codePage);
}

QString TextToMultiByte(const QString &text, qint32 codePage, const QString &defaultChar, qint32)
{
    return BytesToDeviceString(EncodeInCodePage(text, codePage, defaultChar));
}

} // namespace qor
