// Writing and finding the routing references of workstation requests.
#include "server/SvrRoutingRefs.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlDocClass.h"

#include <QDateTime>

namespace qor {

namespace {

// The number 0 is not absent here; it is same() that lets it equal an absent value.
bool absent(const Variant &v)
{
    return v.isEmpty() || v.isNull() || (v.isText() && v.toString().isEmpty());
}

// Values compared as the records hold them; absent equals "" and 0.
bool same(const Variant &a, const Variant &b)
{
    // This lets a key that SetLastQorOut cleared in the stored request match an answer that leaves
    // the field out or sends 0. An absent value against 12 still differs.
    if (absent(a) || absent(b)) {
        const Variant &other = absent(a) ? b : a;
        if (absent(other))
            return true;
        const std::optional<double> number = other.numericForm();
        return number && *number == 0;
    }
    const std::optional<double> x = a.numericForm();
    const std::optional<double> y = b.numericForm();
    // One side being a number is enough for a numeric comparison, provided the other can be read
    // as one. Two texts are compared as text, so "07" and "7" differ.
    if ((a.isNumber() || b.isNumber()) && x && y)
        return *x == *y;
    return a.toString() == b.toString();
}

Variant field(const ActionValue &record, const char *name)
{
    return GetActionAttr(record, Variant(QString::fromLatin1(name)));
}

QString schemaOf(const ActionValue &record)
{
    return record.isRecord() ? GetRecSchemaName(record.record()) : QString();
}

// Matches the text from t against the pattern from p. Ordinary tokens advance both in the loop,
// and only "*" recurses, trying each possible end of its run. For "KeyRequest" and "Key*" the star
// tries positions 3 to 10 and succeeds at 10, where text and pattern are both used up.
bool likeAt(const QString &text, qsizetype t, const QString &pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar c = pattern.at(p);
        if (c == u'*') {
            // The loop includes text.size(), so that a star can take the whole rest of the text;
            // it starts at t, so that it can also take nothing.
            for (qsizetype k = t; k <= text.size(); ++k)
                if (likeAt(text, k, pattern, p + 1))
                    return true;
            return false;
        }
        // Each token other than "*" needs one character, so running out of text is a mismatch. The
        // test also guards the at(t) calls below.
        if (t >= text.size())
            return false;
        if (c == u'?') {
            ++t;
            ++p;
        } else if (c == u'#') {
            if (!text.at(t).isDigit())
                return false;
            ++t;
            ++p;
        } else if (c == u'[') {
            // The characters between the brackets are taken literally, so a hyphen stands for
            // itself and forms no range. A "[" without a closing bracket makes the match fail.
            const qsizetype close = pattern.indexOf(u']', p + 1);
            if (close < 0)
                return false;
            QString list = pattern.mid(p + 1, close - p - 1);
            const bool negate = list.startsWith(u'!');
            if (negate)
                list.remove(0, 1);
            // One comparison covers both forms: a plain list fails when the character is not in
            // it, a negated list when it is.
            if (list.contains(text.at(t)) == negate)
                return false;
            ++t;
            p = close + 1;
        } else {
            if (text.at(t) != c)
                return false;
            ++t;
            ++p;
        }
    }
    // The match covers the whole text, so "Key" does not match "KeyRequest".
    return t == text.size();
}

QString quoted(const Variant &value)
{
    return u'"' + value.toString() + u'"';
}

} // namespace

// Clear() puts element 0 in place, which the other methods rely on. The clock can be replaced
// through setClock.
SvrRoutingRefs::SvrRoutingRefs() : m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    Clear();
}

// Element 0 is kept for link records and exists at all times, so count() is 1 when no request is
// outstanding.
void SvrRoutingRefs::Clear()
{
    m_refs = {RoutingRef()};
}

// At least one request is allowed whatever the caller passes. References already stored are not
// trimmed; a smaller limit only affects later additions, and a new lifetime applies from the next
// write or search.
void SvrRoutingRefs::setLimits(int maxRefs, qint64 lifetimeMs)
{
    m_maxRefs = qMax(1, maxRefs);
    m_lifetimeMs = lifetimeMs;
}

bool SvrRoutingRefs::LikeMatch(const QString &text, const QString &pattern)
{
    return likeAt(text, 0, pattern, 0);
}

// Runs from the end so that a removal does not shift entries still to be looked at, and stops
// before element 0, which does not expire. With the default of 1800000 ms a reference of exactly
// that age stays and one a millisecond older goes.
void SvrRoutingRefs::dropExpired(qint64 now)
{
    for (qsizetype i = m_refs.size() - 1; i >= 1; --i)
        if (now - m_refs.at(i).RefTime > m_lifetimeMs)
            m_refs.removeAt(i);
}

