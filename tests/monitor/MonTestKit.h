// Test fixture of the monitor: an object QOR1 with its window on a virtual
// clock (5 March 2026, 10:00), per-user settings and the current folder in
// temporary folders, and helpers to read the box and log files.
#pragma once

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/VirtualEventLoop.h"
#include "monitor/MonClass.h"
#include "support/Printers.h"
#include "support/TempSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qortest {

class MonTest : public TempSettingsTest
{
protected:
    void SetUp() override
    {
        TempSettingsTest::SetUp();
        ASSERT_TRUE(work.isValid());
        previousFolder = QDir::currentPath();
        QDir::setCurrent(work.path());
        col.set(QStringLiteral("ObjName"), qor::Variant(QStringLiteral("QOR1")));
        col.set(QStringLiteral("ObjForm"), qor::Variant::object(&host));
        settings.confFileName = QStringLiteral("/etc/qor5/Qor5Config.Xml");
    }
    void TearDown() override
    {
        QDir::setCurrent(previousFolder);
        TempSettingsTest::TearDown();
    }

    // Settings of a plain-text log of the given length.
    static qor::MonSettings plainText(qint32 logLength)
    {
        qor::MonSettings s;
        s.logFileType = QStringLiteral("TXT");
        s.logLength = logLength;
        s.logFileName = QStringLiteral(".\\<FktLogo>_<ObjName>.TXT");
        s.confFileName = QStringLiteral("/etc/qor5/Qor5Config.Xml");
        return s;
    }

    void init() { ASSERT_TRUE(mon.Init(col, settings)); }
    // Lets the plain-text log's waiting lines go to the file, as the
    // monitor's write timer does.
    void writeWaitingLines() { loop.advance(qor::PlainLogFile::kWriteDelayMs); }

    // The lines of the box, without the empty text after the last break.
    QStringList boxLines() const
    {
        QStringList lines = mon.box()->text().split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QString lastLine() const
    {
        const QStringList lines = boxLines();
        return lines.isEmpty() ? QString() : lines.last();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    qor::VirtualEventLoop loop{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    qor::ScopedEventLoop scope{&loop};
    QTemporaryDir work;
    QString previousFolder;
    qor::ControlHost host;
    qor::ObjPropertyCol col;
    qor::MonSettings settings;
    qor::MonClass mon;
};

} // namespace qortest
