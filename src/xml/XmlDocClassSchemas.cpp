// XmlDocClass's schema cache: adding compiled schemas, reading their
// declarations, and the edits of a cached schema's text.
#include "xml/XmlDocClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "xml/XmlDocClassInternal.h"
#include "xml/XmlSourceText.h"
#include "xml/XmlTextCoding.h"
#include "xml/XmlWriter.h"

namespace qor {

using namespace xmldocclass;

qint32 XmlDocClass::AddSchemaCache(const QString &psXmlSchema, QString *ErrDesc)
{
    requireInit("AddSchemaCache");
    if (m_cache) {
        const auto known = compiledSchemaTexts().constFind(psXmlSchema);
        if (known != compiledSchemaTexts().constEnd()) {
            try {
                m_cache->add(known->nameSpace, known->schema, known->xml);
                return 0;
            } catch (const RaisedError &error) {
                return refuseSchema(RaisedError(Xml_Parse, source("AddSchemaCache/") + error.source(),
                                                QStringLiteral("Error:") + error.description()
                                                    + QStringLiteral(" / Schema-Doc:") + psXmlSchema),
                                    ErrDesc);
            }
        }
    }
    pugi::xml_document schemaDoc;
    const QByteArray text = psXmlSchema.toUtf8();
    const std::ptrdiff_t nul = CutOffset(text.constData(), std::size_t(text.size()));
    if (nul >= 0)
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          NulText + QStringLiteral("In Line:") + QString::number(lineAt(text.constData(), nul)));
    const pugi::xml_parse_result result =
        schemaDoc.load_buffer(text.constData(), std::size_t(text.size()), ParseOptions, pugi::encoding_utf8);
    const pugi::xml_node root = schemaDoc.document_element();
    if (!result || !root)
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          QString::fromLatin1(result.description()) + QStringLiteral("\r\nIn Line:")
                              + QString::number(lineAt(text.constData(), result.offset)));
    // The schema is compiled and written by walks that recurse per level.
    if (const pugi::xml_node deep = tooDeep(schemaDoc))
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          tooDeepText() + QStringLiteral("In Line:")
                              + QString::number(lineAt(text.constData(), deep.offset_debug())));
    if (const pugi::xml_node stray = strayText(schemaDoc))
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          StrayText + QStringLiteral("In Line:")
                              + QString::number(lineAt(text.constData(), stray.offset_debug())));
    RaisedError failure(0, QString(), QString());
    const pugi::xml_attribute name = root.attribute("name");
    if (!name) {
        failure = RaisedError(Xml_Parse, source("AddSchemaCache"),
                              QStringLiteral("Error: the Schema must include a name-attribute:") + psXmlSchema);
    } else {
        try {
            if (!m_cache)
                raiseNothing("AddSchemaCache", QStringLiteral("The document has no schema cache"));
            const QString nameSpace = QLatin1String(SchemaNamespacePrefix) + FromUtf8(name.value());
            const QString xml = FromUtf8(serialise(schemaDoc, XmlWriter::Layout::AsStored, false));
            m_cache->add(nameSpace, root, xml);
            QHash<QString, CompiledSchemaText> &texts = compiledSchemaTexts();
            if (texts.size() >= MaxCompiledSchemaTexts)
                texts.clear();
            texts.insert(psXmlSchema, {nameSpace, m_cache->at(m_cache->indexOf(nameSpace)).schema, xml});
            return 0;
        } catch (const RaisedError &error) {
            failure = RaisedError(Xml_Parse, source("AddSchemaCache/") + error.source(),
                                  QStringLiteral("Error:") + error.description() + QStringLiteral(" / Schema-Doc:")
                                      + psXmlSchema);
        }
    }
    return refuseSchema(failure, ErrDesc);
}

qint32 XmlDocClass::refuseSchema(const RaisedError &failure, QString *ErrDesc)
{
    if (ErrDesc)
        *ErrDesc = failure.description();
    constexpr int OkOnlyExclamation = 48;
    UserPrompt::current().messageBox(failure.description(), OkOnlyExclamation, QStringLiteral("Qor5"));
    return failure.number();
}

