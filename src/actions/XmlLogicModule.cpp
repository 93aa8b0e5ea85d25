// Action documents from action records and back, empty documents of a
// schema, link documents, record date and time texts.
#include "actions/XmlLogicModule.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "core/ValueTests.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RegionalSettings.h"
#include "core/Utf8Decoder.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace qor {

namespace {

const QString ProjectSource = QStringLiteral("Qor5Project");
const QString Quote = QStringLiteral("\"");

QString quoted(const QString &text)
{
    return Quote + text + Quote;
}

// The link documents and, after Date and Time, the global record's fields
// they carry.
struct LinkRow
{
    const char *action;
    QStringList fields;
};

const QList<LinkRow> &linkRows()
{
    static const QList<LinkRow> rows = [] {
        QStringList pmsConf = {QStringLiteral("RoomPayMethod"), QStringLiteral("PathId"),
                               QStringLiteral("Cryptogram"), QStringLiteral("UserID")};
        for (int i = 1; i <= 63; ++i)
            pmsConf.append(QStringLiteral("DefRef") + QString::number(i));
        return QList<LinkRow>{
            {"LinkStart", {}},
            {"LinkEnd", {QStringLiteral("RequestType")}},
            {"LinkAlive", {QStringLiteral("UserID")}},
            {"LinkDescription",
             {QStringLiteral("FktLogo"), QStringLiteral("InterfaceFamily"), QStringLiteral("RequestType"),
              QStringLiteral("VerNum"), QStringLiteral("Cryptogram")}},
            {"LinkPmsConf", pmsConf},
        };
    }();
    return rows;
}

const LinkRow *findLinkRow(const QString &action)
{
    for (const LinkRow &row : linkRows()) {
        if (action == QLatin1String(row.action))
            return &row;
    }
    return nullptr;
}

// Values that are never converted: the enciphered cryptogram and the schema
// reference.
bool keepsItsCharacters(const QString &attrName)
{
    return attrName == u"Cryptogram" || attrName.toUpper() == u"XMLNS";
}

// One attribute value converted between code pages. A value is whole: the
// bytes of a character that it leaves unfinished are an error of that
// field, never carried over into the next value through the link's decoder.
QString convertValue(const QString &field, const QString &value, qint32 source, qint32 target,
                     const CharReplacement &replacement, Utf8Decoder *utf8)
{
    try {
        QString converted = ConvCharSet(value, source, target, replacement, utf8);
        if (utf8 && utf8->hasPending()) {
            utf8->clear();
            throw RaisedError(Parse_InvAttrValue, QStringLiteral("CodePage/ConvCharSet/"),
                              QStringLiteral("UTF-8 text ends inside a character"));
        }
        return converted;
    } catch (const RaisedError &error) {
        throw RaisedError(error.number(), error.source(),
                          QStringLiteral("Attribute ") + field + QStringLiteral(": ") + error.description());
    }
}

// The sequence counter of "(SequenceNum)": 1 to 9999, then 1 again.
qint32 nextSequenceNum()
{
    static qint32 counter = 0;
    ++counter;
    if (counter > 9999)
        counter = 1;
    return counter;
}

// The names of the element types of a schema text and the fields of each,
// in schema order.
struct SchemaLayout
{
    QStringList elementNames;
    QList<QStringList> fields;
};

SchemaLayout readSchemaLayout(const QString &schemaText)
{
    XmlDocClass work;
    work.Init(QStringLiteral("N"), true);
    work.LoadXml(schemaText);
    SchemaLayout layout;
    work.SelectRootElement();
    if (!work.SelectItemList(QStringLiteral("./Schema/ElementType")))
        return layout;
    const qint32 count = work.GetItemCount();
    for (qint32 i = 0; i < count; ++i) {
        work.SelectItemList(QStringLiteral("./Schema/ElementType"));
        work.SelectItem(i);
        const QString name = work.GetAttrNameVal(QStringLiteral("name")).toString();
        QStringList fields;
        const QString query = QStringLiteral("./Schema/ElementType[@name=\"") + name + QStringLiteral("\"]/attribute");
        if (work.SelectItemList(query)) {
            const qint32 n = work.GetItemCount();
            for (qint32 k = 0; k < n; ++k) {
                work.SelectItem(k);
                fields.append(work.GetAttrNameVal(QStringLiteral("type")).toString());
            }
        }
        layout.elementNames.append(name);
        layout.fields.append(fields);
    }
    return layout;
}

// The sample texts of a schema's fields for one request type as SimAttrDef
// held them in one revision of the configuration: per field the text of the
// first of its keys that exists (placeholders not yet expanded), empty when
// none does.
struct SampleTexts
{
    quint64 confRevision = 0;
    QStringList rootValues;
    QStringList itemValues;
};

// What the empty document of one schema is made of. Read from the schema's
// text once; the sample texts are read again when the configuration has
// changed since.
struct SchemaFacts
{
    // Held, so that its buffer cannot be reused for another text while the
    // facts are kept.
    QString schemaText;
    SchemaLayout layout;
    QString rootName;
    QString itemName;
    QString itemPath;
    // The root's schema reference, "x-schema:" + the schema name.
    QString nameSpace;
    bool withItem = false;
    // Every name may stand in a tag and none repeats within its element (nor
    // is "xmlns" a field): the document is then written as one text and
    // parsed once, exactly as adding its attributes one by one leaves it.
    bool writtenAsText = false;
    QByteArray rootNameUtf8;
    QByteArray itemNameUtf8;
    QList<QByteArray> rootFieldsUtf8;
    QList<QByteArray> itemFieldsUtf8;
    bool hasRequestType = false;
    std::optional<Variant> requestTypeDefault;
    QHash<QString, SampleTexts> samples; // by request type
};

// Whether the empty document of the schema can be written as one text, and
// the names it is written with.
void noteTextForm(SchemaFacts &facts)
{
    const auto names = [](const QStringList &fields, bool root, QList<QByteArray> &utf8) {
        QSet<QString> seen;
        if (root)
            seen.insert(QStringLiteral("xmlns"));
        for (const QString &field : fields) {
            if (!XmlDocClass::IsXmlName(field) || seen.contains(field))
                return false;
            seen.insert(field);
            utf8.append(field.toUtf8());
        }
        return true;
    };
    const SchemaLayout &layout = facts.layout;
    facts.writtenAsText = XmlDocClass::IsXmlName(facts.rootName)
                          && names(layout.fields.last(), true, facts.rootFieldsUtf8)
                          && (!facts.withItem
                              || (XmlDocClass::IsXmlName(facts.itemName)
                                  && names(layout.fields.first(), false, facts.itemFieldsUtf8)));
    if (!facts.writtenAsText) {
        facts.rootFieldsUtf8.clear();
        facts.itemFieldsUtf8.clear();
        return;
    }
    facts.rootNameUtf8 = facts.rootName.toUtf8();
    facts.itemNameUtf8 = facts.itemName.toUtf8();
}

// The facts of the schemas by name. A name stands for the text last seen
// under it; a document whose cache holds another text under that name reads
// its facts anew. Bounded, as request types and names come from outside.
class SchemaFactsCache
{
public:
    static constexpr qsizetype MaxSchemas = 1024;
    static constexpr qsizetype MaxRequestTypes = 64;

