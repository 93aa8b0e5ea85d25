// The postings the device side's double-posting check remembers, kept in a
// file of their own so that a posting sent again after the objects were
// built anew, or after the program was stopped or killed, is still known.
// The file is replaced as a whole (written beside, synced, then renamed), so
// it holds either the postings before a change or those after it. Like the
// record buffer, it is owner-only and every line is enciphered under the
// configuration protection.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qor {

class QorQueueClass;

struct KeptPosting
{
    QString key;        // the queue reference ("DblPstChk_" and the origin)
    QStringList values; // the framed record, the document, the owed values or the answer
    qint32 state = 0;   // pending (4) or answered (8)
    double start = 0;   // automation date the posting was received
};

// The file of an object: beside the configuration, named after it and the
// object ("<configuration>_<ObjName>.DPC").
QString KeptPostingsFile(const QString &confFile, const QString &objName);

// Replaces the file with the postings; an empty list removes it. False and
// the reason when it could not be written; the old file then stays whole.
bool SaveKeptPostings(const QString &fileName, const QList<KeptPosting> &postings, QString *why = nullptr);
// The postings of the file in their order; none when there is no file. A
// line that does not read is left out and counted in skipped.
QList<KeptPosting> LoadKeptPostings(const QString &fileName, int *skipped = nullptr);

// The stored postings of a queue: items whose reference begins with the
// prefix, in state 4 or 8, in queue order.
QList<KeptPosting> KeptPostingsOf(const QorQueueClass &queue, const QString &prefix);
// Puts kept postings back into a queue, each with its start time and the
// priority of stored postings (-1).
void RestoreKeptPostings(QorQueueClass &queue, const QList<KeptPosting> &postings);

} // namespace qor
