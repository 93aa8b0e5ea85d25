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
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw RaisedError(Err_Global, QStringLiteral("PlainLogFile/open/"),
                          QStringLiteral("Cannot open the log file \"%1\": %2").arg(path, m_file.errorString()));
}

void PlainLogFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}

void PlainLogFile::appendLine(const QString &line)
{
    if (!m_file.isOpen())
        return;
    QByteArray bytes = EncodeInCodePage(line, -1);
    bytes += "\r\n";
    m_file.write(bytes);
    m_file.flush();
}

} // namespace qor
