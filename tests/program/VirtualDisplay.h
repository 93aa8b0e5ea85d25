// A virtual X display (Xvfb) of a test's own, for a program that the test
// starts with its windows: the display lives as long as the object, and the
// environment it gives makes the program draw its windows there. It names
// the windows on it and where they are, and takes the screen's picture as a
// screenshot tool does (xwd), so that a test sees what a person would.
#pragma once

#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRect>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <vector>

namespace qortest {

// A picture of the screen: one 0xRRGGBB value per pixel, row by row.
struct ScreenPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool isNull() const { return pixels.empty(); }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    // The pixel's brightness, 0 (black) to 255 (white).
    int lightness(int x, int y) const
    {
        const std::uint32_t p = at(x, y);
        return int((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000);
    }

    // Reads an X window dump (xwd's format): a header of big-endian 32-bit
    // fields, the window's name, the colour table, then the pixels as the
    // header describes them. A null picture for anything it cannot read.
    static ScreenPicture FromXwd(const QByteArray &dump)
    {
        auto field = [&dump](int index) {
            const auto *b = reinterpret_cast<const unsigned char *>(dump.constData()) + 4 * index;
            return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
        };
        if (dump.size() < 100)
            return {};
        const std::uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5),
                            byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                            masks[3] = {field(14), field(15), field(16)}, colours = field(19);
        const qint64 start = qint64(headerSize) + qint64(colours) * 12;
        const int bytes = int(bitsPerPixel / 8);
        // Only what a true-colour screen gives: whole bytes per pixel, Z format.
        if (format != 2 || (bytes != 3 && bytes != 4) || width == 0 || height == 0 || width > 16384 || height > 16384
            || masks[0] == 0 || masks[1] == 0 || masks[2] == 0 || start + qint64(bytesPerLine) * height > dump.size()
            || bytesPerLine < width * std::uint32_t(bytes))
            return {};
        ScreenPicture picture;
        picture.width = int(width);
        picture.height = int(height);
        picture.pixels.resize(std::size_t(width) * height);
        const auto *data = reinterpret_cast<const unsigned char *>(dump.constData()) + start;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const unsigned char *p = data + y * bytesPerLine + x * std::uint32_t(bytes);
                std::uint32_t value = 0;
                for (int i = 0; i < bytes; ++i)
                    value |= std::uint32_t(p[byteOrder == 0 ? i : bytes - 1 - i]) << (8 * i);
                std::uint32_t rgb = 0;
                for (const std::uint32_t mask : masks) {
                    int shift = 0;
                    while (!((mask >> shift) & 1))
                        ++shift;
                    const std::uint32_t top = mask >> shift;
                    rgb = (rgb << 8) | (((value & mask) >> shift) * 255 / top);
                }
                picture.pixels[std::size_t(y) * width + x] = rgb;
            }
        return picture;
    }
};

