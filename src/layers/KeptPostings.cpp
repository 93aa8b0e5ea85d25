// The double-posting check's kept postings.
#include "layers/KeptPostings.h"

#include "core/CryptMethods.h"
#include "core/RaisedError.h"
#include "layers/QorQueueClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <unistd.h>

namespace qor {

namespace {

// Carries postings in state 4 or 8 from a queue to an enciphered file and back. KeptPostingsOf
// picks them from the queue, SaveKeptPostings writes one line for each, and LoadKeptPostings with
// RestoreKeptPostings takes the way back. Values become text on the way. Picking and loading test
// the same two states, so a further state would have to be added to both.
constexpr qint32 PostPending = 4;
constexpr qint32 PostDone = 8;

QString lineOf(const KeptPosting &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("key"), p.key);
    o.insert(QStringLiteral("state"), p.state);
    o.insert(QStringLiteral("start"), p.start);
    o.insert(QStringLiteral("values"), QJsonArray::fromStringList(p.values));
    const QString plain = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    // Base64 keeps the line plain ASCII, which the conversion to Latin-1 on saving relies on.
    return EncryptText(plain, GetDefCryptParam(), CryptForm_Base64);
}

bool postingOf(const QString &line, KeptPosting &p)
{
    try {
        const QJsonObject o = QJsonDocument::fromJson(DecryptText(line, GetDefCryptParam()).toUtf8()).object();
        p.key = o.value(QStringLiteral("key")).toString();
        p.state = o.value(QStringLiteral("state")).toInt();
        p.start = o.value(QStringLiteral("start")).toDouble();
        p.values.clear();
        for (const QJsonValue &v : o.value(QStringLiteral("values")).toArray())
            p.values << v.toString();
        // Broken JSON does not throw but gives an empty object, whose empty key and state 0 fail
        // here. After false, p may be partly filled and must be dropped.
        return !p.key.isEmpty() && (p.state == PostPending || p.state == PostDone);
    } catch (const RaisedError &) {
        return false;
    }
}

} // namespace

QString KeptPostingsFile(const QString &confFile, const QString &objName)
{
    const QFileInfo conf(confFile);
    // Only the last suffix goes: "site.main.ini" with the object PMS1 gives "site.main_PMS1.DPC"
    // in the same folder.
    return conf.dir().filePath(conf.completeBaseName() + QStringLiteral("_") + objName + QStringLiteral(".DPC"));
}

bool SaveKeptPostings(const QString &fileName, const QList<KeptPosting> &postings, QString *why)
{
    // No postings means no file, so that old ones are not loaded later; a file already absent
    // counts as success.
    if (postings.isEmpty()) {
        if (!QFile::exists(fileName) || QFile::remove(fileName))
            return true;
        if (why)
            *why = QStringLiteral("cannot remove \"%1\"").arg(fileName);
        return false;
    }
    QByteArray bytes;
    for (const KeptPosting &p : postings)
        bytes += lineOf(p).toLatin1() + "\r\n";
    QSaveFile file(fileName);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The order matters: permissions are narrowed before any content is written, and flush passes
    // the buffered bytes to the system before fsync puts them on disk. Only then may commit
    // replace the earlier file, which stays as it was on any failure.
    bool ok = file.open(QIODevice::WriteOnly) && file.setPermissions(ownerOnly) && file.write(bytes) == bytes.size()
              && file.flush() && ::fsync(file.handle()) == 0;
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok && why)
        *why = QStringLiteral("%1: \"%2\"").arg(file.errorString(), fileName);
    return ok;
}

QList<KeptPosting> LoadKeptPostings(const QString &fileName, int *skipped)
{
    QList<KeptPosting> postings;
    if (skipped)
        *skipped = 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return postings;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Trimming removes the carriage return left by the split; the empty piece behind the last
        // line is skipped without being counted.
        const QString line = QString::fromLatin1(raw.trimmed());
        if (line.isEmpty())
            continue;
        KeptPosting p;
        if (postingOf(line, p))
            postings << p;
        else if (skipped)
            ++*skipped;
    }
    return postings;
}

QList<KeptPosting> KeptPostingsOf(const QorQueueClass &queue, const QString &prefix)
{
    QList<KeptPosting> postings;
    for (int i = 0; i < queue.count(); ++i) {
        const QueueEntry &e = queue.at(i);
        if ((e.State != PostPending && e.State != PostDone) || !e.ActRef.toString().startsWith(prefix))
            continue;
        KeptPosting p;
        p.key = e.ActRef.toString();
        p.state = e.State;
        p.start = e.StartTime;
        // A single value is treated as a list of one.
        const QList<Variant> values = e.QueueObj.isArray() ? e.QueueObj.elements() : QList<Variant>{e.QueueObj};
        for (const Variant &v : values)
            p.values << v.toString();
        postings << p;
    }
    return postings;
}

void RestoreKeptPostings(QorQueueClass &queue, const QList<KeptPosting> &postings)
{
    for (const KeptPosting &p : postings) {
        QList<Variant> values;
        for (const QString &v : p.values)
            values << Variant(v);
        double start = p.start;
        // Values go back as an array of texts, even where the queue held a single value or
        // numbers.
        queue.SetQueue(Variant::array(values), Variant(p.key), true, p.state, Variant(), &start, -1);
    }
}

} // namespace qor