    SchemaFacts &of(const QString &schemaName, const QString &schemaText)
    {
        auto found = m_facts.find(schemaName);
        if (found != m_facts.end()) {
            const QString &kept = found->schemaText;
            if ((kept.constData() == schemaText.constData() && kept.size() == schemaText.size()) || kept == schemaText)
                return *found;
        } else if (m_facts.size() >= MaxSchemas) {
            m_facts.clear();
        }
        SchemaFacts facts;
        facts.schemaText = schemaText;
        facts.layout = readSchemaLayout(schemaText);
        facts.hasRequestType = schemaText.contains(QStringLiteral("RequestType"));
        facts.nameSpace = QLatin1String(SchemaNamespacePrefix) + schemaName;
        if (!facts.layout.elementNames.isEmpty()) {
            facts.rootName = facts.layout.elementNames.last();
            facts.withItem = facts.layout.elementNames.size() > 1;
            if (facts.withItem) {
                facts.itemName = facts.layout.elementNames.first();
                facts.itemPath = QLatin1Char('/') + facts.rootName + QLatin1Char('/') + facts.itemName;
            }
            noteTextForm(facts);
        }
        return *m_facts.insert(schemaName, std::move(facts));
    }

    // SimAttrDef's RequestType; empty when it has none.
    const QString &simRequestType()
    {
        const quint64 revision = GetConfDoc().revision();
        if (!m_requestTypeRead || m_requestTypeRevision != revision) {
            const QString path = GetSimAttrPath();
            const QString name = QStringLiteral("RequestType");
            m_simRequestType = ConfExist(path, name) ? ReadConf(path, name, true) : QString();
            m_requestTypeRead = true;
            m_requestTypeRevision = revision;
        }
        return m_simRequestType;
    }

private:
    QHash<QString, SchemaFacts> m_facts;
    bool m_requestTypeRead = false;
    quint64 m_requestTypeRevision = 0;
    QString m_simRequestType;
};

SchemaFactsCache &schemaFactsCache()
{
    static SchemaFactsCache cache;
    return cache;
}

// The first of the keys that SimAttrDef holds, as it stands there.
QString firstSampleText(const QString &path, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (ConfExist(path, key))
            return ReadConf(path, key, true);
    }
    return QString();
}

