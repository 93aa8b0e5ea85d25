// One XML document with the working state that the record code needs around
// it: the current item (the element that the attribute and element members
// act on), the item list (the nodes that the last query selected), the root
// element, a kept node for later insertion and the schema cache against
// which the document is validated whenever it is loaded. Every action, link
// record, schema text and the configuration travel in one.
//
// Attribute values are stored with the control characters U+0000..U+001F
// coded as U+F8E0..U+F8FF; the attribute and item members code what they
// write and decode what they read. Element values and the document text are
// taken as they stand.
//
// Members that fail raise RaisedError; the use of a current item, root
// element or item list that does not exist raises System_ObjNothing.
// Instances belong to one thread; a shared schema cache to that same thread.
#pragma once

#include "core/RaisedError.h"
#include "core/Variant.h"
#include "xml/XmlBuiltText.h"
#include "xml/XmlSchemaCache.h"
#include "xml/XmlTextCoding.h"
#include "xml/XslPattern.h"

#include <pugixml.hpp>

#include <QHash>
#include <QMultiHash>
#include <QString>

#include <memory>
#include <vector>

namespace qor {

// A copy of an element taken out of a document (NodeGet). It owns the copy,
// so it stays valid whatever becomes of the document it came from, and it
// can be appended to any document (NodeAppend).
class XmlNode
{
public:
    XmlNode() = default;
    bool isNull() const { return !m_node; }
    QString name() const;
    // The copy's XML text, as it stands.
    QString xml() const;

private:
    friend class XmlDocClass;
    std::shared_ptr<pugi::xml_document> m_owner;
    pugi::xml_node m_node;
};

class XmlDocClass
{
public:
    // Node kinds of GetItemType: the DOM's node type numbers.
    enum NodeType { ElementNode = 1, AttributeNode = 2, TextNode = 3, CDataNode = 4, PINode = 7, CommentNode = 8 };
    // The parse error code of a resource (file, named schema) not found.
    static constexpr qint32 ResourceNotFound = qint32(0x800C0006u);

    XmlDocClass();
    ~XmlDocClass();
    XmlDocClass(const XmlDocClass &) = delete;
    XmlDocClass &operator=(const XmlDocClass &) = delete;

    // Creates the document and a schema cache of its own. "N" (exactly)
    // writes no XML declaration, any other text "<?xml version="1.0"?>".
    bool Init(const QString &psXmlDecl, bool pbPackEmptyAttr);

    // Declares the cached schema of that name on the current item (xmlns
    // "x-schema:" + name); a name that the cache lacks changes nothing.
    void SetSchemaName(const QString &psSchemaName);
    // The schema that the root element names, without "x-schema:"; empty
    // for none.
    QString SchemaName() const;
    // Adds "xmlns" + suffix (empty, or ":" + prefix) to the current item.
    void SetNameSpace(const QString &psNameSpaceSuffx, const QString &psNameSpace);
    // The root element's "xmlns" + suffix; empty when absent.
    QString NameSpace(const QString &psNameSpaceSuffx) const;

    qint32 ElementItemNum() const;  // items in the item list
    qint32 AttrItemNum() const;     // attributes of the current item
    qint32 SchemaItemNum() const;   // schemas in the cache; 0 without one
    bool PackEmptyAttr() const { return m_packEmptyAttr; }
    // Counts the changes of the document's content (never goes back), so a
    // reader may keep what it read until the number moves.
    quint64 revision() const { return m_revision; }
    // Keeps the results of plain element paths (no predicate, wildcard or
    // attribute) until an element is added or removed: for a large document
    // that is read far more often than its elements change.
    void setKeepsSelections(bool keeps) { m_keepsSelections = keeps; }

    // Keeps a copy of the current item (with its descendants or with its
    // attributes only).
    void NodeClone(bool pbWithChilds);
    // Appends the kept node as the last child of the current item. The first
    // append inserts the copy, a second one moves that same node.
    void NodeAppend();
    // Appends a node taken from any document as the last child of the
    // current item; a null node appends the kept node.
    void NodeAppend(const XmlNode &poNode);
    // A new copy of the current item, as NodeClone makes it.
    XmlNode NodeGet(bool pbWithChilds) const;

    void SelectFirstItem();
    void SelectLastItem();
    bool SelectNextItem();
    // Root element, item list (the root alone) and current item anew.
    void SelectRootElement();
    void SelectItem(qint32 piItemNum);
    QString GetItemName(qint32 piItemNum) const;
    QString GetItemPath(qint32 piItemNum) const;
    Variant GetItemNumVal(qint32 piItemNum) const;
    Variant GetItemNameVal(const QString &psItemName) const;
    bool SetItemNameVal(const QString &psItemName, const Variant &pvValue);
    bool SetItemNumVal(qint32 piItemNum, const Variant &pvValue);
    qint32 GetItemType(qint32 piElementItemNum) const;
    qint32 GetItemCount() const;
    // Runs the query into the item list; true when it selected a node. A
    // query that selects nothing, or that fails, keeps the previous list.
    bool SelectItemList(const QString &psXPath);
    // SelectItemList("//*") without a query: every element of the document
    // in document order, in one walk of the tree.
    bool SelectElementList();

