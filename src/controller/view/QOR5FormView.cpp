// The object window's menus and their commands.
#include "controller/view/QOR5FormView.h"

#include "actions/XmlLogicModule.h"
#include "controller/QOR5Form.h"
#include "controller/SettingValues.h"
#include "controller/view/VersionBox.h"
#include "core/CollectionRoutines.h"
#include "core/CommandLine.h"
#include "core/Credentials.h"
#include "core/RaisedError.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/MonLineTags.h"
#include "monitor/QorErrorClass.h"
#include "monitor/view/MonView.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qor {

namespace {

// Schema names end in "Schema_O" or "Schema_I": the caption drops them.
constexpr int SchemaSuffixLength = 8;

} // namespace

// Builds the whole menu tree once; later calls only change check marks, enabled states and the
// sample-record entries. Each menu and entry gets an object name, and the rest of the class finds
// them by that name, so a name changed here must change in every lookup too.
QOR5FormView::QOR5FormView(QOR5Form *form, MainHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_hooks(std::move(hooks))
    , m_menuBar(new QMenuBar(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    if (form && form->Mon()) {
        // Without a monitor object there is no view, and m_monView stays null; code that uses it
        // tests for that.
        m_monView = new MonView(form->Mon(), this);
        layout->addWidget(m_monView);
        QPlainTextEdit *box = m_monView->textView();
        box->installEventFilter(this);
        // A scrolling text box gets its keys itself but its mouse presses through the viewport, so
        // the filter has to sit on both.
        box->viewport()->installEventFilter(this);
        connect(box, &QPlainTextEdit::selectionChanged, box,
                [box] { box->setToolTip(QOR5Form::MonBoxToolTip(box->textCursor().selectedText())); });
    }
    if (form)
        setWindowTitle(form->Caption().isEmpty() ? form->ObjName() : form->Caption());

    QMenu *file = addMenu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    connect(addEntry(file, QStringLiteral("mnuFileLogSave"), QStringLiteral("Save LogFile")), &QAction::triggered, this,
            [this] {
                // m_form is a guarded pointer that turns null when the controller is destroyed, so
                // the handlers test it at each click and not just once here.
                if (m_form && m_form->Mon())
                    m_form->Mon()->WriteLog(QString(), QString());
            });
    connect(addEntry(file, QStringLiteral("mnuFileLogSaveAs"), QStringLiteral("Save LogFile as")), &QAction::triggered,
            this, [this] {
                if (m_form && m_form->Mon())
                    m_form->Mon()->WriteLogAs();
            });
    connect(addEntry(file, QStringLiteral("mnuFileLogSaveAll"), QStringLiteral("Save all LogFiles")),
            &QAction::triggered, this, [this] {
                if (m_hooks.writeLogAll)
                    m_hooks.writeLogAll();
            });
    connect(addEntry(file, QStringLiteral("mnuFileExit"), QStringLiteral("&Exit")), &QAction::triggered, this, [this] {
        if (m_form)
            m_form->Host().SetStartStopReq(27);
    });

    QMenu *options = addMenu(nullptr, QStringLiteral("mnuOptions"), QStringLiteral("&Properties"));
    // Link state and schemas can change while the window is open, so the menu is brought up to
    // date each time it is about to show.
    connect(options, &QMenu::aboutToShow, this, &QOR5FormView::RefreshPropertiesMenu);
    QMenu *mon = addMenu(options, QStringLiteral("mnuConfigMon"), QStringLiteral("&Monitor"));
    QMenu *level = addMenu(mon, QStringLiteral("mnuConfigMonLevel"), QStringLiteral("Mon &Level (Ctrl+D)"));
    // Level 0 is named "mnuConfigMonLevelOff", levels 1 to 4 carry their number. InitMenu holds
    // the same five names in the same order and uses the level as index.
    for (int i = 0; i <= 4; ++i) {
        const QString name
            = i == 0 ? QStringLiteral("mnuConfigMonLevelOff") : QStringLiteral("mnuConfigMonLevel%1").arg(i);
        QAction *a = addEntry(level, name, QStringLiteral("MonLevel&%1").arg(i));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { SetMonDetail(i); });
    }
    QMenu *type = addMenu(mon, QStringLiteral("mnuConfigMonTyp"), QStringLiteral("Mon &Type"));
    for (const QString &t : {QStringLiteral("CHR"), QStringLiteral("HEX")}) {
        // The name takes the type with only its first letter large: "CHR" gives
        // "mnuConfigMonTypChr", the name InitMenu looks up.
        QAction *a = addEntry(type, QStringLiteral("mnuConfigMonTyp") + t.left(1) + t.mid(1).toLower(), t);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, t] { SetMonType(t); });
    }
    options->addSeparator()->setObjectName(QStringLiteral("Bar1"));
    m_simMenu = addMenu(options, QStringLiteral("mnuConfigSim"), QStringLiteral("&Simulation"));
    QAction *simOn = addEntry(m_simMenu, QStringLiteral("mnuConfigSimOn"), QStringLiteral("Active"));
    simOn->setCheckable(true);
    connect(simOn, &QAction::triggered, this, &QOR5FormView::ToggleSimulation);
    for (const QString &rec : {QStringLiteral("LinkStart"), QStringLiteral("LinkSchema"), QStringLiteral("LinkAlive"),
                               QStringLiteral("LinkEnd")}) {
        const QString caption = rec == QStringLiteral("LinkSchema") ? QStringLiteral("send: LinkSchemas")
                                                                    : QStringLiteral("send: ") + rec;
        // Dropping the four letters of "Link" turns "LinkStart" into "mnuConfigSimLinkStart".
        QAction *a = addEntry(m_simMenu, QStringLiteral("mnuConfigSimLink") + rec.mid(4), caption);
        if (rec == QStringLiteral("LinkSchema"))
            connect(a, &QAction::triggered, this, &QOR5FormView::SendLinkSchemas);
        else
            connect(a, &QAction::triggered, this, [this, rec] { SendLinkRecord(rec); });
    }
    m_simMenu->addSeparator()->setObjectName(QStringLiteral("Bar3"));
    // Bar4 and the hidden separator after it are insertion marks: outgoing sample records go in
    // before Bar4, incoming ones between Bar4 and the hidden end. Both must exist before the first
    // BuildSimMenus.
    m_bar4 = m_simMenu->addSeparator();
    m_bar4->setObjectName(QStringLiteral("Bar4"));
    m_simEnd = m_simMenu->addSeparator();
    m_simEnd->setVisible(false);
    options->addSeparator()->setObjectName(QStringLiteral("Bar2"));
    connect(addEntry(options, QStringLiteral("mnuConfigProperty"), QStringLiteral("&Configuration")),
            &QAction::triggered, this, &QOR5FormView::OpenConfiguration);
    QAction *mode = addEntry(options, QStringLiteral("mnuConfigMode"), QStringLiteral("Enable ConfigMode"));
    mode->setCheckable(true);
    connect(mode, &QAction::triggered, this, &QOR5FormView::ToggleConfigMode);
    options->addSeparator()->setObjectName(QStringLiteral("Bar5"));
    connect(addEntry(options, QStringLiteral("mnuDataResync"), QStringLiteral("&DataBase Swap")), &QAction::triggered,
            this, &QOR5FormView::DataResync);

    QMenu *info = addMenu(nullptr, QStringLiteral("mnuInfo"), QStringLiteral("&Info"));
    connect(addEntry(info, QStringLiteral("mnuAbout"), QStringLiteral("About")), &QAction::triggered, this,
            [] { ShowVersionBox(); });

    // Comes last because InitMenu uses the entries it looks up without testing them for null.
    if (form)
        InitMenu();
}

