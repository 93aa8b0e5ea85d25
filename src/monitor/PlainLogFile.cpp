// The plain-text log file.
#include "monitor/PlainLogFile.h"

#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Timer.h"

namespace qor {

PlainLogFile::PlainLogFile() = default;

PlainLogFile::~PlainLogFile()
{
    // Whoever set the handler may be gone already.
    m_onWritten = nullptr;
    close();
}

void PlainLogFile::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    // Unbuffered: a batch goes to the system when it is written, and a line
    // the system refuses is not kept back to come out later in the middle of
    // another.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw RaisedError(Err_Global, QStringLiteral("PlainLogFile/open/"),
                          QStringLiteral("Cannot open the log file \"%1\": %2").arg(path, m_file.errorString()));
    // Most lines are ASCII, which most ANSI code pages keep as it is.
    QString ascii(128, Qt::Uninitialized);
    QByteArray same(128, Qt::Uninitialized);
    for (int c = 0; c < 128; ++c) {
        ascii[c] = QChar(c);
        same[c] = char(c);
    }
    try {
        m_asciiAsItIs = EncodeInCodePage(ascii, -1) == same;
    } catch (const RaisedError &) {
        m_asciiAsItIs = false;
    }
}

bool PlainLogFile::appendAscii(QStringView line)
{
    if (!m_asciiAsItIs)
        return false;
    const qsizetype at = m_batch.size();
    m_batch.resize(at + line.size());
    char *out = m_batch.data() + at;
    for (const QChar c : line) {
        if (c.unicode() >= 0x80) {
            m_batch.truncate(at);
            return false;
        }
        *out++ = char(c.unicode());
    }
    return true;
}

void PlainLogFile::close()
{
    flush();
    if (m_file.isOpen())
        m_file.close();
}

void PlainLogFile::appendLine(const QString &line)
{
    if (!m_file.isOpen())
        return;
    if (!appendAscii(line))
        m_batch += EncodeInCodePage(line, -1);
    endLine();
}

void PlainLogFile::appendLine(std::initializer_list<QStringView> parts)
{
    if (!m_file.isOpen())
        return;
    const qsizetype at = m_batch.size();
    for (const QStringView part : parts) {
        if (!appendAscii(part)) {
            // The code page takes the line whole.
            m_batch.truncate(at);
            QString line;
            for (const QStringView p : parts)
                line += p;
            m_batch += EncodeInCodePage(line, -1);
            break;
        }
    }
    endLine();
}

void PlainLogFile::endLine()
{
    m_batch += "\r\n";
    m_lineEnds.append(m_batch.size());
    if (m_batch.size() >= kWriteBytes)
        flush();
    else if (m_lineEnds.size() == 1)
        startTimer();
}

void PlainLogFile::startTimer()
{
    EventLoop &loop = EventLoop::current();
    if (!m_timer || m_timerLoop != &loop) {
        m_timer = loop.createTimer();
        m_timerLoop = &loop;
        m_timer->setInterval(kWriteDelayMs);
        m_timer->setTickHandler([this] { flush(); });
    }
    m_timer->setEnabled(true);
}

void PlainLogFile::flush()
{
    if (m_timer)
        m_timer->setEnabled(false);
    if (m_lineEnds.isEmpty())
        return;
    // Taken out first: the handler may add lines, for the next batch.
    const QByteArray batch = std::exchange(m_batch, QByteArray());
    const QList<qsizetype> ends = std::exchange(m_lineEnds, QList<qsizetype>());
    const qint64 done = m_file.isOpen() ? qMax<qint64>(0, m_file.write(batch)) : 0;
    qsizetype written = 0;
    while (written < ends.size() && ends[written] <= done)
        ++written;
    if (m_onWritten)
        m_onWritten(written, ends.size() - written);
}

} // namespace qor
