// The workstation connection's tray icon.
#include "qorbusi/tray/SysTrayIcon.h"

#include "qorbusi/tray/SysTrayLogWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

namespace qor::busi {

namespace {

// Draws a connection's tray icon and keeps it, its menu and its message window in step with the
// tray form's model. The constructor builds the widgets and registers a change handler, after
// which each change the model reports goes through refresh, which updates the part concerned. User
// input runs the other way: menu entries call the model's setters or the supplied actions. Checked
// entries are also set from the model, so signals are blocked wherever that would send a value
// back. The model is held by reference and must outlive the icon.
struct StateLook
{
    const char *suffix;
    QColor colour;
};

// Sync green, Asyn amber, Off red.
const StateLook StateLooks[] = {
    {"Sync", QColor(0x2e, 0x9b, 0x3a)},
    {"Asyn", QColor(0xe0, 0xa0, 0x20)},
    {"Off", QColor(0xb0, 0x30, 0x30)},
};

} // namespace

QIcon SysTrayIcon::Picture(const QString &pictureName)
{
    QString rest = pictureName;
    if (rest.startsWith(QStringLiteral("imgTray")))
        rest = rest.mid(7);
    // A name with no known suffix keeps the Off colour.
    QColor colour = StateLooks[2].colour;
    for (const StateLook &look : StateLooks) {
        const QString suffix = QString::fromLatin1(look.suffix);
        if (rest.endsWith(suffix)) {
            colour = look.colour;
            // Cutting the suffix leaves the family: "imgTrayABSync" becomes "ABSync", then "AB" on
            // green. The loop stops here so that a second suffix is not cut as well.
            rest.chop(suffix.size());
            break;
        }
    }
    const QString family = rest.isEmpty() ? QStringLiteral("Q") : rest.left(2);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    // A single letter has room for the larger size; two letters need the smaller one to fit the
    // 32-pixel square.
    font.setPixelSize(family.size() > 1 ? 14 : 18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, family);
    // Painting must be finished before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

SysTrayIcon::SysTrayIcon(SysTrayForm &form, Actions actions, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_actions(std::move(actions))
    , m_menu(std::make_unique<QMenu>())
    , m_icon(std::make_unique<QSystemTrayIcon>())
    , m_log(std::make_unique<SysTrayLogWindow>())
{
    m_menu->setTitle(QStringLiteral("Qor5Busi"));
    QMenu *config = m_menu->addMenu(QStringLiteral("Configuration"));
    auto *levels = new QActionGroup(config);
    for (qint32 level = 1; level <= 3; ++level) {
        QAction *action = config->addAction(QStringLiteral("MessLvl%1").arg(level));
        action->setCheckable(true);
        levels->addAction(action);
        // triggered fires on a user's choice but not on setChecked, so refreshMenu can tick a
        // level without calling setMessLvl.
        connect(action, &QAction::triggered, this, [this, level] {
            if (m_actions.setMessLvl)
                m_actions.setMessLvl(level);
        });
        m_messLvl[level - 1] = action;
    }
    config->addSeparator();
    m_writeLog = config->addAction(QStringLiteral("Write Log"));
    m_writeLog->setCheckable(true);
    connect(m_writeLog, &QAction::toggled, this, [this](bool on) { m_form.SetWriteLog(on); });
    m_noBalloon = config->addAction(QStringLiteral("No Balloon Info"));
    m_noBalloon->setCheckable(true);
    connect(m_noBalloon, &QAction::toggled, this, [this](bool on) { m_form.SetNoBalloon(on); });
    m_noIprn = config->addAction(QStringLiteral("No IPRN Conf"));
    m_noIprn->setCheckable(true);
    connect(m_noIprn, &QAction::toggled, this, [this](bool on) { m_form.SetNoIprn(on); });
    QAction *save = config->addAction(QStringLiteral("Save Config"));
    connect(save, &QAction::triggered, this, [this] {
        if (m_actions.saveConfig)
            m_actions.saveConfig();
    });
    m_menu->addSeparator();
    m_showLog = m_menu->addAction(QStringLiteral("Show Log"));
    m_showLog->setCheckable(true);
    // toggled also fires on setChecked, which is how a click on the icon hides the window through
    // this entry.
    connect(m_showLog, &QAction::toggled, this, [this](bool on) { showLog(on); });
    m_printBar = m_menu->addSeparator();
    m_print = m_menu->addMenu(QStringLiteral("RePrint"));
    m_log->textBox().setMaximumBlockCount(int(SysTrayForm::MaxMessageLines));
    m_log->setWindowTitle(m_form.Caption());
    m_log->setClosedHandler([this] {
        // The window has already hidden itself, so unticking the entry must not run showLog again.
        const QSignalBlocker quiet(m_showLog);
        m_showLog->setChecked(false);
    });
    // A left click on the icon hides the shown message window.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_log->isVisible())
            m_showLog->setChecked(false);
    });
    // The tray icon does not take ownership of the menu. m_menu is declared before m_icon, so it
    // is destroyed after it.
    m_icon->setContextMenu(m_menu.get());
    m_form.setChangeHandler([this](SysTrayForm::Change change) { refresh(change); });
    refresh(SysTrayForm::Change::Icon);
    refreshMenu();
}

SysTrayIcon::~SysTrayIcon()
{
    // The handler captures this, so the model must drop it before the members go.
    m_form.setChangeHandler(nullptr);
    m_icon->hide();
}

void SysTrayIcon::showLog(bool on)
{
    if (on) {
        // Lines are not appended while the window is hidden, so each opening reloads them all from
        // the model.
        m_log->setLines(m_form.MessageLines());
        m_log->show();
        m_log->raise();
    } else {
        m_log->hide();
    }
}

void SysTrayIcon::refresh(SysTrayForm::Change change)
{
    if (change == SysTrayForm::Change::Caption) {
        m_log->setWindowTitle(m_form.Caption());
        return;
    }
    if (change == SysTrayForm::Change::Line) {
        if (m_log->isVisible() && !m_form.MessageLines().isEmpty())
            m_log->appendLine(m_form.MessageLines().last());
        return;
    }
    if (change == SysTrayForm::Change::Menu) {
        refreshMenu();
        return;
    }
    if (change == SysTrayForm::Change::Balloon) {
        // BalIcon fills in kind: 3 shows as critical, 2 as a warning, anything else as
        // information.
        qint32 kind = 0;
        const QString text = m_form.BalIcon(kind);
        if (text.isEmpty() || !m_icon->isVisible())
            return;
        const QSystemTrayIcon::MessageIcon icon = kind == 3   ? QSystemTrayIcon::Critical
                                                  : kind == 2 ? QSystemTrayIcon::Warning
                                                              : QSystemTrayIcon::Information;
        m_icon->showMessage(m_actions.balloonTitle ? m_actions.balloonTitle() : QString(), text, icon, 10000);
        return;
    }
    if (m_form.IconNum() < 0 || m_form.IconName().isEmpty()) {
        m_icon->hide();
        // Forgetting the name makes the next refresh set the picture again, even if the name is
        // the same.
        m_shown.clear();
        return;
    }
    if (m_shown != m_form.IconName()) {
        m_shown = m_form.IconName();
        m_icon->setIcon(Picture(m_shown));
    }
    m_icon->setToolTip(m_form.ToolTip());
    m_icon->show();
}

void SysTrayIcon::refreshMenu()
{
    // Without these blockers, setChecked below would emit toggled and call the model's setters
    // from inside its own refresh.
    const QSignalBlocker quietLog(m_writeLog);
    const QSignalBlocker quietBalloon(m_noBalloon);
    const QSignalBlocker quietIprn(m_noIprn);
    // The log switches are offered only where there is a log file.
    const bool logMenus = m_form.LogMenusVisible();
    m_writeLog->setVisible(logMenus);
    m_noBalloon->setVisible(logMenus);
    m_noIprn->setVisible(logMenus);
    m_writeLog->setChecked(m_form.WriteLog());
    m_noBalloon->setChecked(m_form.NoBalloon());
    m_noIprn->setChecked(m_form.NoIprn());
    const qint32 level = m_form.MessLvl();
    // A level outside 1 to 3 ticks the second entry: 5 becomes 2, index 1. The model's value is
    // left alone.
    m_messLvl[(level >= 1 && level <= 3 ? level : 2) - 1]->setChecked(true);
    m_printBar->setVisible(m_form.PrintMenuVisible());
    m_print->menuAction()->setVisible(m_form.PrintMenuVisible());
    // Clearing deletes the old entries with their connections, so repeated refreshes do not pile
    // up duplicates.
    m_print->clear();
    const QStringList captions = m_form.RePrintCaptions();
    for (qsizetype i = 0; i < captions.size(); ++i) {
        QAction *item = m_print->addAction(captions.at(i));
        // rePrint counts from 1, so the first caption passes 1.
        const qint32 index = qint32(i + 1);
        connect(item, &QAction::triggered, this, [this, index] {
            if (m_actions.rePrint)
                m_actions.rePrint(index);
        });
    }
}

} // namespace qor::busi