QOR5FormView::~QOR5FormView() = default;

QOR5Form *QOR5FormView::form() const
{
    return m_form;
}

QMenu *QOR5FormView::menu(const QString &name) const
{
    return findChild<QMenu *>(name);
}

// Masking with 0x44 lets through more keys than D (0x44): E is 0x45 and L is 0x4C, and both hold
// the two bits, while C (0x43) does not. The bound of 0x100 keeps out Qt's codes for function and
// control keys, which lie far above it.
bool QOR5FormView::isMonitorKey(const QKeyEvent &event)
{
    return (event.modifiers() & Qt::ControlModifier) && (event.key() & 0x44) == 0x44 && event.key() < 0x100;
}

// popup() returns at once, unlike exec(), so a caller that needs the menu's end must wait for its
// aboutToHide signal, as keyPressEvent does.
void QOR5FormView::popUp(QMenu *m)
{
    m->popup(QCursor::pos());
}

void QOR5FormView::keyPressEvent(QKeyEvent *event)
{
    if (!isMonitorKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The monitor menu first, the level menu once it closed.
    QMenu *level = menu(QStringLiteral("mnuConfigMonLevel"));
    QMenu *monitor = menu(QStringLiteral("mnuConfigMon"));
    // The handler runs after this method has returned and needs its own connection to cut it, so
    // the handle is shared on the heap. Without the disconnect, each later closing of the monitor
    // menu would bring up the level menu again.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(monitor, &QMenu::aboutToHide, this, [this, level, once] {
        disconnect(*once);
        // Queued, so that the level menu opens from the event loop once the monitor menu has
        // finished hiding, and not in the middle of it.
        QMetaObject::invokeMethod(
            this, [this, level] { popUp(level); }, Qt::QueuedConnection);
    });
    // The menu opens only after the handler is connected, so its closing cannot be missed.
    popUp(monitor);
}

