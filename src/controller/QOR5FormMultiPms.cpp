// What a device object that serves several PMS objects does with the records
// that come back from the PMS side before they reach its device: the answers
// of several PMS to one guest inquiry are merged into one (waiting at most
// MultiPmsMergeWaitMs for the missing ones), a posting that one PMS refuses
// is offered to the next PMS of its route, cross postings are made and
// tracked, and of the PMS objects' data resynchronisations the device sees
// only the first start and the last end.
#include "controller/QOR5Form.h"
#include "controller/RouteValues.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>

namespace qor {

namespace {

const QString kSep = QStringLiteral("|");
// Joins the PMS objects of a route to the origin in a queue key: "PMS1|PMS2||12" stands for origin
// 12 with two objects to ask. A key without this separator is the origin alone.
const QString kKeySep = QStringLiteral("||");

bool answeredOk(XmlDocClass &doc)
{
    // Compared as text with the name of status 0; any other text in AnswerStat counts as a
    // refusal.
    return RootAttrText(doc, QStringLiteral("AnswerStat")) == AnswerStatusToStr(0);
}

ActionRecord recordOf(XmlDocClass &doc)
{
    doc.SelectRootElement();
    QString type = ActionTypeOfDocument(doc.SchemaName(), doc.GetElementName());
    // GlobalActionType steps in twice, for a document without an action type and for a type that
    // create() does not know. The final dereference relies on create() accepting GlobalActionType.
    std::optional<ActionRecord> record = ActionRecord::create(type.isEmpty() ? GlobalActionType : type);
    if (!record)
        record = ActionRecord::create(GlobalActionType);
    XmlToActionType(doc, *record, CharSetArg());
    // Conversion may move the selection, so the document is handed back with its root selected.
    doc.SelectRootElement();
    return *record;
}

} // namespace

// Decides whether a record from the PMS side goes on to the device and may rewrite it on the way.
// pbSend starts as true, so records that fit no case pass unchanged. The kind of the waiting
// request, more than that of the answer, selects the handling.
void QOR5Form::CheckMultiPmsRecord(XmlDocClass &poXml, bool &pbSend)
{
    pbSend = true;
    // Set while mergeTimedOut sends its own result. Without this exit the merged list would be
    // taken for one more PMS answer.
    if (mbMergedSend)
        return;
    // A missing or non-numeric PmsNum counts as 0, and below two PMS objects there is nothing to
    // merge or route.
    const qint32 pmsNum = qint32(GetColItem(moPropertyCol, QStringLiteral("PmsNum")).numericForm().value_or(0));
    if (pmsNum <= 1)
        return;
    poXml.SelectRootElement();
    const QString name = poXml.GetElementName();

    if (name == QStringLiteral("DataresyncStart")) {
        // With three PMS objects the first start sets the counter to 3 and passes, and the other
        // two are held back. The ends count down to 2 and 1, both held back, and the one reaching
        // 0 passes.
        if (miResyncCount > 0)
            pbSend = false;
        else
            miResyncCount = pmsNum;
        return;
    }
    if (name == QStringLiteral("DataresyncEnd")) {
        --miResyncCount;
        if (miResyncCount > 0)
            pbSend = false;
        return;
    }
    if (name != QStringLiteral("PostList") && name != QStringLiteral("PostAnswer"))
        return;

    QString origin = GetWsAttrText(poXml);
    const bool answer = name == QStringLiteral("PostAnswer");

    // The cross-posting state of the origin.
    bool candidateWithoutItem = false;
    // In the cross-posting queue state 1 holds candidates and state 2 postings under way. Both
    // look-ups here ask for the state the entry already has, so they leave it in place.
    qint32 waiting = 0;
    if (miAddXPost > 0 && moAddXPostQ) {
        if (answer) {
            Variant obj, ref(origin);
            qint32 state = 1;
            if (moAddXPostQ->GetQueue(obj, ref, state, 1) > 0) {
                XmlDocClass cand;
                cand.Init(QStringLiteral("N"), true);
                loadStored(cand, storedText(obj));
                // Such a candidate has no entry in the multi-PMS queue to lean on; the flag keeps
                // its answer from leaving early, so that crossPosting is still reached.
                candidateWithoutItem = RootAttrText(cand, QStringLiteral("PostListItemNum")).isEmpty();
            }
        }
        Variant obj, ref(origin);
        qint32 state = 2;
        waiting = moAddXPostQ->GetQueue(obj, ref, state, 2);
    }

    // The answer of a cross posting never reaches the device.
    if (answer && waiting > 0) {
        // Shown on the monitor here because the record goes no further.
        display(MonXmlSend, poXml.Xml(false));
        pbSend = false;
        const bool ok = answeredOk(poXml);
        Variant obj, ref(origin);
        qint32 state = 2;
        // A successful answer moves the entry to state 8 if miAddXPost is 2; otherwise it is
        // removed. The call also returns the stored record in obj, which the message below needs.
        moAddXPostQ->GetQueue(obj, ref, state, (miAddXPost == 2 && ok) ? 8 : 0);
        XmlDocClass cross;
        cross.Init(QStringLiteral("N"), true);
        loadStored(cross, storedText(obj));
        display(MonMessLvl3, QStringLiteral("AddXPost %1: PathId=\"%2\" / PaymentMethod=\"%3\"")
                       .arg(ok ? QStringLiteral("successful") : QStringLiteral("refused"), storedPath(obj),
                            RootAttrText(cross, QStringLiteral("PaymentMethod"))));
        return;
    }

    // The request this answers. An answer whose schema names no
    // workstation answers the request that waits.
    QString requestXml, key;
    const bool entry = moMultiPmsQ && peekOrigin(*moMultiPmsQ, origin, requestXml, key);
    // From "PMS1|PMS2||12" the part behind the separator, "12", becomes the origin. A merged list
    // is stored under the plain origin, so its key is used whole.
    if (entry && origin.isEmpty())
        origin = key.contains(kKeySep) ? key.section(kKeySep, 1) : key;
    // Only the merged list of the last inquiry, or nothing, waits for the
    // origin: an answer of a PMS given up on is late.
    const bool requestWaits = entry && storedAction(requestXml) != QStringLiteral("PostList");
    // An answer without an origin is charged to the first late entry. If two PMS objects were
    // given up, the first late answer lowers the count to 1 and the second erases the entry, after
    // which answers are treated normally again.
    if (!requestWaits && !m_lateAnswers.empty()) {
        auto late = origin.isEmpty() ? m_lateAnswers.begin() : m_lateAnswers.find(origin);
        if (late != m_lateAnswers.end()) {
            // The device already has the merged answer of this inquiry.
            display(MonMessLvl3, QStringLiteral("\"%1\" for %2 came after the merged answer and is not sent")
                           .arg(name, late->first));
            if (--late->second <= 0)
                m_lateAnswers.erase(late);
            pbSend = false;
            return;
        }
    }
    // Neither a stored request nor a cross-posting candidate belongs to this answer, so it goes to
    // the device as it came.
    if (!entry && !candidateWithoutItem)
        return;
    const QString request = entry ? storedAction(requestXml) : QString();
    if (request == QStringLiteral("PostInquiry"))
        mergeInquiryAnswers(poXml, pbSend, origin, requestXml);
    else if (request == QStringLiteral("PostSimple") || request == QStringLiteral("PostRequest"))
        postingAnswer(poXml, pbSend, origin);
    // The element name is read again because merging may have turned a PostAnswer into a PostList,
    // which must not trigger a cross posting.
    if (pbSend && answer && poXml.GetElementName() == QStringLiteral("PostAnswer") && miAddXPost > 0 && moAddXPostQ)
        crossPosting(poXml, origin);
}

// Collects one PMS answer under its origin. While another inquiry of that origin is open the
// record is held back; the last answer is overwritten with the merged result and sent in its
// place.
void QOR5Form::mergeInquiryAnswers(XmlDocClass &poXml, bool &pbSend, const QString &origin, const QString &requestXml)
{
    Q_UNUSED(requestXml);
    // 1.-2. The inquiry this PMS answers is done.
    QString key = origin;
    const QString pathId = RootAttrText(poXml, QStringLiteral("PathId"));
    // A path number narrows the search to one PMS object: "*PMS2||12" in place of "*12". The
    // leading wildcard also lets the key match when the stored one begins with something more.
    if (!pathId.isEmpty() && IsPathNumber(pathId))
        key = pathIdObject(pathId) + kKeySep + origin;
    // An answer without a path number answers one of the inquiries.
    Variant obj, ref(QStringLiteral("*") + key);
    qint32 state = 1;
    PendingMerge &merge = m_merges[origin];
    if (moMultiPmsQ->GetQueue(obj, ref, state, 0, nullptr, nullptr, true) > 0) {
        XmlDocClass inquiry;
        inquiry.Init(QStringLiteral("N"), true);
        loadStored(inquiry, obj.toString());
        const QString max = RootAttrText(inquiry, QStringLiteral("MaximumGuestsNum"));
        // The inquiry's own MaximumGuestsNum sets the limit, and miMultiPmsWait replaces it when
        // that is no number. A limit of 0 stands for not yet set in the branch below.
        merge.limit = HasNumber(Variant(max), false) ? qint32(max.toDouble()) : miMultiPmsWait;
        if (RootAttrText(poXml, QStringLiteral("PostInformation")).isEmpty()) {
            const QString info = RootAttrText(inquiry, QStringLiteral("PostInformation"));
            // The inquiry's PostInformation is copied into an answer that has none, but only if
            // the answer's schema declares the attribute. This happens before the text is kept, so
            // the merged result can carry it.
            if (!info.isEmpty() && SchemaHasAttr(poXml, poXml.SchemaName(), QStringLiteral("PostInformation"))) {
                poXml.SelectRootElement();
                poXml.SetAttrNameVal(QStringLiteral("PostInformation"), Variant(info));
            }
        }
    } else if (merge.limit == 0) {
        merge.limit = miMultiPmsWait;
    }
    // 3.
    merge.answers << poXml.Xml(false);

    // Are inquiries of the origin still unanswered?
    for (qint32 k = 0;; ++k) {
        // k walks through the state 1 entries of this origin until peekOrigin finds no more. One
        // remaining PostInquiry is enough to hold the answer back.
        QString xml, entryKey;
        if (!peekOrigin(*moMultiPmsQ, origin, xml, entryKey, 1, k))
            break;
        if (storedAction(xml) == QStringLiteral("PostInquiry")) {
            pbSend = false;
            // The timer is made with the first answer held back and not restarted by later ones,
            // so the waiting time runs from that first answer.
            if (!merge.timer) {
                merge.timer = EventLoop::current().createTimer();
                Timer *t = merge.timer.get();
                QPointer<QOR5Form> alive(this);
                // The handler switches its timer off first, which makes it fire once. The form is
                // held through a QPointer, as it may be gone when the tick comes.
                t->setTickHandler([alive, t, origin] {
                    t->setEnabled(false);
                    if (alive)
                        alive->mergeTimedOut(origin);
                });
                t->setInterval(MultiPmsMergeWaitMs);
                t->setEnabled(true);
            }
            return;
        }
    }
    // 5.-6. All answers are in.
    finishMerge(origin, poXml);
}

// Builds the merged record in poXml. It runs when the last answer arrives and also when the wait
// has timed out; with no merge or no answers poXml stays untouched.
void QOR5Form::finishMerge(const QString &origin, XmlDocClass &poXml)
{
    auto found = m_merges.find(origin);
    if (found == m_merges.end())
        return;
    // The merge leaves the map before any work is done, so an answer that arrives later cannot be
    // added to a finished result.
    PendingMerge merge = std::move(found->second);
    m_merges.erase(found);
    if (merge.timer)
        merge.timer->setEnabled(false);
    if (merge.answers.isEmpty())
        return;

    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    loadStored(doc, merge.answers.first());
    bool resultIsList = doc.GetElementName() == QStringLiteral("PostList");
    QString paths = RootAttrText(doc, QStringLiteral("PathId"));
    ActionRecord result = recordOf(doc);
    // The first answer is the base. If it is a PostAnswer with path 1 and a PostList with path 2
    // follows, the list replaces it and both paths are kept. Further PostAnswers add only their
    // path, so a refusal does not displace guests found elsewhere.
    for (qsizetype i = 1; i < merge.answers.size(); ++i) {
        loadStored(doc, merge.answers[i]);
        const QString kind = doc.GetElementName();
        const QString p = RootAttrText(doc, QStringLiteral("PathId"));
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
        for (const ActionRecord &item : list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>())) {
            // With a limit of 10, a merged list of 8 guests takes only 2 from a further list of 5.
            if (items.size() >= merge.limit)
                break;
            items << item;
        }
        result.setItemList(QStringLiteral("PostListItem"), items);
    }
    SetRecAttr(result, QStringLiteral("PathId"), Variant(paths));
    ActionTypeToXml(result, poXml, CharSetArg());
    poXml.SelectRootElement();
    // The merged list is stored under the plain origin, without PMS objects in the key.
    // CheckMultiPmsRecord recognises it by its PostList action and does not mistake it for a
    // request still waiting.
    if (resultIsList)
        moMultiPmsQ->SetQueue(Variant(poXml.Xml(false)), Variant(origin), true, 1);
}