    // The current item's attribute: null when absent, empty with no current
    // item.
    Variant GetAttrNameVal(const QString &psAttrName) const;
    QString GetAttrNameValueAsString(const QString &psAttribute, const QString &psDefault) const;
    Variant GetAttrNumVal(qint32 piAttrNum) const;
    QString GetAttrName(qint32 piAttrNum) const;
    // Calls f(name, value) for each attribute of the current item, in
    // order and in one pass: the name as stored (UTF-8), the value as
    // GetAttrNumVal reads it. f must not change the document.
    template <typename F> void ForEachAttr(F &&f) const
    {
        for (pugi::xml_attribute attr = currentItem("ForEachAttr").first_attribute(); attr;
             attr = attr.next_attribute())
            f(attr.name(), FromCodedUtf8(attr.value()));
    }
    // Where a name stands in the document: as the name of an attribute of
    // some element, only inside text (element text, CDATA, comments), or
    // nowhere.
    enum class NameUse { Nowhere, InText, AsAttribute };
    NameUse FindName(const QString &psName) const;
    Variant GetElementVal() const;
    QString GetElementName() const;
    QString GetElementXml() const;
    bool RemoveItemSelection(const QString &psXPath);
    void AddElement(const QString &psElementName, const Variant &pvElementValue = Variant());
    void SetAttrNameVal(const QString &psAttrName, const Variant &pvValue);
    void SetAttrNumVal(qint32 piAttrNum, const Variant &pvValue);
    void SetElementVal(const Variant &pvElementValue);
    void AddAttr(const QString &psAttrName, const Variant &pvValue);
    // AddAttr without looking for an attribute of that name first: for a
    // writer that knows the current item has none (a new element, names
    // distinct); a second attribute of one name would spoil the document.
    void AppendAttr(const QString &psAttrName, const Variant &pvValue);

    // The last parse or validation error ("<reason>In Line:<n>"), empty for
    // none. A document that names a schema is validated again first; when
    // that fails the document is empty afterwards.
    QString XmlError();
    // The document passed the schema it names and neither it nor its cache
    // has changed since: a check now would pass without a look.
    bool IsCheckedUnchanged() const { return stillValid(); }
    // The document as text: pbFormat True indented, False on one line
    // without CR LF and TAB, empty as stored; pbConvUniCode True writes
    // every character above 127 as a character reference.
    QString Xml(const Variant &pbFormat = true, const Variant &pbConvUniCode = true) const;
    // True when the document has no root element (Xml gives empty text):
    // told without writing the document out.
    bool IsEmpty() const;
    void LoadXmlUrl(const QString &psXmlUrlDoc);
    void SaveXmlUrl(const QString &psXmlUrlDoc) const;
    void LoadXml(const QString &psXmlDoc);
    // A new document with the empty root element of that name; an empty
    // name changes nothing.
    void CreateXml(const QString &psXmlName);
    // A new document from the text of its root element (behind the
    // document's declaration), as CreateXml and the attribute and element
    // members would have left it: not validated until XmlError is asked.
    // Raises Xml_Parse for a text that does not parse.
    void LoadBuilt(const XmlBuiltText &poText);
    // Whether the name may stand in a tag as AddAttr, AppendAttr and
    // AddElement take it; CheckName raises their error for one that may not.
    static bool IsXmlName(const QString &psName);
    static void CheckName(const QString &psName, const char *member);

