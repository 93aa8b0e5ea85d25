// The notification-area form of a workstation connection, held as a model:
// the icon (number, tool tip, balloon), the settings behind its menu, the
// message window's lines and the writer of the workstation log. A widget
// shows it; the library never needs one.
//
// The message window keeps at most MaxMessageLines lines (the oldest go
// first), and the log file is created owner-only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qor::busi {

class SysTrayForm
{
public:
    static constexpr qsizetype MaxMessageLines = 2000;

    // What changed, for a view that shows the form (a balloon is shown once,
    // when it is set; Line: one line was added to the message window).
    enum class Change { Icon, Balloon, Menu, Line, Caption };
    void setChangeHandler(std::function<void(Change)> handler) { m_changed = std::move(handler); }

    // The icon of the connection: shown from AddIcon until DelIcon.
    void AddIcon(const QString &psIconName, const QString &psToolTip, qint32 piIconNum);
    void ModIcon(const QString &psIconName, const QString &psToolTip);
    void SetBalIcon(qint32 piBalType, const QString &psInfo);
    QString BalIcon(qint32 &piBalType) const;
    void DelIcon();
    qint32 IconNum() const { return m_iconNum; }
    QString IconName() const { return m_iconName; }
    QString ToolTip() const { return m_toolTip; }

    // Menu settings.
    qint32 MessLvl() const { return m_messLvl; }
    void SetMessLvl(qint32 level)
    {
        m_messLvl = level;
        notify(Change::Menu);
    }
    bool WriteLog() const { return m_writeLog; }
    void SetWriteLog(bool on)
    {
        m_writeLog = on;
        notify(Change::Menu);
    }
    bool NoBalloon() const { return m_noBalloon; }
    void SetNoBalloon(bool on)
    {
        m_noBalloon = on;
        notify(Change::Menu);
    }
    // "Write Log", "No Balloon Info" and "No IPRN Conf" are shown only
    // while there is a log file.
    bool LogMenusVisible() const { return m_logMenus; }
    void SetLogMenusVisible(bool on)
    {
        m_logMenus = on;
        notify(Change::Menu);
    }
    bool NoIprn() const { return m_noIprn; }
    void SetNoIprn(bool on)
    {
        m_noIprn = on;
        notify(Change::Menu);
    }

    // The three pictures of the connection's states (Sync, Asyn, Off), by
    // name, and the one shown last.
    void SetStatePictures(const QString &sync, const QString &asyn, const QString &off);
    QString StatePicture(qint32 commState) const;
    QString CurrentPicture() const { return m_iconName; }

    // The "RePrint" menu: hidden until the first receipt; one caption per
    // kept receipt, newest first.
    bool PrintMenuVisible() const { return m_printMenu; }
    void SetPrintMenuVisible(bool on)
    {
        m_printMenu = on;
        notify(Change::Menu);
    }
    QStringList RePrintCaptions() const { return m_rePrint; }
    void SetRePrintCaption(qsizetype index, const QString &caption);

    // The message window's caption: "QorBusi.Dll" until the connection
    // names its state.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption)
    {
        m_caption = caption;
        notify(Change::Caption);
    }

    // One line for the message window and, with "Write Log", for the log.
    void SysTrayMessLine(const QString &psLogTxt);
    const QStringList &MessageLines() const { return m_lines; }
    // The message window's text: its lines joined by CR LF.
    QString MessageText() const;
    // Appends one line to the log file; a line that cannot be written is
    // lost, never reported.
    void WriteToLog(const QString &psLogTxt);
    QString LogFileName() const { return m_logFileName; }
    void SetLogFileName(const QString &psLogFileName) { m_logFileName = psLogFileName; }

    // The form goes with its connection: with "Write Log" checked the log
    // gets CR LF as a last line, then the icon is removed.
    void Unload();

    // A name part (such as the terminal name) fit for a file name: only
    // letters, digits, "-", "_" and "." stay, never a leading ".", at most
    // 64 characters; "Unknown" when nothing is left.
    static QString SafeNamePart(const QString &text);

private:
    bool appendLine(const QString &path, const QString &line) const;
    void notify(Change change) const
    {
        if (m_changed)
            m_changed(change);
    }

    std::function<void(Change)> m_changed;
    qint32 m_iconNum = -1;
    QString m_iconName;
    QString m_toolTip;
    QString m_balloonText;
    qint32 m_balloonType = 0;
    qint32 m_messLvl = 2;
    bool m_writeLog = false;
    bool m_noBalloon = false;
    bool m_noIprn = false;
    bool m_logMenus = false;
    bool m_printMenu = false;
    QStringList m_rePrint{QStringLiteral("ActionName(hh:nn:ss)")};
    QString m_pictures[3] = {QStringLiteral("imgTraySync"), QStringLiteral("imgTrayAsyn"), QStringLiteral("imgTrayOff")};
    QStringList m_lines;
    QString m_logFileName;
    QString m_caption = QStringLiteral("QorBusi.Dll");
};

} // namespace qor::busi