// Ends a merge whose answers did not all come in time. The timer exists only after an answer has
// been kept, so there is something to send.
void QOR5Form::mergeTimedOut(const QString &origin)
{
    if (m_merges.find(origin) == m_merges.end() || !moMultiPmsQ || !moParse)
        return;
    // The PMS objects that did not answer in time are given up.
    QStringList missing;
    for (;;) {
        QString xml, key;
        bool removed = false;
        // The index starts again at 0 after each removal, because the entries behind the removed
        // one move up. Entries that are no PostInquiry are stepped over and stay.
        for (qint32 k = 0; peekOrigin(*moMultiPmsQ, origin, xml, key, 1, k); ++k) {
            if (storedAction(xml) != QStringLiteral("PostInquiry"))
                continue;
            Variant obj, ref(key);
            qint32 state = 1;
            moMultiPmsQ->GetQueue(obj, ref, state, 0);
            missing << key.section(kKeySep, 0, 0);
            removed = true;
            break;
        }
        if (!removed)
            break;
    }
    // Added to what is there, since late answers of an earlier inquiry may still be expected: 1
    // outstanding and 2 newly missing make 3.
    if (!missing.isEmpty())
        m_lateAnswers[origin] += qint32(missing.size());
    setError(Parse_ReqTimeOut, QStringLiteral("QOR5Form/CheckMultiPmsRecord"),
             QStringLiteral("PostInquiry for %1 not answered by %2 in time").arg(origin, missing.join(u'/')),
             QStringLiteral("The answers received are sent"));
    XmlDocClass *out = moParse->XmlOut();
    finishMerge(origin, *out);
    // The flag spans only this one Send, so that CheckMultiPmsRecord lets the finished record
    // through.
    mbMergedSend = true;
    Send(out->Xml(false), PrioRouted);
    mbMergedSend = false;
}

