// The fault rig's peers, faults and books.
#include "program/FaultHarness.h"

#include <QDirIterator>
#include <QTextStream>

#include <cstdio>
#include <utility>

#include <gtest/gtest.h>

namespace qortest {

namespace {

// The value of the field with that tag in a Kova record, or an empty text.
QString Field(const QString &record, const QString &tag)
{
    // Splitting starts the search at index 1, since field 0 is the record type. The first match
    // wins: "GI|RN107|G#7|" with the tag "G#" gives "7". A field that is present but blank cannot
    // be told from a missing one.
    const QStringList fields = record.split(u'|');
    for (qsizetype i = 1; i < fields.size(); ++i)
        if (fields.at(i).startsWith(tag))
            return fields.at(i).mid(tag.size());
    return QString();
}

// The record layouts the device declares: guest records and postings.
const QStringList kDeviceLayouts = {
    QStringLiteral("LR|RIGI|FLRNG#GNGLGV|"),
    QStringLiteral("LR|RIGO|FLRNG#|"),
    QStringLiteral("LR|RIPS|FLRNPTTAWSDATIP#|"),
    QStringLiteral("LR|RIPA|FLRNWSP#ASCTDATI|"),
};

// QString::arg fills the lowest-numbered marker first, so the PMS port goes to %1 although %2
// stands earlier in the text. Keep the order of the two calls when the text changes.
QString Config(quint16 pmsPort, quint16 devicePort)
{
    // The device side keeps the last postings of each terminal for the
    // double-posting check and ignores a posting sent again.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Fault rig&quot;\" LinkAlive_TimeOutErr=\"0\"/>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Kova device\">\n"
               "    <PARSE FktLogo=\"KOVA\"><KOVA DoublePostingSize=\"5\" DoublePostingType=\"ParseRec\"/></PARSE>\n"
               "    <PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%2\" Param=\"\"/>\n"
               "    <MON LogFileType=\"TXT\" LogFileName=\".\\logs\\&lt;FktLogo&gt;_&lt;ObjName&gt;.TXT\"/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" ObjCaption=\"Kova PMS\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%1\" Param=\"\"/>\n"
               "    <MON LogFileType=\"TXT\" LogFileName=\".\\logs\\&lt;FktLogo&gt;_&lt;ObjName&gt;.TXT\"/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(pmsPort)
        .arg(devicePort);
}

} // namespace

int RecordBooks::answeredFailed() const
{
    int n = 0;
    // Any status but "OK" counts as failed, an empty one from a record without its AS field
    // included.
    for (const QString &status : answer)
        n += status != QLatin1String("OK");
    return n;
}

int RecordBooks::deliveredOnce() const
{
    int n = 0;
    // A record received three times adds one here; its repeats show in doubled().
    for (int times : delivered)
        n += times >= 1;
    return n;
}

// A record answered with another status than "OK", or not answered at all, is not lost by this
// count. value() gives 0 for an id that was never delivered and adds no entry for it.
QStringList RecordBooks::lost() const
{
    QStringList ids;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it)
        if (it.value() == QLatin1String("OK") && delivered.value(it.key()) == 0)
            ids << it.key();
    return ids;
}

QStringList RecordBooks::doubled() const
{
    QStringList ids;
    for (auto it = delivered.cbegin(); it != delivered.cend(); ++it)
        if (it.value() > 1)
            ids << it.key();
    // The second pass adds ids whose acknowledgement came more than once; the contains() check
    // keeps an id that was repeated both ways from being listed twice.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        if (it.value() > 1 && !ids.contains(it.key()))
            ids << it.key();
    return ids;
}

QStringList RecordBooks::unanswered() const
{
    QStringList ids;
    for (const QString &id : sent)
        if (!answer.contains(id))
            ids << id;
    return ids;
}

void BooksPms::answer(const QString &record)
{
    if (record.startsWith(QLatin1String("PS|"))) {
        const QString id = Field(record, idTag);
        // The posting counts as delivered as soon as it is read, even when its answer is held
        // back. lost() and doubled() therefore do not depend on the answering flag.
        ++m_postings.delivered[id];
        if (answering)
            answerPosting(record);
        else
            m_held << record;
        return;
    }
    KovaPmsPeer::answer(record);
}

void BooksPms::answerPosting(const QString &record)
{
    // The answer always carries the number under P#, whatever idTag says, because BooksDevice
    // looks there for it. The three-text form of arg() fills all markers in one step, so a percent
    // sign inside a field cannot be taken for a marker.
    send(QStringLiteral("PA|RN%1|WS%2|P#%3|ASOK|CTBooked|")
             .arg(Field(record, QStringLiteral("RN")), Field(record, QStringLiteral("WS")), Field(record, idTag))
         + KovaStamp());
}

