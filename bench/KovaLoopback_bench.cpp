// Kova records through the built qor5 over real loopback sockets, the
// figures beside those of the road on the virtual loop (KovaRoad_bench):
// qor5 runs as a child with a Kova PMS object that connects to the PMS and
// a Kova telephone object that the switch connects to; both peers are
// scripted here, on plain sockets that send each record at once.
//
//   CheckIns   the PMS sends check-ins and check-outs of distinct guests;
//              one exchange is a record from the PMS's send to its arrival
//              at the switch.
//   Postings   the switch sends distinct postings, the PMS answers each at
//              once; one exchange is a posting from the switch's send to
//              its answer's arrival back at the switch.
//   Mixed      both at once, so that each peer sends and receives on its
//              connection as a hotel's links do.
//
// Each runs with 1 and with 8 records in flight (a new one is sent when one
// arrives) and reports p50 and p99 of the exchanges' times and exchanges
// per second.
#include "app/ConsoleLine.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "BenchIterations.h"
#include "program/ProgramTestKit.h"
#include "support/TestPorts.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qortest;
using Clock = std::chrono::steady_clock;

namespace {

// One peer's end: records between STX and ETX, each written in one call.
class PeerEnd
{
public:
    ~PeerEnd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        m_in.clear();
    }
    void adopt(int socket)
    {
        reset();
        fd = socket;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    bool connectTo(quint16 port)
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            ::close(socket);
            return false;
        }
        adopt(socket);
        return true;
    }
    void send(const std::string &record)
    {
        const std::string framed = '\x02' + record + '\x03';
        for (size_t done = 0; fd >= 0 && done < framed.size();) {
            const ssize_t n = ::send(fd, framed.data() + done, framed.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += size_t(n);
            } else if (n < 0 && errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                reset();
            }
        }
    }
    // Reads what is there and hands on every complete record.
    void read(const std::function<void(const std::string &)> &take)
    {
        char buffer[65536];
        ssize_t n;
        while (fd >= 0 && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            m_in.append(buffer, size_t(n));
        for (;;) {
            const size_t start = m_in.find('\x02');
            const size_t stop = start == std::string::npos ? start : m_in.find('\x03', start);
            if (stop == std::string::npos)
                break;
            const std::string record = m_in.substr(start + 1, stop - start - 1);
            m_in.erase(0, stop + 1);
            take(record);
        }
    }

    int fd = -1;

private:
    std::string m_in;
};

// The number after a field identifier ("G#", "P#") of a record.
long fieldNumber(const std::string &record, const char *id)
{
    const size_t at = record.find(std::string("|") + id);
    return at == std::string::npos ? -1 : std::atol(record.c_str() + at + 3);
}

bool startsWith(const std::string &text, const char *begin)
{
    return text.rfind(begin, 0) == 0;
}

std::string stamp()
{
    return QStringLiteral("DA%1|TI%2|")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd")),
             QDateTime::currentDateTime().toString(QStringLiteral("HHmmss")))
        .toStdString();
}

// qor5 between the two peers, brought up once for all benchmarks.
class LoopbackRig
{
public:
    static LoopbackRig &get()
    {
        static LoopbackRig rig;
        return rig;
    }

    bool up() const { return m_up; }
    const std::string &why() const { return m_why; }

    // The processor time qor5 has used so far, in microseconds: beside the
    // wall time of the exchanges it tells working from waiting.
    double programCpuUs()
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_qor5.process().processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        // The fields after the command's closing parenthesis, from the state
        // (field 3) on: user time is field 14, system time field 15.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
        return ticks * 1e6 / double(::sysconf(_SC_CLK_TCK));
    }

    // Serves both peers for up to ms: link records are answered here,
    // guest records and posting answers at the switch and postings at the
    // PMS go to the handlers.
    void pump(int ms)
    {
        pollfd fds[2] = {{pms.fd, POLLIN, 0}, {telephone.fd, POLLIN, 0}};
        if (::poll(fds, 2, ms) <= 0)
            return;
        pms.read([this](const std::string &record) { fromProgramToPms(record); });
        telephone.read([this](const std::string &record) { fromProgramToSwitch(record); });
    }

    std::function<void(const std::string &)> atSwitch;
    PeerEnd pms;
    PeerEnd telephone;

    void stop()
    {
        if (!m_started)
            return;
        m_qor5.signal(SIGTERM);
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (m_qor5.process().state() != QProcess::NotRunning && Clock::now() < end) {
            pump(20);
            m_qor5.process().waitForFinished(0);
        }
        m_qor5.finish(1000);
        m_started = false;
    }

