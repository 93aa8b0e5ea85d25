// The main window.
#include "app/view/QOR5MDIFormView.h"

#include "app/MainController.h"
#include "controller/QOR5Form.h"
#include "controller/view/QOR5FormView.h"
#include "core/CommandLine.h"
#include "core/ConfStoreHost.h"
#include "core/UserSettings.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "xml/XmlConfigModule.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

namespace qor {

namespace {

// Families that have a picture pair of their own.
const QStringList &trayFamilies()
{
    static const QStringList families
        = {QStringLiteral("MB"), QStringLiteral("PO"), QStringLiteral("EM"), QStringLiteral("WW"), QStringLiteral("VM"),
           QStringLiteral("EF"), QStringLiteral("VI"), QStringLiteral("DL"), QStringLiteral("PB")};
    return families;
}

// The stored window measures are twips, 15 to a pixel.
constexpr int TwipsPerPixel = 15;

// The key holds the configuration's path, so each configuration keeps a window position of its
// own. RunQor5 makes that path absolute before the window exists, so a relative and a full path to
// one file lead to the same key.
QString positionApp()
{
    return QStringLiteral("Qor5_Settings\\") + GetConfFileName();
}

const QString PositionSection = QStringLiteral("WinPos");

} // namespace

QIcon QOR5MDIFormView::LinkIcon(bool up, const QString &family)
{
    // A lamp in the link's colour; a family's picture carries its code.
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content; without the fill the corners around the lamp would show
    // it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor lamp = up ? QColor(0, 170, 0) : QColor(200, 0, 0);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(lamp);
    // A family outside the list is drawn like no family at all: a tick for up, a cross for down. A
    // listed one such as "MB" shows its letters in both states, so there the colour alone tells
    // them apart.
    if (family.isEmpty() || !trayFamilies().contains(family)) {
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.setPen(QPen(Qt::white, 3));
        if (up)
            p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 22), QPointF(23, 10)}));
        else {
            p.drawLine(QPointF(10, 10), QPointF(22, 22));
            p.drawLine(QPointF(22, 10), QPointF(10, 22));
        }
    } else {
        p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, family);
    }
    p.end();
    return QIcon(pixmap);
}

QOR5MDIFormView::QOR5MDIFormView(MainController &controller, QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
    , m_mdi(new QMdiArea(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("QOR5MDIForm"));
    setWindowTitle(controller.Caption());
    setCentralWidget(m_mdi);
    resize(900, 640);
    addPanel(QStringLiteral("QorBusiVer"), 0);
    addPanel(QStringLiteral("QorActionVer"), 0);
    addPanel(QStringLiteral("QorComExVer"), 0);
    addPanel(QStringLiteral("ConfigXmlName"), 1);
    addPanel(QStringLiteral("Time"), 0);
    setWindowIcon(LinkIcon(false));
    // Without a system tray m_tray stays null, which Refresh tests before it sets the icon and
    // tool tip.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(LinkIcon(false), this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this] {
            showNormal();
            raise();
            activateWindow();
        });
        m_tray->show();
    }
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
        // Qt also sends this signal with a null window, when no child window is active any more.
        if (!window)
            return;
        for (const Child &c : std::as_const(m_children))
            if (c.window == window && c.form) {
                c.form->WindowActivated(window->isMinimized());
                ClickForm(c.form);
            }
    });
    // The flag must be set before close(): closeEvent would otherwise take this close for a new
    // stop request and ignore it.
    connect(&controller, &MainController::finished, this, [this] {
        m_mayClose = true;
        close();
    });
    RestorePosition();
    // Runs after RestorePosition and adds to the state, so a window restored as maximised keeps
    // that state beneath the minimised one.
    if (CheckCmdSwitch(CmdSwitch_Minimised))
        setWindowState(windowState() | Qt::WindowMinimized);
    connect(m_timer, &QTimer::timeout, this, &QOR5MDIFormView::Refresh);
    // Four rounds a second; the direct call below fills the panels and windows without waiting for
    // the first tick.
    m_timer->start(250);
    Refresh();
}

QOR5MDIFormView::~QOR5MDIFormView() = default;

void QOR5MDIFormView::RestorePosition()
{
    QStringList items;
    if (!ReadSettingList(positionApp(), PositionSection, items))
        return;
    // The fifth item is the state, "2" for maximised. The measures are then not read, and the size
    // set in the constructor remains the normal one.
    if (items.value(4) == QStringLiteral("2")) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    bool ok[4] = {};
    const int height = items.value(0).toInt(&ok[0]);
    const int width = items.value(1).toInt(&ok[1]);
    const int left = items.value(2).toInt(&ok[2]);
    const int top = items.value(3).toInt(&ok[3]);
    // All four measures count or none: a missing item reads as an empty string and fails toInt,
    // and one negative value also leaves the default size and place. A stored height of 9600 gives
    // 640 pixels.
    if (ok[0] && ok[1] && ok[2] && ok[3] && height >= 0 && width >= 0 && left >= 0 && top >= 0) {
        move(left / TwipsPerPixel, top / TwipsPerPixel);
        resize(width / TwipsPerPixel, height / TwipsPerPixel);
    }
}

