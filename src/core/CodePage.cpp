// The device-byte model, the lead-byte rule and the system's code pages.
#include "core/CodePage.h"

#include "core/CodePageTable.h"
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

} // namespace qor