private:
    LoopbackRig() { m_up = bringUp(); }
    ~LoopbackRig() { stop(); }

    bool fail(const char *why)
    {
        m_why = why;
        return false;
    }

    bool bringUp()
    {
        const quint16 pmsPort = ClaimPort();
        quint16 switchPort = ClaimPort();
        while (switchPort == pmsPort)
            switchPort = ClaimPort();
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(pmsPort);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(listener, 4) != 0)
            return fail("the PMS cannot listen");

        const QString conf = m_dir.filePath(QStringLiteral("Qor5Config.Xml"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly))
            return fail("no configuration file");
        file.write(configuration(pmsPort, switchPort).toUtf8());
        file.close();
        // The program goes with the benchmark, however that ends.
        m_qor5.process().setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        if (!m_qor5.start({conf}))
            return fail("qor5 does not start");
        m_started = true;

        // The PMS object connects to the PMS, which starts the link.
        pollfd wait{listener, POLLIN, 0};
        if (::poll(&wait, 1, WaitBound(30000)) <= 0)
            return fail("the PMS object does not connect");
        pms.adopt(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        ::close(listener);
        pms.send("LS|" + stamp());

        // The switch connects to the telephone object once it listens.
        const auto connectBy = Clock::now() + std::chrono::milliseconds(WaitBound(30000));
        while (!telephone.connectTo(switchPort)) {
            if (Clock::now() > connectBy)
                return fail("the switch cannot connect");
            pump(50);
        }

        // The PMS completes the start once the program has described its
        // link and gone quiet.
        auto quietSince = Clock::now();
        const auto startBy = Clock::now() + std::chrono::milliseconds(WaitBound(60000));
        while (!m_pmsAlive) {
            if (Clock::now() > startBy)
                return fail("the PMS link does not start");
            const size_t before = m_linkRecords;
            pump(20);
            if (m_linkRecords != before)
                quietSince = Clock::now();
            if (m_described && Clock::now() - quietSince > std::chrono::milliseconds(500)) {
                pms.send("LC|" + stamp() + "A28.6.0.0|A38.5.0.0|");
                pms.send("LA|");
                m_pmsAlive = true;
            }
        }
        for (const char *object : {"PMS1", "QOR1"}) {
            const QRegularExpression alive = aliveLine(QString::fromLatin1(object));
            const auto aliveBy = Clock::now() + std::chrono::milliseconds(WaitBound(30000));
            while (m_qor5.waitFor(alive, 0).isEmpty()) {
                if (Clock::now() > aliveBy)
                    return fail("a link does not become alive");
                pump(20);
            }
        }
        return true;
    }

    // The console line of the object's link state once it is alive: the
    // state as a value, under the type name the program gives link states,
    // so that a new wording of the console does not stall the rig.
    static QRegularExpression aliveLine(const QString &object)
    {
        return QRegularExpression(QStringLiteral("\\[%1\\] %2 \\S+ \\(%3\\)$")
                                      .arg(object, QRegularExpression::escape(qor::ConsoleLine::TypeName(qor::MonLinkState)))
                                      .arg(qint32(qor::LinkAlive)));
    }

    static QString configuration(quint16 pmsPort, quint16 switchPort)
    {
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<QOR5>\n"
                   "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Kova loopback&quot;\" LinkAlive_TimeOutErr=\"0\"/>\n"
                   "  <QOR1 Required=\"Y\" ObjCaption=\"Kova telephone switch\">\n"
                   "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
                   "    <COMM Layer1=\"TCP/S\" Port=\"%2\" Param=\"\"/><MON/>\n"
                   "  </QOR1>\n"
                   "  <PMS1 Required=\"Y\" ObjCaption=\"Kova PMS\">\n"
                   "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
                   "    <COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/>\n"
                   "  </PMS1>\n"
                   "</QOR5>\n")
            .arg(pmsPort)
            .arg(switchPort);
    }

    // The PMS: declares back every layout the program announces, answers
    // LinkAlive and every posting at once.
    void fromProgramToPms(const std::string &record)
    {
        if (startsWith(record, "PS|")) {
            const long number = fieldNumber(record, "P#");
            pms.send("PA|RN" + std::to_string(100 + number % 900) + "|WS1|P#" + std::to_string(number)
                     + "|ASOK|CTBooked|" + stamp());
            return;
        }
        ++m_linkRecords;
        if (startsWith(record, "LD|"))
            m_described = true;
        else if (startsWith(record, "LR|") && !m_pmsAlive)
            pms.send(record);
        else if (startsWith(record, "LA|") && m_pmsAlive)
            pms.send("LA|");
        else if (startsWith(record, "LE|"))
            pms.send((m_pmsAlive ? "LE|" : "LS|") + stamp());
    }

    // The switch: describes itself and its records when the program starts
    // its link, answers LinkAlive.
    void fromProgramToSwitch(const std::string &record)
    {
        if (startsWith(record, "LS|")) {
            telephone.send("LD|" + stamp() + "IFPB|V#KOVA:1.0|RT130|");
            for (const char *layout :
                 {"LR|RIGI|FLRNG#GNGLGV|", "LR|RIGO|FLRNG#|", "LR|RIPS|FLRNPTTAWSDATIP#|", "LR|RIPA|FLRNWSP#ASCTDATI|"})
                telephone.send(layout);
            telephone.send("LA|");
        } else if (startsWith(record, "LA|")) {
            telephone.send("LA|");
        } else if (startsWith(record, "LE|")) {
            telephone.send("LE|" + stamp());
        } else if (atSwitch) {
            atSwitch(record);
        }
    }

    QTemporaryDir m_dir;
    Qor5Process m_qor5;
    bool m_started = false;
    bool m_up = false;
    bool m_described = false;
    bool m_pmsAlive = false;
    size_t m_linkRecords = 0;
    std::string m_why;
};

