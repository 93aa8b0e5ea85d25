// The window of one link controller: its menu bar (monitor settings,
// simulation commands of the driver, log files, configuration, data
// resynchronisation, version box) over the object's monitor view. The menus
// only read and write the object's settings and call the controller's own
// members; the controller keeps running without the window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QKeyEvent;
class QMenuBar;
class QMouseEvent;

namespace qor {

class MonView;
class QOR5Form;

class QOR5FormView : public QWidget
{
    Q_OBJECT
public:
    // What the window asks of the main window.
    struct MainHooks
    {
        std::function<void()> writeLogAll;
        std::function<void(bool)> setConfigMode;
    };

    explicit QOR5FormView(QOR5Form *form, MainHooks hooks = {}, QWidget *parent = nullptr);
    ~QOR5FormView() override;

    // Brings check marks and enabled states in line with the configuration.
    void InitMenu();
    // Rebuilds the sample-record entries of the simulation menu.
    void BuildSimMenus();

    QOR5Form *form() const;
    MonView *monView() const { return m_monView; }
    QMenuBar *menuBar() const { return m_menuBar; }
    // An entry by its control name ("mnuConfigSimOn", ...).
    QAction *entry(const QString &name) const;
    // The loaded entries of the sample-record arrays, index 0 = entry 1.
    const QList<QAction *> &simRecOut() const { return m_recOut; }
    const QList<QAction *> &simRecIn() const { return m_recIn; }

    // The commands, as the menu entries run them.
    void SetMonDetail(int level);
    void SetMonType(const QString &type);
    void ToggleSimulation();
    void SendLinkRecord(const QString &actionName);
    void SendLinkSchemas();
    void SendSimRec(int index, bool outgoing);
    void DataResync();
    void OpenConfiguration();
    void ToggleConfigMode();
    void RefreshPropertiesMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Ctrl with a key whose code holds the bits of "D" (0x44).
    static bool isMonitorKey(const QKeyEvent &event);
    void popUp(QMenu *menu);
    QMenu *menu(const QString &name) const;
    QAction *addEntry(QMenu *menu, const QString &name, const QString &caption);
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);
    void fillSimEntries(QList<QAction *> &entries, QAction *before, bool outgoing, bool simOn);
    QString monPath() const;
    QString parsePath() const;
    bool isPms() const;

    QPointer<QOR5Form> m_form;
    MainHooks m_hooks;
    QMenuBar *m_menuBar;
    MonView *m_monView = nullptr;
    QMenu *m_simMenu = nullptr;
    QAction *m_bar4 = nullptr;
    QAction *m_simEnd = nullptr;
    QList<QAction *> m_recOut;
    QList<QAction *> m_recIn;
};

} // namespace qor