// The sample texts of the schema's fields for the request type, read from
// the configuration once per revision of it. Keys of a field from the most
// to the least specific; a schema with an item list uses only those that do
// not name the action.
const SampleTexts &sampleTexts(SchemaFacts &facts, const QString &request)
{
    const quint64 revision = GetConfDoc().revision();
    auto found = facts.samples.find(request);
    if (found != facts.samples.end() && found->confRevision == revision)
        return *found;
    const QString path = GetSimAttrPath();
    const QString sep = QStringLiteral("_");
    const auto textsOf = [&](const QStringList &fields) {
        QStringList texts;
        texts.reserve(fields.size());
        for (const QString &field : fields) {
            QStringList keys;
            if (!facts.withItem)
                keys << field + sep + facts.rootName + sep + request << field + sep + facts.rootName;
            keys << field + sep + request << field;
            texts.append(firstSampleText(path, keys));
        }
        return texts;
    };
    SampleTexts texts;
    texts.confRevision = revision;
    texts.rootValues = textsOf(facts.layout.fields.last());
    if (facts.withItem)
        texts.itemValues = textsOf(facts.layout.fields.first());
    if (found == facts.samples.end() && facts.samples.size() >= SchemaFactsCache::MaxRequestTypes)
        facts.samples.clear();
    return *facts.samples.insert(request, std::move(texts));
}

bool isRequired(const XmlDocClass &doc, const QString &schemaName, const QString &elementName,
                const QString &fieldName)
{
    QString element = elementName;
    const Variant required =
        doc.GetSchemaNameAttrModel(schemaName, fieldName, element, Variant(QStringLiteral("required")));
    return required.isText() && required.toString() == u"yes";
}