class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
    ~VirtualDisplay()
    {
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        m_xvfb.waitForFinished(5000);
    }

    // Starts the display on a free number; false, with the reason in why(),
    // when Xvfb is missing or does not come up. The server picks the number
    // itself and writes it back (-displayfd): tests that start their
    // displays at the same moment never end up on one display.
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            m_why = QStringLiteral("Xvfb is not installed (scripts/install-deps)");
            return false;
        }
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        QDeadlineTimer deadline(WaitBound(10000));
        while (!number.endsWith('\n') && !deadline.hasExpired() && m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.waitForReadyRead(100);
            number += m_xvfb.readAllStandardOutput();
        }
        bool ok = false;
        number.trimmed().toInt(&ok);
        if (!ok || m_xvfb.state() != QProcess::Running) {
            m_why = QStringLiteral("the virtual display did not start");
            return false;
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return true;
    }

    // The environment with this display and the X platform in place of the
    // tests' offscreen one.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    // True when the windows on the display can be listed (xwininfo, of
    // x11-utils, is installed).
    static bool CanListWindows() { return !QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty(); }
    // The names of the top-level windows on the display (xwininfo's tree);
    // empty without xwininfo.
    QStringList windowNames() const
    {
        QStringList names;
        static const QRegularExpression named(QStringLiteral("^\\s*0x[0-9a-f]+ \"([^\"]+)\""));
        for (const QString &line : xwininfoTree().split(u'\n'))
            if (const QRegularExpressionMatch m = named.match(line); m.hasMatch())
                names << m.captured(1);
        return names;
    }

    // Where the first top-level window of that name is on the screen; an
    // empty rectangle when none is. Only a window that is mapped and viewable
    // counts: a program names its window when it makes it, and places and
    // sizes it only before it maps it (a box comes into the tree at 100x30
    // in the corner, then moves over its owner), so a place read from the
    // tree alone may be one where the window never showed.
    QRect windowRect(const QString &name) const
    {
        static const QRegularExpression named(QStringLiteral("^\\s*(0x[0-9a-f]+) \"([^\"]+)\""));
        for (const QString &line : xwininfoTree().split(u'\n'))
            if (const QRegularExpressionMatch m = named.match(line); m.hasMatch() && m.captured(2) == name)
                if (const QRect rect = viewableRect(m.captured(1)); !rect.isEmpty())
                    return rect;
        return {};
    }

    // Where the window of that name is once it shows: stillWaiting() is
    // called before each look (it may pump the caller's events for a while)
    // and ends the wait when it answers false, as the bound of ms does; an
    // empty rectangle when the window never showed.
    QRect waitForWindow(const QString &name, int ms, const std::function<bool()> &stillWaiting) const
    {
        QElapsedTimer clock;
        clock.start();
        QRect rect;
        while (rect.isEmpty() && clock.elapsed() < ms) {
            const bool waiting = stillWaiting();
            rect = windowRect(name);
            if (!waiting)
                break;
        }
        return rect;
    }

    // True when the screen's picture can be taken (xwd, of x11-apps, is
    // installed).
    static bool CanTakePictures() { return !QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty(); }
    // The whole screen as the X server shows it, dumped by xwd as a person
    // takes a screenshot; a null picture without xwd or when it fails.
    ScreenPicture picture() const { return ScreenPicture::FromXwd(screenDump()); }
    // The same picture as xwd wrote it (`xwud -in FILE` shows it); empty
    // without xwd or when it fails.
    QByteArray screenDump() const { return rootOutput(QStringLiteral("xwd"), QStringLiteral("-silent"), 10000); }

    // Keeps what a failing look saw in a new folder under QOR_TEST_KEEP_DIR
    // (the system's temporary folder when that is unset), so that the try
    // can be read afterwards: the screen's dump as screen.xwd, the window
    // tree as it stands now in windows.txt, and the note in note.txt. The
    // folder's path, or why nothing was kept.
    QString keep(const QString &name, const QByteArray &dump, const QString &note) const
    {
        const QString base = qEnvironmentVariableIsEmpty("QOR_TEST_KEEP_DIR")
                                 ? QDir::tempPath()
                                 : qEnvironmentVariable("QOR_TEST_KEEP_DIR");
        QDir().mkpath(base);
        QTemporaryDir folder(base + u'/' + name + QStringLiteral("-XXXXXX"));
        if (!folder.isValid())
            return QStringLiteral("(nothing kept: no folder under ") + base + u')';
        folder.setAutoRemove(false);
        const auto write = [&folder](const QString &file, const QByteArray &data) {
            QFile out(folder.filePath(file));
            return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
        };
        write(QStringLiteral("screen.xwd"), dump);
        write(QStringLiteral("windows.txt"), xwininfoTree().toLocal8Bit());
        write(QStringLiteral("note.txt"), note.toLocal8Bit() + '\n');
        return folder.path();
    }

    const QString &why() const { return m_why; }

private:
    // xwininfo's tree of the windows on the display; empty without xwininfo.
    QString xwininfoTree() const
    {
        return QString::fromLocal8Bit(rootOutput(QStringLiteral("xwininfo"), QStringLiteral("-tree"), 5000));
    }

    // Where the window of that id is on the screen while it is viewable
    // (xwininfo's own view of it); an empty rectangle otherwise.
    QRect viewableRect(const QString &id) const
    {
        const QString info
            = QString::fromLocal8Bit(toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, 5000));
        if (!info.contains(QLatin1String("Map State: IsViewable")))
            return {};
        const auto value = [&info](const char *label) {
            const QRegularExpression line(QStringLiteral("^\\s*") + QRegularExpression::escape(QLatin1String(label))
                                              + QStringLiteral(":\\s*(-?\\d+)\\s*$"),
                                          QRegularExpression::MultilineOption);
            const QRegularExpressionMatch m = line.match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        const int width = value("Width"), height = value("Height");
        if (width <= 0 || height <= 0)
            return {};
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), width, height);
    }

    // What an X tool writes about the display's root window; empty when the
    // tool is missing or fails.
    QByteArray rootOutput(const QString &tool, const QString &option, int ms) const
    {
        return toolOutput(tool, {QStringLiteral("-root"), option}, ms);
    }

    // What an X tool writes about the display with those arguments; empty
    // when the tool is missing or fails.
    QByteArray toolOutput(const QString &tool, const QStringList &arguments, int ms) const
    {
        const QString path = QStandardPaths::findExecutable(tool);
        if (path.isEmpty())
            return {};
        QProcess run;
        run.start(path, QStringList{QStringLiteral("-display"), m_display} + arguments);
        if (!run.waitForFinished(WaitBound(ms)) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            return {};
        return run.readAllStandardOutput();
    }

    QProcess m_xvfb;
    QString m_display;
    QString m_why;
};

} // namespace qortest