void QOR5MDIFormView::SavePosition()
{
    // A minimised window is shown again first, so that the measures and the state stored below are
    // not those of an icon.
    if (isMinimized())
        showNormal();
    const QRect frame = geometry();
    // The indices 0 to 4 are the order in which RestorePosition reads the items: height, width,
    // left, top, state.
    WriteSettingItem(positionApp(), PositionSection, QString::number(frame.height() * TwipsPerPixel), 0);
    WriteSettingItem(positionApp(), PositionSection, QString::number(frame.width() * TwipsPerPixel), 1);
    WriteSettingItem(positionApp(), PositionSection, QString::number(frame.x() * TwipsPerPixel), 2);
    WriteSettingItem(positionApp(), PositionSection, QString::number(frame.y() * TwipsPerPixel), 3);
    WriteSettingItem(positionApp(), PositionSection, isMaximized() ? QStringLiteral("2") : QStringLiteral("0"), 4);
}

// Refresh looks panels up by key and uses them without a null test, so every key it names must be
// added in the constructor before its first call.
void QOR5MDIFormView::addPanel(const QString &key, int stretch)
{
    auto *label = new QLabel(this);
    label->setObjectName(key);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addPermanentWidget(label, stretch);
    m_panels.insert(key, label);
    // QLabel has no click signal; the window watches the label's mouse events instead.
    label->installEventFilter(this);
}

bool QOR5MDIFormView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto *label = qobject_cast<QLabel *>(watched); label && m_panels.key(label).size() > 0)
            ClickPanel(label);
    // The release is passed on even after a click was handled, so the label still gets its own
    // event.
    return QMainWindow::eventFilter(watched, event);
}

void QOR5MDIFormView::ClickPanel(QLabel *panel)
{
    QLabel *config = m_panels.value(QStringLiteral("ConfigXmlName"));
    // The raised frame is the mark for unsaved changes that Refresh sets, so a click on a sunken
    // panel does nothing. If SaveConfAs reports no success the panel stays raised and can be
    // clicked again.
    if (!panel || !config || panel->text() != config->text() || panel->frameShadow() != QFrame::Raised)
        return;
    if (SaveConfAs())
        panel->setFrameShadow(QFrame::Sunken);
}

QOR5FormView *QOR5MDIFormView::formView(const QOR5Form *form) const
{
    for (const Child &c : m_children)
        if (c.form == form && c.window)
            return c.view;
    return nullptr;
}