// The exchanges in flight by their keys, and the times of those ended.
class InFlight
{
public:
    void started(const std::string &key, Clock::time_point at) { m_sent[key] = at; }
    void ended(const std::string &key)
    {
        const auto it = m_sent.find(key);
        if (it == m_sent.end())
            return;
        m_times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - it->second).count());
        m_sent.erase(it);
    }
    size_t open() const { return m_sent.size(); }
    size_t endedCount() const { return m_times.size(); }

    void report(benchmark::State &state)
    {
        std::sort(m_times.begin(), m_times.end());
        if (m_times.empty())
            return;
        state.counters["p50_us"] = m_times[m_times.size() / 2];
        state.counters["p99_us"] = m_times[(m_times.size() * 99) / 100];
        state.counters["exchanges/s"] = benchmark::Counter(double(m_times.size()), benchmark::Counter::kIsRate);
    }

private:
    std::unordered_map<std::string, Clock::time_point> m_sent;
    std::vector<double> m_times;
};

// The key of what reached the switch: a guest record by its kind and
// guest, a posting answer by its posting.
std::string keyAtSwitch(const std::string &record)
{
    if (startsWith(record, "PA|"))
        return "P" + std::to_string(fieldNumber(record, "P#"));
    return record.substr(0, 2) + std::to_string(fieldNumber(record, "G#"));
}

// The check-in of guest n/2 for even n, its check-out for odd n, from the
// PMS; its key.
std::string sendGuestRecord(LoopbackRig &rig, long n)
{
    const std::string guest = std::to_string(n / 2);
    const std::string room = std::to_string(100 + (n / 2) % 900);
    rig.pms.send(n % 2 ? "GO|RN" + room + "|G#" + guest + "|"
                       : "GI|RN" + room + "|G#" + guest + "|GNGuest" + guest + "|GLEA|");
    return (n % 2 ? "GO" : "GI") + guest;
}

// Posting n from the switch; its key.
std::string sendPosting(LoopbackRig &rig, long n)
{
    rig.telephone.send("PS|RN" + std::to_string(100 + n % 900) + "|PT1|TA" + std::to_string(100 + n % 5000) + "|WS1|"
                       + stamp() + "P#" + std::to_string(n) + "|");
    return "P" + std::to_string(n);
}

// Runs one benchmark with state.range(0) exchanges open at all times;
// start(n) starts the n-th and gives its key.
void RunExchanges(benchmark::State &state, const std::function<std::string(LoopbackRig &, long)> &start)
{
    LoopbackRig &rig = LoopbackRig::get();
    if (!rig.up()) {
        state.SkipWithError(rig.why().c_str());
        return;
    }
    static long serial = 0;
    InFlight flight;
    rig.atSwitch = [&](const std::string &record) { flight.ended(keyAtSwitch(record)); };
    const auto startOne = [&] {
        const Clock::time_point at = Clock::now();
        flight.started(start(rig, ++serial), at);
    };
    // Each iteration is one exchange that ended; several may end in one
    // read, and as many start again.
    const size_t inFlight = size_t(state.range(0));
    size_t want = 0;
    const double cpuBefore = rig.programCpuUs();
    for (auto _ : state) {
        while (flight.open() < inFlight)
            startOne();
        ++want;
        const auto by = Clock::now() + std::chrono::seconds(10);
        while (flight.endedCount() < want && Clock::now() < by)
            rig.pump(10);
        if (flight.endedCount() < want) {
            state.SkipWithError("an exchange did not end within 10 s");
            break;
        }
    }
    const double cpuUs = rig.programCpuUs() - cpuBefore;
    // The timing ends with the loop; the last ones are let in untimed.
    const auto by = Clock::now() + std::chrono::seconds(10);
    while (flight.open() > 0 && Clock::now() < by)
        rig.pump(10);
    rig.atSwitch = nullptr;
    // Every exchange ends, or the figures mean nothing.
    state.counters["unended"] = double(flight.open());
    state.counters["qor5_cpu_us/exchange"] = want > 0 ? cpuUs / double(want) : 0;
    flight.report(state);
}

void CheckIns(benchmark::State &state)
{
    RunExchanges(state, sendGuestRecord);
}

void Postings(benchmark::State &state)
{
    RunExchanges(state, sendPosting);
}

// Both at once, as a hotel's links carry them: each peer sends and
// receives on its connection.
void Mixed(benchmark::State &state)
{
    RunExchanges(state,
                 [](LoopbackRig &rig, long n) { return n % 2 ? sendPosting(rig, n) : sendGuestRecord(rig, n / 2); });
}

} // namespace

BENCHMARK(CheckIns)->Arg(1)->Arg(8)->Iterations(BenchIterations(5000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Postings)->Arg(1)->Arg(8)->Iterations(BenchIterations(5000))->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Mixed)->Arg(1)->Arg(8)->Iterations(BenchIterations(5000))->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LoopbackRig::get().stop();
    return 0;
}
