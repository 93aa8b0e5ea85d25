// Kova records into action documents.
#include "pmslink/KovaToAction.h"

#include "core/ValueTests.h"
#include "core/DateTimeFormat.h"
#include "core/DayCode.h"
#include "core/FileVersion.h"
#include "core/RegionalSettings.h"
#include "xml/XmlConfigModule.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/KovaConversionPlan.h"
#include "pmslink/KovaLinkContext.h"
#include "pmslink/KovaRecordIndex.h"
#include "pmslink/KovaRecordMasking.h"
#include "pmslink/KovaSchemaText.h"
#include "pmslink/KovaTables.h"
#include "actions/ActionViews.h"
#include "xml/XmlBuiltText.h"
#include "xml/XmlDocClass.h"
#include "xml/XmlSchemaCache.h"
#include "actions/XmlLogicModule.h"

#include <QLocale>
#include <QStringBuilder>
#include <QRegularExpression>

#include <array>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qor {

namespace {

const QString DefaultSource = QStringLiteral("KovaLogicModule/KovaToXml");

// The record as an error description may quote it: its card fields masked
// (errors are logged and shown), also when the record lacks its end.
QString quotedRecord(const QString &rec)
{
    const bool ended = rec.endsWith(QLatin1Char('|'));
    QString masked = MaskKovaCardFields(ended ? rec : rec + QLatin1Char('|'));
    // Takes off the bar that was added for the masking, so that the quoted text still shows how
    // the record ended.
    if (!ended && masked.endsWith(QLatin1Char('|')))
        masked.chop(1);
    return masked;
}

RaisedError formError(const QString &rec)
{
    return RaisedError(Parse_InvRecType, QString(), QStringLiteral("Invalid KOVA-Record:\"%1\"").arg(quotedRecord(rec)));
}

// A record is a two-character type, a bar and a closing bar; "LA|" is the shortest. The size is
// tested first because at(2) needs three characters. GetKovaField depends on the closing bar,
// which ends the last value.
void checkForm(const QString &rec)
{
    if (rec.size() < 3 || rec.at(2) != QLatin1Char('|') || !rec.endsWith(QLatin1Char('|')))
        throw formError(rec);
}

// The value of the first field of that id.
QString field(const QString &rec, const QString &id)
{
    return GetKovaField(id, rec, 0);
}

// The two error numbers that cost a single attribute and not the whole record; the lookups below
// pass on any other error.
bool isWarning(qint32 number)
{
    return number == Parse_InvAttrValue || number == Parse_ItemNotFound;
}

// A field id lookup that reports an unknown attribute and goes on.
QString fieldIdOrWarn(const QString &attr, const KovaLinkContext &link)
{
    try {
        return XmlToKovaField(attr);
    } catch (const RaisedError &error) {
        if (!isWarning(error.number()))
            throw;
        // Reported and answered with an empty id, so the caller can go on with the other
        // attributes.
        link.report(error, DefaultSource, QString(), -1);
        return QString();
    }
}

// The lookup in the other direction: an unknown field id is reported, and the empty name tells the
// caller to skip the field.
QString attrNameOrWarn(const QString &id, const KovaLinkContext &link)
{
    try {
        return KovaToXmlField(id);
    } catch (const RaisedError &error) {
        if (!isWarning(error.number()))
            throw;
        link.report(error, DefaultSource, QString(), -1);
        return QString();
    }
}

// One field value into its attribute value for the action element named.
void convertValue(XmlDocClass &poXml, const QString &element, const QString &psRec, const QString &psAttr,
                  QString &psValue, double pcChargeOutMultiply, const KovaLinkContext &link);

QString rootElementName(XmlDocClass &poXml)
{
    // Moves the document's selection to the root and leaves it there.
    poXml.SelectRootElement();
    return poXml.GetElementName();
}

// The field id the schema's table gave, else the lookup again for its
// warning (an unknown attribute is reported with every record).
QString knownIdOrWarn(const QString &id, const QString &attr, const KovaLinkContext &link)
{
    return id.isEmpty() ? fieldIdOrWarn(attr, link) : id;
}

// The two-character ids of a field list that starts at 0-based position 10
// and ends before the final "|".
QStringList fieldListIds(const QString &rec)
{
    QStringList ids;
    // In "LR|RIPS|FLRNTA|" the size is 15, so the ids at 10 and 12 are taken and the closing bar
    // at 14 ends the loop. A single character left over before that bar is dropped.
    for (qsizetype p = 10; p + 2 <= rec.size() - 1; p += 2)
        ids.append(rec.mid(p, 2));
    return ids;
}

// A number as the regional settings read it (Kova amounts are whole numbers).
std::optional<double> numberOf(const QString &text)
{
    return RegionalSettings::current().readNumber(text);
}

// ---------------------------------------------------------------- LR

struct SpecialRange
{
    // First id of the range, included.
    const char *from;
    // Last id of the range, included.
    const char *to;
    // The range as the error message names it.
    const char *text;
};

// The bounds are compared as text. "+A" sorts after "+9" and so closes the first range; the "%"
// ids need two ranges, one for the digits and one for the letters.
const SpecialRange SpecialRanges[] = {
    {"+1", "+A", "+1...+9"}, {"&0", "&9", "&1...&9"}, {"%1", "%9", "%1...%9"}, {"%A", "%J", "%A...%J"}};

// Runs for every LR record, so the link description must have been received before the first of
// them. The field ranges matter for PS and PR alone: FktLogo "KOVA" allows them, the two dialects
// allow them while CheckDayCode accepts DefRef0 for the current date, and otherwise one listed id
// within a range rejects the record.
void checkSpecialFields(const QString &rec, const QString &recType, const KovaLinkContext &link)
{
    if (!link.linkDescription || link.linkDescription->IsEmpty())
        throw RaisedError(Parse_LinkState, QString(),
                          QStringLiteral("Invalid LinkState for:\"%1\" (LinkDescription not received)").arg(rec));
    link.linkDescription->SelectRootElement();
    const QString fktLogo = link.linkDescription->GetAttrNameVal(QStringLiteral("FktLogo")).toString();
    const Variant dayCode = link.linkDescription->GetAttrNameVal(QStringLiteral("DefRef0"));
    if (recType != QLatin1String("PS") && recType != QLatin1String("PR"))
        return;
    if (fktLogo == QLatin1String("KOVA"))
        return;
    const bool dialect = fktLogo == QLatin1String("KOVA_ZPR") || fktLogo == QLatin1String("KOVA_ZMPOS");
    if (dialect && CheckDayCode(dayCode, GetDateYymmdd()))
        return;
    for (const QString &id : fieldListIds(rec)) {
        for (const SpecialRange &range : SpecialRanges) {
            // KovaToXml reports this error number as one that ends the program when it comes from
            // an LR record.
            if (id >= QLatin1String(range.from) && id <= QLatin1String(range.to))
                throw RaisedError(Parse_NotSupported, QStringLiteral("KovaLogicModule/KovaToXml"),
                                  QStringLiteral("Fields \"%1\" not supported for FktLogo=\"%2\"")
                                      .arg(QLatin1String(range.text), fktLogo));
        }
    }
}

// The field list of a posting list with RN, G# and GN moved to its front.
QString reorderPostList(const QString &rec)
{
    QStringList front;
    QStringList rest;
    for (const QString &id : fieldListIds(rec)) {
        if (id == QLatin1String("RN") || id == QLatin1String("G#") || id == QLatin1String("GN"))
            front.append(id);
        else
            rest.append(id);
    }
    // Without any of the three ids the record is returned as it came.
    if (front.isEmpty())
        return rec;
    QStringList ordered;
    // The order is fixed and independent of the record: "LR|RIPL|FLGNBARNG#|" becomes
    // "LR|RIPL|FLRNG#GNBA|". An id listed twice among the three is kept once, while the rest keep
    // their order and their repeats.
    for (const char *id : {"RN", "G#", "GN"})
        if (front.contains(QLatin1String(id)))
            ordered.append(QLatin1String(id));
    return rec.left(10) + ordered.join(QString()) + rest.join(QString()) + QLatin1Char('|');
}

// Turns a record such as "LR|RIPS|FLRNTA|" into the schema of the action that PS stands for: the
// element types come first, then one attribute for each known field id, then the item reference,
// and at the end the order of the room attributes. The finished text is loaded into poXml, so
// after an error before that the document is untouched.
void schemaBranch(const QString &recIn, XmlDocClass &poXml, KovaLinkContext &link)
{
    QString rec = recIn;
    const QString recType = rec.mid(5, 2);
    const QString action = KovaToXmlRec(recType);
    // With the type at positions 5 and 6, the three characters on either side must read "|RI" and
    // "|FL". mid() past the end gives a shorter text, so a short record fails here and not at an
    // index.
    if (rec.mid(2, 3) + rec.mid(7, 3) != QLatin1String("|RI|FL"))
        throw formError(rec);
    checkSpecialFields(rec, recType, link);

    KovaSchemaText schema = KovaSchemaText::create(action + QStringLiteral("Schema"));
    QString itemType;
    // The item type is added before the header type. The code below depends on that order: first
    // is then the item and last the header, and for a record without items both are the same type.
    if (recType == QLatin1String("PL")) {
        itemType = QStringLiteral("PostListItem");
        schema.addElementType(itemType);
        schema.addElementType(QStringLiteral("PostList"));
        rec = reorderPostList(rec);
    } else if (recType == QLatin1String("XB")) {
        itemType = QStringLiteral("GuestBillItem");
        schema.addElementType(itemType);
        schema.addElementType(QStringLiteral("GuestBillBalance"));
    } else if (recType == QLatin1String("XT")) {
        itemType = QStringLiteral("GuestMessTextItem");
        schema.addElementType(itemType);
        schema.addElementType(QStringLiteral("GuestMessText"));
    } else {
        schema.addElementType(action);
    }
    const QStringList types = schema.elementTypeNames();
    const QString first = types.first();
    const QString last = types.last();
    static const QStringList postListHeader = {
        QStringLiteral("CheckNum"), QStringLiteral("PathId"), QStringLiteral("Date"),   QStringLiteral("Time"),
        QStringLiteral("UserID"),   QStringLiteral("PostNum"), QStringLiteral("SalesOutlet"), QStringLiteral("WSNum")};
    static const QStringList textHeader = {QStringLiteral("RoomNum"),   QStringLiteral("PathId"),
                                           QStringLiteral("GuestNum"),  QStringLiteral("GuestName"),
                                           QStringLiteral("GuestFormattedname"), QStringLiteral("PostNum")};
    for (const QString &id : fieldListIds(rec)) {
        QString attr = attrNameOrWarn(id, link);
        // The unknown id has been reported by now; the schema is built from the others.
        if (attr.isEmpty())
            continue;
        // Fields go to the header type unless a case below moves them. For PL and XT the fixed
        // lists name the header's attributes and the rest go to the item. For XB they all go to
        // the balance, so its item type gets no attributes here.
        QString target = last;
        if (recType == QLatin1String("PL"))
            target = postListHeader.contains(attr) ? last : first;
        else if (recType == QLatin1String("XT"))
            target = textHeader.contains(attr) ? last : first;
        else if (recType == QLatin1String("KR") && attr == QLatin1String("KeyCount")) {
            target = first;
            // The key count is left out of the schema, and so out of the later documents, unless
            // the link is set to use it.
            if (link.useKeyCount() != QLatin1String("Y"))
                continue;
        }
        schema.declare(attr, target);
        // convertValue() asks the schema for this second attribute when it converts a guest name,
        // so it has to be declared along with the name.
        if (attr == QLatin1String("GuestName"))
            schema.declare(QStringLiteral("GuestFormattedname"), target);
    }
    if (!itemType.isEmpty())
        schema.addItemRef(last, itemType);

    const QStringList fields = fieldListIds(recIn);
    // When both GS and RO are listed, the room attributes are put at the end in a fixed order: the
    // current room, its share flag and suite, then the same for the old room. declare() leaves an
    // attribute that exists where it stands, so each one has to be removed first to move.
    if ((recType == QLatin1String("GC") || recType == QLatin1String("KM")) && fields.contains(QLatin1String("GS"))
        && fields.contains(QLatin1String("RO"))) {
        for (const char *attr : {"RoomNum", "RoomOldNum", "GuestShareflag"})
            schema.remove(QLatin1String(attr));
        schema.declare(QStringLiteral("RoomNum"));
        schema.declare(QStringLiteral("GuestShareflag"));
        if (fields.contains(QLatin1String("SI"))) {
            schema.remove(QStringLiteral("SuiteInfo"));
            schema.declare(QStringLiteral("SuiteInfo"));
        }
        schema.declare(QStringLiteral("RoomOldNum"));
        schema.declare(QStringLiteral("GuestShareflagOld"));
        if (fields.contains(QLatin1String("UO"))) {
            schema.remove(QStringLiteral("SuiteOldInfo"));
            schema.declare(QStringLiteral("SuiteOldInfo"));
        }
    }
    poXml.LoadXml(schema.text());
}

// ---------------------------------------------------------- link records

bool isLinkEscaped(const QString &attr)
{
    // The attributes whose values are unescaped; linkBranch applies this to LD and LC records and
    // leaves the values of other link records alone.
    static const QStringList names = {QStringLiteral("DefRef1"), QStringLiteral("DefRef5"), QStringLiteral("DefRef6"),
                                      QStringLiteral("DefRef7"), QStringLiteral("DefRef8"), QStringLiteral("DefRef9"),
                                      QStringLiteral("Cryptogram")};
    return names.contains(attr);
}

// Reports without raising, so the record is still converted with the corrected value.
void reportWarning(const KovaLinkContext &link, const QString &description)
{
    link.report(RaisedError(Parse_InvAttrValue, QStringLiteral("KovaToXml"), description), DefaultSource, QString(),
                -1);
}

// Walks the record from bar to bar and writes each known field as a root attribute. Two
// corrections follow once all are in place, as they compare several attributes: the exchange of
// the two versions in an LC record, and the replacement of a date or time that does not read back
// the same.
void linkBranch(const QString &rec, XmlDocClass &poXml, KovaLinkContext &link)
{
    const QString recType = rec.left(2);
    poXml.CreateXml(KovaToXmlRec(recType));
    const bool escaped = recType == QLatin1String("LD") || recType == QLatin1String("LC");
    const KovaRecordIndex index(rec);
    qsizetype p = 3; // 1-based position of a "|"
    // Ends on the closing bar, which is the last character, or at 0 when no further bar was found.
    while (p != rec.size() && p != 0) {
        ++p;
        const QString id = rec.mid(p - 1, 2);
        const QString attr = attrNameOrWarn(id, link);
        if (attr == QLatin1String("FieldSeparator")) {
            // The value of this field is itself a bar. In "LD|FS||" p moves from 4 to 6, where the
            // value stands, and the search below starts behind it and finds the real end at 7.
            // Without the step the value would pass for the end of the field.
            p += 2;
            const QString separator = rec.mid(p - 1, 1);
            if (separator != QLatin1String("|"))
                throw RaisedError(Parse_NotSupported, QStringLiteral("KovaLogicModule/KovaToXmlField"),
                                  QStringLiteral("Field FS=\"%1\" not supported in QOR5").arg(separator));
        } else if (!attr.isEmpty()) {
            QString value = index.value(id);
            // The cryptogram keeps the characters it was received with; the other values go
            // through the link's conversion.
            if (attr != QLatin1String("Cryptogram"))
                value = link.fromLink(value);
            // Unescaping comes after the link conversion, so it works on the converted text.
            if (escaped && isLinkEscaped(attr))
                value = KovaUnescape(value);
            poXml.SelectRootElement();
            poXml.AddAttr(attr, value);
        }
        // p is 1-based and indexOf counts from 0, so the search starts one character behind
        // position p; the line below turns the result back into a 1-based position.
        const qsizetype next = rec.indexOf(QLatin1Char('|'), p);
        p = next < 0 ? 0 : next + 1;
    }
    poXml.SelectRootElement();
    if (recType == QLatin1String("LC")) {
        const QString mainVers = poXml.GetAttrNameVal(QStringLiteral("DefRef2")).toString();
        const Variant foVers = poXml.GetAttrNameVal(QStringLiteral("DefRef3"));
        // Applies when DefRef2 is a version below 8 and DefRef3 has at most two parts. DefRef3 and
        // DefRef4 then change places; a DefRef3 of "7.05" ends up in DefRef4 as "7.0.5", and a
        // missing DefRef4 leaves DefRef3 empty. A DefRef3 of three parts stays where it is.
        if (!mainVers.isEmpty() && CompareVersion(mainVers, QStringLiteral("8")) == -1 && HasValue(foVers)
            && foVers.toString().split(QLatin1Char('.')).size() <= 2) {
            const Variant driverVers = poXml.GetAttrNameVal(QStringLiteral("DefRef4"));
            QString newFo = HasValue(driverVers) ? driverVers.toString() : QString();
            poXml.SetAttrNameVal(QStringLiteral("DefRef3"), newFo);
            QString newDriver = foVers.toString();
            newDriver.replace(QStringLiteral(".0"), QStringLiteral(".0."));
            poXml.SetAttrNameVal(QStringLiteral("DefRef4"), newDriver);
        }
    }
    bool dateCorrected = false;
    const QString date = poXml.GetAttrNameVal(QStringLiteral("Date")).toString();
    // The date is parsed and written back as yyMMdd; a text that does not come back unchanged is
    // taken as invalid. An empty or missing date is not corrected.
    if (!date.isEmpty() && XmlToDateTime(date, QString()).toString(QStringLiteral("yyMMdd")) != date) {
        reportWarning(link, QStringLiteral("Detected invalid Date format, Date and Time will be corrected"));
        poXml.SelectRootElement();
        poXml.SetAttrNameVal(QStringLiteral("Date"), GetXmlDate());
        dateCorrected = true;
    }
    const QString time = poXml.GetAttrNameVal(QStringLiteral("Time")).toString();
    // A corrected date replaces the time as well, even a valid one, so that the two belong to the
    // same moment. That case has had its warning already and gets no second one.
    if (!time.isEmpty()
        && (dateCorrected || XmlToDateTime(QString(), time).toString(QStringLiteral("HHmmss")) != time)) {
        if (!dateCorrected)
            reportWarning(link, QStringLiteral("Detected invalid Time format, Time will be corrected"));
        poXml.SelectRootElement();
        poXml.SetAttrNameVal(QStringLiteral("Time"), GetXmlTime());
    }
}

// -------------------------------------------------------------- actions

const QByteArray NamespaceName = QByteArrayLiteral("xmlns");

// The attributes of an action document and of its items, taken in the
// order and with the checks of the attribute and element members and
// written as the document's text, which is parsed once. The root's
// attributes go straight into the text when the plan's names are distinct;
// otherwise a name met again replaces its value, as AddAttr does.
class ActionText
{
public:
    // The namespace goes in ahead of the steps, so it is the root's first attribute in both ways
    // of writing. The plan is kept by reference and the gathered attributes point at its names, so
    // it must outlive this object.
    ActionText(const KovaConversionPlan &plan, const QString &nameSpace) : m_plan(plan)
    {
        m_text.startElement(plan.elementName);
        if (plan.stepsAppend)
            m_text.attribute(NamespaceName, nameSpace);
        else
            put(m_root, NamespaceName, nameSpace, false);
    }