void BooksPms::answerHeld()
{
    // The exchange empties m_held before the first answer goes out, so a second call does not send
    // the same answers again.
    for (const QString &record : std::exchange(m_held, {}))
        answerPosting(record);
}

void BooksDevice::answer(const QString &record)
{
    if (record.startsWith(QLatin1String("GI|"))) {
        const QString id = Field(record, QStringLiteral("G#"));
        // The count is compared before it grows, so a repeated record raises delivered but keeps
        // its first place in arrived.
        if (m_guests.delivered[id]++ == 0)
            m_guests.arrived << id;
        return;
    }
    if (record.startsWith(QLatin1String("PA|"))) {
        const QString id = Field(record, QStringLiteral("P#"));
        // The count grows with each acknowledgement while the status keeps just the latest one:
        // "RY" followed by "OK" leaves 2 and "OK".
        ++m_postings.answers[id];
        m_postings.answer[id] = Field(record, QStringLiteral("AS"));
        return;
    }
    KovaDevicePeer::answer(record);
}

FaultRig::FaultRig(quint32 seed) : random(seed)
{
    guests.way = QStringLiteral("PMS to device (guest records)");
    postings.way = QStringLiteral("device to PMS (postings)");
    device.layouts = kDeviceLayouts;
    // Without a folder the constructor stops here and m_valid stays false, so callers have to ask
    // valid() before starting the program.
    if (!m_dir.isValid())
        return;
    // QOR_FAULT_KEEP keeps the run's folder (configuration, logs) to look at.
    if (qEnvironmentVariableIsSet("QOR_FAULT_KEEP")) {
        m_dir.setAutoRemove(false);
        std::fprintf(stderr, "fault run folder: %s\n", qPrintable(m_dir.path()));
    }
    m_pmsPort = FreePort();
    // Two calls may hand out the same free port, and each of the two links needs a port of its own
    // to listen on.
    do
        m_devicePort = FreePort();
    while (m_devicePort == m_pmsPort);
    m_conf = m_dir.filePath(QStringLiteral("Qor5Config.Xml"));
    QFile f(m_conf);
    // The rig is valid once the configuration has been written. The file is closed when f goes out
    // of scope, before startProgram() can pass its path on.
    m_valid = f.open(QIODevice::WriteOnly) && f.write(Config(m_pmsPort, m_devicePort).toUtf8()) > 0;
    QDir(m_dir.path()).mkdir(QStringLiteral("logs"));
}

FaultRig::~FaultRig()
{
    if (m_qor5 && running())
        killProgram();
}

QString FaultRig::logFolder() const
{
    return m_dir.filePath(QStringLiteral("logs"));
}

bool FaultRig::startProgram()
{
    // The lines of the earlier process are saved before its object is replaced, so that tail() can
    // still show what came before a restart.
    if (m_qor5)
        m_allLines += m_qor5->lines();
    m_qor5 = std::make_unique<Qor5Process>();
    ++m_starts;
    return m_qor5->start({m_conf});
}

// Needs a program that was started, since m_qor5 is used unchecked. The process is ended first and
// the peers' connections are dropped after it.
void FaultRig::killProgram()
{
    m_qor5->signal(SIGKILL);
    m_qor5->finish(30000);
    pms.kill();
    device.kill();
}

int FaultRig::stopProgram()
{
    m_qor5->signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    // Both peers are served while the program shuts down, so what it still sends them is read and
    // entered in the books. If the time runs out, finish() gets one more second.
    while (running() && ending.elapsed() < WaitBound(30000)) {
        pms.pump(20);
        device.pump(0);
        m_qor5->process().waitForFinished(10);
    }
    return m_qor5->finish(1000);
}

bool FaultRig::running() const
{
    // A process that is still starting counts as running.
    return m_qor5 && m_qor5->process().state() != QProcess::NotRunning;
}

QString FaultRig::waitLine(const QRegularExpression &rx, int ms)
{
    // The bound is scaled here, so callers pass plain milliseconds. The wait is cut into slices of
    // 20 ms with both peers served in between, because the awaited line may depend on their
    // traffic. An empty text means that the time ran out.
    ms = WaitBound(ms);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QString line = m_qor5->waitFor(rx, 20);
        if (!line.isEmpty())
            return line;
        pms.pump(0);
        device.pump(0);
    }
    return QString();
}

