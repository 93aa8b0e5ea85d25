// The device side's double-posting check: a posting is compared with the
// last postings of its origin, kept in the receive queue under
// "DblPstChk_<origin>"; a repetition is reported, or not passed to the PMS and
// answered locally when the PMS has already answered the first transmission.
// A posting that differs only in the fix attribute may count as the same;
// when its first transmission is still unanswered, the answer is sent again
// for each such repetition once it comes.
#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace qor {

class ControllerPartOwner;
class QorQueueClass;
class XmlDocClass;

class DoublePostingCheck
{
public:
    enum Result : qint32 {
        NewPosting = 0,        // passed on and kept
        RepostingReported = 1, // a repetition, reported and passed on
        RepostingRefused = 2,  // a repetition not to pass on
    };

    explicit DoublePostingCheck(ControllerPartOwner &owner);

    // Reads DoublePostingSize, DoublePostingType and DoublePostingFixAttr of
    // the driver option node; Clear turns the check off. With a keptFile the
    // postings are written to it on every change and, when the receive queue
    // holds none, read back from it (the objects built again, or the program
    // started again).
    void ReadSettings(const QString &drvOptPath, const QString &keptFile = QString());
    void Clear();

    // Checks the posting; psDescr and psAction say why when it is refused.
    // Errors are reported and count as a new posting. A posting put back
    // from the receive journal (putBack) never reached the PMS: the kept
    // posting it agrees with is its own first pass, so while that still
    // waits for its answer (or the device takes none, or it was answered
    // "no response" only because its objects went) it goes on.
    qint32 Check(XmlDocClass &poXml, QString &psDescr, QString &psAction, bool putBack = false);
    // A PostAnswer going to the device completes the kept posting it answers
    // (the one that agrees with it on every field both carry); each
    // answer promised to a repetition is put into queueAnswer first (the
    // document then holds that repetition's fix value). An answer that could
    // not go (the device link was down, so the terminal never saw it) is
    // kept with its posting whatever its status, and a repetition of the
    // posting gets it.
    void AnswerSent(XmlDocClass &answer, const std::function<void(XmlDocClass &)> &queueAnswer, bool sent = true);

    // 0 off, 1 repetitions only reported, 2 repetitions refused.
    qint32 Mode() const { return m_mode; }
    qint32 Size() const { return m_size; }
    QString FixAttr() const { return m_fixAttr; }
    // 0 no fix attribute, 1 its repetitions reported, 2 refused.
    qint32 FixMode() const { return m_fixMode; }
    // True when parsed records are compared, False for the framed ones.
    bool ComparesParsed() const { return m_comparesParsed; }
    // The file the postings are kept in; empty when they are not.
    QString KeptFile() const { return m_keptFile; }

private:
    struct Framed;
    struct Kept;

    Framed framedRecord(QorQueueClass &queue) const;
    Kept keptPosting(QorQueueClass &queue, const QString &key, qint32 ordinal) const;
    bool compare(XmlDocClass &poXml, const Kept &kept, Framed &framed, QString &newFix, QString &oldFix, bool &fix);
    bool answerLocally(XmlDocClass &poXml, XmlDocClass &out, const QString &status);
    void keep(QorQueueClass &queue, XmlDocClass &poXml, const QString &key, const Framed &framed, bool noAnswer);
    void reopen(QorQueueClass &queue, const QString &key, qint32 ordinal);
    bool answerDone(QorQueueClass &queue, const QString &key, XmlDocClass &answer, bool sent);
    void promiseAnswer(QorQueueClass &queue, const QString &key, qint32 ordinal, const QString &newFix);
    void restoreKept();
    void writeKept();

    ControllerPartOwner &m_owner;
    qint32 m_mode = 0;
    qint32 m_size = 0;
    QString m_fixAttr;
    qint32 m_fixMode = 0;
    bool m_comparesParsed = true;
    QString m_keptFile;
    // When the answer of each answered kept posting (its parsed record) went
    // to the device, in the receive queue's time: a repetition received
    // before then crossed that answer and gets no second one.
    QHash<QString, double> m_answerSentAt;
};

} // namespace qor