// CreateActionXml; without a request-type variable (the record conversion)
// the request type is not looked up.
bool createActionDocument(const QString &schemaName, XmlDocClass &doc, bool simValues, Variant *requestTypeArg,
                          const ActionRootValue *rootValue = nullptr)
{
    if (schemaName.isEmpty())
        return false;
    const QString schemaText = doc.GetSchemaNameXml(schemaName);
    if (schemaText.isEmpty())
        return false;
    SchemaFacts &facts = schemaFactsCache().of(schemaName, schemaText);

    Variant noRequestType;
    Variant &requestType = requestTypeArg ? *requestTypeArg : noRequestType;
    if (requestTypeArg && facts.hasRequestType) {
        if (!HasValue(requestType)) {
            const QString &configured = schemaFactsCache().simRequestType();
            if (!configured.isEmpty())
                requestType = Variant(configured);
        }
        if (!HasValue(requestType)) {
            if (!facts.requestTypeDefault) {
                QString element;
                facts.requestTypeDefault = doc.GetSchemaNameAttrModel(schemaName, QStringLiteral("RequestType"),
                                                                      element, Variant(QStringLiteral("default")));
            }
            if (facts.requestTypeDefault->isText())
                requestType = *facts.requestTypeDefault;
        }
    }

    if (facts.layout.elementNames.isEmpty())
        return false;
    // Copies (shared, not deep) so that nothing below depends on the cache.
    const SchemaLayout layout = facts.layout;
    const QString rootName = facts.rootName;
    const QString itemName = facts.itemName;
    const QString itemPath = facts.itemPath;
    const QString nameSpace = facts.nameSpace;
    SampleTexts samples;
    if (simValues)
        samples = sampleTexts(facts, HasValue(requestType) ? requestType.toString() : QString());

    // A field's value: its sample (expanded) or empty, then what the caller
    // gives a root field in its place.
    const auto valueOf = [&](const QStringList &fields, const QStringList &texts, qsizetype i, bool root) {
        QString value;
        if (simValues) {
            const QString &text = texts.at(i);
            if (!text.isEmpty())
                value = ExpandSimValue(Variant(text)).toString();
        }
        if (root && rootValue && *rootValue)
            (*rootValue)(fields.at(i), value);
        return value;
    };

    if (facts.writtenAsText) {
        XmlBuiltText text;
        const auto writeFields = [&](const QStringList &fields, const QList<QByteArray> &names,
                                     const QStringList &texts, bool root) {
            for (qsizetype i = 0; i < fields.size(); ++i)
                text.attribute(names.at(i), valueOf(fields, texts, i, root));
        };
        static const QByteArray xmlns = QByteArrayLiteral("xmlns");
        text.startElement(facts.rootNameUtf8);
        text.attribute(xmlns, nameSpace);
        writeFields(layout.fields.last(), facts.rootFieldsUtf8, samples.rootValues, true);
        if (facts.withItem) {
            text.endStartTag();
            text.startElement(facts.itemNameUtf8);
            writeFields(layout.fields.first(), facts.itemFieldsUtf8, samples.itemValues, false);
            text.endEmptyElement();
            text.endElement(facts.rootNameUtf8);
        } else {
            text.endEmptyElement();
        }
        doc.LoadBuilt(text);
        return true;
    }

    const auto addFields = [&](const QStringList &fields, const QStringList &texts, bool root) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            doc.AddAttr(fields.at(i), Variant(valueOf(fields, texts, i, root)));
    };

    doc.CreateXml(rootName);
    doc.SelectRootElement();
    // As SetSchemaName declares it: the cache holds the schema, its text was
    // found there.
    doc.AddAttr(QStringLiteral("xmlns"), nameSpace);
    addFields(layout.fields.last(), samples.rootValues, true);
    if (!itemName.isEmpty()) {
        doc.AddElement(itemName);
        doc.SelectItemList(itemPath);
        addFields(layout.fields.first(), samples.itemValues, false);
    }
    doc.SelectRootElement();
    return true;
}

// Adds the record's link fields after Date and Time.
void writeLinkDocument(const ActionRecord &record, XmlDocClass &doc, const QString &action)
{
    CreateLinkXml(doc, action);
    const LinkRow *row = findLinkRow(action);
    if (!row)
        return;
    doc.SelectRootElement();
    for (const QString &field : row->fields)
        doc.AddAttr(field, GetRecAttr(record, field));
}

