// What a device object that serves several PMS objects does with the records
// that come back from the PMS side before they reach its device: the answers
// of several PMS to one guest inquiry are merged into one (waiting at most
// QOR5Form::MultiPmsMergeWaitMs for the missing ones), a posting that one PMS refuses
// is offered to the next PMS of its route, cross postings are made and
// tracked, and of the PMS objects' data resynchronisations the device sees
// only the first start and the last end.
#include "controller/MultiPmsAnswers.h"

#include "controller/QOR5Form.h"
#include "controller/RouteValues.h"
#include "controller/SettingValues.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "core/CheckedArithmetic.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>

namespace qor {

namespace {

const QString kSep = QStringLiteral("|");
// Keys in the inquiry queue read "objects||origin": PMS objects on the left, parted by a single
// bar, the workstation on the right. From "A|B||7" section 0 gives "A|B" and section 1 gives "7".
// finishMerge stores its list under the origin alone, so a key may also lack the double bar.
const QString kKeySep = QStringLiteral("||");

// An answer counts as accepted when its AnswerStat equals the text of status 0; a different text
// makes it a refusal, whatever the reason.
bool answeredOk(XmlDocClass &doc)
{
    return RootAttrText(doc, QStringLiteral("AnswerStat")) == AnswerStatusToStr(0);
}

// Reads the document into a record of its own action type, or of the global type when the type is
// empty or cannot be created, so callers get a record in either case. The root is selected again
// afterwards for the attribute access that follows.
ActionRecord recordOf(XmlDocClass &doc)
{
    doc.SelectRootElement();
    QString type = ActionTypeOfDocument(doc.SchemaName(), doc.GetElementName());
    std::optional<ActionRecord> record = ActionRecord::create(type.isEmpty() ? GlobalActionType : type);
    if (!record)
        record = ActionRecord::create(GlobalActionType);
    XmlToActionType(doc, *record, CharSetArg());
    doc.SelectRootElement();
    return *record;
}

} // namespace

MultiPmsAnswers::MultiPmsAnswers(QOR5Form &owner) : q(owner) {}

MultiPmsAnswers::~MultiPmsAnswers() = default;

// The merge limit is three guests per PMS object, so 2 objects give 6. As a 16-bit value it holds
// for up to 10922 objects (32766); 10923 would overflow.
void MultiPmsAnswers::Setup(qint32 pmsNum)
{
    // The queue is made once and kept when Setup runs again, so inquiries already waiting stay in
    // it. With one PMS object it may stay null, which Check and mergeTimedOut test for.
    if (pmsNum > 1 && !m_inquiries)
        m_inquiries = std::make_unique<QorQueueClass>();
    // The merged list's default size is 16-bit: a count of PMS objects
    // whose triple does not fit is the overflow error of Init.
    m_mergeLimit = MultiplyOrOverflow<qint16>(pmsNum, 3);
}

void MultiPmsAnswers::ReadCrossPosting(const QString &objPath, bool device)
{
    // Both are reset before the setting is read, so a missing, non-numeric or zero AddXPost, or an
    // object that is no device, leaves cross posting off. The queue exists just while the number
    // is above zero, and the other methods rely on that pairing.
    m_addXPost = 0;
    m_crossPosts.reset();
    if (!device)
        return;
    const QString addX = ReadConf(objPath, QStringLiteral("AddXPost"), true);
    if (HasNumber(Variant(addX), false)) {
        m_addXPost = WholeSetting(Variant(addX).numericForm().value_or(0.0), 2147483647.0);
        if (m_addXPost > 0)
            m_crossPosts = std::make_unique<QorQueueClass>();
    }
}

// Decides whether a PMS record goes on to the device. pbSend starts true and is cleared for a
// record that is withheld, held for a merge or replaced by a request to another PMS; poXml may be
// rewritten on the way, so the caller has to send its present content.
void MultiPmsAnswers::Check(XmlDocClass &poXml, bool &pbSend)
{
    pbSend = true;
    // Set while mergeTimedOut sends its merged answer. That record has to pass unchanged: its
    // origin may already be listed in m_lateAnswers, and checked again it would be counted as late
    // and dropped.
    if (m_mergedSend)
        return;
    const qint32 pmsNum = PmsObjectCount(q.moPropertyCol);
    if (pmsNum <= 1)
        return;
    poXml.SelectRootElement();
    const QString name = poXml.GetElementName();

    if (name == QStringLiteral("DataresyncStart")) {
        // With three PMS objects the first start sets the count to 3 and passes, and the next two
        // are held back. The ends then count 2, 1, 0, and the one that reaches 0 passes.
        if (m_resyncCount > 0)
            pbSend = false;
        else
            m_resyncCount = pmsNum;
        return;
    }
    if (name == QStringLiteral("DataresyncEnd")) {
        --m_resyncCount;
        if (m_resyncCount > 0)
            pbSend = false;
        return;
    }
    if (name != QStringLiteral("PostList") && name != QStringLiteral("PostAnswer"))
        return;

    QString origin = GetWsAttrText(poXml);
    const bool answer = name == QStringLiteral("PostAnswer");

    // The cross-posting state of the origin.
    bool candidateWithoutItem = false;
    qint32 waiting = 0;
    if (m_addXPost > 0 && m_crossPosts) {
        // In m_crossPosts state 1 marks a candidate. It is looked up with 1 as the new state too,
        // so it stays as it is for crossPosting. A candidate without an item number may have no
        // entry in the inquiry queue, and the flag lets its answer get past the test for one.
        if (answer) {
            Variant obj, ref(origin);
            qint32 state = 1;
            if (m_crossPosts->GetQueue(obj, ref, state, 1) > 0) {
                XmlDocClass cand;
                cand.Init(QStringLiteral("N"), true);
                LoadStored(cand, StoredText(obj));
                candidateWithoutItem = RootAttrText(cand, QStringLiteral("PostListItemNum")).isEmpty();
            }
        }
        // State 2 marks a cross posting whose answer is still awaited; this lookup counts them and
        // leaves them in that state.
        Variant obj, ref(origin);
        qint32 state = 2;
        waiting = m_crossPosts->GetQueue(obj, ref, state, 2);
    }

    // The answer of a cross posting never reaches the device.
    if (answer && waiting > 0) {
        q.display(MonXmlSend, poXml.Xml(false));
        pbSend = false;
        const bool ok = answeredOk(poXml);
        Variant obj, ref(origin);
        qint32 state = 2;
        // With AddXPost 2 an accepted cross posting moves to state 8, where CrossGuestCheck can
        // still find it. Otherwise the new state 0 takes it out of the queue.
        m_crossPosts->GetQueue(obj, ref, state, (m_addXPost == 2 && ok) ? 8 : 0);
        XmlDocClass cross;
        cross.Init(QStringLiteral("N"), true);
        LoadStored(cross, StoredText(obj));
        q.display(MonMessLvl3, QStringLiteral("AddXPost %1: PathId=\"%2\" / PaymentMethod=\"%3\"")
                                   .arg(ok ? QStringLiteral("successful") : QStringLiteral("refused"), StoredPath(obj),
                                        RootAttrText(cross, QStringLiteral("PaymentMethod"))));
        return;
    }

    // The request this answers. An answer whose schema names no
    // workstation answers the request that waits.
    QString requestXml, key;
    const bool entry = m_inquiries && PeekOrigin(*m_inquiries, origin, requestXml, key);
    // An empty origin makes the lookup pattern a bare "*", so the origin is recovered from the key
    // of the entry found: "A||7" gives "7", and a key without the double bar is the origin itself.
    if (entry && origin.isEmpty())
        origin = key.contains(kKeySep) ? key.section(kKeySep, 1) : key;
    // Only the merged list of the last inquiry, or nothing, waits for the
    // origin: an answer of a PMS given up on is late.
    const bool requestWaits = entry && StoredAction(requestXml) != QStringLiteral("PostList");
    if (!requestWaits && !m_lateAnswers.empty()) {
        auto late = origin.isEmpty() ? m_lateAnswers.begin() : m_lateAnswers.find(origin);
        if (late != m_lateAnswers.end()) {
            // The device already has the merged answer of this inquiry.
            q.display(
                MonMessLvl3,
                QStringLiteral("\"%1\" for %2 came after the merged answer and is not sent").arg(name, late->first));
            // The count holds one for each PMS given up on. After two timeouts two late answers
            // are swallowed, then the entry goes, so that answers to later inquiries are not taken
            // for late ones.
            if (--late->second <= 0)
                m_lateAnswers.erase(late);
            pbSend = false;
            return;
        }
    }
    if (!entry && !candidateWithoutItem)
        return;
    const QString request = entry ? StoredAction(requestXml) : QString();
    if (request == QStringLiteral("PostInquiry"))
        mergeInquiryAnswers(poXml, pbSend, origin, requestXml);
    else if (request == QStringLiteral("PostSimple") || request == QStringLiteral("PostRequest"))
        postingAnswer(poXml, pbSend, origin);
    // The element name is read again because a merge may have turned this PostAnswer into a
    // PostList, and a list accepts no posting that could be doubled.
    if (pbSend && answer && poXml.GetElementName() == QStringLiteral("PostAnswer") && m_addXPost > 0 && m_crossPosts)
        crossPosting(poXml, origin);
}

// Takes the answered inquiry out of the queue, stores the answer under its origin, then either
// holds the record back while another inquiry of that origin is open or lets finishMerge write the
// merged answer into poXml.
void MultiPmsAnswers::mergeInquiryAnswers(XmlDocClass &poXml, bool &pbSend, const QString &origin,
                                          const QString &requestXml)
{
    Q_UNUSED(requestXml);
    // The inquiry this PMS answers is done.
    QString key = origin;
    // The path number tells which PMS object answered: if path 2 belongs to object B and the
    // origin is 7, the key is "B||7" and B's own inquiry is removed, not that of another PMS.
    const QString pathId = RootAttrText(poXml, QStringLiteral("PathId"));
    if (!pathId.isEmpty() && IsPathNumber(pathId))
        key = q.pathIdObject(pathId) + kKeySep + origin;
    // An answer without a path number answers one of the inquiries.
    Variant obj, ref(QStringLiteral("*") + key);
    qint32 state = 1;
    PendingMerge &merge = m_merges[origin];
    if (m_inquiries->GetQueue(obj, ref, state, 0, nullptr, nullptr, true) > 0) {
        XmlDocClass inquiry;
        inquiry.Init(QStringLiteral("N"), true);
        LoadStored(inquiry, obj.toString());
        const QString max = RootAttrText(inquiry, QStringLiteral("MaximumGuestsNum"));
        // A limit beyond 32 bits cuts no list: it takes the largest one.
        merge.limit = HasNumber(Variant(max), false) ? RoundToIntegerWithin<qint32>(Variant(max)).value_or(m_mergeLimit)
                                                    : m_mergeLimit;
        // The device gets back the PostInformation of its inquiry even when the PMS left it out.
        // It is set before the answer is stored, since the merge works from the stored text.
        if (RootAttrText(poXml, QStringLiteral("PostInformation")).isEmpty()) {
            const QString info = RootAttrText(inquiry, QStringLiteral("PostInformation"));
            if (!info.isEmpty() && SchemaHasAttr(poXml, poXml.SchemaName(), QStringLiteral("PostInformation"))) {
                poXml.SelectRootElement();
                poXml.SetAttrNameVal(QStringLiteral("PostInformation"), Variant(info));
            }
        }
    } else if (merge.limit == 0) {
        merge.limit = m_mergeLimit;
    }
    // The answer waits for the merge.
    merge.answers << poXml.Xml(false);

    // Are inquiries of the origin still unanswered?
    for (qint32 k = 0;; ++k) {
        // Walks the origin's entries by ordinal, because a stored list or posting may stand before
        // an open inquiry. One open PostInquiry is enough to keep waiting.
        QString xml, entryKey;
        if (!PeekOrigin(*m_inquiries, origin, xml, entryKey, 1, k))
            break;
        if (StoredAction(xml) == QStringLiteral("PostInquiry")) {
            pbSend = false;
            // One timer per origin, started by the first answer that has to wait and not restarted
            // by later ones, so the waiting time runs from that answer.
            if (!merge.timer) {
                merge.timer = EventLoop::current().createTimer();
                Timer *t = merge.timer.get();
                QPointer<QOR5Form> alive(&q);
                t->setTickHandler([alive, t, origin] {
                    // Switched off at the first tick, so it fires once. The owner is tested
                    // through the guarded pointer because it may be gone by then.
                    t->setEnabled(false);
                    if (alive)
                        alive->m_multiPms.mergeTimedOut(origin);
                });
                t->setInterval(QOR5Form::MultiPmsMergeWaitMs);
                t->setEnabled(true);
            }
            return;
        }
    }
    // All answers are in.
    finishMerge(origin, poXml);
}

// Builds one answer from those held for the origin and writes it into poXml. The first answer is
// the base; the first PostList replaces a base that is a PostAnswer, so a guest list wins over
// refusals. Without a held merge poXml stays untouched.
void MultiPmsAnswers::finishMerge(const QString &origin, XmlDocClass &poXml)
{
    auto found = m_merges.find(origin);
    if (found == m_merges.end())
        return;
    // Moved out of the map before the work starts, so the origin has no pending merge left and its
    // next inquiry begins with a fresh one.
    PendingMerge merge = std::move(found->second);
    m_merges.erase(found);
    if (merge.timer)
        merge.timer->setEnabled(false);
    if (merge.answers.isEmpty())
        return;

    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    LoadStored(doc, merge.answers.first());
    bool resultIsList = doc.GetElementName() == QStringLiteral("PostList");
    QString paths = RootAttrText(doc, QStringLiteral("PathId"));
    ActionRecord result = recordOf(doc);
    for (qsizetype i = 1; i < merge.answers.size(); ++i) {
        LoadStored(doc, merge.answers[i]);
        const QString kind = doc.GetElementName();
        const QString p = RootAttrText(doc, QStringLiteral("PathId"));
        // A PostAnswer adds nothing but its path number to the merged result.
        if (kind == QStringLiteral("PostAnswer")) {
            if (!p.isEmpty())
                paths = AddListItem(paths, p, kSep);
            continue;
        }
        if (kind != QStringLiteral("PostList"))
            continue;
        if (!p.isEmpty())
            paths = AddListItem(paths, p, kSep);
        if (!resultIsList) {
            result = recordOf(doc);
            resultIsList = true;
            continue;
        }
        // The limit is a ceiling: guests of further lists are appended only
        // while the merged list holds fewer.
        const ActionRecord list = recordOf(doc);
        QList<ActionRecord> items = result.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
        // With a limit of 6, lists of 4 and 5 guests give 4 + 2 = 6. A first list of 8 is not cut,
        // but nothing is appended to it.
        for (const ActionRecord &item : list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>())) {
            if (items.size() >= merge.limit)
                break;
            items << item;
        }
        result.setItemList(QStringLiteral("PostListItem"), items);
    }
    SetRecAttr(result, QStringLiteral("PathId"), Variant(paths));
    ActionTypeToXml(result, poXml, CharSetArg());
    poXml.SelectRootElement();
    // The merged list stays queued under the origin alone. Check then sees a PostList as the
    // stored action and knows that no PMS answer is awaited for it.
    if (resultIsList)
        m_inquiries->SetQueue(Variant(poXml.Xml(false)), Variant(origin), true, 1);
}