// Handles the answer to a posting. Acceptance goes to the device; a refusal makes the posting go
// to the next PMS of its route, and reaches the device only when no further one is left or the
// hand-over fails.
void QOR5Form::postingAnswer(XmlDocClass &poXml, bool &pbSend, const QString &origin)
{
    // The posting this answers, and the PMS objects still to try.
    QString postingXml, key;
    if (!peekOrigin(*moMultiPmsQ, origin, postingXml, key))
        return;
    {
        Variant obj, ref(key);
        qint32 state = 1;
        // The entry is removed whatever the answer says. A posting that goes on is queued again
        // below with a shorter route.
        moMultiPmsQ->GetQueue(obj, ref, state, 0);
    }
    QString dests = key.section(kKeySep, 0, 0);
    // The path numbers that answered.
    QString paths = RootAttrText(poXml, QStringLiteral("PathId"));
    XmlDocClass posting;
    posting.Init(QStringLiteral("N"), true);
    bool loaded = false;
    try {
        loadStored(posting, postingXml);
        loaded = true;
        const QString earlier = RootAttrText(posting, QStringLiteral("PathId"));
        // Paths of earlier refusals come first: a posting that carries 1 and is now answered by 2
        // ends with both in the list.
        if (!earlier.isEmpty())
            paths = paths.isEmpty() ? earlier : AddListItem(earlier, paths, kSep);
    } catch (const RaisedError &) {
        dests.clear(); // reported below, when the refusal goes to the device
    }
    // 3.
    poXml.SelectRootElement();
    if (poXml.GetElementName() == QStringLiteral("PostList") || answeredOk(poXml))
        return;
    // Refused: the next PMS of the route is asked. The posting keeps the
    // path numbers that refused it; the copy sent on carries none, so that
    // the next PMS object marks it with its own.
    if (dests.contains(u'|')) {
        // The first name is the PMS that has just refused. "PMS1|PMS2" becomes "PMS2", which is
        // both the rest of the route and the next object asked; a refusal from it finds no "|" and
        // goes to the device.
        dests = dests.section(u'|', 1);
        const QString next = dests.section(u'|', 0, 0);
        try {
            XmlDocClass *in = moParse->XmlIn();
            ActionRecord record = recordOf(posting);
            SetRecAttr(record, QStringLiteral("PathId"), Variant(paths));
            ActionTypeToXml(record, *in, CharSetArg());
            // This text must be taken before the second conversion, which writes the copy without
            // path numbers into the same document.
            const QString kept = in->Xml(false);
            SetRecAttr(record, QStringLiteral("PathId"), Variant(QString()));
            ActionTypeToXml(record, *in, CharSetArg());
            // Queued before QorOnComm is called, so an answer given during that call already finds
            // its request.
            moMultiPmsQ->SetQueue(Variant(kept), Variant(dests + kKeySep + origin), true, 1);
            display(MonMessLvl3, QStringLiteral("\"%1\" was sent to %2 object").arg(in->GetElementName(), next));
            pbSend = false;
            m_host->QorOnComm(*in, Variant(next));
            return;
        } catch (const RaisedError &e) {
            // A posting that cannot go on is answered with the refusal.
            setError(e.number(), QStringLiteral("QOR5Form/CheckMultiPmsRecord/") + e.source(), e.description(),
                     QStringLiteral("Refusal sent to the device"));
            // pbSend may have been cleared before the error came out of QorOnComm, so it is set
            // back to let the refusal through.
            pbSend = true;
        }
    } else if (!loaded) {
        setError(Parse_ItemNotFound, QStringLiteral("QOR5Form/CheckMultiPmsRecord"),
                 QStringLiteral("Posting for %1 can not be offered to a further PMS object").arg(origin),
                 QStringLiteral("Refusal sent to the device"));
    }
    // The refusal sent to the device lists each path number collected, if its schema has a place
    // for them.
    if (!paths.isEmpty() && SchemaHasAttr(poXml, poXml.SchemaName(), QStringLiteral("PathId"))) {
        poXml.SelectRootElement();
        poXml.SetAttrNameVal(QStringLiteral("PathId"), Variant(paths));
    }
}