// Drops expired references, settles the three keys, then overwrites a matching reference or
// appends a new one. The request is changed before the table is checked for room, so its fields
// may already be cleared when false comes back.
bool SvrRoutingRefs::SetLastQorOut(ActionValue &request, const Variant &msqIdx, const XmlDocClass &schemasOut,
                                   ParseMainClass &driver)
{
    try {
        const qint64 now = m_clock();
        dropExpired(now);
        const QString name = GetActionName(request);
        const QString schema = schemaOf(request);
        Variant keys[3];
        // The order fixes the indexes used below: 0 is KeyCoder, 1 is WSNum and 2 is SequenceNum.
        const char *names[3] = {"KeyCoder", "WSNum", "SequenceNum"};
        for (int i = 0; i < 3; ++i) {
            if (SchemaHasAttr(schemasOut, schema, QString::fromLatin1(names[i]))) {
                keys[i] = field(request, names[i]);
            } else {
                // The key stays empty along with the cleared field, so a repeat of the same
                // request still finds its reference through same().
                Variant cleared;
                SetActionAttr(request, Variant(QString::fromLatin1(names[i])), cleared);
            }
        }
        qsizetype index = -1;
        for (qsizetype i = 0; i < m_refs.size(); ++i) {
            const RoutingRef &ref = m_refs.at(i);
            // Link records go to element 0, where each one replaces the last. They take no room
            // from the outstanding requests and are outside the search in GetLastQorOut.
            if (name.startsWith(QStringLiteral("Link"))) {
                index = 0;
                break;
            }
            if (i == 0 || ref.RefTime == 0)
                continue;
            // A repeated request with the same action, workstation and keys reuses its entry,
            // which renews its time and takes no further place.
            if (GetActionName(ref.ActionRec) == name && same(ref.MsqIdx, msqIdx)
                && same(field(ref.ActionRec, "WSNum"), keys[1]) && same(field(ref.ActionRec, "KeyCoder"), keys[0])
                && same(field(ref.ActionRec, "SequenceNum"), keys[2])) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            // The size includes element 0, so a limit of 1024 is reached when the list holds 1025
            // entries. Link records and repeats already have an index and are accepted even then.
            if (m_refs.size() > m_maxRefs) {
                driver.OnError(Parse_Global, QStringLiteral("ParseSvrClass/SetLastQorOut"),
                               QStringLiteral("Too many outstanding requests (%1): \"%2\" is not routed")
                                   .arg(m_maxRefs)
                                   .arg(name),
                               QString(), -1);
                return false;
            }
            m_refs.append(RoutingRef());
            index = m_refs.size() - 1;
        }
        driver.OnMonDisplay(MonMessLvl3, QStringLiteral("Writing routing reference for MsqIdx(%1) to moLastQorOut(%2) / "
                                                        "WSNum=%3 / KeyCoder=%4 / SequenceNum=%5 / ActionName=%6")
                                             .arg(msqIdx.toString())
                                             .arg(index)
                                             .arg(quoted(keys[1]), quoted(keys[0]), quoted(keys[2]), quoted(Variant(name))));
        // The reference into the list is taken only after the append, which may move the elements.
        RoutingRef &ref = m_refs[index];
        ref.RefTime = now;
        ref.MsqIdx = msqIdx;
        ref.ActionRec = request;
        return true;
    } catch (const RaisedError &error) {
        driver.OnError(error.number(), QStringLiteral("ParseSvrClass/SetLastQorOut"), error.description(), QString(), -1);
        return false;
    }
}

// Keeps the newest entry whose action matches the pattern and whose keys match the answer. The
// result is a copy, so it stays valid after the entry is removed or the table changes.
RoutingRef SvrRoutingRefs::GetLastQorOut(const QString &actionPattern, const QString &schemaName,
                                         const Variant &keyCoder, const Variant &sequenceNum, const Variant &wsNum,
                                         const XmlDocClass &schemasIn, ParseMainClass &driver, bool &found,
                                         bool consume)
{
    dropExpired(m_clock());
    // An answer whose schema lacks KeyCoder and which brings no value for it is matched without
    // looking at that key.
    const bool keyCoderCounts =
        SchemaHasAttr(schemasIn, schemaName, QStringLiteral("KeyCoder")) || HasValue(keyCoder);
    qsizetype best = -1;
    for (qsizetype i = 1; i < m_refs.size(); ++i) {
        const RoutingRef &ref = m_refs.at(i);
        if (ref.RefTime == 0 || !LikeMatch(GetActionName(ref.ActionRec), actionPattern))
            continue;
        // Strictly newer: among equal times the lower index stays.
        if (best >= 0 && ref.RefTime <= m_refs.at(best).RefTime)
            continue;
        // The sequence number counts in each search: an answer without one matches only references
        // where it is absent or 0.
        if (!same(field(ref.ActionRec, "SequenceNum"), sequenceNum))
            continue;
        if (keyCoderCounts && !same(field(ref.ActionRec, "KeyCoder"), keyCoder))
            continue;
        // An answer without WSNum may belong to any workstation, and the newest reference decides.
        // With two such references written at 1000 and 2000, the one from 2000 is returned.
        if (absent(wsNum) || same(field(ref.ActionRec, "WSNum"), wsNum))
            best = i;
    }
    found = best >= 0;
    if (found) {
        // The copy has to be made before removeAt, which destroys the entry. Without consume the
        // reference stays for further answers until it expires.
        RoutingRef ref = m_refs.at(best);
        if (consume)
            m_refs.removeAt(best);
        return ref;
    }
    driver.OnMonDisplay(2, QStringLiteral("Routing reference not found in moLastQorOut for KeyCoder=%1 / "
                                          "SequenceNum=%2 / WSNum=%3 / ActionName=%4")
                               .arg(quoted(keyCoder), quoted(sequenceNum), quoted(wsNum), quoted(Variant(actionPattern))));
    return m_refs.at(0);
}

} // namespace qor