void QOR5MDIFormView::syncWindows()
{
    std::vector<QOR5Form *> forms = m_controller.QorForms();
    const std::vector<QOR5Form *> pms = m_controller.PmsForms();
    forms.insert(forms.end(), pms.begin(), pms.end());
    bool changed = false;
    // Windows of objects that went.
    for (auto it = m_children.begin(); it != m_children.end();) {
        // A child also goes when its form has lost its monitor, even if the controller still lists
        // the form. The window may be gone already; deleting a null pointer is harmless.
        const bool gone = !it->form || !it->window || std::find(forms.begin(), forms.end(), it->form) == forms.end()
                          || !it->form->Mon();
        if (gone) {
            delete it->window.data();
            it = m_children.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Windows of new objects, once their monitor exists.
    for (QOR5Form *form : forms) {
        // A form without a monitor is passed over now and tried again at the next tick.
        if (!form->Mon() || formView(form))
            continue;
        QOR5FormView::MainHooks hooks;
        hooks.writeLogAll = [this] { m_controller.WriteLogAll(); };
        hooks.setConfigMode = [this](bool on) { m_controller.SetConfigMode(on); };
        auto *view = new QOR5FormView(form, hooks);
        QMdiSubWindow *window = m_mdi->addSubWindow(view);
        window->setObjectName(form->ObjName());
        // With the window as context the connection ends when the window is deleted first, so it
        // is not deleted twice.
        window->setWindowIcon(LinkIcon(false));
        // The object goes with its monitor: its window must not outlive it.
        connect(form->Mon(), &QObject::destroyed, window, [window] { delete window; });
        // With the switch the window is still created and listed, so it is not built anew at each
        // tick.
        if (!CheckCmdSwitch(CmdSwitch_HideObjects))
            window->show();
        m_children.append({form, window, view});
        changed = true;
    }
    if (changed)
        Arrange();
}

void QOR5MDIFormView::Refresh()
{
    // Comes first, so that the loop below also gives new windows their title and icon.
    syncWindows();
    setWindowTitle(m_controller.Caption());
    m_panels[QStringLiteral("QorBusiVer")]->setText(QStringLiteral("QorBusi ") + QStringLiteral(QOR_VERSION_TEXT));
    // The configuration panel stands raised while there are unsaved changes.
    bool changed = false;
    const QString config = ConfStoreHost::current().configXmlName(&changed);
    QLabel *configPanel = m_panels[QStringLiteral("ConfigXmlName")];
    configPanel->setText(config.isEmpty() ? m_controller.ConfigXmlName() : config);
    configPanel->setFrameShadow(changed ? QFrame::Raised : QFrame::Sunken);
    configPanel->setToolTip(changed ? QStringLiteral("Click to save ConfigXml") : configPanel->text());
    m_panels[QStringLiteral("Time")]->setText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
    for (const Child &c : std::as_const(m_children)) {
        if (!c.form || !c.window)
            continue;
        const QString title = c.form->Caption().isEmpty() ? c.form->ObjName() : c.form->Caption();
        if (c.window->windowTitle() != title)
            c.window->setWindowTitle(title);
        const bool up = c.form->LinkState() == LinkAlive;
        c.window->setWindowIcon(LinkIcon(up, c.form->ObjInterfaceFamily()));
    }
    const bool up = m_controller.LinksUp();
    // m_iconSet forces the first pass, when the link state may equal the initial m_linksUp and no
    // icon would be set.
    if (up != m_linksUp || !m_iconSet) {
        m_linksUp = up;
        m_iconSet = true;
        QString family;
        if (QOR5Form *first = m_controller.QorForm(1))
            family = first->ObjInterfaceFamily();
        const QIcon icon = LinkIcon(up, family);
        setWindowIcon(icon);
        if (m_tray) {
            m_tray->setIcon(icon);
            m_tray->setToolTip(m_controller.PrgCaption()
                               + (up ? QStringLiteral(": links up") : QStringLiteral(": links down")));
        }
    }
}

void QOR5MDIFormView::ClickForm(QOR5Form *form)
{
    // Minimising and restoring children activates others, and that signal calls ClickForm again;
    // the flag stops the recursion.
    if (m_clicking || !form)
        return;
    m_clicking = true;
    const QString side = form->ObjType();
    QMdiSubWindow *shown = nullptr;
    // One window per ObjType stays open: with two "QOR" forms, clicking the second minimises the
    // first, while forms of another type are left alone.
    for (const Child &c : std::as_const(m_children)) {
        if (!c.form || !c.window || c.form->ObjType() != side)
            continue;
        if (c.form == form)
            shown = c.window;
        else if (!c.window->isMinimized())
            c.window->showMinimized();
    }
    // A maximised window is brought back too, since Arrange skips it and could not give it its
    // half.
    if (shown && (shown->isMinimized() || shown->isMaximized()))
        shown->showNormal();
    m_clicking = false;
    Arrange();
}

void QOR5MDIFormView::Arrange()
{
    if (!m_controller.ObjectsBuilt())
        return;
    const QRect inner = m_mdi->viewport()->rect();
    int iconBand = 0;
    for (const Child &c : std::as_const(m_children)) {
        if (!c.form || !c.window)
            continue;
        c.form->SetMonInStby(isMinimized());
        // The band reaches from the highest minimised window down to the bottom edge. With an
        // inner height of 600 and an icon at y 570 it is 30, which leaves two halves of 285: "QOR"
        // forms at 0, the others at 285.
        if (c.window->isMinimized() && inner.height() - c.window->y() > iconBand)
            iconBand = inner.height() - c.window->y();
    }
    // The icons leave no room, and the halves would have no height.
    if (inner.height() <= iconBand)
        return;
    const int half = (inner.height() - iconBand) / 2;
    for (const Child &c : std::as_const(m_children)) {
        if (!c.form || !c.window || c.window->isMinimized() || c.window->isMaximized())
            continue;
        const bool device = c.form->ObjType() == QStringLiteral("QOR");
        c.window->setGeometry(0, device ? 0 : half, inner.width(), half);
    }
}

void QOR5MDIFormView::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Arrange();
}

void QOR5MDIFormView::closeEvent(QCloseEvent *event)
{
    // Closing is a stop request; a second close while it waits forces it.
    if (m_mayClose || m_controller.FinalUnload()) {
        // The position is stored only when the window really closes, not on a close that merely
        // asks for the stop.
        SavePosition();
        event->accept();
        return;
    }
    // The first close requests 27, a further one while that is pending 59. The window stays open
    // until the controller's finished signal sets m_mayClose and closes it.
    m_controller.SetStartStopReq(m_controller.StartStopReq() ? 59 : 27);
    event->ignore();
}

} // namespace qor
