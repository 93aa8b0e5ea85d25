// The receive journal of a link object.
#include "layers/ReceiveJournal.h"

#include "core/CryptMethods.h"
#include "core/RaisedError.h"
#include "core/Variant.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace qor {

namespace {

// A file begins with the line of its format, "#2". A line is then
// "+<number> <enciphered record>", "*<number> <enciphered own answer>",
// "-<number>" or, once a destination took its copy of a record routed to
// several, "=<number> <destination>" (percent-encoded). A file without the
// format line is of the last format, which had no own-answer lines: it kept
// an own answer as a record that begins with the mark below, and is read so.
const QByteArray kFormatLine = QByteArrayLiteral("#2");
const QString kLastFormatOwnAnswerMark = QStringLiteral("\x1f" "OwnAnswer ");

struct ReadState
{
    QMap<qint64, QString> &records;
    QMap<qint64, QSet<QString>> &taken;
    QSet<qint64> &ownAnswers;
    bool lastFormat = false;
    qint64 highest = 0;
};

bool readLine(const QByteArray &raw, ReadState &st)
{
    const QByteArray line = raw.trimmed();
    if (line.size() < 2 || (line[0] != '+' && line[0] != '*' && line[0] != '-' && line[0] != '='))
        return false;
    QMap<qint64, QString> &records = st.records;
    QMap<qint64, QSet<QString>> &taken = st.taken;
    qint64 &highest = st.highest;
    const qsizetype space = line.indexOf(' ');
    bool ok = false;
    const qint64 id = line.mid(1, space < 0 ? -1 : space - 1).toLongLong(&ok);
    if (!ok || id <= 0)
        return false;
    highest = qMax(highest, id);
    if (line[0] == '-') {
        records.remove(id);
        taken.remove(id);
        st.ownAnswers.remove(id);
        return space < 0;
    }
    if (space < 0)
        return false;
    if (line[0] == '=') {
        const QString dest = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(space + 1)));
        if (dest.isEmpty() || !records.contains(id))
            return false;
        taken[id].insert(dest);
        return true;
    }
    const QString text = QString::fromLatin1(line.mid(space + 1));
    QString record;
    try {
        if (!IsCrypted(Variant(text)))
            return false;
        record = DecryptText(text, GetDefCryptParam());
    } catch (const RaisedError &) {
        return false;
    }
    bool ownAnswer = line[0] == '*';
    if (!ownAnswer && st.lastFormat && record.startsWith(kLastFormatOwnAnswerMark)) {
        record.remove(0, kLastFormatOwnAnswerMark.size());
        ownAnswer = true;
    }
    records.insert(id, record);
    if (ownAnswer)
        st.ownAnswers.insert(id);
    else
        st.ownAnswers.remove(id);
    return true;
}

QByteArray takenLine(qint64 id, const QString &dest)
{
    return '=' + QByteArray::number(id) + ' ' + dest.toUtf8().toPercentEncoding() + '\n';
}

} // namespace

QString JournalRef(const QString &ref, qint64 id)
{
    return id > 0 ? ref + QStringLiteral("|J") + QString::number(id) : ref;
}

qint64 JournalIdOf(const QString &queueRef)
{
    const qsizetype at = queueRef.lastIndexOf(QStringLiteral("|J"));
    if (at < 0)
        return 0;
    bool ok = false;
    const qint64 id = QStringView(queueRef).mid(at + 2).toLongLong(&ok);
    return ok ? id : 0;
}

QString JournalBaseRef(const QString &queueRef)
{
    return JournalIdOf(queueRef) > 0 ? queueRef.left(queueRef.lastIndexOf(QStringLiteral("|J"))) : queueRef;
}

ReceiveJournal::~ReceiveJournal()
{
    Close();
}

QString ReceiveJournal::FileName(const QString &confFile, const QString &objName)
{
    const QFileInfo conf(confFile);
    return conf.dir().filePath(conf.completeBaseName() + QStringLiteral("_") + objName + QStringLiteral(".RQJ"));
}

bool ReceiveJournal::Open(const QString &fileName, QString *why, int *skipped)
{
    Close();
    m_records.clear();
    m_waiting.clear();
    m_putBack.clear();
    m_taken.clear();
    m_struck.clear();
    m_ownAnswers.clear();
    m_next = 1;
    if (skipped)
        *skipped = 0;
    m_file.setFileName(fileName);
    m_bound = false;
    if (!QFile::exists(fileName)) {
        m_bound = true;
        return true;
    }
    if (!openFile(why))
        return false;
    const QList<QByteArray> lines = m_file.readAll().split('\n');
    ReadState st{m_records, m_taken, m_ownAnswers};
    qsizetype first = 0;
    while (first < lines.size() && lines[first].trimmed().isEmpty())
        ++first;
    // The format line is read only whole, as any other line.
    st.lastFormat = first >= lines.size() - 1 || lines[first].trimmed() != kFormatLine;
    if (!st.lastFormat)
        ++first;
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        // Every line is written whole with its line end: the last one
        // without it was cut by a kill or a crash and may read as another
        // line ("-12" as "-1", "=3 PMS12" as "=3 PMS1"), so it is not read.
        const bool torn = i == lines.size() - 1;
        if ((torn || !readLine(lines[i], st)) && skipped)
            ++*skipped;
    }
    m_next = st.highest + 1;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        m_waiting.insert(it.key());
    // What the last run left is written again, alone, so that a torn line
    // never stands before new ones and the file does not keep what was
    // struck out.
    QByteArray bytes;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        bytes += entryLines(it.key());
    if (!m_file.resize(0) || (!bytes.isEmpty() && !writeLine(bytes, true, why))) {
        if (why && why->isEmpty())
            *why = QStringLiteral("%1: \"%2\"").arg(m_file.errorString(), fileName);
        m_file.close();
        return false;
    }
    m_bound = true;
    // Nothing left to put back (a run killed after its last record was
    // handed on leaves an empty file): the file goes, the journal stays
    // bound and makes it again with the next record.
    if (m_records.isEmpty()) {
        m_file.close();
        QFile::remove(fileName);
    }
    return true;
}

