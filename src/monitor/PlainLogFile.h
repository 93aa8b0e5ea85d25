// The open plain-text log of a monitor: every line is appended at once in
// the system's ANSI code page with CR LF and handed to the system before the
// call returns, so a crash loses at most the line being written and never
// what the file already held.
#pragma once

#include <QFile>
#include <QString>

namespace qor {

class PlainLogFile
{
public:
    // Opens the file for appending; throws RaisedError when it cannot.
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // Appends the line and CR LF; false when it could not be written whole
    // (a full disk): the caller reports it, the line is not kept.
    bool appendLine(const QString &line);
    QString errorString() const { return m_file.errorString(); }

private:
    QFile m_file;
};

} // namespace qor