void QOR5FormView::mousePressEvent(QMouseEvent *event)
{
    // Taking the focus makes the following keys arrive in this window's keyPressEvent.
    setFocus();
    if (event->button() == Qt::RightButton)
        popUp(menu((event->modifiers() & Qt::ControlModifier) ? QStringLiteral("mnuFile")
                                                              : QStringLiteral("mnuOptions")));
    QWidget::mousePressEvent(event);
}

// Handles the keys and right clicks that land in the monitor box and would not reach the window's
// own handlers first. Here the monitor key opens the level menu alone, without the monitor menu
// before it, and a right click opens the properties menu with or without Ctrl. Returning true
// keeps the event from the box, so its own context menu is not triggered by the press.
bool QOR5FormView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isMonitorKey(*static_cast<QKeyEvent *>(event))) {
        popUp(menu(QStringLiteral("mnuConfigMonLevel")));
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        setFocus();
        popUp(menu(QStringLiteral("mnuOptions")));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QMenu *QOR5FormView::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    // With no parent the menu goes on the menu bar, otherwise it becomes a submenu.
    QMenu *menu = parent ? parent->addMenu(caption) : m_menuBar->addMenu(caption);
    menu->setObjectName(name);
    // A menu is also an action in its parent. Naming both lets menu() find the one and entry() the
    // other under the same name.
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction *QOR5FormView::addEntry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// Searches the actions of all menus by object name and gives null for an unknown one. Callers in
// this class use the result directly, so they may ask only for names given at construction.
QAction *QOR5FormView::entry(const QString &name) const
{
    for (QAction *a : findChildren<QAction *>())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Needs a live m_form, as parsePath does; callers test it first.
QString QOR5FormView::monPath() const
{
    return GetMonPath(m_form->ObjName());
}

QString QOR5FormView::parsePath() const
{
    return GetParsePath(m_form->ObjName());
}

bool QOR5FormView::isPms() const
{
    return m_form && m_form->ObjType() == QStringLiteral("PMS");
}

// Reads the settings back from the configuration and redraws the menus from them. The commands
// write their setting and then call this, so the check marks show what is stored and not what a
// click has toggled.
void QOR5FormView::InitMenu()
{
    if (!m_form)
        return;
    const char *levels[] = {"mnuConfigMonLevelOff", "mnuConfigMonLevel1", "mnuConfigMonLevel2", "mnuConfigMonLevel3",
                            "mnuConfigMonLevel4"};
    // The level entries are not an exclusive group, and a click toggles just its own mark, so all
    // are cleared before one is set.
    for (const char *l : levels)
        entry(QLatin1String(l))->setChecked(false);
    // The lock only ever disables: nothing in this class enables these three again, whatever the
    // later steps do.
    if (CheckCmdSwitch(CmdSwitch_LockMenus)) {
        entry(QStringLiteral("mnuConfigProperty"))->setEnabled(false);
        m_simMenu->menuAction()->setEnabled(false);
        entry(QStringLiteral("mnuFileLogSaveAs"))->setEnabled(false);
    }
    entry(QStringLiteral("mnuConfigMode"))->setChecked(m_form->Host().ConfigMode());

    const QString detail = ReadConf(monPath(), QStringLiteral("MonDetail"));
    bool known = false;
    const int level = detail.toInt(&known);
    // Only a single digit from 0 to 4 counts: "3" checks level 3, while an empty value, "7" or
    // "03" falls back to level 2.
    entry(QLatin1String(levels[known && level >= 0 && level <= 4 && detail.size() == 1 ? level : 2]))->setChecked(true);
    if (m_monView) {
        // Above level 0 the box scrolls on its own and takes no input.
        QPlainTextEdit *box = m_monView->textView();
        // Compares the stored text and not the checked level, so a missing value, shown as level
        // 2, also locks the box.
        const bool quiet = detail == QStringLiteral("0");
        box->setEnabled(quiet);
        QPalette p = box->palette();
        // The colours come from the window's palette and not the box's, which an earlier call may
        // have changed already.
        p.setColor(QPalette::Base, quiet ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        box->setPalette(p);
        if (quiet)
            box->setFocus();
    }

    entry(QStringLiteral("mnuConfigMonTypChr"))->setChecked(false);
    entry(QStringLiteral("mnuConfigMonTypHex"))->setChecked(false);
    const QString type = ReadConf(monPath(), QStringLiteral("MonType"));
    // "TAB" has no entry of its own and shows as CHR; any other unknown type leaves both
    // unchecked.
    if (type == QStringLiteral("CHR") || type == QStringLiteral("TAB"))
        entry(QStringLiteral("mnuConfigMonTypChr"))->setChecked(true);
    else if (type == QStringLiteral("HEX"))
        entry(QStringLiteral("mnuConfigMonTypHex"))->setChecked(true);
    BuildSimMenus();
}

// Refills one list of sample records from the schema cache. The list always ends in a spare entry:
// each schema labels the current last one, then a hidden one is added behind it. With two schemas,
// entries 1 and 2 are labelled and 3 is hidden; with none, entry 1 stays blank and disabled. The
// entry's number is thus the schema's cache position plus one.
void QOR5FormView::fillSimEntries(QList<QAction *> &entries, QAction *before, bool outgoing, bool simOn)
{
    // Deleting an action also takes it out of the menu. The first entry is kept over all rebuilds.
    for (int i = 1; i < entries.size(); ++i)
        delete entries[i];
    const QString name = outgoing ? QStringLiteral("mnuConfigSimRec_O") : QStringLiteral("mnuConfigSimRec_I");
    auto load = [&](int index) {
        QAction *a = new QAction(this);
        a->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(index));
        m_simMenu->insertAction(before, a);
        // The handler outlives this call, so index and direction are captured by value, unlike in
        // the lambda around it.
        connect(a, &QAction::triggered, this, [this, index, outgoing] { SendSimRec(index, outgoing); });
        return a;
    };
    if (entries.isEmpty())
        entries.append(load(1));
    // Drops the pointers to the actions just deleted before anything reads the list.
    entries.resize(1);
    entries[0]->setText(QString());
    entries[0]->setEnabled(false);

    ParseMainClass *parse = m_form->Parse();
    XmlDocClass *doc = parse ? (outgoing ? parse->XmlOut() : parse->XmlIn()) : nullptr;
    const std::shared_ptr<XmlSchemaCache> cache = doc ? doc->SchemaCache() : nullptr;
    const int count = cache ? cache->count() : 0;
    for (int i = 0; i < count; ++i) {
        const QString schema = cache->at(i).name();
        QAction *a = entries.last();
        // The last 8 characters go: "DataResyncSchema_I" would leave "DataResync".
        a->setText((outgoing ? QStringLiteral("send:") : QStringLiteral("receive:"))
                   + schema.left(schema.size() - SchemaSuffixLength));
        a->setVisible(true);
        a->setEnabled(simOn);
        QAction *next = load(int(entries.size()) + 1);
        next->setVisible(false);
        entries.append(next);
    }
}

void QOR5FormView::BuildSimMenus()
{
    if (!m_form)
        return;
    // Simulation is on only for exactly "Y"; a missing setting counts as off.
    const bool simOn = ConfExist(parsePath(), QStringLiteral("Simulation"))
                       && ReadConf(parsePath(), QStringLiteral("Simulation")) == QStringLiteral("Y");
    fillSimEntries(m_recOut, m_bar4, true, simOn);
    fillSimEntries(m_recIn, m_simEnd, false, simOn);
    entry(QStringLiteral("mnuConfigSimOn"))->setChecked(simOn);
    for (const char *n : {"mnuConfigSimLinkStart", "mnuConfigSimLinkAlive", "mnuConfigSimLinkEnd"})
        entry(QLatin1String(n))->setEnabled(simOn);
    // On the other side the entry is left as it is, since SendLinkSchemas does nothing there.
    if (isPms())
        entry(QStringLiteral("mnuConfigSimLinkSchema"))->setEnabled(simOn);
}

void QOR5FormView::RefreshPropertiesMenu()
{
    if (!m_form)
        return;
    BuildSimMenus();
    // A swap is asked of the PMS: the device side feeds it in as if the
    // device had sent it, the PMS side sends it; several PMS never swap.
    bool enable = false;
    ParseMainClass *parse = m_form->Parse();
    XmlDocClass *doc = parse ? (isPms() ? parse->XmlOut() : parse->XmlIn()) : nullptr;
    // The DataResync schema must be known to the document this side would use, and the link must
    // be alive. On the PMS side the object count must also be exactly 1, so 0 disables the entry
    // just as 2 does.
    if (doc && doc->SchemaCache() && doc->SchemaCache()->indexOf(QStringLiteral("x-schema:DataResyncSchema_I")) >= 0
        && m_form->LinkState() == LinkAlive)
        enable = !isPms() || PmsObjectCount(m_form->PropertyCol()) == 1;
    entry(QStringLiteral("mnuDataResync"))->setEnabled(enable);
}

void QOR5FormView::SetMonDetail(int level)
{
    WriteConf(monPath(), QStringLiteral("MonDetail"), false, QString::number(level));
    // Done before InitMenu, which disables the box at these levels, so the view is at its newest
    // text by then.
    if (level > 0 && m_monView)
        m_monView->textView()->moveCursor(QTextCursor::End);
    InitMenu();
}

void QOR5FormView::SetMonType(const QString &type)
{
    WriteConf(monPath(), QStringLiteral("MonType"), false, type);
    InitMenu();
}

void QOR5FormView::ToggleSimulation()
{
    const bool on = ReadConf(parsePath(), QStringLiteral("Simulation")) == QStringLiteral("Y");
    // Anything other than "Y" turns it on, so a missing setting becomes "Y" with the first click
    // and "N" with the second.
    WriteConf(parsePath(), QStringLiteral("Simulation"), false, on ? QStringLiteral("N") : QStringLiteral("Y"));
    InitMenu();
}

void QOR5FormView::SendLinkRecord(const QString &actionName)
{
    if (!m_form)
        return;
    m_form->SendLinkRecord(actionName);
}

// Repeats the link's opening exchange by hand: back to LinkAliveReq, then the link description,
// then a LinkAlive record. It works only on the PMS side of a link that is alive.
void QOR5FormView::SendLinkSchemas()
{
    if (!m_form || !isPms() || m_form->LinkState() != LinkAlive)
        return;
    m_form->ChangeLinkState(LinkAliveReq);
    // The guarded pointer is tested again after a call into the controller, because it is null if
    // the controller was destroyed during that call.
    if (!m_form)
        return;
    const QString description = m_form->GetLinkDescriptionXml();
    m_form->Send(description, QOR5Form::PrioLink);
    if (m_form)
        SendLinkRecord(QStringLiteral("LinkAlive"));
}

// The index counts from 1, as fillSimEntries numbers the entries. Errors are caught here, since
// this runs as a menu handler and an exception must not pass through Qt's event loop.
void QOR5FormView::SendSimRec(int index, bool outgoing)
{
    if (!m_form || !m_form->Parse())
        return;
    qint16 recNum = qint16(index);
    try {
        if (outgoing)
            m_form->Parse()->WriteSimRec(recNum);
        else
            m_form->Parse()->ReadSimRec(recNum);
    } catch (const RaisedError &e) {
        // The menu command is put in front of the error's source, so the report shows the path
        // from the click down to where it was raised.
        if (m_form && m_form->Error())
            m_form->Error()->SetError(
                e.number(),
                QStringLiteral("QOR5Form/")
                    + (outgoing ? QStringLiteral("mnuConfigSimRec_O_Click/")
                                : QStringLiteral("mnuConfigSimRec_I_Click/"))
                    + e.source(),
                e.description(), outgoing ? QStringLiteral("Record not sent") : QStringLiteral("Record not received"));
    }
}

// Fills a DataResync record in the document of this side and stamps it with the current date and
// time. The PMS side sends it, the other side hands it to Received as an incoming record. Link
// state and number of PMS objects are not tested here but in RefreshPropertiesMenu, which enables
// the entry.
void QOR5FormView::DataResync()
{
    if (!m_form || !m_form->Parse())
        return;
    XmlDocClass *doc = isPms() ? m_form->Parse()->XmlOut() : m_form->Parse()->XmlIn();
    Variant requestType;
    if (!doc || !CreateActionXml(QStringLiteral("DataResyncSchema_I"), *doc, false, requestType))
        return;
    doc->SetAttrNameVal(QStringLiteral("Date"), Variant(GetXmlDate()));
    doc->SetAttrNameVal(QStringLiteral("Time"), Variant(GetXmlTime()));
    if (isPms())
        m_form->Send(doc->Xml(), QOR5Form::PrioRouted);
    else
        m_form->Received(*doc);
}

void QOR5FormView::OpenConfiguration()
{
    if (!m_form)
        return;
    bool accepted = false;
    try {
        accepted = AskWinCredentials();
    } catch (const RaisedError &e) {
        // A failed credential check is reported on the monitor and opens nothing; a refused one
        // ends without a message.
        m_form->ShowMonText(MonMessLvl1, e.description());
        return;
    }
    if (accepted)
        m_form->Host().OpenConfNode(GetObjPath(m_form->ObjName()), 0, m_form->ObjName());
}

void QOR5FormView::ToggleConfigMode()
{
    if (!m_form)
        return;
    QAction *mode = entry(QStringLiteral("mnuConfigMode"));
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the state
    // wanted. A direct call does not flip it and passes on the present state.
    if (m_hooks.setConfigMode)
        m_hooks.setConfigMode(mode->isChecked());
    m_form->Host().SetStartStopReq(29);
}

} // namespace qor
