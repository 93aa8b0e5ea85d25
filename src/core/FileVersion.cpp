// Version texts and the file version of program files.
#include "core/FileVersion.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QFile>
#include <QtEndian>

namespace qor {

std::array<qint32, 4> SplitVersion(const QString &version)
{
    std::array<QString, 4> texts;
    int part = 0;
    for (QChar ch : version) {
        if (ch >= u'0' && ch <= u'9') {
            texts[part] += ch;
        } else if (++part == 4) {
            break;
        }
    }

    std::array<qint32, 4> parts{};
    for (int i = 0; i < 4; ++i) {
        if (texts[i].isEmpty())
            continue;
        bool ok = false;
        parts[i] = texts[i].toInt(&ok);
        if (!ok)
            throw RaisedError(System_Overflow, QStringLiteral("FileVersion/SplitVersion/"), QStringLiteral("Overflow"));
    }
    return parts;
}

int CompareVersion(const QString &version1, const QString &version2)
{
    const auto a = SplitVersion(version1);
    const auto b = SplitVersion(version2);
    for (int i = 0; i < 4; ++i) {
        if (a[i] > b[i])
            return 1;
        if (a[i] < b[i])
            return -1;
    }
    return 0;
}

QString FileVersionFromImage(const QByteArray &image)
{
    // The fixed version block starts with its signature, then the structure
    // version, then the file version as two 32-bit words (most significant
    // first), all little-endian and aligned on four bytes.
    static const char signature[] = {'\xBD', '\x04', '\xEF', '\xFE'};
    const QByteArray marker(signature, 4);
    constexpr int blockLength = 16;
    for (qsizetype at = image.indexOf(marker); at >= 0; at = image.indexOf(marker, at + 1)) {
        if (at % 4 != 0 || at + blockLength > image.size())
            continue;
        const auto *data = reinterpret_cast<const uchar *>(image.constData() + at);
        const quint32 most = qFromLittleEndian<quint32>(data + 8);
        const quint32 least = qFromLittleEndian<quint32>(data + 12);
        return QStringLiteral("%1.%2.%3.%4")
            .arg(most >> 16)
            .arg(most & 0xFFFF)
            .arg(least >> 16)
            .arg(least & 0xFFFF);
    }
    return QString();
}

QString GetFileVersion(const QString &filePath)
{
    // Program files that carry a version block are small enough to be read
    // whole; anything bigger is no such file.
    constexpr qint64 maxImageSize = 256 * 1024 * 1024;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxImageSize)
        return QString();
    return FileVersionFromImage(file.readAll());
}

} // namespace qor