// The root's fields from the record, and for each item element name the
// items of the record's list of that name, one element per item.
void writeActionDocument(const ActionRecord &record, XmlDocClass &doc, const QString &schemaName)
{
    if (!createActionDocument(schemaName, doc, false, nullptr))
        throw RaisedError(Parse_Schema, QString(),
                          QStringLiteral("Schema:") + quoted(schemaName) + QStringLiteral(" not exist or invalid"));
    const QString rootPath = QStringLiteral("/") + GetActionName(ActionValue(record));

    // The item level: the empty document has at most one item element.
    QString itemName;
    QList<ActionRecord> items;
    if (doc.SelectItemList(rootPath + QStringLiteral("/*"))) {
        itemName = doc.GetItemName(0);
        items = record.itemList(itemName).value_or(QList<ActionRecord>());
        for (qsizetype i = 1; i < items.size(); ++i) {
            doc.SelectItemList(rootPath + QStringLiteral("/") + itemName);
            doc.NodeClone(false);
            doc.SelectRootElement();
            doc.NodeAppend();
        }
    }

    const auto fill = [&](const ActionRecord *source, const QString &elementName) {
        const qint32 count = doc.AttrItemNum();
        for (qint32 a = 0; a < count; ++a) {
            const QString field = doc.GetAttrName(a);
            const Variant value = source ? GetRecAttr(*source, field) : Variant(QString());
            if (HasValue(value)) {
                doc.SetAttrNameVal(field, value);
            } else if (isRequired(doc, schemaName, elementName, field)) {
                throw RaisedError(Parse_InvAttrValue, QString(),
                                  QStringLiteral("ReqParam:") + quoted(field)
                                      + QStringLiteral(" is not set in ActionType:") + quoted(schemaName));
            }
        }
    };

    doc.SelectRootElement();
    fill(&record, doc.GetElementName());
    if (itemName.isEmpty())
        return;
    const QString itemPath = rootPath + QStringLiteral("/") + itemName;
    doc.SelectItemList(itemPath);
    const qint32 count = doc.GetItemCount();
    for (qint32 b = 0; b < count; ++b) {
        doc.SelectItemList(itemPath);
        doc.SelectItem(b);
        fill(items.isEmpty() ? nullptr : &items.at(b), itemName);
    }
}

// Removes empty attributes (every empty one of the same name with it) while
// the document packs them, and converts the other values from the
// character set.
void finishDocument(XmlDocClass &doc, const CharSetArg &charSet, qint32 codePage)
{
    // Each empty attribute takes every empty one of its name along, so in
    // the end no empty attribute is left: one removal serves them all.
    if (doc.PackEmptyAttr()) {
        doc.SelectRootElement();
        doc.RemoveItemSelection(QStringLiteral(".//@*[. = \"\"]"));
    }
    if (codePage == -1)
        return;
    doc.SelectRootElement();
    if (!doc.SelectItemList(QStringLiteral(".//@*")))
        return;
    const CharReplacement noReplacement;
    const qint32 count = doc.GetItemCount();
    for (qint32 position = 0; position < count; ++position) {
        const QString name = doc.GetItemName(position);
        if (keepsItsCharacters(name))
            continue;
        const QString value = doc.GetItemNumVal(position).toString();
        doc.SetItemNumVal(position,
                          Variant(convertValue(name, value, codePage, -1, noReplacement, charSet.utf8())));
    }
}

QString sourceLabel(const char *procedure)
{
    return QStringLiteral("XmlLogicModule/") + QLatin1String(procedure) + QLatin1Char('/');
}

RaisedError withOwnSource(const RaisedError &error, const char *procedure)
{
    // The errors raised here carry no source of their own: the project's
    // name stands for it.
    RaisedError labelled = error.source().isEmpty() ? RaisedError(error.number(), ProjectSource, error.description())
                                                    : error;
    return labelled.withSource(sourceLabel(procedure));
}

QString convertedForRecord(const QString &name, const Variant &value, const CharSetArg &charSet, qint32 codePage,
                           const CharReplacement &replacement)
{
    if (codePage == -1 || keepsItsCharacters(name))
        return value.toString();
    return convertValue(name, value.toString(), -1, codePage, replacement, charSet.utf8());
}

