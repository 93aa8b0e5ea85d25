// The device side's double-posting check: a posting is compared with the
// last postings of its origin kept in the receive queue; a repetition is
// reported, or not passed to the PMS, and answered locally when the PMS has
// already answered the first transmission.
#include "controller/DoublePostingCheck.h"

#include "controller/ControllerPartOwner.h"
#include "controller/SettingValues.h"

#include "actions/ActionRecord.h"
#include "actions/ActionViews.h"
#include "actions/AnswerStatus.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/ReceiveJournal.h"
#include "core/RegionalSettings.h"
#include "core/ValueTests.h"
#include "layers/KeptPostings.h"
#include "layers/QorQueueClass.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>

#include <cmath>

namespace qor {

namespace {

const QString kKeyPrefix = QStringLiteral("DblPstChk_");
constexpr qint32 PostPending = 4;
constexpr qint32 PostDone = 8;
constexpr qint32 AnswerNoResponse = 14; // "NR"

QString attrText(XmlDocClass &doc, const QString &name)
{
    doc.SelectRootElement();
    const Variant v = doc.GetAttrNameVal(name);
    return HasValue(v) ? v.toString() : QString();
}

QList<Variant> listOf(const Variant &v)
{
    return v.isArray() ? v.elements() : QList<Variant>{v};
}

// True when a kept posting agrees with an answer on every field both
// carry, the answer's own fields aside: only then is it the posting the
// answer is for. A terminal's postings that wait at the same time (one
// refused on the way, a later one answered) are told apart so.
bool AnswersPosting(XmlDocClass &answer, const QString &postingXml)
{
    static const QStringList answerOwn
        = {QStringLiteral("AnswerStat"), QStringLiteral("ClearText"), QStringLiteral("Date"), QStringLiteral("Time")};
    // Read as plain fields: the kept text names the schema of the way it
    // came, which this document does not hold.
    static const QRegularExpression binding(QStringLiteral("\\sxmlns(:\\w+)?=\"[^\"]*\""));
    XmlDocClass posting;
    try {
        posting.Init(QString(), true);
        posting.LoadXml(QString(postingXml).remove(binding));
    } catch (const RaisedError &) {
        return false;
    }
    posting.SelectRootElement();
    answer.SelectRootElement();
    for (qint32 i = 0; i < answer.AttrItemNum(); ++i) {
        const QString name = answer.GetAttrName(i);
        // The schema binding names the document's own schema, not a field.
        if (answerOwn.contains(name) || name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:")))
            continue;
        const Variant value = posting.GetAttrNameVal(name);
        if (HasValue(value) && value.toString() != answer.GetAttrNumVal(i).toString())
            return false;
    }
    return true;
}

// The answer kept for a posting whose PMS answer was lost with its objects.
QString NoResponseAnswer()
{
    return QStringLiteral("<PostAnswer AnswerStat=\"%1\"/>").arg(AnswerStatusToStr(AnswerNoResponse));
}

// The status of a kept answer: success for an answer kept without its text
// (only successful answers were kept so), the answer's own status
// otherwise, a failure when that cannot be read.
QString KeptAnswerStatus(const QString &answerXml)
{
    if (answerXml.isEmpty())
        return AnswerStatusToStr(0);
    static const QRegularExpression stat(QStringLiteral("\\sAnswerStat=\"([^\"]*)\""));
    const QRegularExpressionMatch m = stat.match(answerXml);
    return AnswerStatusToStr(StrToAnswerStatus(m.hasMatch() ? m.captured(1) : QString()));
}

} // namespace

// The framed record the receive queue is working on, when there is one.
struct DoublePostingCheck::Framed
{
    QString raw;
    // Whether the parsed documents are compared; once set it stays for the
    // rest of the check.
    bool parsed = true;
    double start = 0;
};

// A posting kept for the check: its framed record, its document and its
// state (pending or answered).
struct DoublePostingCheck::Kept
{
    QString raw;
    QString xml;
    QString answer; // the answer of an answered posting
    qint32 state = 0;
};

DoublePostingCheck::DoublePostingCheck(ControllerPartOwner &owner) : m_owner(owner) {}

void DoublePostingCheck::Clear()
{
    m_mode = 0;
    m_size = 0;
    m_fixMode = 0;
    m_fixAttr.clear();
    m_comparesParsed = true;
    m_keptFile.clear();
    m_answerSentAt.clear();
}

void DoublePostingCheck::ReadSettings(const QString &drvOptPath, const QString &keptFile)
{
    Clear();
    const QString size = ReadConf(drvOptPath, QStringLiteral("DoublePostingSize"), true);
    if (!HasNumber(Variant(size), false))
        return;
    const double n = Variant(size).numericForm().value_or(0.0);
    m_size = WholeSetting(std::fabs(n), 32767.0);
    m_mode = n < 0 ? 1 : 2;
    if (ReadConf(drvOptPath, QStringLiteral("DoublePostingType"), true) == QStringLiteral("ProtRec"))
        m_comparesParsed = false;
    const QString fix = ReadConf(drvOptPath, QStringLiteral("DoublePostingFixAttr"), true);
    if (HasValue(Variant(fix))) {
        m_fixAttr = fix;
        m_fixMode = 2;
        if (fix.startsWith(u'-')) {
            m_fixAttr = fix.mid(1);
            m_fixMode = 1;
        }
    }
    m_keptFile = keptFile;
    restoreKept();
}

// The postings kept before the objects were built again, or before the
// program ended, come back, unless the receive queue still holds its own.
void DoublePostingCheck::restoreKept()
{
    QorQueueClass *queue = m_owner.ReceiveQueue();
    if (m_keptFile.isEmpty() || !queue || !KeptPostingsOf(*queue, kKeyPrefix).isEmpty())
        return;
    int skipped = 0;
    QList<KeptPosting> kept = LoadKeptPostings(m_keptFile, &skipped);
    // A posting still waiting for the PMS's answer when its objects went
    // can no longer get it: the request waited on the link that is gone.
    // Left pending, its repetition would be ignored for good; it is
    // answered as having had no response instead.
    bool orphaned = false;
    for (KeptPosting &p : kept) {
        if (p.state != PostPending)
            continue;
        p.values = {p.values.value(0), p.values.value(1), NoResponseAnswer()};
        p.state = PostDone;
        orphaned = true;
    }
    RestoreKeptPostings(*queue, kept);
    if (orphaned)
        writeKept();
    if (skipped > 0)
        m_owner.ReportError(
            Parse_DblPost, QStringLiteral("QOR5Form/Init"),
            QStringLiteral("%1 stored posting(s) in \"%2\" could not be read").arg(skipped).arg(m_keptFile),
            QStringLiteral("DblPstChk may not be possible"));
}

// The kept postings written to their file, before the posting or its answer
// goes on, so that a rebuild or a restart still knows them.
void DoublePostingCheck::writeKept()
{
    QorQueueClass *queue = m_owner.ReceiveQueue();
    if (m_keptFile.isEmpty() || !queue)
        return;
    QString why;
    if (!SaveKeptPostings(m_keptFile, KeptPostingsOf(*queue, kKeyPrefix), &why))
        m_owner.ReportError(Parse_DblPost, QStringLiteral("QOR5Form/DblPstQueueChk"),
                            QStringLiteral("Stored postings not written: %1").arg(why),
                            QStringLiteral("DblPstChk may not be possible after a restart"));
}

DoublePostingCheck::Framed DoublePostingCheck::framedRecord(QorQueueClass &queue) const
{
    Framed framed;
    Variant rawObj, rawRef;
    qint32 rawState = 2;
    const qint16 inProcess = queue.GetQueue(rawObj, rawRef, rawState, 2, nullptr, &framed.start);
    framed.raw = inProcess > 0 ? rawObj.toString() : QString();
    framed.parsed = m_comparesParsed || inProcess <= 0;
    if (JournalBaseRef(rawRef.toString()) == QStringLiteral("Parsed")) {
        framed.raw.clear();
        framed.parsed = true;
    }
    return framed;
}

DoublePostingCheck::Kept DoublePostingCheck::keptPosting(QorQueueClass &queue, const QString &key, qint32 ordinal) const
{
    Kept kept;
    Variant stored, storedRef = Variant::array({Variant(key), Variant(ordinal)});
    kept.state = PostPending | PostDone;
    queue.GetQueue(stored, storedRef, kept.state, kept.state);
    const QList<Variant> v = listOf(stored);
    kept.raw = v.value(0).toString();
    kept.xml = v.value(1).toString();
    if (kept.state == PostDone)
        kept.answer = v.value(2).toString();
    return kept;
}

// Compares a kept posting (loaded into the scratch document) with the new
// one. A fix attribute that differs is set to the new value in the kept
// document, or in the framed record when framed records are compared.
bool DoublePostingCheck::compare(XmlDocClass &poXml, const Kept &kept, Framed &framed, QString &newFix, QString &oldFix,
                                 bool &fix)
{
    XmlDocClass &old = m_owner.ScratchXml();
    old.LoadXml(kept.xml);
    if (kept.raw.isEmpty())
        framed.parsed = true;
    QString raw = framed.raw;
    fix = false;
    if (m_fixMode > 0) {
        oldFix = attrText(old, m_fixAttr);
        newFix = attrText(poXml, m_fixAttr);
        if (newFix != oldFix) {
            fix = true;
            if (!framed.parsed && newFix.size() == oldFix.size() && !newFix.isEmpty()) {
                qsizetype from = 0;
                for (;;) {
                    const qsizetype p = raw.indexOf(newFix, from);
                    if (p < 0 || p >= raw.size() || p >= kept.raw.size()) {
                        framed.parsed = true;
                        m_owner.ShowMonText(MonMessLvl2, QStringLiteral("DoublePostingType=\"ProtRec\" not possible. "
                                                                        "Maybe DoublePostingType must be change to "
                                                                        "\"ParseRec\""));
                        break;
                    }
                    if (kept.raw.mid(p, oldFix.size()) == oldFix) {
                        raw.replace(p, newFix.size(), oldFix);
                        break;
                    }
                    from = p + 1;
                }
            } else {
                framed.parsed = true;
            }
        }
    }
    if (!framed.parsed)
        return kept.raw == raw;
    if (fix) {
        old.SelectRootElement();
        old.SetAttrNameVal(m_fixAttr, Variant(newFix));
    }
    return old.Xml(false) == poXml.Xml(false);
}

qint32 DoublePostingCheck::Check(XmlDocClass &poXml, QString &psDescr, QString &psAction, bool putBack)
{
    if (m_mode < 1)
        return NewPosting;
    try {
        QorQueueClass &queue = *m_owner.ReceiveQueue();
        XmlDocClass *out = m_owner.DriverXmlOut();
        const bool noAnswer = !out || out->GetSchemaNum(QStringLiteral("PostAnswerSchema_O")) == -1;
        Framed framed = framedRecord(queue);

        const QString key = kKeyPrefix + GetWsAttrText(poXml);
        Variant obj, ref(key);
        qint32 state = PostPending | PostDone;
        qint32 n = queue.GetQueue(obj, ref, state, state);
        qint32 result = NewPosting;
        bool owed = false;
        QString newFix;

        while (n >= 1) {
            --n;
            owed = false;
            psDescr.clear();
            psAction.clear();
            const Kept kept = keptPosting(queue, key, n);
            QString oldFix;
            bool fix = false;
            const bool equal = compare(poXml, kept, framed, newFix, oldFix, fix);

            psDescr = QStringLiteral(" for ") + key.mid(kKeyPrefix.size()) + QStringLiteral("/")
                      + (framed.parsed ? QStringLiteral(" ParseRec") : QStringLiteral(" ProtRec")) + QStringLiteral("(")
                      + QString::number(n) + QStringLiteral(")");
            if (fix)
                psDescr += QStringLiteral(".") + m_fixAttr + QStringLiteral("=\"") + newFix + QStringLiteral("\"/\"")
                           + oldFix + QStringLiteral("\"");
            if (!equal) {
                m_owner.ShowMonText(MonMessLvl4, QStringLiteral("DblPstChk") + psDescr + QStringLiteral(" done"));
                continue;
            }
            // A kept posting answered "no response" because its objects went
            // before its answer came is, for a record put back from the
            // journal, that record's own first pass: it never reached the
            // PMS, goes on now and waits for its answer again.
            const bool orphaned = kept.state == PostDone && kept.answer == NoResponseAnswer();
            if (putBack && (kept.state == PostPending || noAnswer || orphaned)) {
                m_owner.ShowMonText(MonMessLvl3, QStringLiteral("DblPstChk") + psDescr
                                                     + QStringLiteral(": put back from the receive journal, sent on"));
                if (orphaned && !noAnswer)
                    reopen(queue, key, n);
                psDescr.clear();
                return NewPosting;
            }

            bool answered = false;
            if (kept.state == PostPending && !noAnswer) {
                psDescr += QStringLiteral(", (PostAnswer pending)");
                owed = fix && SchemaHasAttr(*out, QStringLiteral("PostAnswerSchema_O"), m_fixAttr);
            } else if (kept.state == PostDone && !noAnswer) {
                answered = true;
                psDescr += QStringLiteral(", (PostAnswer done)");
            }
            // Received before the first transmission's answer went (the
            // terminal asked again while it was on its way, and a queue of
            // records kept it from being checked sooner): that answer is
            // the one the terminal gets.
            const bool crossed = answered && framed.start > 0 && framed.start < m_answerSentAt.value(kept.xml, 0);
            psDescr = QStringLiteral("Re-Posting detected") + psDescr;

            if ((m_mode == 2 && !fix) || (m_fixMode == 2 && fix)) {
                psAction = QStringLiteral("Posting ignored");
                if (crossed) {
                    psAction = QStringLiteral("Posting ignored, it crossed the PostAnswer sent already");
                } else if (answered) {
                    if (answerLocally(poXml, *out, KeptAnswerStatus(kept.answer)))
                        psAction = QStringLiteral("Posting ignored, PostAnswer created by QOR5Form.DblPstQueueChk");
                } else if (owed) {
                    psAction = QStringLiteral("Posting ignored, PostAnswer.%1=\"%2\" will be sent after pending reply")
                                   .arg(m_fixAttr, newFix);
                }
                result = RepostingRefused;
                break;
            }
            result = RepostingReported;
            m_owner.ShowMonText(MonErrMsg, psDescr);
        }

        if (result < RepostingRefused)
            keep(queue, poXml, key, framed, noAnswer);
        else if (owed)
            promiseAnswer(queue, key, n, newFix);
        return result;
    } catch (const RaisedError &e) {
        m_owner.ReportError(e.number(), QStringLiteral("QOR5Form/DblPstQueueChk"), e.description(),
                            QStringLiteral("Double Posting check not possible"));
        return NewPosting;
    }
}

// The answer the first transmission got (its status), sent to the device
// again.
bool DoublePostingCheck::answerLocally(XmlDocClass &poXml, XmlDocClass &out, const QString &status)
{
    std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
    if (!XmlToActionType(poXml, *record, CharSetArg()))
        return false;
    SetRecAttr(*record, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_PostAnswer")));
    SetRecAttr(*record, QStringLiteral("AnswerStat"), Variant(status));
    SetRecAttr(*record, QStringLiteral("ClearText"),
               Variant(GetAnswerStatusText(StrToAnswerStatus(status), GetLangNum(GetLangAbbrev()))));
    if (!ActionTypeToXml(*record, out, CharSetArg()))
        return false;
    m_owner.Send(out.Xml(false), ControllerPartOwner::PrioUrgent);
    return true;
}

// The new posting is kept; the oldest of its origin go beyond the size.
void DoublePostingCheck::keep(QorQueueClass &queue, XmlDocClass &poXml, const QString &key, const Framed &framed,
                              bool noAnswer)
{
    for (;;) {
        Variant o, r(key);
        qint32 s = PostPending | PostDone;
        if (queue.GetQueue(o, r, s, s) < m_size)
            break;
        s = PostPending | PostDone;
        queue.GetQueue(o, r, s, 0);
        m_answerSentAt.remove(listOf(o).value(1).toString());
    }
    double start = framed.start;
    queue.SetQueue(Variant::array({Variant(framed.raw), Variant(poXml.Xml(false))}), Variant(key), true,
                   noAnswer ? PostDone : PostPending, Variant(), &start, -1);
    writeKept();
}

// The answered posting waits for its answer again.
void DoublePostingCheck::reopen(QorQueueClass &queue, const QString &key, qint32 ordinal)
{
    Variant o, r = Variant::array({Variant(key), Variant(ordinal)});
    qint32 s = PostDone;
    double start = 0;
    if (queue.GetQueue(o, r, s, 0, nullptr, &start) > 0) {
        const QList<Variant> list = listOf(o);
        queue.SetQueue(Variant::array({list.value(0), list.value(1)}), Variant(key), true, PostPending, Variant(),
                       &start, -1);
        writeKept();
    }
}

// The pending posting is promised one answer more, with the new fix value.
void DoublePostingCheck::promiseAnswer(QorQueueClass &queue, const QString &key, qint32 ordinal, const QString &newFix)
{
    Variant o, r = Variant::array({Variant(key), Variant(ordinal)});
    qint32 s = PostPending;
    double start = 0;
    if (queue.GetQueue(o, r, s, 0, nullptr, &start) > 0) {
        QList<Variant> list = listOf(o);
        list << Variant(newFix);
        queue.SetQueue(Variant::array(list), Variant(key), true, PostPending, Variant(), &start, -1);
        writeKept();
    }
}

// The PMS's answer to a posting that was answered already: one that met the
// device link down (kept with it) and goes now after all, or one that came
// in after its objects were built again, when the posting had been taken
// as having had no response. The posting keeps the PMS's answer.
bool DoublePostingCheck::answerDone(QorQueueClass &queue, const QString &key, XmlDocClass &answer, bool sent)
{
    Variant stored, ref(key);
    qint32 state = PostDone;
    const qint16 done = queue.GetQueue(stored, ref, state, state);
    for (qint16 i = done - 1; i >= 0; --i) {
        Variant look, lookRef = Variant::array({Variant(key), Variant(qint32(i))});
        state = PostDone;
        queue.GetQueue(look, lookRef, state, state);
        const QList<Variant> list = listOf(look);
        if (!AnswersPosting(answer, list.value(1).toString()))
            continue;
        state = PostDone;
        if (queue.GetQueue(stored, lookRef, state, 0) <= 0)
            return false;
        double at = 0;
        queue.SetQueue(Variant::array({list.value(0), list.value(1), Variant(answer.Xml(false))}), Variant(key), true,
                       PostDone, Variant(), &at, -1);
        if (sent)
            m_answerSentAt.insert(list.value(1).toString(), at);
        return true;
    }
    return false;
}

void DoublePostingCheck::AnswerSent(XmlDocClass &answer, const std::function<void(XmlDocClass &)> &queueAnswer,
                                    bool sent)
{
    QorQueueClass &queue = *m_owner.ReceiveQueue();
    const QString key = kKeyPrefix + GetWsAttrText(answer);
    Variant stored, ref(key);
    qint32 state = PostPending;
    // Of the origin's pending postings, the first the answer is for is
    // taken out.
    const qint16 pending = queue.GetQueue(stored, ref, state, state);
    qint16 n = 0;
    for (qint16 i = 0; i < pending && n == 0; ++i) {
        Variant look, lookRef = Variant::array({Variant(key), Variant(qint32(i))});
        state = PostPending;
        queue.GetQueue(look, lookRef, state, state);
        if (!AnswersPosting(answer, listOf(look).value(1).toString()))
            continue;
        ref = Variant::array({Variant(key), Variant(qint32(i))});
        state = PostPending;
        n = queue.GetQueue(stored, ref, state, 0);
    }
    const bool ok = attrText(answer, QStringLiteral("AnswerStat")) == AnswerStatusToStr(0);
    if (n > 0 && stored.isArray()) {
        const QList<Variant> list = stored.elements();
        const QString text = answer.Xml(false);
        // One further answer for each value of the fix attribute that a
        // repeated posting was promised.
        for (int i = 2; i < list.size(); ++i) {
            answer.SelectRootElement();
            answer.SetAttrNameVal(m_fixAttr, list[i]);
            queueAnswer(answer);
        }
        answer.LoadXml(text);
        answer.SelectRootElement();
        if (ok || !sent) {
            double at = 0;
            queue.SetQueue(Variant::array({list.value(0), list.value(1), Variant(text)}), Variant(key), true, PostDone,
                           Variant(), &at, -1);
            if (sent)
                m_answerSentAt.insert(list.value(1).toString(), at);
        }
        writeKept();
    } else if (answerDone(queue, key, answer, sent)) {
        writeKept();
    } else if (ok) {
        m_owner.ReportError(
            Parse_DblPost, QStringLiteral("QOR5Form/Send"),
            QStringLiteral("PostRequest/PostSimple for PostAnswer with PosRef=\"%1\" not found").arg(key),
            QStringLiteral("DblPstChk may not be possible"));
    }
}

} // namespace qor