    // Adds an XDR schema under "x-schema:" + its name; 0, or Xml_Parse with
    // the description in ErrDesc (also shown to the user).
    qint32 AddSchemaCache(const QString &psXmlSchema, QString *ErrDesc = nullptr);
    void SetSchemaCache(std::shared_ptr<XmlSchemaCache> Cache);
    std::shared_ptr<XmlSchemaCache> SchemaCache() const { return m_cache; }
    QString GetSchemaItemXml(qint32 piSchemaItem) const;
    qint32 GetSchemaNum(const QString &psSchemaName) const;
    QString GetSchemaName(qint32 piSchemaNum) const;
    QString GetSchemaNameXml(const QString &psSchemaName) const;
    // A property (such as "required" or "default") of the AttributeType
    // psAttrName inside the ElementType psElementName (empty: the schema's
    // element, written back): null when not declared, False on failure.
    Variant GetSchemaItemAttrModel(qint32 piSchemaItem, const QString &psAttrName, QString &psElementName,
                                   const Variant &psContentModelName) const;
    Variant GetSchemaNameAttrModel(const QString &psSchemaName, const QString &psAttrName, QString &psElementName,
                                   const Variant &psContentModelName) const;
    bool SetSchemaNameAttrModel(const QString &psSchemaName, const QString &psAttrName,
                                const Variant &psDefaultAttrModel, const Variant &psRequiredAttrModel);
    // A property (such as "model" or "content") of the ElementType: empty
    // text when not declared, False on failure.
    Variant GetSchemaItemElementModel(qint32 piSchemaItem, QString &psElementName,
                                      const Variant &psContentModelName) const;
    Variant GetSchemaNameElementModel(const QString &psSchemaName, QString &psElementName,
                                      const Variant &psContentModelName) const;
    bool SetSchemaNameElementModel(const QString &psSchemaName, const QString &psModelAttr,
                                   const QString &psContentAttr);
    // Removes the schema under that namespace name ("x-schema:" included),
    // or every schema for an empty name.
    void ClearSchemaCache(const QString &psNameSpaceUri);
    // Adds an attribute declaration to the XDR schema text that this
    // document holds; false when the ElementType is missing or already
    // declares the attribute.
    bool AddAttrDefInSchemaXml(const QString &psAttrName, QString &psElementName, const Variant &psDefaultAttrModel,
                               const Variant &psRequiredAttrModel);

private:
    struct ParseError
    {
        qint32 code = 0;
        QString reason;
        int line = 0;
    };
    struct ItemList
    {
        bool exists = false;
        std::vector<XmlItem> items;
        int cursor = 0;
    };

    void requireInit(const char *member) const;
    pugi::xml_node currentItem(const char *member) const;
    void noteChange(bool structure);
    void noteElementAdded(pugi::xml_node parent, const QString &name);
    void forgetKeptSelections();
    void dropKeptSelection(const QString &path);
    std::vector<XmlItem> selectCached(const QString &psXPath);
    const ItemList &itemList(const char *member) const;
    const XmlItem *itemAt(qint32 index, const char *member) const;
    pugi::xml_attribute findAttribute(pugi::xml_node element, const QString &name) const;
    pugi::xml_attribute findAttribute(pugi::xml_node element, Utf8Buffer &buffer, const QString &name) const;
    void moveTo(int index, const char *member);
    void setItemValue(const XmlItem &item, const Variant &value);
    void setAttribute(const QString &name, const Variant &value, const char *member);
    void replaceContent(pugi::xml_node element, const QString &text);
    void forgetNodesWithin(pugi::xml_node subtree, bool includingSelf);
    void forgetSelection();
    void loadBuffer(const char *data, std::size_t size, const char *member);
    // A failed load: the document empty, the error kept for XmlError and
    // raised.
    [[noreturn]] void refuseLoad(const ParseError &error, const char *member);
    void validateLoaded(const char *buffer);
    void noteValid(std::shared_ptr<const XdrSchema> schema, const char *nameSpace);
    bool stillValid() const;
    bool copyAndCheck(const XmlDocClass &source, bool &sameTree);
    QString errorText() const;
    bool loadCachedSchema(const QString &schemaName);
    qint32 refuseSchema(const RaisedError &failure, QString *ErrDesc);
    void storeEditedSchema();
    std::vector<XdrSchema::Property> schemaProperties(qint32 schemaItem, const QString &attrName,
                                                      QString &elementName, bool attribute, bool &found) const;

    bool m_initialised = false;
    QString m_xmlDecl;
    bool m_packEmptyAttr = true;
    pugi::xml_document m_doc;
    quint64 m_revision = 0;
    quint64 m_structure = 0; // counts added and removed nodes only
    static constexpr qsizetype MaxKeptSelections = 20000;
    QHash<QString, std::vector<XmlItem>> m_selections;
    QMultiHash<const void *, QString> m_selectionsByParent; // kept paths "<parent>/<name>" by parent node
    QMultiHash<QString, QString> m_descendantSelections;     // kept paths "...//<name>" by name
    QMultiHash<QString, QString> m_childSelections;          // kept paths by their kept parent path
    quint64 m_selectionsAt = ~quint64(0);
    bool m_keepsSelections = false;
    ItemList m_list;
    pugi::xml_node m_root;
    pugi::xml_node m_current;
    std::unique_ptr<pugi::xml_document> m_keptCopy; // holds the kept node until it is appended
    pugi::xml_node m_kept;
    std::shared_ptr<XmlSchemaCache> m_cache;
    ParseError m_parseError;
    // The schema the document passed at revision m_validAt: a document that
    // has not changed since passes it again without a second walk (a record
    // is checked when it is built or loaded and again by its reader).
    std::shared_ptr<const XdrSchema> m_validSchema;
    quint64 m_validAt = 0;
    // The cache (and its generation) that held m_validSchema under the
    // document's schema name then, and whether that name was not empty.
    const XmlSchemaCache *m_validCache = nullptr;
    quint64 m_validGeneration = 0;
    bool m_validNamed = false;
};

} // namespace qor
