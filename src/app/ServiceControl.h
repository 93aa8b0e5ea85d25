// The program as a systemd service: it tells the service manager over the
// notify socket that it is ready, that it stops and that it lives (when a
// watchdog is set), turns SIGTERM and SIGINT into a stop request that the
// state timer carries out, and appends the service's events to
// "<program>Service.log" in the configuration's folder. The manager's
// requests only change the reported state; nothing is done on the signal.
#pragma once

#include "app/MainController.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QSocketNotifier;

namespace qor {

class ServiceControl : public QObject, public ServiceHooks
{
    Q_OBJECT
public:
    explicit ServiceControl(QObject *parent = nullptr);
    ~ServiceControl() override;

    // True when the service manager started this process (a notify socket
    // or an invocation id in the environment).
    static bool StartedByServiceManager();

    // Service mode: the state becomes 4 once the objects are built.
    void SetServiceMode(bool on) { m_serviceMode = on; }
    bool ServiceMode() const { return m_serviceMode; }
    // The folder of the service log (with its trailing separator).
    void SetLogFolder(const QString &folder) { m_logFolder = folder; }
    QString LogFile() const;
    // SIGTERM and SIGINT call onStop on the loop, once per signal.
    void WatchSignals(std::function<void()> onStop);

    qint32 State() const override { return m_state.load(); }
    void Ready() override;
    void Alive() override;
    void Stop() override;
    void Log(const QString &text) override;

    // The manager asked for a stop: the state is 3 until Stop reports 1.
    void StopRequested();

    // Sends one datagram of "KEY=value" lines to the notify socket; false
    // when there is none or it cannot be reached.
    static bool Notify(const QByteArray &state);

private:
    std::atomic<qint32> m_state{0};
    bool m_serviceMode = false;
    QString m_logFolder;
    qint64 m_watchdogUsec = 0;
    qint64 m_lastWatchdogMs = 0;
    QSocketNotifier *m_signalNotifier = nullptr;
    std::function<void()> m_onStop;
};

} // namespace qor