// The attributes of the current item into the record.
void readAttributes(XmlDocClass &doc, ActionRecord &target, const CharSetArg &charSet, qint32 codePage,
                    const CharReplacement &replacement)
{
    const qint32 count = doc.AttrItemNum();
    for (qint32 a = 0; a < count; ++a) {
        const QString name = doc.GetAttrName(a);
        SetRecAttr(target, name,
                   Variant(convertedForRecord(name, doc.GetAttrNumVal(a), charSet, codePage, replacement)));
    }
}

void readActionDocument(XmlDocClass &doc, ActionRecord &record, const CharSetArg &charSet)
{
    const qint32 codePage = charSet.codePage();
    const CharReplacement replacement = codePage == -1 ? CharReplacement() : charSet.replacement();
    const QString rootPath = QStringLiteral("/") + GetActionName(ActionValue(record));

    // The item element names in document order, each once.
    QStringList itemNames;
    QList<qint32> itemCounts;
    if (doc.SelectItemList(rootPath + QStringLiteral("/*"))) {
        const qint32 n = doc.GetItemCount();
        for (qint32 i = 0; i < n; ++i) {
            const QString name = doc.GetItemName(i);
            const qsizetype at = itemNames.indexOf(name);
            if (at < 0) {
                itemNames.append(name);
                itemCounts.append(1);
            } else {
                ++itemCounts[at];
            }
        }
    }

    doc.SelectRootElement();
    readAttributes(doc, record, charSet, codePage, replacement);

    for (qsizetype level = 0; level < itemNames.size(); ++level) {
        const QString &name = itemNames.at(level);
        if (!record.hasItemList(name))
            continue;
        const auto empty = ActionRecord::create(record.itemTypeOf(name));
        if (!empty)
            continue;
        QList<ActionRecord> items(itemCounts.at(level), *empty);
        const QString path = rootPath + QStringLiteral("/") + name;
        for (qint32 j = 0; j < itemCounts.at(level); ++j) {
            doc.SelectItemList(path);
            doc.SelectItem(j);
            readAttributes(doc, items[j], charSet, codePage, replacement);
        }
        record.setItemList(name, items);
    }
}

qint32 twoDigits(const QString &text, int position, bool zeroOk, qint32 fallback)
{
    const Variant part(text.mid(position, 2));
    return HasNumber(part, zeroOk) ? part.toString().toInt() : fallback;
}

QDateTime currentDateTime()
{
    const QDateTime now = EventLoop::current().now();
    return now.isValid() ? now : QDateTime::currentDateTime();
}

// The date or date-time that a value stands for, when it is one.
std::optional<QDateTime> dateTimeOf(const Variant &value)
{
    if (value.kind() == Variant::Kind::Date)
        return value.toDateTime();
    if (!value.isText())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const RegionalSettings &settings = RegionalSettings::current();
    const QStringList dateTimeFormats = {
        settings.shortDateFormat + QLatin1Char(' ') + settings.timeFormat,
        settings.shortDateFormat,
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd"),
    };
    for (const QString &format : dateTimeFormats) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    for (const QString &format : {settings.timeFormat, QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return QDateTime(QDate(1899, 12, 30), time);
    }
    return std::nullopt;
}

} // namespace

// ------------------------------------------------------------- CharSetArg

CharSetArg::CharSetArg(qint32 codePage, Utf8Decoder *utf8)
    : m_codePage(codePage)
    , m_utf8(utf8)
{
}

CharSetArg::CharSetArg(const QString &parsePath, Utf8Decoder *utf8)
    : m_isPath(true)
    , m_path(parsePath)
    , m_utf8(utf8)
{
}

CharSetArg::CharSetArg(const char *parsePath, Utf8Decoder *utf8)
    : CharSetArg(QString::fromUtf8(parsePath), utf8)
{
}

qint32 CharSetArg::codePage() const
{
    if (!m_isPath)
        return m_codePage;
    const QString text = ReadConf(m_path, QStringLiteral("ParseCharSet"), false).trimmed();
    bool ok = false;
    const qint32 number = text.toInt(&ok);
    if (!ok)
        throw RaisedError(Config_InvValue, QStringLiteral("CharSetArg/codePage/"),
                          QStringLiteral("ParseCharSet:") + quoted(text) + QStringLiteral(" is no code page in ")
                              + m_path);
    return number;
}