// Runs from the merge timer: drops the inquiries still open, notes how many answers may come late
// and sends what has arrived. It does nothing when the merge was finished or cleared in the
// meantime.
void MultiPmsAnswers::mergeTimedOut(const QString &origin)
{
    if (m_merges.find(origin) == m_merges.end() || !m_inquiries || !q.moParse)
        return;
    // The PMS objects that did not answer in time are given up.
    QStringList missing;
    // Taking an entry out shifts the ordinals of those behind it, so the search starts again at 0
    // after each removal and ends when a full pass finds no open inquiry.
    for (;;) {
        QString xml, key;
        bool removed = false;
        for (qint32 k = 0; PeekOrigin(*m_inquiries, origin, xml, key, 1, k); ++k) {
            if (StoredAction(xml) != QStringLiteral("PostInquiry"))
                continue;
            Variant obj, ref(key);
            qint32 state = 1;
            m_inquiries->GetQueue(obj, ref, state, 0);
            missing << key.section(kKeySep, 0, 0);
            removed = true;
            break;
        }
        if (!removed)
            break;
    }
    if (!missing.isEmpty())
        m_lateAnswers[origin] += qint32(missing.size());
    q.setError(Parse_ReqTimeOut, QStringLiteral("QOR5Form/CheckMultiPmsRecord"),
               QStringLiteral("PostInquiry for %1 not answered by %2 in time").arg(origin, missing.join(u'/')),
               QStringLiteral("The answers received are sent"));
    XmlDocClass *out = q.moParse->XmlOut();
    finishMerge(origin, *out);
    // Raised just around the send and lowered after it, so that Check handles the records that
    // follow as usual.
    m_mergedSend = true;
    q.Send(out->Xml(false), q.PrioRouted);
    m_mergedSend = false;
}

