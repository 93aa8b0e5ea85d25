// What the configuration editor needs of the main window: whether it is on
// show, its request word for stopping and restarting the links, and ending
// every link before a node goes. A view or a test installs its own; without
// one the editor keeps the last request for whoever asks.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qor {

class XmlDocClass;

class ConfEditorHost
{
public:
    virtual ~ConfEditorHost() = default;
    virtual bool mainWindowVisible() const = 0;
    // Replaces the main window's request word (1 terminate, 4 restart, 8
    // unload the objects, 16 close the monitors).
    virtual void setStartStopReq(qint32 piReq) = 0;
    virtual qint32 startStopReq() const = 0;
    // The main window's state timer, which carries out the requests; off
    // while a caller waits for the user's change.
    virtual void setStateTimerEnable(bool pbEnable) { Q_UNUSED(pbEnable); }
    // Whether "-I" (unattended) was given on the command line.
    virtual bool unattended() const { return false; }
    // Ends every link, with the monitors closed and the objects unloaded.
    virtual void terminateAllLinks() = 0;
    // The main window's open dialog; nothing when it was cancelled.
    virtual std::optional<QString> askOpenFileName(const QString &title, const QString &initialFolder,
                                                   const QString &filter, const QString &fileName)
    {
        Q_UNUSED(title);
        Q_UNUSED(initialFolder);
        Q_UNUSED(filter);
        Q_UNUSED(fileName);
        return std::nullopt;
    }
    // The program's system service: whether it is installed, and its
    // installation (cancelled: the user gave up in the dialog) and removal,
    // each reporting its outcome itself.
    // The schemas of the first PMS-side object's driver, outgoing and
    // incoming, put into the two documents' caches; false without one.
    virtual bool pmsSchemas(XmlDocClass &out, XmlDocClass &in)
    {
        Q_UNUSED(out);
        Q_UNUSED(in);
        return false;
    }
    // Opens the database configuration editor for a connection node at the
    // view its DbsConfig item names; false when it could not open.
    virtual bool openDbsConf(const QString &connectionPath, const QString &itemText)
    {
        Q_UNUSED(connectionPath);
        Q_UNUSED(itemText);
        return false;
    }
    virtual bool serviceInstalled() const { return false; }
    virtual void installService(bool &cancelled) { cancelled = true; }
    virtual void uninstallService() {}
};

// The host of a program without a main window, and of the tests.
class HeadlessEditorHost : public ConfEditorHost
{
public:
    bool mainWindowVisible() const override { return visible; }
    void setStartStopReq(qint32 piReq) override { request = piReq; }
    qint32 startStopReq() const override { return request; }
    void setStateTimerEnable(bool pbEnable) override { stateTimer = pbEnable; }
    bool unattended() const override { return unattendedRun; }
    void terminateAllLinks() override { ++terminations; }
    std::optional<QString> askOpenFileName(const QString &title, const QString &initialFolder,
                                           const QString &filter, const QString &fileName) override
    {
        Q_UNUSED(initialFolder);
        Q_UNUSED(filter);
        lastDialogTitle = title;
        lastDialogFileName = fileName;
        return openAnswer;
    }
    bool pmsSchemas(XmlDocClass &out, XmlDocClass &in) override { return schemas ? schemas(out, in) : false; }
    bool openDbsConf(const QString &connectionPath, const QString &itemText) override
    {
        dbsConfOpened.append(connectionPath + QLatin1Char('|') + itemText);
        return true;
    }
    bool serviceInstalled() const override { return installed; }
    void installService(bool &cancelled) override
    {
        ++installs;
        cancelled = installCancels;
        if (!cancelled)
            installed = installWorks;
    }
    void uninstallService() override
    {
        ++uninstalls;
        if (uninstallWorks)
            installed = false;
    }

    bool visible = true;
    std::function<bool(XmlDocClass &, XmlDocClass &)> schemas;
    std::optional<QString> openAnswer;
    QString lastDialogTitle;
    QString lastDialogFileName;
    QStringList dbsConfOpened;
    bool installed = false;
    bool installWorks = true;
    bool installCancels = false;
    bool uninstallWorks = true;
    int installs = 0;
    int uninstalls = 0;
    qint32 request = 0;
    bool stateTimer = true;
    bool unattendedRun = false;
    int terminations = 0;
};

} // namespace qor
