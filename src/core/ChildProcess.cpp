// Real child processes on QProcess.
#include "core/ChildProcess.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>

#include <vector>

namespace qor {

namespace {

// The processes left to run by detach(), kept here until they end so that
// nothing loses track of them (a program that exits first leaves them
// running). Never destroyed, so it still holds them when the program ends.
QMutex detachedMutex;
std::vector<QProcess *> &detachedProcesses()
{
    static auto *processes = new std::vector<QProcess *>;
    return *processes;
}

void forgetDetached(QProcess *process)
{
    const QMutexLocker lock(&detachedMutex);
    std::erase(detachedProcesses(), process);
}

class RealProcess : public ChildProcess
{
public:
    RealProcess() : m_process(new QProcess) {}
    ~RealProcess() override { delete m_process; }

    bool start(const QString &program, const QStringList &arguments, const QString &folder) override
    {
        m_process->setProgram(program);
        m_process->setArguments(arguments);
        if (!folder.isEmpty())
            m_process->setWorkingDirectory(folder);
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        m_process->start();
        constexpr int startLimitMs = 30000;
        if (!m_process->waitForStarted(startLimitMs))
            return false;
        // The program gets no input: it reads end of file at once.
        m_process->closeWriteChannel();
        return true;
    }

    QString errorText() const override { return m_process->errorString(); }

    bool isRunning(int waitMs) override
    {
        if (m_process->state() != QProcess::NotRunning)
            m_process->waitForFinished(waitMs);
        return m_process->state() != QProcess::NotRunning;
    }

    qint32 exitCode() const override
    {
        if (m_process->exitStatus() == QProcess::CrashExit)
            return 128 + m_process->exitCode();
        return m_process->exitCode();
    }

    void requestClose() override { m_process->terminate(); }
    void kill() override { m_process->kill(); }

    void detach() override
    {
        // Destroying a QProcess ends its process, so the object stays until
        // the process has ended by itself.
        QProcess *process = m_process;
        m_process = new QProcess;
        if (process->state() == QProcess::NotRunning) {
            delete process;
            return;
        }
        // A process left by a thread without an event loop (the mail
        // worker's) is handed to the application's thread, whose loop
        // notices its end and deletes it.
        QCoreApplication *app = QCoreApplication::instance();
        if (app && process->thread() != app->thread())
            process->moveToThread(app->thread());
        {
            const QMutexLocker lock(&detachedMutex);
            detachedProcesses().push_back(process);
        }
        QObject::connect(process, &QProcess::finished, process, [process] {
            forgetDetached(process);
            process->deleteLater();
        });
    }

private:
    QProcess *m_process;
};

ChildProcess::Factory &installedFactory()
{
    static ChildProcess::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::create()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<RealProcess>();
}

ChildProcess::Factory ChildProcess::installFactory(Factory factory)
{
    Factory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}

} // namespace qor