CharReplacement CharSetArg::replacement() const
{
    if (!m_isPath)
        return CharReplacement();
    return CharReplacement::parse(ReadConf(m_path, QStringLiteral("CharPlaceHolder_Def"), true));
}

// ------------------------------------------------------------- documents

bool CreateActionXml(const QString &schemaName, XmlDocClass &doc, bool simValues, Variant &requestType)
{
    return createActionDocument(schemaName, doc, simValues, &requestType);
}

bool CreateActionXml(const QString &schemaName, XmlDocClass &doc, bool simValues, Variant &requestType,
                     const ActionRootValue &rootValue)
{
    return createActionDocument(schemaName, doc, simValues, &requestType, &rootValue);
}

Variant ExpandSimValue(const Variant &value)
{
    if (!value.isText())
        return value;
    QString text = value.toString();
    if (text.contains(u"(Date)"))
        return Variant(text.replace(QStringLiteral("(Date)"), GetXmlDate()));
    if (text.contains(u"(Time)"))
        return Variant(text.replace(QStringLiteral("(Time)"), GetXmlTime()));
    if (text.contains(u"(SequenceNum)"))
        return Variant(text.replace(QStringLiteral("(SequenceNum)"), QString::number(nextSequenceNum())));
    return value;
}

void CreateLinkXml(XmlDocClass &doc, const QString &actionName)
{
    if (!findLinkRow(actionName))
        return;
    doc.CreateXml(actionName);
    doc.SelectRootElement();
    doc.AddAttr(QStringLiteral("Date"), Variant(GetXmlDate()));
    doc.AddAttr(QStringLiteral("Time"), Variant(GetXmlTime()));
}

// ------------------------------------------------------------ date, time

QString GetXmlDate()
{
    return GetDateYymmdd();
}

QString GetXmlTime()
{
    return GetTimeHhnnss();
}

Variant DateToXml(const Variant &value)
{
    const auto dateTime = dateTimeOf(value);
    if (!dateTime || !dateTime->isValid())
        return Variant();
    return Variant(dateTime->toString(QStringLiteral("yyMMdd")));
}

Variant TimeToXml(const Variant &value)
{
    const auto dateTime = dateTimeOf(value);
    if (!dateTime || !dateTime->isValid())
        return Variant();
    return Variant(dateTime->toString(QStringLiteral("HHmmss")));
}

QDateTime XmlToDateTime(const QString &date, const QString &time)
{
    const QDateTime now = currentDateTime();
    QString dateText = now.toString(QStringLiteral("yyMMdd"));
    if (!date.isEmpty() && date.size() <= 6)
        dateText.replace(6 - date.size(), date.size(), date);
    // Only a year of the text is expanded; today's year stays as it is.
    const qint32 year = date.size() == 6 ? twoDigits(dateText, 0, false, -1) : -1;
    const qint32 month = twoDigits(dateText, 2, false, now.date().month());
    const qint32 day = twoDigits(dateText, 4, false, now.date().day());
    const qint32 fullYear = year < 0 ? now.date().year() : ExpandTwoDigitYear(year);
    QDate built = QDate(fullYear, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!built.isValid())
        built = now.date();

    qint64 seconds = now.time().msecsSinceStartOfDay() / 1000;
    if (HasNumber(Variant(time), true)) {
        seconds = qint64(twoDigits(time, 0, true, 0)) * 3600 + qint64(twoDigits(time, 2, true, 0)) * 60
                  + twoDigits(time, 4, true, 0);
    }
    return AtTimeOfDay(built, seconds);
}

// ------------------------------------------------------------ records

Variant GetRecAttr(const ActionRecord &record, const QString &fieldName)
{
    return GetActionAttr(ActionValue(record), Variant(fieldName));
}

