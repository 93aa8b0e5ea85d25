// The plain-text log file.
#include "monitor/PlainLogFile.h"

#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

void PlainLogFile::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    // Unbuffered: a line goes to the system at once, and a line the system
    // refuses is not kept back to come out later in the middle of another.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw RaisedError(Err_Global, QStringLiteral("PlainLogFile/open/"),
                          QStringLiteral("Cannot open the log file \"%1\": %2").arg(path, m_file.errorString()));
}

void PlainLogFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool PlainLogFile::appendLine(const QString &line)
{
    if (!m_file.isOpen())
        return true;
    QByteArray bytes = EncodeInCodePage(line, -1);
    bytes += "\r\n";
    return m_file.write(bytes) == bytes.size();
}

} // namespace qor