void ReceiveJournal::Close()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_bound && m_records.isEmpty() && QFile::exists(m_file.fileName()))
        QFile::remove(m_file.fileName());
    m_bound = false;
}

bool ReceiveJournal::openFile(QString *why)
{
    if (m_file.isOpen())
        return true;
    // Received records are a peer's data: the file is the owner's alone.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered, ownerOnly)) {
        if (why)
            *why = QStringLiteral("%1: \"%2\"").arg(m_file.errorString(), m_file.fileName());
        return false;
    }
    if (m_file.permissions() != ownerOnly)
        m_file.setPermissions(ownerOnly);
    m_file.seek(0);
    return true;
}

bool ReceiveJournal::writeLine(const QByteArray &change, bool sync, QString *why)
{
    // A file begun afresh starts with its format, in the same write.
    const QByteArray line = m_file.size() == 0 ? kFormatLine + '\n' + change : change;
    // One write per change: a kill leaves the line whole or torn, never
    // two changes mixed.
    if (m_file.write(line) != line.size() || (sync && ::fdatasync(m_file.handle()) != 0)) {
        if (why)
            *why = QStringLiteral("%1: \"%2\"").arg(m_file.errorString(), m_file.fileName());
        return false;
    }
    return true;
}

// The line of a record (an own answer's of its own kind), enciphered.
QByteArray ReceiveJournal::recordLine(qint64 id, const QString &text, bool ownAnswer)
{
    return (ownAnswer ? '*' : '+') + QByteArray::number(id) + ' '
           + EncryptText(text, GetDefCryptParam(), CryptForm_Base64).toLatin1() + '\n';
}

// An entry's lines as a file written now holds them: the record with its
// kind, and the destinations that took their copy.
QByteArray ReceiveJournal::entryLines(qint64 id) const
{
    QByteArray bytes = recordLine(id, m_records.value(id), m_ownAnswers.contains(id));
    for (const QString &dest : m_taken.value(id))
        bytes += takenLine(id, dest);
    return bytes;
}

qint64 ReceiveJournal::Keep(const QString &record, QString *why)
{
    return keep(record, false, why);
}

qint64 ReceiveJournal::KeepOwnAnswer(const QString &answer, QString *why)
{
    return keep(answer, true, why);
}

qint64 ReceiveJournal::keep(const QString &text, bool ownAnswer, QString *why)
{
    if (!m_bound || !openFile(why))
        return 0;
    const qint64 id = m_next++;
    if (!writeLine(recordLine(id, text, ownAnswer), true, why))
        return 0;
    m_records.insert(id, text);
    if (ownAnswer)
        m_ownAnswers.insert(id);
    return id;
}

void ReceiveJournal::Drop(qint64 id)
{
    if (!m_records.remove(id))
        return;
    m_waiting.remove(id);
    m_putBack.remove(id);
    m_taken.remove(id);
    m_ownAnswers.remove(id);
    const bool struck = m_struck.remove(id);
    if (m_records.isEmpty()) {
        // Nothing left: the file starts again empty.
        if (m_file.isOpen())
            m_file.resize(0);
        return;
    }
    if (struck)
        return;
    // Not synced: a lost strike only puts a record back that was handed
    // on, and the double-posting check knows the postings among them.
    writeLine('-' + QByteArray::number(id) + '\n', false, nullptr);
}

void ReceiveJournal::Strike(qint64 id)
{
    if (!m_records.contains(id) || m_struck.contains(id))
        return;
    // Written before the send, so a kill after the peer read the record
    // finds it struck; a kill between the two writes loses only a record
    // whose bytes had not left.
    if (writeLine('-' + QByteArray::number(id) + '\n', false, nullptr))
        m_struck.insert(id);
}

void ReceiveJournal::Restore(qint64 id)
{
    if (!m_struck.remove(id) || !m_records.contains(id))
        return;
    writeLine(entryLines(id), true, nullptr);
}

void ReceiveJournal::Taken(qint64 id, const QString &dest)
{
    if (dest.isEmpty() || !m_records.contains(id) || m_taken.value(id).contains(dest))
        return;
    m_taken[id].insert(dest);
    // Not synced, as a strike is not.
    writeLine(takenLine(id, dest), false, nullptr);
}

void ReceiveJournal::Park(qint64 id)
{
    if (m_records.contains(id))
        m_waiting.insert(id);
}

QList<QPair<qint64, QString>> ReceiveJournal::TakeWaiting()
{
    QList<QPair<qint64, QString>> list;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        if (m_waiting.contains(it.key())) {
            list.append({it.key(), it.value()});
            m_putBack.insert(it.key());
        }
    m_waiting.clear();
    return list;
}

} // namespace qor