// An accepted posting or a list passes through. A refusal goes on to the next PMS of the route
// while there is one, and otherwise reaches the device with the path numbers of those that
// refused.
void MultiPmsAnswers::postingAnswer(XmlDocClass &poXml, bool &pbSend, const QString &origin)
{
    // The posting this answers, and the PMS objects still to try.
    QString postingXml, key;
    if (!PeekOrigin(*m_inquiries, origin, postingXml, key))
        return;
    {
        // The new state 0 removes the posting under its exact key. If another PMS is asked, it is
        // queued again below under a shortened key.
        Variant obj, ref(key);
        qint32 state = 1;
        m_inquiries->GetQueue(obj, ref, state, 0);
    }
    QString dests = key.section(kKeySep, 0, 0);
    // The path numbers that answered.
    QString paths = RootAttrText(poXml, QStringLiteral("PathId"));
    XmlDocClass posting;
    posting.Init(QStringLiteral("N"), true);
    bool loaded = false;
    try {
        LoadStored(posting, postingXml);
        loaded = true;
        // Path numbers of earlier refusals come first: a stored "1" and a refusal from path 2 give
        // "1|2".
        const QString earlier = RootAttrText(posting, QStringLiteral("PathId"));
        if (!earlier.isEmpty())
            paths = paths.isEmpty() ? earlier : AddListItem(earlier, paths, kSep);
    } catch (const RaisedError &) {
        dests.clear(); // reported below, when the refusal goes to the device
    }
    // A list or an accepted posting goes to the device.
    poXml.SelectRootElement();
    if (poXml.GetElementName() == QStringLiteral("PostList") || answeredOk(poXml))
        return;
    // Refused: the next PMS of the route is asked. The posting keeps the
    // path numbers that refused it; the copy sent on carries none, so that
    // the next PMS object marks it with its own.
    if (dests.contains(u'|')) {
        // The first object in the list is the one that just refused. "A|B|C" becomes "B|C" and B
        // is asked; when just "C" is left there is no bar and the refusal goes out.
        dests = dests.section(u'|', 1);
        const QString next = dests.section(u'|', 0, 0);
        try {
            XmlDocClass *in = q.moParse->XmlIn();
            ActionRecord record = recordOf(posting);
            SetRecAttr(record, QStringLiteral("PathId"), Variant(paths));
            ActionTypeToXml(record, *in, CharSetArg());
            // The text is taken here, with the path numbers still in it, because the same document
            // is written again below without them.
            const QString kept = in->Xml(false);
            SetRecAttr(record, QStringLiteral("PathId"), Variant(QString()));
            ActionTypeToXml(record, *in, CharSetArg());
            // Queued before the posting is handed over, so that an answer arriving during that
            // call already finds its request.
            m_inquiries->SetQueue(Variant(kept), Variant(dests + kKeySep + origin), true, 1);
            q.display(MonMessLvl3, QStringLiteral("\"%1\" was sent to %2 object").arg(in->GetElementName(), next));
            pbSend = false;
            q.m_host->QorOnComm(*in, Variant(next));
            return;
        } catch (const RaisedError &e) {
            // A posting that cannot go on is answered with the refusal.
            q.setError(e.number(), QStringLiteral("QOR5Form/CheckMultiPmsRecord/") + e.source(), e.description(),
                       QStringLiteral("Refusal sent to the device"));
            pbSend = true;
        }
    } else if (!loaded) {
        q.setError(Parse_ItemNotFound, QStringLiteral("QOR5Form/CheckMultiPmsRecord"),
                   QStringLiteral("Posting for %1 can not be offered to a further PMS object").arg(origin),
                   QStringLiteral("Refusal sent to the device"));
    }
    if (!paths.isEmpty() && SchemaHasAttr(poXml, poXml.SchemaName(), QStringLiteral("PathId"))) {
        poXml.SelectRootElement();
        poXml.SetAttrNameVal(QStringLiteral("PathId"), Variant(paths));
    }
}