bool FaultRig::bringUp(int ms)
{
    auto failed = [](const char *why) {
        ADD_FAILURE() << why;
        return false;
    };
    // The order matters: the PMS connects and begins its link before the device connects, and its
    // link is completed only after that. ms goes to each connect separately; the wait for the
    // device link has a bound of its own.
    if (!pms.connectTo(m_pmsPort, ms))
        return failed("the PMS cannot connect");
    pms.beginLink();
    if (!device.connectTo(m_devicePort, ms, {&pms}))
        return failed("the device cannot connect");
    if (!pms.completeLink({&device}))
        return failed("the PMS link did not start");
    // The text is escaped because its square brackets would otherwise be read as a character
    // class.
    if (waitLine(
            QRegularExpression(QRegularExpression::escape(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"))),
            30000)
            .isEmpty())
        return failed("the device link did not become alive");
    // Taken at the first successful bring-up only. Later ones keep it, so checkBooks() compares
    // with the first start even after restarts.
    if (m_confAfterStart.isEmpty())
        m_confAfterStart = FileBytes(m_conf);
    return true;
}

bool FaultRig::waitRebuilt(int ms)
{
    // The side that stays is ended by the program.
    QElapsedTimer t;
    t.start();
    // This wait has its own bound; ms applies to the log line below, so the whole call can take
    // the sum of both.
    while ((pms.connected() || device.connected()) && t.elapsed() < WaitBound(30000))
        pump(20);
    pms.kill();
    device.kill();
    const QString line
        = waitLine(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] MessLvl3 Init CommTcpServClass")), ms);
    // The line alone is not enough: the program may have written it and ended since.
    if (line.isEmpty() || !running()) {
        ADD_FAILURE() << "the program did not build its objects again";
        return false;
    }
    return true;
}

void FaultRig::pump(int ms)
{
    QElapsedTimer t;
    t.start();
    // Each peer is served at least once, even for 0 ms, which the random pauses below can ask for.
    // Since each peer gets a slice of 5 ms, a short ms can be overrun.
    do {
        pms.pump(5);
        device.pump(5);
    } while (t.elapsed() < ms);
}

QString FaultRig::guestRecord(const QString &id) const
{
    // Rooms run from 100 to 499 and repeat after 400 ids: id 7 gives
    // "GI|RN107|G#7|GNGuest7|GLEA|", and id 407 is in room 107 again.
    return QStringLiteral("GI|RN%1|G#%2|GNGuest%2|GLEA|").arg(100 + id.toInt() % 400).arg(id);
}

QString FaultRig::postingRecord(const QString &id) const
{
    // Sixty terminals, each with at most one posting in flight at a time,
    // as tills wait for their answer.
    return QStringLiteral("PS|RN%1|PT1|TA%2|WS%3|DA261219|TI101500|P#%4|")
        .arg(100 + id.toInt() % 400)
        .arg(100 + id.toInt())
        .arg(1 + id.toInt() % 60)
        .arg(id);
}

bool FaultRig::passGuest(const QString &id, int ms)
{
    guests.markSent(id);
    // The device's books take no acknowledgement for guest records. Entering "OK" at sending makes
    // lost() report the record if it never arrives.
    guests.answer[id] = QStringLiteral("OK");
    pms.send(guestRecord(id));
    QElapsedTimer t;
    t.start();
    while (guests.delivered.value(id) == 0 && t.elapsed() < WaitBound(ms))
        pump(10);
    return guests.delivered.value(id) > 0;
}

bool FaultRig::passPosting(const QString &id, int ms)
{
    postings.markSent(id);
    device.send(postingRecord(id));
    QElapsedTimer t;
    t.start();
    // Any status ends the wait, so true means answered, not booked. An id that already has an
    // answer returns at once.
    while (!postings.answer.contains(id) && t.elapsed() < WaitBound(ms))
        pump(10);
    return postings.answer.contains(id);
}

void FaultRig::splitAtEveryBoundary(int count)
{
    QStringList ids;
    int cut = 1;
    for (int i = 0; i < count; ++i) {
        const QString id = nextId();
        const QByteArray bytes = "\x02" + guestRecord(id).toLatin1() + "\x03";
        guests.markSent(id);
        guests.answer[id] = QStringLiteral("OK");
        ids << id;
        // For id 7 the framed record has 29 bytes, so the cuts run from 1 to 28 and then start at
        // 1 again; neither piece is empty. Using each boundary of that length takes 28 records.
        const int at = cut % bytes.size();
        cut = at + 1 >= bytes.size() ? 1 : at + 1;
        pms.sendRaw(bytes.left(at));
        // A pause of 2 to 6 ms lets the first piece travel on its own instead of being joined with
        // the rest.
        pump(2 + int(random.bounded(5)));
        pms.sendRaw(bytes.mid(at));
    }
    QElapsedTimer t;
    t.start();
    auto allIn = [&] {
        for (const QString &id : ids)
            if (guests.delivered.value(id) == 0)
                return false;
        return true;
    };
    while (!allIn() && t.elapsed() < WaitBound(30000))
        pump(10);
    EXPECT_TRUE(allIn()) << "records cut across segments did not all arrive";
}

void FaultRig::sendByteByByte()
{
    const QString id = nextId();
    const QByteArray bytes = "\x02" + guestRecord(id).toLatin1() + "\x03";
    guests.markSent(id);
    guests.answer[id] = QStringLiteral("OK");
    // Serving the peers for a moment after each byte keeps the bytes from being gathered into one
    // write.
    for (char c : bytes) {
        pms.sendRaw(QByteArray(1, c));
        pump(1);
    }
    QElapsedTimer t;
    t.start();
    // A timeout raises no failure here; as the record is entered as "OK", it then shows as lost in
    // checkBooks().
    while (guests.delivered.value(id) == 0 && t.elapsed() < WaitBound(30000))
        pump(10);
}

void FaultRig::repostUnanswered(int ms)
{
    // A terminal asks again once its wait for the answer is over: an answer
    // the program kept for it while its link was down, or the answers to
    // the postings it put back from its journal, come meanwhile; the wait
    // is over once no answer came for a while.
    auto answersIn = [this] {
        // Repeated acknowledgements are added too, so any incoming answer restarts the silence
        // timer, not just the first for an id.
        int n = 0;
        for (int times : postings.answers)
            n += times;
        return n;
    };
    {
        QElapsedTimer waited, still;
        waited.start();
        still.start();
        int seen = answersIn();
        while (still.elapsed() < WaitBound(1000) && waited.elapsed() < WaitBound(10000)) {
            pump(10);
            if (answersIn() != seen) {
                seen = answersIn();
                still.restart();
            }
        }
    }
    // The list is fixed before anything is sent again, and the final wait counts answers to these
    // ids alone.
    QStringList open;
    for (const QString &id : postings.sent)
        if (!postings.answer.contains(id))
            open << id;
    for (const QString &id : open) {
        // A terminal whose answer came meanwhile does not ask again.
        device.pump(0);
        if (postings.answer.contains(id))
            continue;
        device.send(postingRecord(id));
        pump(int(random.bounded(5)));
    }
    // A posting the program still waits with for the PMS's answer is not
    // answered twice: the wait ends once answers stop coming.
    QElapsedTimer t, quiet;
    t.start();
    quiet.start();
    auto answered = [&] {
        int n = 0;
        for (const QString &id : open)
            n += postings.answer.contains(id);
        return n;
    };
    int before = answered();
    // Three things end the wait: all open postings answered, ms used up, or no new answer for
    // three seconds (both times scaled).
    while (before < open.size() && t.elapsed() < WaitBound(ms) && quiet.elapsed() < WaitBound(3000)) {
        pump(10);
        const int now = answered();
        if (now != before)
            quiet.restart();
        before = now;
    }
}

void FaultRig::pmsClosesMidRecord()
{
    // Postings in flight that the PMS takes but answers too late: its
    // answers go down with the link.
    pms.answering = false;
    for (int i = 0; i < 3; ++i) {
        const QString id = nextId();
        postings.markSent(id);
        device.send(postingRecord(id));
    }
    QElapsedTimer t;
    t.start();
    // Long enough for the postings to pass through the program and be held by the PMS; no answer
    // goes out meanwhile.
    while (t.elapsed() < 1500)
        pump(10);
    // This does not send the held answers; they stay in m_held until answerHeld() is called.
    pms.answering = true;
    const QString id = nextId();
    const QByteArray bytes = "\x02" + guestRecord(id).toLatin1() + "\x03";
    guests.markSent(id);
    // Between 1 and size - 2 bytes go out: of 29 bytes at most 27, so the closing \x03 is never
    // sent. The id is not entered as "OK", so lost() does not expect this record to arrive.
    pms.sendRaw(bytes.left(1 + int(random.bounded(quint32(bytes.size() - 2)))));
    pms.kill();
}

void FaultRig::deviceQuiet(int ms, int n)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        const QString id = nextId();
        guests.markSent(id);
        // Only the PMS is served in this method, so the device's socket stays unread and data for
        // it piles up. The records are marked as sent without an "OK", which keeps them out of
        // lost().
        pms.send(guestRecord(id));
        pms.pump(5);
    }
    // The timer started before the sending, so ms covers the burst as well.
    while (t.elapsed() < ms)
        pms.pump(10);
}