// Makes the additional posting that follows an accepted one. The candidate moves from state 1 to
// state 2 at once, and from then on the next PostAnswer of that origin is taken as the answer to
// the cross posting.
void QOR5Form::crossPosting(XmlDocClass &poXml, const QString &origin)
{
    Variant obj, ref(origin);
    qint32 state = 1;
    if (moAddXPostQ->GetQueue(obj, ref, state, 2) <= 0)
        return;
    // The ref as the queue returned it, so that the later calls address the same entry.
    const QString candOrigin = ref.toString();
    bool made = false;
    if (answeredOk(poXml)) {
        XmlDocClass cand;
        cand.Init(QStringLiteral("N"), true);
        loadStored(cand, storedText(obj));
        const QString candPath = storedPath(obj);
        const QString outlet = RootAttrText(cand, QStringLiteral("SalesOutlet"));
        ActionRecord record = recordOf(cand);
        // The payment method comes from a setting named after the candidate's path: path 2 reads
        // AddXPostPM_2. Without a path number or a setting the method is empty and nothing is
        // posted.
        const QString method =
            IsPathNumber(candPath) ? ReadConf(msObjPath, QStringLiteral("AddXPostPM_") + candPath) : QString();
        SetRecAttr(record, QStringLiteral("PaymentMethod"), Variant(method));
        SetRecAttr(record, QStringLiteral("RequestType"), Variant(1));
        // Guest, room and path details belong to the original posting and are emptied so they do
        // not travel with the cross posting.
        for (const char *attr : {"PostListItemNum", "PostInformation", "RoomNum", "GuestNum", "GuestName", "PathId"})
            SetRecAttr(record, QString::fromLatin1(attr), Variant(QString()));
        QString newPath;
        // The index is the path number, starting at 1. With "5|6" at 1 and "*" at 2, outlet 5
        // gives path 1 and outlet 9 gives path 2; the first match ends the search.
        for (qint32 i = 1; i < m_pmsConf.SalesOutlets().size() && newPath.isEmpty(); ++i)
            if (m_pmsConf.SalesOutlets()[i] == QStringLiteral("*")
                || HasListItem(m_pmsConf.SalesOutlets()[i], outlet, kSep))
                newPath = QString::number(i);
        if (!method.isEmpty() && !newPath.isEmpty()) {
            SetRecAttr(record, QStringLiteral("PathId"), Variant(newPath));
            const QString dest = pathIdObject(newPath);
            XmlDocClass *in = moParse->XmlIn();
            try {
                ActionTypeToXml(record, *in, CharSetArg());
                made = true;
            } catch (const RaisedError &e) {
                setError(e, QStringLiteral("QOR5Form/CheckMultiPmsRecord/"), QStringLiteral("No AddXPost made"));
            }
            if (made) {
                // The cross posting is stored in state 2 with its new path before it is handed on,
                // so that its answer can be recognised even if it comes during QorOnComm.
                moAddXPostQ->SetQueue(storedRecord(in->Xml(false), newPath), Variant(candOrigin), false, 2);
                display(MonMessLvl3, QStringLiteral("AddXPost detected: add posting to PathId=\"%1\" / PaymentMethod=\"%2\"")
                               .arg(newPath, method));
                display(MonXmlReceived, in->Xml(false));
                m_host->QorOnComm(*in, Variant(dest));
            }
        }
    }
    // The candidate is already in state 2 here. Left there, it would make CheckMultiPmsRecord hold
    // back the next ordinary answer of this origin as that of a cross posting.
    if (!made) {
        Variant o, r(candOrigin);
        qint32 s = 2;
        moAddXPostQ->GetQueue(o, r, s, 0);
    }
    poXml.SelectRootElement();
}

} // namespace qor
