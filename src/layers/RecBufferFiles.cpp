// Record-buffer files of the link controller.
#include "layers/RecBufferFiles.h"

#include "core/ByteConv.h"
#include "core/CodePage.h"
#include "core/CryptMethods.h"
#include "core/Variant.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QFile>
#include <QFileInfo>

namespace qor {

namespace {
// Path/file access error of the run time.
constexpr qint32 PathFileAccessError = 75;

// The error number depends on whether the file exists at this moment: a missing file reports not
// found, an existing one an access error.
[[noreturn]] void raiseFileError(const QFile &file, const QString &procedure)
{
    throw RaisedError(file.exists() ? PathFileAccessError : System_FileNotFound,
                      QStringLiteral("RecBufferFiles/%1/").arg(procedure),
                      QStringLiteral("%1: \"%2\"").arg(file.errorString(), file.fileName()));
}
} // namespace

bool AppendFileText(const QString &text, const QString &fileName)
{
    if (text.isEmpty() || fileName.isEmpty())
        return false;
    QFile file(fileName);
    // Buffered records are a peer's data: the file is the owner's alone.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
        raiseFileError(file, QStringLiteral("AppendFileText"));
    // The permissions given to open apply only to a file it creates; one that already existed with
    // wider access is narrowed here, before the record is written.
    if (file.permissions() != ownerOnly)
        file.setPermissions(ownerOnly);
    const QByteArray bytes = EncodeInCodePage(text + QStringLiteral("\r\n"), -1);
    if (file.write(bytes) != bytes.size())
        raiseFileError(file, QStringLiteral("AppendFileText"));
    return true;
}

// The limit is checked against the enciphered line, not the plain record, plus 2 bytes for CR LF.
// With 90 bytes on disk and a limit of 100, a line of 8 still fits exactly and one of 9 is
// refused.
bool AppendBufferRecord(const QString &record, const QString &fileName, qint64 maxBytes)
{
    const QString line = EncryptText(record, GetDefCryptParam(), CryptForm_Base64);
    const qint64 size = QFileInfo(fileName).exists() ? QFileInfo(fileName).size() : 0;
    if (size + line.size() + 2 > maxBytes)
        return false;
    return AppendFileText(line, fileName);
}

QString BufferRecordOf(const QString &line)
{
    // The form is decided line by line, so one file may hold both enciphered and plain Base64
    // lines.
    if (IsCrypted(Variant(line)))
        return DecryptText(line, GetDefCryptParam());
    return Base64ToText(line, QString());
}

qint32 ReadFileText(QString &text, const QString &fileName, bool deleteFile)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.exists())
        return 0;
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(file, QStringLiteral("ReadFileText"));
    // Set before the deletion, so the caller already has the content if removing the file raises.
    text = DecodeFromCodePage(file.readAll(), -1);
    file.close();
    if (deleteFile && !file.remove())
        raiseFileError(file, QStringLiteral("ReadFileText"));
    // "a CR LF b CR LF" counts 2, while "a CR LF b" counts 1 because the unfinished last line is
    // not included. An existing empty file also returns 0, but unlike a missing one it empties
    // text.
    return qint32(text.count(QStringLiteral("\r\n")));
}

} // namespace qor
