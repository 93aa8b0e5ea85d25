// The notification-area model and the workstation log.
#include "qorbusi/SysTrayForm.h"

#include "core/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::busi {

// Keeps the state of a notification-area icon (icon, tooltip, balloon, recent message lines, menu
// captions) and reports changes to it through notify, so a view can follow. Message lines also go
// to a log file when logging is on; if its folder is missing, the log makes the folder or moves to
// the current directory.
void SysTrayForm::AddIcon(const QString &psIconName, const QString &psToolTip, qint32 piIconNum)
{
    // The number -1 means no icon. A second add only changes the picture and tooltip and keeps the
    // first number until DelIcon resets it.
    if (m_iconNum != -1) {
        ModIcon(psIconName, psToolTip);
        return;
    }
    m_iconNum = piIconNum;
    ModIcon(psIconName, psToolTip);
}

void SysTrayForm::ModIcon(const QString &psIconName, const QString &psToolTip)
{
    m_iconName = psIconName;
    m_toolTip = psToolTip.left(127);
    // An icon change clears the balloon, so the same text may show again.
    m_balloonText.clear();
    m_balloonType = 0;
    notify(Change::Icon);
}

void SysTrayForm::SetBalIcon(qint32 piBalType, const QString &psInfo)
{
    m_balloonType = piBalType;
    m_balloonText = psInfo.left(255);
    notify(Change::Balloon);
}

QString SysTrayForm::BalIcon(qint32 &piBalType) const
{
    piBalType = m_balloonType;
    return m_balloonText;
}

void SysTrayForm::DelIcon()
{
    m_iconNum = -1;
    notify(Change::Icon);
}

void SysTrayForm::SysTrayMessLine(const QString &psLogTxt)
{
    if (m_writeLog)
        WriteToLog(psLogTxt);
    m_lines.append(psLogTxt);
    // The oldest lines are dropped first, so MessageText joins at most MaxMessageLines lines.
    if (m_lines.size() > MaxMessageLines)
        m_lines.remove(0, m_lines.size() - MaxMessageLines);
    notify(Change::Line);
}

QString SysTrayForm::MessageText() const
{
    return m_lines.join(QStringLiteral("\r\n"));
}

void SysTrayForm::Unload()
{
    if (m_writeLog)
        WriteToLog(QStringLiteral("\r\n"));
    DelIcon();
}

// Creates the file if needed and appends the line in one write; a short write counts as failure.
// O_NOFOLLOW makes the open fail when the path itself is a symbolic link.
bool SysTrayForm::appendLine(const QString &path, const QString &line) const
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // A log that was there before keeps no wider rights than a new one.
    ::fchmod(fd, 0600);
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

void SysTrayForm::WriteToLog(const QString &psLogTxt)
{
    if (m_logFileName.isEmpty())
        return;
    const QString local = LocalFileName(m_logFileName);
    if (appendLine(local, psLogTxt))
        return;
    const QFileInfo info(local);
    const qsizetype lastSep = LastFolderSeparator(m_logFileName);
    // Only a missing folder is mended; any other failure loses the line.
    if (info.dir().exists() || lastSep <= 2)
        return;
    // A missing folder one level deep is made; otherwise the log moves to
    // the current directory.
    QDir parent = info.dir();
    // mkdir makes a single level, so with /a present /a/b/x.log gets its folder, but with /a
    // missing too the code goes on to the fallback below.
    if (parent.cdUp() && QDir().mkdir(info.absolutePath())) {
        QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (appendLine(local, psLogTxt))
            return;
    }
    // The member itself is changed, so later lines go straight to the new place.
    m_logFileName = QDir::currentPath() + QLatin1Char('/') + info.fileName();
    appendLine(m_logFileName, psLogTxt);
}

QString SysTrayForm::SafeNamePart(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
                          || c == u'_' || c == u'.';
        out += keep ? c : QChar(u'_');
    }
    // Leading dots go before the cut to 64 characters. For example ../a b first becomes .._a_b and
    // then _a_b, while a text of dots alone ends up empty and yields Unknown.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    out = out.left(64);
    return out.isEmpty() ? QStringLiteral("Unknown") : out;
}

void SysTrayForm::SetStatePictures(const QString &sync, const QString &asyn, const QString &off)
{
    // StatePicture relies on this order of the slots.
    m_pictures[0] = sync;
    m_pictures[1] = asyn;
    m_pictures[2] = off;
}

QString SysTrayForm::StatePicture(qint32 commState) const
{
    // Sync 0, Asyn -1, anything else Off.
    return m_pictures[commState == 0 ? 0 : commState == -1 ? 1 : 2];
}

void SysTrayForm::SetRePrintCaption(qsizetype index, const QString &caption)
{
    if (index < 1 || index > 3)
        return;
    // The index counts from 1. Setting caption 3 first fills places 1 and 2 with empty captions.
    while (m_rePrint.size() < index)
        m_rePrint.append(QString());
    m_rePrint[index - 1] = caption;
    notify(Change::Menu);
}

} // namespace qor::busi
