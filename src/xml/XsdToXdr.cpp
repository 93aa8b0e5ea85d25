// XSD to XDR conversion of action schemas.
#include "xml/XsdToXdr.h"

#include "core/ValueTests.h"
#include "xml/XdrSchema.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

// Reads the schema element of an action's XSD with path queries and builds an XDR tree beside it,
// in a second XmlDocClass. Both documents are worked through a current selection: a Select call
// moves it, and the calls that follow read or extend what it points at, so their order matters.
// The item list's ElementType is added first, the action's second, and the reference to the item
// type goes into whichever stands last.
const QString ItemPath = QStringLiteral("./schema/element/complexType/sequence/element");
const QString ItemAttrPath = QStringLiteral("./schema/element/complexType/sequence/element/complexType/attribute");
const QString ActionAttrPath = QStringLiteral("./schema/element/complexType/attribute");
const QString ElementTypePath = QStringLiteral("./Schema/ElementType");
// "Schema_O" or "Schema_I" closes every schema name.
constexpr int SchemaSuffixLength = 8;

// Adds an ElementType (name, model closed) as the last child of Schema.
void addElementType(XmlDocClass &xdr, const QString &name)
{
    xdr.SelectRootElement();
    xdr.AddElement(QStringLiteral("ElementType"));
    xdr.SelectItemList(ElementTypePath);
    xdr.SelectLastItem();
    xdr.AddAttr(QStringLiteral("name"), name);
    xdr.AddAttr(QStringLiteral("model"), QStringLiteral("closed"));
}

// One attribute definition for each XSD attribute that the path selects.
void addAttributeDefs(XmlDocClass &xsd, const QString &path, XmlDocClass &xdr, const QString &elementName)
{
    if (!xsd.SelectItemList(path))
        return;
    const int count = xsd.GetItemCount();
    for (int i = 0; i < count; ++i) {
        xsd.SelectItem(i);
        const QString name = xsd.GetAttrNameVal(QStringLiteral("name")).toString();
        const QString defaultValue = xsd.GetAttrNameVal(QStringLiteral("default")).toString();
        // A substring test: a use value that merely contains "required" counts too; without it the
        // definition gets empty text.
        const bool required = xsd.GetAttrNameVal(QStringLiteral("use")).toString().contains(QLatin1String("required"));
        QString element = elementName;
        xdr.AddAttrDefInSchemaXml(name, element, defaultValue, required ? QStringLiteral("yes") : QString());
    }
}

} // namespace

QString XsdToXdr(XmlDocClass &xsd)
{
    try {
        xsd.SelectRootElement();
        if (xsd.GetElementName() != QLatin1String("schema"))
            return QString();

        XmlDocClass xdr;
        xdr.Init(QStringLiteral("N"), true);
        xdr.CreateXml(QStringLiteral("Schema"));
        const QString targetNamespace = xsd.GetAttrNameVal(QStringLiteral("targetNamespace")).toString();
        // The suffix is cut by length alone: "ABCSchema_O" has 11 characters and leaves "ABC". A
        // shorter name than the suffix ends the conversion with empty text.
        if (targetNamespace.size() < SchemaSuffixLength)
            return QString();
        const QString actionName = targetNamespace.left(targetNamespace.size() - SchemaSuffixLength);
        xdr.AddAttr(QStringLiteral("name"), targetNamespace);
        xdr.SetNameSpace(QString(), QString::fromLatin1(XdrSchemaNamespace));

        QString itemName;
        QString maxOccurs;
        if (xsd.SelectItemList(ItemPath)) {
            // The name and maxOccurs are read before addAttributeDefs, which selects another list
            // in the same XSD.
            itemName = xsd.GetAttrNameVal(QStringLiteral("name")).toString();
            const Variant occurs = xsd.GetAttrNameVal(QStringLiteral("maxOccurs"));
            // A value that is no number, such as "unbounded", becomes "*".
            maxOccurs = HasNumber(occurs, true) ? occurs.toString() : QStringLiteral("*");
            addElementType(xdr, itemName);
            addAttributeDefs(xsd, ItemAttrPath, xdr, itemName);
        }
        if (xsd.SelectItemList(ActionAttrPath)) {
            addElementType(xdr, actionName);
            addAttributeDefs(xsd, ActionAttrPath, xdr, actionName);
        }
        // itemName is still empty when the XSD has no item list, and then no reference is written.
        if (HasValue(Variant(itemName))) {
            xdr.SelectItemList(ElementTypePath);
            xdr.SelectLastItem();
            xdr.AddElement(QStringLiteral("element"));
            xdr.SelectItemList(ElementTypePath + QStringLiteral("/element"));
            xdr.SelectLastItem();
            xdr.AddAttr(QStringLiteral("type"), itemName);
            xdr.AddAttr(QStringLiteral("maxOccurs"), maxOccurs);
        }
        return xdr.Xml(true, true);
    } catch (...) {
        // A failure anywhere above gives the caller the same empty text as a document that is no
        // schema.
        return QString();
    }
}

} // namespace qor