    void rootStep(const KovaConversionPlan::Step &step, QStringView value)
    {
        if (step.attr.isEmpty())
            return;
        checkName(step, m_plan.stepsAppend);
        // The text takes the value during the call, so a view into the record is enough; the
        // gathered way needs a string of its own.
        if (m_plan.stepsAppend)
            m_text.attribute(step.name, value);
        else
            put(m_root, step.name, value.toString(), false);
    }
    // The first item is added before its values are gathered.
    void beginItems()
    {
        if (!m_plan.validItemType)
            XmlDocClass::CheckName(m_plan.itemType, "AddElement");
        // The document gets one item even when no value is found for it. The flag is set after the
        // name check, so a bad item name leaves a root without items.
        m_items.emplace_back();
        m_itemsBegun = true;
    }
    // The item number may be at most the count of rows so far, because one row is added at a time.
    // gatherItems keeps to this by counting up from 0 for each attribute.
    void itemStep(std::size_t item, const KovaConversionPlan::Step &step, QString value)
    {
        if (item == m_rows.size())
            m_rows.emplace_back();
        m_rows[item].push_back({&step, std::move(value)});
    }
    // The items take their values once all are gathered.
    void endItems()
    {
        // Rows exist only for items with values; the minimum of 1 keeps the item that beginItems
        // added.
        m_items.resize(std::max<std::size_t>(1, m_rows.size()));
        for (std::size_t k = 0; k < m_rows.size(); ++k)
            for (auto &[step, value] : m_rows[k]) {
                if (step->attr.isEmpty())
                    continue;
                checkName(*step, m_plan.itemStepsAppend);
                put(m_items[k], step->name, std::move(value), m_plan.itemStepsAppend);
            }
    }
    // The document as far as it has come.
    void load(XmlDocClass &doc)
    {
        // Closes the root element, so it is called once and last. If the gathering of items
        // stopped early, the rows not yet moved by endItems are left out and the items stand as
        // far as they were filled.
        for (const auto &[name, value] : m_root)
            m_text.attribute(*name, value);
        m_root.clear();
        if (!m_itemsBegun) {
            m_text.endEmptyElement();
        } else {
            m_text.endStartTag();
            for (const Attributes &item : m_items) {
                m_text.startElement(m_plan.itemTypeName);
                for (const auto &[name, value] : item)
                    m_text.attribute(*name, value);
                m_text.endEmptyElement();
            }
            m_text.endElement(m_plan.elementName);
        }
        doc.LoadBuilt(m_text);
    }

private:
    using Attributes = std::vector<std::pair<const QByteArray *, QString>>;