// Turns the candidate of an accepted posting into a second posting for another path and hands it
// to that path's object. The candidate moves from state 1 to 2 at the start; without a candidate
// nothing happens.
void MultiPmsAnswers::crossPosting(XmlDocClass &poXml, const QString &origin)
{
    Variant obj, ref(origin);
    qint32 state = 1;
    if (m_crossPosts->GetQueue(obj, ref, state, 2) <= 0)
        return;
    // The reference comes back holding the key of the entry found, and the later queue calls use
    // that key.
    const QString candOrigin = ref.toString();
    bool made = false;
    if (answeredOk(poXml)) {
        XmlDocClass cand;
        cand.Init(QStringLiteral("N"), true);
        LoadStored(cand, StoredText(obj));
        const QString candPath = StoredPath(obj);
        const QString outlet = RootAttrText(cand, QStringLiteral("SalesOutlet"));
        ActionRecord record = recordOf(cand);
        const QString method
            = IsPathNumber(candPath) ? ReadConf(q.msObjPath, QStringLiteral("AddXPostPM_") + candPath) : QString();
        SetRecAttr(record, QStringLiteral("PaymentMethod"), Variant(method));
        SetRecAttr(record, QStringLiteral("RequestType"), Variant(1));
        // Fields that tie the copy to the first posting's guest, list item and path are emptied;
        // the new path number is set further down.
        for (const char *attr : {"PostListItemNum", "PostInformation", "RoomNum", "GuestNum", "GuestName", "PathId"})
            SetRecAttr(record, QString::fromLatin1(attr), Variant(QString()));
        QString newPath;
        // Path numbers are the indexes of the outlet list, counted from 1, and the first match
        // wins. With "1|2" at index 1 and "*" at index 2, outlet 3 gets path 2.
        for (qint32 i = 1; i < q.m_pmsConf.SalesOutlets().size() && newPath.isEmpty(); ++i)
            if (q.m_pmsConf.SalesOutlets()[i] == QStringLiteral("*")
                || HasListItem(q.m_pmsConf.SalesOutlets()[i], outlet, kSep))
                newPath = QString::number(i);
        if (!method.isEmpty() && !newPath.isEmpty()) {
            SetRecAttr(record, QStringLiteral("PathId"), Variant(newPath));
            const QString dest = q.pathIdObject(newPath);
            XmlDocClass *in = q.moParse->XmlIn();
            try {
                ActionTypeToXml(record, *in, CharSetArg());
                made = true;
            } catch (const RaisedError &e) {
                q.setError(e, QStringLiteral("QOR5Form/CheckMultiPmsRecord/"), QStringLiteral("No AddXPost made"));
            }
            if (made) {
                // Stored in state 2 before the hand-over: Check recognises the answer by that
                // state and keeps it from the device.
                m_crossPosts->SetQueue(StoredRecord(in->Xml(false), newPath), Variant(candOrigin), false, 2);
                q.display(MonMessLvl3,
                          QStringLiteral("AddXPost detected: add posting to PathId=\"%1\" / PaymentMethod=\"%2\"")
                              .arg(newPath, method));
                q.display(MonXmlReceived, in->Xml(false));
                q.m_host->QorOnComm(*in, Variant(dest));
            }
        }
    }
    // Refused, not configured or not convertible: the entry already in state 2 has to go, or Check
    // would take the origin's next PostAnswer for that of a cross posting and withhold it.
    if (!made) {
        Variant o, r(candOrigin);
        qint32 s = 2;
        m_crossPosts->GetQueue(o, r, s, 0);
    }
    poXml.SelectRootElement();
}