void XmlDocClass::SetSchemaCache(std::shared_ptr<XmlSchemaCache> Cache)
{
    requireInit("SchemaCache");
    m_cache = std::move(Cache);
}

QString XmlDocClass::GetSchemaItemXml(qint32 piSchemaItem) const
{
    requireInit("GetSchemaItemXml");
    if (!m_cache || piSchemaItem >= m_cache->count())
        return QString();
    return m_cache->at(piSchemaItem).xml;
}

qint32 XmlDocClass::GetSchemaNum(const QString &psSchemaName) const
{
    requireInit("GetSchemaNum");
    if (psSchemaName.isEmpty() || !m_cache)
        return -1;
    return m_cache->indexOfSchema(psSchemaName);
}

QString XmlDocClass::GetSchemaName(qint32 piSchemaNum) const
{
    requireInit("GetSchemaName");
    if (!m_cache)
        raiseNothing("GetSchemaName", QStringLiteral("The document has no schema cache"));
    return m_cache->at(piSchemaNum).name();
}

QString XmlDocClass::GetSchemaNameXml(const QString &psSchemaName) const
{
    const qint32 number = GetSchemaNum(psSchemaName);
    return number < 0 ? QString() : m_cache->at(number).xml;
}

// The properties of an attribute or element declaration; found is false
// when the schema number is outside the cache (the getters give False).
std::vector<XdrSchema::Property> XmlDocClass::schemaProperties(qint32 schemaItem, const QString &attrName,
                                                               QString &elementName, bool attribute,
                                                               bool &found) const
{
    found = false;
    if (!m_initialised || !m_cache || schemaItem < 0 || schemaItem >= m_cache->count())
        return {};
    const XmlSchemaCache::Entry &entry = m_cache->at(schemaItem);
    if (elementName.isEmpty()) {
        const QString name = entry.name();
        if (name.size() < 8)
            return {};
        elementName = name.left(name.size() - 8);
    }
    found = true;
    const XdrSchema::ElementType *type = entry.schema->elementType(utf8(elementName));
    if (!type)
        return {};
    if (!attribute)
        return type->properties;
    const XdrSchema::AttributeType *decl = type->attributeType(utf8(attrName));
    return decl ? decl->properties : std::vector<XdrSchema::Property>();
}

Variant XmlDocClass::GetSchemaItemAttrModel(qint32 piSchemaItem, const QString &psAttrName, QString &psElementName,
                                            const Variant &psContentModelName) const
{
    bool found = false;
    const auto properties = schemaProperties(piSchemaItem, psAttrName, psElementName, true, found);
    if (!found)
        return Variant(false);
    const std::string wanted = utf8(psContentModelName.toString());
    for (const XdrSchema::Property &property : properties) {
        if (property.name == wanted)
            return Variant(FromUtf8(property.value));
    }
    return Variant::null();
}

Variant XmlDocClass::GetSchemaNameAttrModel(const QString &psSchemaName, const QString &psAttrName,
                                            QString &psElementName, const Variant &psContentModelName) const
{
    const qint32 number = m_initialised ? GetSchemaNum(psSchemaName) : -1;
    if (number < 0)
        return Variant(false);
    return GetSchemaItemAttrModel(number, psAttrName, psElementName, psContentModelName);
}

Variant XmlDocClass::GetSchemaItemElementModel(qint32 piSchemaItem, QString &psElementName,
                                               const Variant &psContentModelName) const
{
    bool found = false;
    const auto properties = schemaProperties(piSchemaItem, QString(), psElementName, false, found);
    if (!found)
        return Variant(false);
    const std::string wanted = utf8(psContentModelName.toString());
    for (const XdrSchema::Property &property : properties) {
        if (property.name == wanted)
            return Variant(FromUtf8(property.value));
    }
    return Variant(QString());
}