    static void checkName(const KovaConversionPlan::Step &step, bool append)
    {
        // The plan knows beforehand whether a name is valid, so the check runs for a bad name
        // alone, to raise the error under the name of the matching member.
        if (!step.validName)
            XmlDocClass::CheckName(step.attr, append ? "AppendAttr" : "AddAttr");
    }
    // With append set, the names are known to be distinct and the search is spared. Otherwise a
    // repeated name keeps its first position and takes the later value.
    static void put(Attributes &attributes, const QByteArray &name, QString value, bool append)
    {
        if (!append)
            for (auto &attribute : attributes)
                if (*attribute.first == name) {
                    attribute.second = std::move(value);
                    return;
                }
        attributes.emplace_back(&name, std::move(value));
    }

    const KovaConversionPlan &m_plan;
    XmlBuiltText m_text;
    Attributes m_root; // gathered when the names are not distinct
    // The attributes of each item after their name check, ready to be written.
    std::vector<Attributes> m_items;
    // The values as gathered, one row per item, each with the step it came from.
    std::vector<std::vector<std::pair<const KovaConversionPlan::Step *, QString>>> m_rows;
    bool m_itemsBegun = false;
};

// The values of the items: the k-th value of an attribute goes into the
// k-th item (an empty value is skipped and fills no item), new items at the
// end.
void gatherItems(const KovaConversionPlan &plan, ActionText &out, QString &rec,
                 std::optional<KovaRecordIndex> &index, double multiply, KovaLinkContext &link)
{
    // Called after the root's steps, because the bill case below replaces both the record and its
    // index.
    out.beginItems();
    // The bill's items came earlier as records of their own and were joined in the link. They take
    // the place of the bill record here, and the store is emptied so that the next bill starts
    // with none.
    if (plan.itemType == QLatin1String("GuestBillItem") && !link.pendingBillItems.isEmpty()) {
        rec = link.pendingBillItems;
        link.pendingBillItems.clear();
        link.pendingBillItemCount = 0;
        index.emplace(rec);
    }
    for (const KovaConversionPlan::Step &step : plan.itemSteps) {
        const QString id = knownIdOrWarn(step.id, step.attr, link);
        // At least one round, also for an attribute without a field: applyInbound gets the chance
        // to supply a value that the record does not hold.
        const qsizetype values = id.isEmpty() ? 1 : std::max<qsizetype>(1, index->count(id));
        std::size_t filled = 0;
        for (qsizetype k = 0; k < values; ++k) {
            QString value;
            if (!id.isEmpty()) {
                value = index->value(id, k);
                if (step.fromLink)
                    value = link.fromLink(value);
            }
            KovaConversionPlan::applyInbound(step, rec, value, multiply, link);
            if (value.isEmpty())
                continue;
            // The count rises with filled items, not with k: the values "5", "" and "7" go into
            // items 0 and 1.
            out.itemStep(filled++, step, std::move(value));
        }
    }
    out.endItems();
}

// False for a bill item that waits for its bill.
bool actionBranch(const QString &recIn, XmlDocClass &poXml, KovaLinkContext &link)
{
    QString rec = recIn;
    link.fktLogo(); // a node without FktLogo converts nothing
    // A multiplier that cannot be read as a number counts as 100.
    const double multiply = numberOf(link.chargeOutMultiply()).value_or(100.0);

    // The record type is in no value, so the index holds after the change below.
    std::optional<KovaRecordIndex> index(std::in_place, rec);
    const auto field = [&index](const char *id) { return index->value(QLatin1String(id)); };
    // A posting request counts as an inquiry when it has PI but no PG, or has $2 but none of TA,
    // M# and MP. "PR|PI12|" thus goes on as "PQ|PI12|", which selects another action and schema,
    // while "PR|PI12|PG3|" stays PR.
    if (rec.startsWith(QLatin1String("PR"))) {
        const bool inquiry
            = (!field("PI").isEmpty() && field("PG").isEmpty())
              || (!field("$2").isEmpty() && field("TA").isEmpty() && field("M#").isEmpty() && field("MP").isEmpty());
        if (inquiry)
            rec.replace(0, 2, QStringLiteral("PQ"));
    }
    const QString action = KovaToXmlRec(rec.left(2));
    // A name that cannot stand in a tag fails here as the document fails it.
    if (!XmlDocClass::IsXmlName(action))
        poXml.CreateXml(action);
    // A record from the PMS travels towards the devices, one from a device
    // towards the PMS: the schema of the way it travels comes first, so an
    // action declared for both ways is bound to the devices' schema when
    // the PMS sends it.
    const bool fromPms = link.parsePath.startsWith(QLatin1String("./QOR5/PMS"));
    const std::array<const char *, 3> towardsPms = {"Schema_I", "Schema_O", "Schema"};
    const std::array<const char *, 3> towardsDevices = {"Schema_O", "Schema_I", "Schema"};
    qint32 schemaNumber = -1;
    QString nameSpace; // of the schema found
    if (const std::shared_ptr<XmlSchemaCache> cache = poXml.SchemaCache()) {
        // One text for the names tried, its suffix changed in place.
        QString name;
        // The longest suffix, "Schema_I" or "Schema_O", has 8 characters.
        name.reserve(SchemaNamespacePrefixLength + action.size() + 8);
        name += QLatin1String(SchemaNamespacePrefix);
        name += action;
        const qsizetype stem = name.size();
        for (const char *suffix : fromPms ? towardsDevices : towardsPms) {
            name.truncate(stem);
            name += QLatin1String(suffix);
            const qint32 number = cache->indexOf(name);
            // A cache entry without text is passed over, and the next suffix is tried.
            if (number >= 0 && !cache->at(number).xml.isEmpty()) {
                schemaNumber = number;
                nameSpace = std::move(name);
                break;
            }
        }
    }
    // Without a schema the document gets the bare root element. A bill item is then stored and
    // answered with false, which KovaToXml returns without reporting an error; any other action
    // raises.
    if (schemaNumber < 0) {
        poXml.CreateXml(action);
        if (action == QLatin1String("GuestBillItem")) {
            // The limit keeps the store from growing without end when the bill never arrives.
            if (link.pendingBillItemCount >= link.maxPendingBillItems)
                throw RaisedError(Parse_Global, QString(),
                                  QStringLiteral("%1 bill items wait for their bill already; \"%2\" is refused")
                                      .arg(link.pendingBillItemCount)
                                      .arg(quotedRecord(rec)));
            // Each record ends with a bar, so the records can be joined without a separator.
            link.pendingBillItems += rec;
            ++link.pendingBillItemCount;
            return false;
        }
        throw RaisedError(Xml_Schema, QString(), QStringLiteral("LinkRecord for \"%1\" not found").arg(action));
    }
    const XmlSchemaCache::Entry &entry = poXml.SchemaCache()->at(schemaNumber);
    const KovaConversionPlan &plan = link.inboundPlan(entry.schema, entry.xml, action, action);
    // The document is written as text and parsed once at the end; until
    // then the values are gathered as the attribute members would have
    // written them (a name met again replaces its value where the plan's
    // names are not distinct). A failure on the way leaves the document as
    // far as it had come.
    ActionText out(plan, nameSpace);
    try {
        for (const KovaConversionPlan::Step &step : plan.steps) {
            QString value;
            const QString id = knownIdOrWarn(step.id, step.attr, link);
            if (KovaConversionPlan::takesView(step) && id.size() == 2) {
                // Taken as the record holds it or as the code table names
                // it: no copy of the value.
                const QStringView raw = index->view(id);
                // The view is good only if the link conversion would leave the text unchanged; if
                // not, control falls through to the copying way below.
                if (!step.fromLink || link.fromLinkKeeps(raw)) {
                    const QStringView taken = KovaConversionPlan::inboundView(step, raw);
                    if (!taken.isEmpty())
                        out.rootStep(step, taken);
                    continue;
                }
            }
            if (!id.isEmpty()) {
                value = index->value(id);
                if (step.fromLink)
                    value = link.fromLink(value);
                // Such an attribute takes the second occurrence of its field: from the values "A"
                // and "B" it gets "B", and with one occurrence it stays empty.
                if (step.secondValue)
                    value = index->count(id) > 1 ? link.fromLink(index->value(id, 1)) : QString();
            }
            KovaConversionPlan::applyInbound(step, rec, value, multiply, link);
            // An empty value writes no attribute at all, the same as in the view case above.
            if (value.isEmpty())
                continue;
            out.rootStep(step, value);
        }
        if (!plan.itemType.isEmpty())
            gatherItems(plan, out, rec, index, multiply, link);
    } catch (const RaisedError &) {
        // The caller finds what was converted before the error in its document, and the error
        // still reaches KovaToXml, which reports it.
        out.load(poXml);
        throw;
    }
    out.load(poXml);
    return true;
}

bool oneOf(QStringView name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

} // namespace

QString KovaArticleSplit::record(qsizetype k) const
{
    // common ends with a bar, so the pair follows directly: "PS|RN101|" with article 12 and amount
    // 500 gives "PS|RN101|M#12|MA500|".
    return common + QStringLiteral("M#") + articles.at(k) + QStringLiteral("|MA") + amounts.at(k) + QLatin1Char('|');
}

// Returns true when a PS record without a TA value holds at least two article pairs. They go to
// split when it is given, with the record left as it is; otherwise psRec becomes the joined single
// records. A malformed record or too many pairs raises.
bool CheckKovaRec(QString &psRec, KovaArticleSplit *split)
{
    checkForm(psRec);
    // The separator field's value is a bar and would read as an empty field, so it is taken out of
    // the LD record.
    if (psRec.startsWith(QLatin1String("LD")))
        psRec.remove(QStringLiteral("FS||"));
    if (!psRec.startsWith(QLatin1String("PS")) || !field(psRec, QStringLiteral("TA")).isEmpty())
        return false;
    auto collect = [&psRec](const QString &id) {
        QStringList list;
        for (const QString &value : GetKovaFieldValues(id, psRec))
            if (!(value.isEmpty() && list.isEmpty()))
                list.append(value);
        return list;
    };
    KovaArticleSplit pairs;
    pairs.articles = collect(QStringLiteral("M#"));
    pairs.amounts = collect(QStringLiteral("MA"));
    // Articles and amounts pair up by position, so differing counts leave the record whole, as
    // does a single pair.
    if (pairs.articles.size() != pairs.amounts.size() || pairs.articles.size() < 2)
        return false;
    if (pairs.count() > KovaArticleSplit::MaxPairs) {
        // Every pair becomes a record of its own with all the other fields:
        // a peer's long list would otherwise multiply the record many times.
        constexpr qsizetype Quoted = 200;
        // The record is cut before it is quoted; quotedRecord copes with the missing end.
        const QString head = psRec.size() > Quoted ? psRec.left(Quoted) + QStringLiteral("...") : psRec;
        throw RaisedError(Parse_InvRecType, QString(),
                          QStringLiteral("Invalid KOVA-Record: %1 article pairs, at most %2 are split:\"%3\"")
                              .arg(pairs.count())
                              .arg(KovaArticleSplit::MaxPairs)
                              .arg(quotedRecord(head)));
    }
    pairs.common = psRec;
    for (qsizetype k = 0; k < pairs.count(); ++k) {
        // The closing bar belongs to the removed text, so "M#1|" does not touch "M#12|". From
        // "PS|RN101|M#12|MA500|M#15|MA300|" there remains "PS|RN101|".
        pairs.common.remove(QStringLiteral("M#") + pairs.articles.at(k) + QLatin1Char('|'));
        pairs.common.remove(QStringLiteral("MA") + pairs.amounts.at(k) + QLatin1Char('|'));
    }
    if (split) {
        *split = std::move(pairs);
        return true;
    }
    QStringList records;
    for (qsizetype k = 0; k < pairs.count(); ++k)
        records.append(pairs.record(k));
    // Each record ends with a bar already, so the joining bar makes "||" the boundary between two
    // records.
    psRec = records.join(QLatin1Char('|'));
    return true;
}

// Chooses the way by record type: LR builds a schema, the five link types become link documents,
// and the rest are actions. A RaisedError does not leave this function; it is reported and
// answered with false. A bill item put aside returns false too, but without a report.
bool KovaToXml(const QString &psRec, XmlDocClass &poXml, KovaLinkContext &link)
{
    try {
        checkForm(psRec);
        const QStringView recType = QStringView(psRec).left(2);
        if (recType == QLatin1String("LR"))
            schemaBranch(psRec, poXml, link);
        else if (oneOf(recType, {"LS", "LA", "LE", "LD", "LC"}))
            linkBranch(psRec, poXml, link);
        else if (!actionBranch(psRec, poXml, link))
            return false;
        // A document error that the branches did not raise themselves is turned into one here,
        // with the document's text masked before it is quoted.
        const QString error = poXml.XmlError();
        if (error.isEmpty())
            return true;
        QString description = QStringLiteral("XmlParse Error:\"%1\"").arg(error);
        const QString text = poXml.Xml(false, true);
        if (!text.isEmpty())
            description += QStringLiteral(" in Xml:") + GetMaskedXml(text);
        throw RaisedError(Xml_Parse, QString(), description);
    } catch (const RaisedError &error) {
        // An unsupported feature in the link's own description or field list makes the link
        // unusable, so it is reported as ending the program; other errors cost this record alone.
        const bool terminates = error.number() == Parse_NotSupported
                                && (psRec.startsWith(QLatin1String("LD")) || psRec.startsWith(QLatin1String("LR")));
        if (terminates)
            link.report(error, DefaultSource, QStringLiteral("Program terminates!"), 48);
        else
            link.report(error, DefaultSource, QStringLiteral("Transformation not possible!"), -1);
        return false;
    }
}

void KovaToXmlValue(XmlDocClass &poXml, const QString &psRec, const QString &psAttr, QString &psValue,
                    double pcChargeOutMultiply, const KovaLinkContext &link)
{
    // For a single value outside a whole conversion. Finding the element name moves poXml's
    // selection to the root.
    convertValue(poXml, rootElementName(poXml), psRec, psAttr, psValue, pcChargeOutMultiply, link);
}

namespace {

void convertValue(XmlDocClass &poXml, const QString &element, const QString &psRec, const QString &psAttr,
                  QString &psValue, double pcChargeOutMultiply, const KovaLinkContext &link)
{
    // The schema is asked for a guest name alone; the result tells the step whether the formatted
    // name has an attribute of its own.
    const bool formatted = psAttr == QLatin1String("GuestName")
                           && SchemaHasAttr(poXml, poXml.SchemaName(), QStringLiteral("GuestFormattedname"));
    KovaConversionPlan::applyInbound(KovaConversionPlan::inboundStep(element, psAttr, formatted), psRec, psValue,
                                     pcChargeOutMultiply, link);
}

} // namespace

QString KovaToXmlLang(const QString &pvLangCode, const QString &psParsePath)
{
    // The context is built without its first two arguments, for the parse path's language items
    // alone. As a temporary it lives until the call has returned.
    return KovaConversionPlan::translatedLanguage(pvLangCode,
                                                  KovaLinkContext(nullptr, nullptr, psParsePath).languageItems());
}

} // namespace qor