// Forgets what is stored for an origin. The pattern finds the text anywhere in the key, the state
// mask has all bits but the sign set, and the loop removes entries until none matches.
void MultiPmsAnswers::ClearOrigin(QorQueueClass &poQueue, const QString &psOrigin)
{
    const QString pattern = QStringLiteral("*") + psOrigin + QStringLiteral("*");
    for (;;) {
        Variant obj, ref(pattern);
        qint32 state = 0x7fffffff;
        if (poQueue.GetQueue(obj, ref, state, 0, nullptr, nullptr, true) <= 0)
            break;
    }
    // Answers held for a merge go with their inquiries.
    if (&poQueue == m_inquiries.get()) {
        // Without this an answer from before the clearing could be merged into the next inquiry of
        // the origin, or a new answer dropped as late.
        for (auto it = m_merges.begin(); it != m_merges.end();)
            it = it->first.contains(psOrigin) ? m_merges.erase(it) : std::next(it);
        for (auto it = m_lateAnswers.begin(); it != m_lateAnswers.end();)
            it = it->first.contains(psOrigin) ? m_lateAnswers.erase(it) : std::next(it);
    }
}

// Looks at an entry without changing it: the same state serves as filter and as new state. The
// ordinal counts from 0 and the call returns the number of matches, so with two matches ordinal 2
// fails, which ends the callers' loops.
bool MultiPmsAnswers::PeekOrigin(QorQueueClass &poQueue, const QString &psOrigin, QString &psXml, QString &psKey,
                                 qint32 piState, qint32 piOrdinal)
{
    Variant obj;
    Variant ref = Variant::array({Variant(QStringLiteral("*") + psOrigin), Variant(piOrdinal)});
    qint32 state = piState;
    if (poQueue.GetQueue(obj, ref, state, piState, nullptr, nullptr, true) <= piOrdinal)
        return false;
    psXml = obj.toString();
    psKey = ref.elements().value(0).toString();
    return true;
}

