// Reading and writing the exchange files of the file transport.
#include "transports/ExchangeFolder.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qor {

namespace {
RaisedError cannotOpen(const QString &path, const QString &detail = QString())
{
    QString text = QStringLiteral("Can't open file:\"%1\"").arg(path);
    if (!detail.isEmpty())
        text += QStringLiteral(" (%1)").arg(detail);
    return RaisedError(Comm_State, QString(), text);
}
} // namespace

QString NormaliseExchangeFolder(const QString &configured)
{
    QString folder = configured.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void CheckExchangeFileName(const QString &name, const QString &item)
{
    const bool bad = name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) ||
                     name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) ||
                     name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0));
    if (bad)
        throw RaisedError(Config_InvValue, QStringLiteral("CheckFileName"),
                          QStringLiteral("Invalid file name in %1: \"%2\" (a plain file name is required)")
                              .arg(item, name));
}

bool ExchangeFileExists(const QString &folder, const QString &name)
{
    const QFileInfo info(folder + name);
    return info.exists() && info.isFile();
}

QByteArray ReadExchangeFile(const QString &folder, const QString &name)
{
    const QString path = folder + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpen(path, file.exists() ? file.errorString() : QString());
    return file.readAll();
}

void WriteExchangeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + name;
    if (!QFileInfo(folder).isDir())
        throw cannotOpen(path, QStringLiteral("Path not found"));
    // QSaveFile writes a temporary file beside the target and renames it
    // onto the target on commit.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw cannotOpen(path, file.errorString());
}

void DeleteExchangeFile(const QString &folder, const QString &name)
{
    QFile::remove(folder + name);
}

QString StripOneLineEnd(const QString &text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        return text.left(text.size() - 2);
    return text;
}

} // namespace qor