void FaultRig::flapPmsLink(int times)
{
    for (int i = 0; i < times; ++i) {
        const QString id = nextId();
        postings.markSent(id);
        device.send(postingRecord(id));
        pms.kill();
        // A bare socket stands in for the PMS peer, so the connection can be dropped without a
        // completed link. About half of those that connect send a link start first, the others
        // stay silent.
        QTcpSocket flap;
        flap.connectToHost(QHostAddress::LocalHost, m_pmsPort);
        if (flap.waitForConnected(200) && random.bounded(2) == 0) {
            flap.write("\x02LS|" + KovaStamp().toLatin1() + "\x03");
            flap.waitForBytesWritten(50);
        }
        device.pump(int(random.bounded(20)));
        // abort() closes at once and discards what is still unwritten. The PMS is left unconnected
        // after the last round, so a new bringUp() is needed.
        flap.abort();
    }
}

void FaultRig::killInPostingBurst(int n)
{
    // n has to be at least 2. With n = 10 the kill falls at index 1 to 9, so at least one posting
    // was sent before it and the full burst is never reached.
    const int at = 1 + int(random.bounded(quint32(n - 1)));
    for (int i = 0; i < n; ++i) {
        if (i == at) {
            killProgram();
            return;
        }
        const QString id = nextId();
        postings.markSent(id);
        device.send(postingRecord(id));
        pump(int(random.bounded(8)));
    }
}