void MultiPmsAnswers::LoadStored(XmlDocClass &doc, const QString &psXml) const
{
    // The action prefix tells the direction of the stored text, and the document takes over the
    // schema cache of that direction's parser. It is compared each time because finishMerge loads
    // several texts into one document.
    XmlDocClass *carrier
        = ActionTypeOfXmlText(psXml).startsWith(ActionInPrefix) ? q.moParse->XmlIn() : q.moParse->XmlOut();
    if (!doc.SchemaCache() || doc.SchemaCache() != carrier->SchemaCache())
        doc.SetSchemaCache(carrier->SchemaCache());
    doc.LoadXml(psXml);
    doc.SelectRootElement();
}

// The bare action name without its direction prefix, so that callers compare with names such as
// "PostInquiry"; a type without a prefix is returned as it is.
QString MultiPmsAnswers::StoredAction(const QString &psXml)
{
    QString type = ActionTypeOfXmlText(psXml);
    for (const QString &prefix : {ActionInPrefix, ActionOutPrefix})
        if (type.startsWith(prefix))
            return type.mid(prefix.size());
    return type;
}

Variant MultiPmsAnswers::StoredRecord(const QString &psXml, const QString &psPathId)
{
    return Variant::array({Variant(psXml), Variant(psPathId)});
}