Variant XmlDocClass::GetSchemaNameElementModel(const QString &psSchemaName, QString &psElementName,
                                               const Variant &psContentModelName) const
{
    const qint32 number = m_initialised ? GetSchemaNum(psSchemaName) : -1;
    if (number < 0)
        return Variant(false);
    return GetSchemaItemElementModel(number, psElementName, psContentModelName);
}

namespace {
QString elementTypePath(const QString &elementName)
{
    return QStringLiteral("./Schema/ElementType[@name=\"%1\"]").arg(elementName);
}
} // namespace

// The schema edits work on the schema text in this document: loaded from
// the cache, changed, and put back (a rejected text has shown its message).
bool XmlDocClass::loadCachedSchema(const QString &schemaName)
{
    const QString schemaXml = GetSchemaNameXml(schemaName);
    if (!HasValue(Variant(schemaXml)))
        return false;
    LoadXml(schemaXml);
    return true;
}

void XmlDocClass::storeEditedSchema()
{
    QString scratch;
    AddSchemaCache(Xml(true, true), &scratch);
}

bool XmlDocClass::SetSchemaNameAttrModel(const QString &psSchemaName, const QString &psAttrName,
                                         const Variant &psDefaultAttrModel, const Variant &psRequiredAttrModel)
{
    if (!loadCachedSchema(psSchemaName) || !Xml(true, true).contains(psAttrName))
        return false;
    const QString element = psSchemaName.left(psSchemaName.size() - 8);
    if (!SelectItemList(elementTypePath(element) + QStringLiteral("/AttributeType[@name=\"%1\"]").arg(psAttrName)))
        return false;
    if (!psDefaultAttrModel.isNull())
        AddAttr(QStringLiteral("default"), psDefaultAttrModel);
    if (!psRequiredAttrModel.isNull())
        AddAttr(QStringLiteral("required"), psRequiredAttrModel);
    storeEditedSchema();
    return true;
}

bool XmlDocClass::SetSchemaNameElementModel(const QString &psSchemaName, const QString &psModelAttr,
                                            const QString &psContentAttr)
{
    if (!loadCachedSchema(psSchemaName))
        return false;
    const QString element = psSchemaName.left(psSchemaName.size() - 8);
    if (!SelectItemList(elementTypePath(element)))
        return false;
    if (!psModelAttr.isEmpty())
        AddAttr(QStringLiteral("model"), psModelAttr);
    if (!psContentAttr.isEmpty())
        AddAttr(QStringLiteral("content"), psContentAttr);
    storeEditedSchema();
    return true;
}

void XmlDocClass::ClearSchemaCache(const QString &psNameSpaceUri)
{
    if (!m_cache)
        return;
    if (psNameSpaceUri.isEmpty())
        m_cache->clear();
    else
        m_cache->remove(psNameSpaceUri);
}

bool XmlDocClass::AddAttrDefInSchemaXml(const QString &psAttrName, QString &psElementName,
                                        const Variant &psDefaultAttrModel, const Variant &psRequiredAttrModel)
{
    if (!SelectItemList(QStringLiteral("./Schema/ElementType")))
        return false;
    if (!HasValue(Variant(psElementName)))
        psElementName = GetAttrNameVal(QStringLiteral("name")).toString();
    const QString path = elementTypePath(psElementName);
    if (!SelectItemList(path))
        return false;
    if (SelectItemList(path + QStringLiteral("/AttributeType[@name=\"%1\"]").arg(psAttrName)))
        return false;
    AddElement(QStringLiteral("AttributeType"));
    SelectItemList(path + QStringLiteral("/*"));
    SelectLastItem();
    AddAttr(QStringLiteral("name"), psAttrName);
    if (HasValue(psDefaultAttrModel))
        AddAttr(QStringLiteral("default"), psDefaultAttrModel);
    if (HasValue(psRequiredAttrModel))
        AddAttr(QStringLiteral("required"), psRequiredAttrModel);
    SelectItemList(path);
    AddElement(QStringLiteral("attribute"));
    SelectItemList(path + QStringLiteral("/*"));
    SelectLastItem();
    AddAttr(QStringLiteral("type"), psAttrName);
    return true;
}

} // namespace qor
