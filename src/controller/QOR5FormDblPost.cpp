// The device side's double-posting check: a posting is compared with the
// last postings of its origin kept in the receive queue; a repetition is
// reported, or not passed to the PMS, and answered locally when the PMS has
// already answered the first transmission.
#include "controller/QOR5Form.h"

#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "actions/GuestLanguages.h"
#include "core/ValueTests.h"
#include "core/RegionalSettings.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"
#include "layers/KeptPostings.h"

#include <QRegularExpression>

namespace qor {

namespace {

// Postings are kept in the receive queue under this prefix plus the text from GetWsAttrText, each
// as a list that starts with the record text and the parsed XML. DblPstQueueChk compares a new
// posting with the entries of its key and stores it unless it is to be dropped. registerPostAnswer
// later takes the matching pending entry out and, if the answer is good, puts it back as done, so
// that a repetition can be answered at once. From the third element on, the list's meaning depends
// on the state: promised fix values while pending, the answer's XML once done.
const QString kKeyPrefix = QStringLiteral("DblPstChk_");
// The states are separate bits, so PostPending | PostDone (4 + 8 = 12) finds entries in either
// state.
constexpr qint32 PostPending = 4;
constexpr qint32 PostDone = 8;

// Moves the document's selection to the root. A missing attribute gives an empty string and so
// compares equal to an empty one.
QString attrText(XmlDocClass &doc, const QString &name)
{
    doc.SelectRootElement();
    const Variant v = doc.GetAttrNameVal(name);
    return HasValue(v) ? v.toString() : QString();
}

// Wraps a single value as a one-element list, so that callers can use value(0) and value(1) on
// whatever the queue holds.
QList<Variant> listOf(const Variant &v)
{
    return v.isArray() ? v.elements() : QList<Variant>{v};
}

// True when a stored posting agrees with an answer on every field both
// carry, the answer's own fields aside: only then is it the posting the
// answer is for. A terminal's postings that wait at the same time (one
// refused on the way, a later one answered) are told apart so.
bool AnswersPosting(XmlDocClass &answer, const QString &postingXml)
{
    static const QStringList answerOwn
        = {QStringLiteral("AnswerStat"), QStringLiteral("ClearText"), QStringLiteral("Date"), QStringLiteral("Time")};
    // Read as plain fields: the stored text names the schema of the way it
    // came, which this document does not hold.
    static const QRegularExpression binding(QStringLiteral("\\sxmlns(:\\w+)?=\"[^\"]*\""));
    XmlDocClass posting;
    try {
        posting.Init(QString(), true);
        posting.LoadXml(QString(postingXml).remove(binding));
    } catch (const RaisedError &) {
        // A stored text that cannot be parsed matches no answer, and the search goes on with the
        // next entry.
        return false;
    }
    posting.SelectRootElement();
    answer.SelectRootElement();
    for (qint32 i = 0; i < answer.AttrItemNum(); ++i) {
        const QString name = answer.GetAttrName(i);
        // The schema binding names the document's own schema, not a field.
        if (answerOwn.contains(name) || name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:")))
            continue;
        // A field the posting lacks does not count against it. With RoomNumber 12 in the answer, a
        // posting with 12 or without the field passes, one with 13 does not.
        const Variant value = posting.GetAttrNameVal(name);
        if (HasValue(value) && value.toString() != answer.GetAttrNumVal(i).toString())
            return false;
    }
    return true;
}

} // namespace

// Returns 0 for a new posting, 1 for a repetition that is only reported, 2 for one that must not
// be passed on. A failing check also gives 0, so the posting then counts as new.
qint32 QOR5Form::DblPstQueueChk(XmlDocClass &poXml, QString &psDescr, QString &psAction)
{
    if (miDblPostMode < 1)
        return 0;
    try {
        XmlDocClass *out = moParse->XmlOut();
        const bool noAnswer = !out || out->GetSchemaNum(QStringLiteral("PostAnswerSchema_O")) == -1;
        const QString F = msDblPostFixAttr;

        // The framed record being processed, when there is one.
        Variant rawObj, rawRef;
        qint32 rawState = 2;
        double tStart = 0;
        // Passing the searched state again as the fourth argument leaves the entry in the queue;
        // passing 0, as further below, takes it out. Reference and state are also outputs, so they
        // are set anew before each call.
        const qint16 inProcess = moProtRecQ->GetQueue(rawObj, rawRef, rawState, 2, nullptr, &tStart);
        QString sRaw = inProcess > 0 ? rawObj.toString() : QString();
        // Without a framed record there is no raw text to compare, so the parsed XML decides.
        bool parsed = mbDblPostAction || inProcess <= 0;
        if (rawRef.toString() == QStringLiteral("Parsed")) {
            sRaw.clear();
            parsed = true;
        }

        const QString key = kKeyPrefix + GetWsAttrText(poXml);
        Variant obj, ref(key);
        qint32 state = PostPending | PostDone;
        qint32 n = moProtRecQ->GetQueue(obj, ref, state, state);
        qint32 result = 0;
        bool owed = false;
        QString vNew;

        while (n >= 1) {
            // Counting down first makes n the index of the entry under test, from count - 1 to 0.
            // After a break it still names the matching entry, which the code for promised answers
            // relies on.
            --n;
            bool fix = false;
            bool equal = false;
            bool reply = false;
            owed = false;
            QString sCmp = sRaw;
            psDescr.clear();
            psAction.clear();

            Variant stored, storedRef = Variant::array({Variant(key), Variant(n)});
            qint32 st = PostPending | PostDone;
            moProtRecQ->GetQueue(stored, storedRef, st, st);
            const QList<Variant> v = listOf(stored);
            const QString v0 = v.value(0).toString();
            moXml->LoadXml(v.value(1).toString());
            // An entry stored without raw text can only be compared by its XML. Once set, the flag
            // holds for the remaining entries too.
            if (v0.isEmpty())
                parsed = true;

            QString vOld;
            if (miDblPostFixMode > 0) {
                vOld = attrText(*moXml, F);
                vNew = attrText(poXml, F);
                if (vNew != vOld) {
                    fix = true;
                    // Raw texts can only be aligned when both values have the same length;
                    // otherwise every offset behind the attribute would shift.
                    if (!parsed && vNew.size() == vOld.size() && !vNew.isEmpty()) {
                        qsizetype from = 0;
                        // Finds the place where the new text has the new value and the stored text
                        // has the old one at the same offset. With new 0042 and old 0041, a 0042
                        // at offset 10 that the stored text also has is skipped; at offset 30,
                        // where the stored text has 0041, it is replaced by 0041.
                        for (;;) {
                            const qsizetype p = sCmp.indexOf(vNew, from);
                            if (p < 0 || p >= sCmp.size() || p >= v0.size()) {
                                parsed = true;
                                display(MonMessLvl2, QStringLiteral("DoublePostingType=\"ProtRec\" not possible. Maybe "
                                                          "DoublePostingType must be change to \"ParseRec\""));
                                break;
                            }
                            if (v0.mid(p, vOld.size()) == vOld) {
                                sCmp.replace(p, vNew.size(), vOld);
                                break;
                            }
                            from = p + 1;
                        }
                    } else {
                        parsed = true;
                    }
                }
            }

            if (parsed) {
                psDescr = QStringLiteral(" ParseRec");
                // The stored copy takes over the new fix value, so that only differences in other
                // fields make the texts unequal.
                if (fix) {
                    moXml->SelectRootElement();
                    moXml->SetAttrNameVal(F, Variant(vNew));
                }
                equal = moXml->Xml(false) == poXml.Xml(false);
            } else {
                psDescr = QStringLiteral(" ProtRec");
                equal = v0 == sCmp;
            }
            psDescr = QStringLiteral(" for ") + key.mid(kKeyPrefix.size()) + QStringLiteral("/") + psDescr
                + QStringLiteral("(") + QString::number(n) + QStringLiteral(")");
            if (fix)
                psDescr += QStringLiteral(".") + F + QStringLiteral("=\"") + vNew + QStringLiteral("\"/\"") + vOld
                    + QStringLiteral("\"");

            if (!equal) {
                display(MonMessLvl4, QStringLiteral("DblPstChk") + psDescr + QStringLiteral(" done"));
                continue;
            }
            // st now holds the state the entry was found in. A promise is needed only when the fix
            // value differs and the answer schema has that attribute.
            if (st == PostPending && !noAnswer) {
                psDescr += QStringLiteral(", (PostAnswer pending)");
                owed = fix && SchemaHasAttr(*out, QStringLiteral("PostAnswerSchema_O"), F);
            } else if (st == PostDone && !noAnswer) {
                reply = true;
                psDescr += QStringLiteral(", (PostAnswer done)");
            }
            psDescr = QStringLiteral("Re-Posting detected") + psDescr;

            // Mode 2 drops the repetition, set separately for exact ones and for those with
            // another fix value. In other modes the loop goes on and reports further matches.
            if ((miDblPostMode == 2 && !fix) || (miDblPostFixMode == 2 && fix)) {
                psAction = QStringLiteral("Posting ignored");
                if (reply) {
                    // The answer is built from the repeated posting, so it carries that posting's
                    // own fix value. Status 0 fits because registerPostAnswer marks an entry done
                    // only after a good answer.
                    std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
                    if (XmlToActionType(poXml, *record, CharSetArg())) {
                        const QString ok = AnswerStatusToStr(0);
                        SetRecAttr(*record, QStringLiteral("ActionName"), Variant(QStringLiteral("Qor_Out_Action_PostAnswer")));
                        SetRecAttr(*record, QStringLiteral("AnswerStat"), Variant(ok));
                        SetRecAttr(*record, QStringLiteral("ClearText"),
                                   Variant(GetAnswerStatusText(StrToAnswerStatus(ok), GetLangNum(GetLangAbbrev()))));
                        if (ActionTypeToXml(*record, *out, CharSetArg())) {
                            Send(out->Xml(false), PrioUrgent);
                            psAction = QStringLiteral("Posting ignored, PostAnswer created by QOR5Form.DblPstQueueChk");
                        }
                    }
                } else if (owed) {
                    psAction = QStringLiteral("Posting ignored, PostAnswer.%1=\"%2\" will be sent after pending reply")
                                   .arg(F, vNew);
                }
                result = 2;
                break;
            }
            result = 1;
            display(MonErrMsg, psDescr);
        }

        if (result < 2) {
            // Makes room before the new entry is added: with a size of 3 and 3 entries, one is
            // taken out and the new one brings the count back to 3.
            for (;;) {
                Variant o, r(key);
                qint32 s = PostPending | PostDone;
                if (moProtRecQ->GetQueue(o, r, s, s) < miDblPostSize)
                    break;
                s = PostPending | PostDone;
                moProtRecQ->GetQueue(o, r, s, 0);
            }
            // When no answer is to be expected the entry starts as done, as nothing would ever
            // move it on from pending.
            moProtRecQ->SetQueue(Variant::array({Variant(sRaw), Variant(poXml.Xml(false))}), Variant(key), true,
                                 noAnswer ? PostDone : PostPending, Variant(), &tStart, -1);
            keepPostings();
        } else if (owed) {
            // The entry is taken out and stored again with the new value appended and its start
            // time kept. If it is no longer pending, nothing is written.
            Variant o, r = Variant::array({Variant(key), Variant(n)});
            qint32 s = PostPending;
            double start = 0;
            if (moProtRecQ->GetQueue(o, r, s, 0, nullptr, &start) > 0) {
                QList<Variant> list = listOf(o);
                list << Variant(vNew);
                moProtRecQ->SetQueue(Variant::array(list), Variant(key), true, PostPending, Variant(), &start, -1);
                keepPostings();
            }
        }
        return result;
    } catch (const RaisedError &e) {
        setError(e.number(), QStringLiteral("QOR5Form/DblPstQueueChk"), e.description(),
                 QStringLiteral("Double Posting check not possible"));
        return 0;
    }
}

// Works on the answer in moSendXml and leaves it there unchanged, though it is altered in between.
void QOR5Form::registerPostAnswer(qint32 piPriority, const Variant &vTimeOut)
{
    const QString key = kKeyPrefix + GetWsAttrText(*moSendXml);
    Variant stored, ref(key);
    qint32 state = PostPending;
    const qint16 pending = moProtRecQ->GetQueue(stored, ref, state, state);
    qint16 n = 0;
    // Looks at each entry before taking it, so that pending postings the answer does not belong to
    // stay queued.
    for (qint16 i = 0; i < pending && n == 0; ++i) {
        Variant look, lookRef = Variant::array({Variant(key), Variant(qint32(i))});
        state = PostPending;
        moProtRecQ->GetQueue(look, lookRef, state, state);
        if (!AnswersPosting(*moSendXml, listOf(look).value(1).toString()))
            continue;
        ref = Variant::array({Variant(key), Variant(qint32(i))});
        state = PostPending;
        n = moProtRecQ->GetQueue(stored, ref, state, 0);
    }
    const bool ok = attrText(*moSendXml, QStringLiteral("AnswerStat")) == AnswerStatusToStr(0);
    if (n > 0 && stored.isArray()) {
        const QList<Variant> list = stored.elements();
        // Saved before the loop overwrites the fix attribute, then loaded back and used for the
        // done entry.
        const QString answer = moSendXml->Xml(false);
        // One further answer for each value of the fix attribute that a
        // repeated posting was promised.
        for (int i = 2; i < list.size(); ++i) {
            // Promised values start at index 2: a list of raw text, XML, 0042 and 0043 queues two
            // further answers. This happens for a refusal as well.
            moSendXml->SelectRootElement();
            moSendXml->SetAttrNameVal(msDblPostFixAttr, list[i]);
            QueueRecord(*moSendXml, piPriority, vTimeOut);
        }
        moSendXml->LoadXml(answer);
        moSendXml->SelectRootElement();
        // After a refusal the entry stays out of the queue, so sending the posting again counts as
        // new and it can reach the PMS.
        if (ok)
            moProtRecQ->SetQueue(Variant::array({list.value(0), list.value(1), Variant(answer)}), Variant(key), true,
                                 PostDone, Variant(), nullptr, -1);
        keepPostings();
    } else if (ok) {
        setError(Parse_DblPost, QStringLiteral("QOR5Form/Send"),
                 QStringLiteral("PostRequest/PostSimple for PostAnswer with PosRef=\"%1\" not found").arg(key),
                 QStringLiteral("DblPstChk may not be possible"));
    }
}

// Writes the entries of all keys with the prefix, not just the changed one. An empty file name
// turns this off, and postings are then held in the queue only.
void QOR5Form::keepPostings()
{
    if (msDblPostFile.isEmpty())
        return;
    QString why;
    if (!SaveKeptPostings(msDblPostFile, KeptPostingsOf(*moProtRecQ, kKeyPrefix), &why))
        setError(Parse_DblPost, QStringLiteral("QOR5Form/DblPstQueueChk"),
                 QStringLiteral("Stored postings not written: %1").arg(why),
                 QStringLiteral("DblPstChk may not be possible after a restart"));
}

} // namespace qor
