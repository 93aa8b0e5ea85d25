// The systemd side of the service: notify datagrams, signals, service log.
#include "app/ServiceControl.h"

#include "core/EventLoop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSocketNotifier>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qor {

namespace {
// Process-wide, because a signal handler gets no object to work on: index 0 is the read end, index
// 1 the write end, both -1 until WatchSignals opens them.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    // Only a write is safe here; the loop reads the pipe.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}
} // namespace

ServiceControl::ServiceControl(QObject *parent) : QObject(parent)
{
    bool ok = false;
    // The period is in microseconds. A missing WATCHDOG_PID parses to 0 and is accepted; another
    // process's id means the watchdog is not for this process.
    const qint64 usec = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    const qint64 pid = qEnvironmentVariable("WATCHDOG_PID").toLongLong();
    if (ok && usec > 0 && (pid == 0 || pid == qint64(::getpid())))
        m_watchdogUsec = usec;
}

ServiceControl::~ServiceControl()
{
    // The notifier exists only if the pipe was opened, so the default actions are restored only
    // where WatchSignals got that far.
    if (m_signalNotifier) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
}

bool ServiceControl::StartedByServiceManager()
{
    return !qEnvironmentVariableIsEmpty("NOTIFY_SOCKET") || !qEnvironmentVariableIsEmpty("INVOCATION_ID");
}

bool ServiceControl::Notify(const QByteArray &state)
{
    const QByteArray path = qgetenv("NOTIFY_SOCKET");
    if (path.isEmpty() || (path[0] != '/' && path[0] != '@'))
        return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path that fills the whole field is refused too, so a zero from the initialisation still
    // ends it: with a field of 108 bytes, 107 is the longest.
    if (size_t(path.size()) >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    // The length counts the name's own bytes and no more, because in an abstract name trailing
    // zeros would be part of the name.
    socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()));
    if (path[0] == '@')
        addr.sun_path[0] = '\0'; // an abstract socket
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t sent = ::sendto(fd, state.constData(), size_t(state.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&addr), len);
    ::close(fd);
    return sent == state.size();
}

void ServiceControl::WatchSignals(std::function<void()> onStop)
{
    // A second call only replaces the callback; the pipe and the handlers stay as they are.
    m_onStop = std::move(onStop);
    if (m_signalNotifier)
        return;
    // Non-blocking at both ends: the handler can't hang on a full pipe, and the draining loop ends
    // once the pipe is empty.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        // Emptied before the callback, so several signals that came in together lead to one call.
        while (::read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        if (m_onStop)
            m_onStop();
    });
    // The handlers go in last, when the pipe they write to is open.
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void ServiceControl::Ready()
{
    if (!m_serviceMode)
        return;
    m_state = 4;
    Notify(QByteArrayLiteral("READY=1\nSTATUS=Objects built"));
    Log(QStringLiteral("Service started"));
}

void ServiceControl::Alive()
{
    if (!m_serviceMode || m_watchdogUsec <= 0)
        return;
    // Twice per watchdog period at least, never more than once a tick.
    const qint64 now = EventLoop::current().monotonicMs();
    // With a period of 30,000,000, a call 14,000 ms after the last datagram gives 28,000,000 and
    // returns; at 15,000 ms it sends. Zero means none was sent yet, so the first goes at once.
    if (m_lastWatchdogMs != 0 && (now - m_lastWatchdogMs) * 1000 * 2 < m_watchdogUsec)
        return;
    m_lastWatchdogMs = now;
    Notify(QByteArrayLiteral("WATCHDOG=1"));
}

void ServiceControl::StopRequested()
{
    if (!m_serviceMode)
        return;
    // Moving to 3 makes a repeated request do nothing, so STOPPING is sent and logged once.
    if (m_state.load() == 4 || m_state.load() == 2) {
        m_state = 3;
        Notify(QByteArrayLiteral("STOPPING=1"));
        Log(QStringLiteral("Service stop requested"));
    }
}

void ServiceControl::Stop()
{
    if (!m_serviceMode)
        return;
    m_state = 1;
    Log(QStringLiteral("Service stopped"));
}

QString ServiceControl::LogFile() const
{
    // A configured folder is joined as it stands and must end with its separator.
    QString folder = m_logFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return folder + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
        + QStringLiteral("Service.log");
}

void ServiceControl::Log(const QString &text)
{
    if (text.isEmpty() || !m_serviceMode)
        return;
    // Opened anew for each entry; if that fails, the entry is dropped and the caller isn't told.
    QFile file(LogFile());
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    const QString line = QStringLiteral("[") + locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" ")
        + locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral("] ") + text + QStringLiteral("\r\n");
    file.write(line.toLocal8Bit());
}

} // namespace qor