void FaultRig::checkBooks()
{
    // The expectations do not stop the test, so one call reports all findings. Unanswered records
    // are not checked here.
    for (const RecordBooks *books : {&guests, &postings}) {
        EXPECT_TRUE(books->lost().isEmpty())
            << books->way.toStdString() << " lost: " << books->lost().join(u' ').toStdString();
        EXPECT_TRUE(books->doubled().isEmpty())
            << books->way.toStdString() << " doubled: " << books->doubled().join(u' ').toStdString();
    }
    // Needs one successful bringUp() before, which takes the bytes compared here.
    EXPECT_EQ(FileBytes(m_conf), m_confAfterStart) << "the configuration file changed";

    // Every log is text, line by line, up to its last line.
    int logs = 0;
    QDirIterator it(logFolder(), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".TXT"), Qt::CaseInsensitive))
            continue;
        ++logs;
        const QByteArray bytes = FileBytes(path);
        EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
        EXPECT_FALSE(bytes.contains('\0')) << path.toStdString() << " holds NUL bytes";
        // lastIndexOf() gives -1 when there is no line end, and 0 would mean a file with nothing
        // but an empty line; both fail.
        const qsizetype lastEnd = bytes.lastIndexOf("\r\n");
        EXPECT_GT(lastEnd, 0) << path.toStdString() << " holds no whole line";
    }
    // The configuration sets up two objects, QOR1 and PMS1, each with its own log.
    EXPECT_GE(logs, 2) << "the objects' logs are missing";
}

QString FaultRig::table() const
{
    return Table({&guests, &postings});
}

QString FaultRig::Table(std::initializer_list<const RecordBooks *> ways)
{
    QString text;
    QTextStream out(&text);
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
               .arg(QStringLiteral("way"), -32)
               .arg(QStringLiteral("sent"), 6)
               .arg(QStringLiteral("acked"), 6)
               .arg(QStringLiteral("delivered"), 9)
               .arg(QStringLiteral("failed"), 6)
               .arg(QStringLiteral("lost"), 5)
               .arg(QStringLiteral("doubled"), 7);
    // A negative width aligns to the left, a positive one to the right. "acked" counts every
    // status, so the records under "failed" are part of it.
    for (const RecordBooks *books : ways)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(books->way, -32)
                   .arg(books->sent.size(), 6)
                   .arg(books->acknowledged(), 6)
                   .arg(books->deliveredOnce(), 9)
                   .arg(books->answeredFailed(), 6)
                   .arg(books->lost().size(), 5)
                   .arg(books->doubled().size(), 7);
    return text;
}

QString FaultRig::tail(int n) const
{
    QStringList lines = m_allLines;
    if (m_qor5)
        lines += m_qor5->lines();
    // With 100 lines and n = 60 the text starts at index 40; with fewer than n lines qMax keeps
    // the start at 0 and all are given.
    return lines.mid(qMax(0, int(lines.size()) - n)).join(u'\n');
}

} // namespace qortest
