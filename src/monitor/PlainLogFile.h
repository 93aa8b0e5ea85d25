// The open plain-text log of a monitor. Lines are kept in a batch in the
// system's ANSI code page with CR LF and written together: on a short timer
// of the event loop started by the first line of a batch, at once when the
// batch grows past a size, and before the file is closed, another file is
// opened or the object goes. A crash loses at most the lines of one batch
// (those of the last kWriteDelayMs or kWriteBytes) and never what the file
// already held.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

namespace qor {

class EventLoop;
class Timer;

class PlainLogFile
{
public:
    // The longest a line waits for its batch to be written, and the batch
    // size that is written at once.
    static constexpr int kWriteDelayMs = 200;
    static constexpr qsizetype kWriteBytes = 64 * 1024;

    PlainLogFile();
    // Writes the waiting lines, without telling the handler.
    ~PlainLogFile();
    PlainLogFile(const PlainLogFile &) = delete;
    PlainLogFile &operator=(const PlainLogFile &) = delete;

    // Writes what waits for the file open before, then opens the file for
    // appending; throws RaisedError when it cannot.
    void open(const QString &path);
    // Writes what waits, then closes the file.
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // Adds the line and CR LF to the batch; nothing while no file is open.
    void appendLine(const QString &line);
    // The same for a line in parts, joined in their order.
    void appendLine(std::initializer_list<QStringView> parts);
    // Writes the batch now.
    void flush();
    // Lines that wait to be written.
    qsizetype waitingLines() const { return m_lineEnds.size(); }
    QString errorString() const { return m_file.errorString(); }

    // Told after every write of a batch: how many of its lines went to the
    // file whole, and how many after them could not be written (a full
    // disk; they are not kept). Lines added from the handler go into the
    // next batch.
    void setWriteHandler(std::function<void(qsizetype written, qsizetype lost)> handler)
    {
        m_onWritten = std::move(handler);
    }

private:
    void startTimer();
    // Adds an ASCII line byte for byte where the code page keeps ASCII as it
    // is; false, with the batch as before, otherwise.
    bool appendAscii(QStringView line);
    // Ends the line in the batch and writes or waits as the batch asks.
    void endLine();

    QFile m_file;
    QByteArray m_batch;
    // Where each line of the batch ends.
    QList<qsizetype> m_lineEnds;
    bool m_asciiAsItIs = false;
    std::unique_ptr<Timer> m_timer;
    EventLoop *m_timerLoop = nullptr;
    std::function<void(qsizetype, qsizetype)> m_onWritten;
};

} // namespace qor