// Entries are either plain text or a pair of text and path number, and both kinds are read here.
// For plain text StoredPath gives an empty path.
QString MultiPmsAnswers::StoredText(const Variant &pvEntry)
{
    return pvEntry.isArray() ? pvEntry.elements().value(0).toString() : pvEntry.toString();
}

QString MultiPmsAnswers::StoredPath(const Variant &pvEntry)
{
    return pvEntry.isArray() ? pvEntry.elements().value(1).toString() : QString();
}

// Sends a guest check on to the PMS object that holds a cross posting of the same check. It uses
// m_crossPosts untested, so it may be called just while AddXPost is above zero.
void MultiPmsAnswers::CrossGuestCheck(XmlDocClass &poXmlRec, const QString &origin, const QString &pathId)
{
    const QString checkNum = RootAttrText(poXmlRec, QStringLiteral("CheckNum"));
    Variant obj, ref(origin);
    qint32 state = 2 | 8;
    const qint32 n = m_crossPosts->GetQueue(obj, ref, state, state);
    XmlDocClass cand;
    cand.Init(QStringLiteral("N"), true);
    for (qint32 k = 0; k < n; ++k) {
        Variant o, r = Variant::array({Variant(origin), Variant(k)});
        qint32 s = k == 0 ? (2 | 8) : 8;
        if (m_crossPosts->GetQueue(o, r, s, s) <= k)
            continue;
        LoadStored(cand, StoredText(o));
        const QString candPath = StoredPath(o);
        // A cross posting of another check does not concern this record, and one on the record's
        // own path would send it to the same PMS twice.
        if (RootAttrText(cand, QStringLiteral("CheckNum")) != checkNum
            || candPath == RootAttrText(poXmlRec, QStringLiteral("PathId")))
            continue;
        if (!IsPathNumber(candPath))
            continue;
        const QString object = q.pathIdObject(candPath);
        // The record names the other path only where its schema has room.
        const bool named = SchemaHasAttr(poXmlRec, poXmlRec.SchemaName(), QStringLiteral("PathId"));
        poXmlRec.SelectRootElement();
        if (named)
            poXmlRec.SetAttrNameVal(QStringLiteral("PathId"), Variant(candPath));
        q.display(MonMessLvl3, QStringLiteral("AddXGuestCheck detected: \"%1\" was sent to %2 object")
                                   .arg(poXmlRec.GetElementName(), object));
        q.m_host->QorOnComm(poXmlRec, Variant(object));
        poXmlRec.SelectRootElement();
        // The caller goes on with the same document, so the path number it passed in is put back
        // after the hand-over.
        if (named)
            poXmlRec.SetAttrNameVal(QStringLiteral("PathId"), Variant(pathId));
        // The entry is used up by this check and taken out; the loop ends here, so one call sends
        // the record on at most once.
        Variant ro, rr = Variant::array({Variant(origin), Variant(k)});
        qint32 rs = 8;
        m_crossPosts->GetQueue(ro, rr, rs, 0);
        break;
    }
}

} // namespace qor
