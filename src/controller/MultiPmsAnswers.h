// What a device object that serves several PMS objects keeps of the records
// it routes and does with those that come back from the PMS side before they
// reach its device: the answers of several PMS to one guest inquiry are
// merged into one (waiting at most QOR5Form::MultiPmsMergeWaitMs for the
// missing ones), a posting that one PMS refuses is offered to the next PMS
// of its route, cross postings are made and tracked, and of the PMS
// objects' data resynchronisations the device sees only the first start and
// the last end. It works on its controller's driver and main window.
#pragma once

#include "core/Variant.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace qor {

class QOR5Form;
class QorQueueClass;
class Timer;
class XmlDocClass;

class MultiPmsAnswers
{
public:
    explicit MultiPmsAnswers(QOR5Form &owner);
    ~MultiPmsAnswers();

    // A device object of pmsNum PMS objects: the queue of routed requests
    // when there are several.
    void Setup(qint32 pmsNum);
    // Reads AddXPost of the object node (0 no cross postings, 1 postings,
    // 2 postings and guest checks).
    void ReadCrossPosting(const QString &objPath, bool device);

    // A record from the PMS side on its way to the device; pbSend is
    // cleared when it does not go on (merged, offered to the next PMS, a
    // cross posting's answer, a repeated resynchronisation mark, late).
    void Check(XmlDocClass &poXml, bool &pbSend);

    // The routing's bookkeeping: the requests routed to several PMS by
    // origin ("<objects>||<origin>"), and the cross-posting candidates.
    QorQueueClass *InquiryQueue() const { return m_inquiries.get(); }
    QorQueueClass *CrossPostQueue() const { return m_crossPosts.get(); }
    qint32 AddXPost() const { return m_addXPost; }
    // A guest check of a path that a cross posting went to is sent there too.
    void CrossGuestCheck(XmlDocClass &poXmlRec, const QString &origin, const QString &pathId);

    // Entries of a queue by the origin of their records.
    void ClearOrigin(QorQueueClass &poQueue, const QString &psOrigin);
    static bool PeekOrigin(QorQueueClass &poQueue, const QString &psOrigin, QString &psXml, QString &psKey,
                           qint32 piState = 1, qint32 piOrdinal = 0);
    // A stored record's text loaded into doc with the cache of its direction.
    void LoadStored(XmlDocClass &doc, const QString &psXml) const;
    // The action name of a stored record's text.
    static QString StoredAction(const QString &psXml);
    // A cross-posting entry: the record's text and its path number, which
    // the record's schema need not declare.
    static Variant StoredRecord(const QString &psXml, const QString &psPathId);
    static QString StoredText(const Variant &pvEntry);
    static QString StoredPath(const Variant &pvEntry);

private:
    // Answers of several PMS to one inquiry, by origin, until all are in.
    struct PendingMerge
    {
        QStringList answers;
        qint32 limit = 0;
        std::unique_ptr<Timer> timer;
    };

    void mergeInquiryAnswers(XmlDocClass &poXml, bool &pbSend, const QString &origin, const QString &requestXml);
    void finishMerge(const QString &origin, XmlDocClass &poXml);
    void mergeTimedOut(const QString &origin);
    void postingAnswer(XmlDocClass &poXml, bool &pbSend, const QString &origin);
    void crossPosting(XmlDocClass &poXml, const QString &origin);

    QOR5Form &q;
    std::unique_ptr<QorQueueClass> m_inquiries;
    // The guests a merged list holds unless the inquiry says.
    qint32 m_mergeLimit = 0;
    qint32 m_addXPost = 0;
    std::unique_ptr<QorQueueClass> m_crossPosts;
    qint32 m_resyncCount = 0;
    std::map<QString, PendingMerge> m_merges;
    // A merged answer is being sent: it passes the check.
    bool m_mergedSend = false;
    // Answers still owed by PMS objects that a merge gave up on, by origin:
    // they come too late and are not passed on.
    std::map<QString, qint32> m_lateAnswers;
};

} // namespace qor