void SetRecAttr(ActionRecord &record, const QString &fieldName, const Variant &value)
{
    Variant copy = value;
    SetActionAttr(record, Variant(fieldName), copy);
}

QString GetRecSchemaName(const ActionRecord &record)
{
    // The letter after "Schema_" is the fifth of the type name ("Qor_In..."
    // or "Qor_Out...") or of the global record's ActionName.
    const QString &type = record.typeName();
    if (type.startsWith(u"Qor_O") || type.startsWith(u"Qor_I"))
        return GetActionName(ActionValue(record)) + QStringLiteral("Schema_") + type.at(4);
    if (type != GlobalActionType)
        return QString();
    const QString actionName = record.member(QStringLiteral("ActionName")).value_or(Variant()).toString();
    if (actionName.startsWith(ActionInPrefix) || actionName.startsWith(ActionOutPrefix))
        return GetActionName(ActionValue(record)) + QStringLiteral("Schema_") + actionName.at(4);
    if (actionName.startsWith(u"Link"))
        return actionName;
    return QString();
}

bool ActionTypeToXml(const ActionRecord &record, XmlDocClass &doc, const CharSetArg &charSet)
{
    try {
        const qint32 codePage = charSet.codePage();
        const QString schemaName = GetRecSchemaName(record);
        if (schemaName.startsWith(u"Link"))
            writeLinkDocument(record, doc, schemaName);
        else
            writeActionDocument(record, doc, schemaName);
        finishDocument(doc, charSet, codePage);
        doc.SelectRootElement();
        return true;
    } catch (const RaisedError &error) {
        throw withOwnSource(error, "ActionTypeToXml");
    }
}

bool XmlToActionType(XmlDocClass &doc, ActionRecord &record, const CharSetArg &charSet)
{
    try {
        doc.SelectRootElement();
        const QString rootName = doc.GetElementName();
        const QString docSchema = doc.SchemaName();
        const bool global = record.typeName() == GlobalActionType;
        if (global) {
            const QString prefix = docSchema.endsWith(u"_I")   ? ActionInPrefix
                                   : docSchema.endsWith(u"_O") ? ActionOutPrefix
                                                               : QString();
            record.setMember(QStringLiteral("ActionName"), Variant(prefix + rootName));
        }
        const QString schemaName = GetRecSchemaName(record);
        if (global && schemaName.startsWith(u"Link")) {
            const qint32 count = doc.AttrItemNum();
            for (qint32 a = 0; a < count; ++a)
                SetRecAttr(record, doc.GetAttrName(a), doc.GetAttrNumVal(a));
            return true;
        }
        if (rootName == u"Schema" && schemaName.isEmpty())
            return true;
        if (schemaName == u"ConfIrmsSchema_I") {
            SetRecAttr(record, QStringLiteral("UserID"), doc.GetAttrNameVal(QStringLiteral("UserID")));
            return true;
        }
        if (docSchema != schemaName)
            throw RaisedError(Parse_Schema, QString(),
                              QStringLiteral("Schema:") + quoted(docSchema)
                                  + QStringLiteral(" not matching with ActionType:") + quoted(record.typeName()));
        readActionDocument(doc, record, charSet);
        return true;
    } catch (const RaisedError &error) {
        throw withOwnSource(error, "XmlToActionType");
    }
}

// ------------------------------------------------------------ helpers

bool SchemaHasAttr(const XmlDocClass &doc, const QString &schemaName, const QString &fieldName)
{
    if (!HasValue(Variant(schemaName)) || !HasValue(Variant(fieldName)))
        return false;
    return doc.GetSchemaNameXml(schemaName).contains(fieldName);
}

Variant StripStar(const Variant &value)
{
    if (!HasValue(value))
        return value;
    QString text = value.toString().trimmed();
    if (text.startsWith(u'*'))
        text.remove(0, 1);
    return Variant(text);
}

bool HasRealValue(const Variant &value)
{
    return HasValue(value) && !value.toString().trimmed().startsWith(u'*');
}

} // namespace qor
