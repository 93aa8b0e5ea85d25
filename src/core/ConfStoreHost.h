// What the configuration store needs of the main window and the start-up
// form: the configuration name that the window shows with its mark of unsaved
// changes, the switch into configuration mode, the save-file dialog and
// whether start-up has finished. The windowed program installs its own host;
// without one the store runs on a headless host that only remembers.
#pragma once

#include <QString>
#include <optional>

namespace qor {

class ConfStoreHost
{
public:
    virtual ~ConfStoreHost() = default;

    // The configuration name the window holds. When the window's changed
    // mark is on, *changed is set to true; otherwise it is left as it was.
    virtual QString configXmlName(bool *changed = nullptr) const = 0;
    // Stores and shows the name; changed turns the mark of unsaved changes
    // on or off.
    virtual void setConfigXmlName(bool changed, const QString &name) = 0;
    // True switches the window into configuration mode.
    virtual void setConfigMode(bool on) = 0;
    // Shows the save-file dialog; the chosen file, or nothing when the
    // dialog was cancelled. The filter is "description|pattern".
    virtual std::optional<QString> askSaveFileName(const QString &title, const QString &initialFolder,
                                                   const QString &filter, const QString &fileName) = 0;
    // False while the start-up form runs its checks.
    virtual bool startUpDone() const = 0;

    // The host in force: the installed one, else the headless host.
    static ConfStoreHost &current();
    // Installs a host (nullptr restores the headless one); returns the previous.
    static ConfStoreHost *install(ConfStoreHost *host);
};

// The host without windows: it keeps name, mark and mode, answers the save
// dialog with a preset file (none: cancelled) and reports start-up as done
// unless told otherwise.
class HeadlessConfStoreHost : public ConfStoreHost
{
public:
    QString configXmlName(bool *changed = nullptr) const override;
    void setConfigXmlName(bool changed, const QString &name) override;
    void setConfigMode(bool on) override;
    std::optional<QString> askSaveFileName(const QString &title, const QString &initialFolder,
                                           const QString &filter, const QString &fileName) override;
    bool startUpDone() const override { return m_startUpDone; }

    void setStartUpDone(bool done) { m_startUpDone = done; }
    bool changedMark() const { return m_changed; }
    bool configMode() const { return m_configMode; }
    // The answer of the next save dialogs.
    void setSaveFileAnswer(const std::optional<QString> &answer) { m_saveAnswer = answer; }

    // What the last save dialog was shown with.
    struct DialogRequest
    {
        QString title;
        QString initialFolder;
        QString filter;
        QString fileName;
    };
    const std::optional<DialogRequest> &lastDialog() const { return m_lastDialog; }

private:
    QString m_name;
    bool m_changed = false;
    bool m_configMode = false;
    bool m_startUpDone = true;
    std::optional<QString> m_saveAnswer;
    std::optional<DialogRequest> m_lastDialog;
};

// Installs a host for the life of the scope.
class ScopedConfStoreHost
{
public:
    explicit ScopedConfStoreHost(ConfStoreHost *host) : m_previous(ConfStoreHost::install(host)) {}
    ~ScopedConfStoreHost() { ConfStoreHost::install(m_previous); }
    ScopedConfStoreHost(const ScopedConfStoreHost &) = delete;
    ScopedConfStoreHost &operator=(const ScopedConfStoreHost &) = delete;

private:
    ConfStoreHost *m_previous;
};

} // namespace qor
