// The workstation library's action document: the program's XML document
// with the library's conventions. No member raises: every failure is
// reported to the connection's error object ("XmlDoc/<member>", Xml_Parse)
// and the member returns what it had so far. The text that Xml gives is pure
// ASCII (every other character a character reference), and control
// characters inside values travel coded as U+F8E0..U+F8FF.
#pragma once

#include "core/Variant.h"
#include "xml/XmlDocClass.h"

#include <QString>

#include <functional>

namespace qor::busi {

class BusiErrorClass;

class XmlDocClass
{
public:
    XmlDocClass() = default;
    XmlDocClass(const XmlDocClass &) = delete;
    XmlDocClass &operator=(const XmlDocClass &) = delete;

    // "N" writes no XML declaration. The error object is held, not owned.
    void Init(const QString &poXmlDecl, BusiErrorClass *poError);

    void SetSchemaName(const QString &psSchemaName);
    QString SchemaName() const;
    void SetNameSpace(const QString &psNameSpace);
    QString NameSpace() const;
    qint32 ElementItemNum() const;
    qint32 AttrItemNum() const;
    qint32 SchemaItemNum() const;
    bool NodeClone(bool pbWithChilds);
    bool NodeAppend();
    void SelectFirstItem();
    void SelectLastItem();
    void SelectNextItem();
    void SelectRootElement();
    void SelectItem(qint32 piItemNum);
    QString GetItemName(qint32 piItemNum) const;
    Variant GetItemNumVal(qint32 piItemNum) const;
    Variant GetItemNameVal(const QString &psItemName) const;
    bool SetItemNameVal(const QString &psItemName, const Variant &pvValue);
    qint32 GetItemType(qint32 piElementItemNum) const;
    qint32 GetItemCount() const;
    bool SelectItemList(const QString &psXPath);
    Variant GetAttrNameVal(const QString &psAttrName) const;
    Variant GetAttrNumVal(qint32 piAttrNum) const;
    Variant GetAttrName(qint32 piAttrNum) const;
    Variant GetElementVal() const;
    Variant GetElementName() const;
    QString GetElementXml() const;
    bool RemoveItemSelection(const QString &psXPath);
    void AddElement(const QString &psElementName, const Variant &pvElementValue);
    void SetAttrNameVal(const QString &psAttrName, const Variant &pvValue);
    void SetAttrNumVal(qint32 piAttrNum, const Variant &pvValue);
    void SetElementVal(const Variant &pvElementValue);
    void AddAttr(const QString &psAttrName, const Variant &pvValue);
    // Reason and line of the last parse or validation error ("<reason>
    // /Line:<n>"); a document that names a schema is checked again first.
    QString XmlError();
    QString Xml(bool pbFormat);
    void LoadXmlUrl(const QString &psXmlUrlDoc);
    void LoadXml(const QString &psXmlDoc);
    void CreateXml(const QString &psXmlName);
    void AddSchemaCache(const QString &psXmlSchema);
    QString GetSchemaItemXml(qint32 piSchemaItem) const;
    qint32 GetSchemaNum(const QString &psSchemaName) const;
    QString GetSchemaName(qint32 piSchemaNum) const;
    QString GetSchemaNameXml(const QString &psSchemaName) const;
    void ClearSchemaCache(const QString &psNameSpaceUri);

private:
    template <typename Result>
    Result guarded(const char *label, Result fallback, const std::function<Result()> &body) const;
    void guardedVoid(const char *label, const std::function<void()> &body) const;
    void report(const char *label, qint32 number, const QString &description) const;

    qor::XmlDocClass m_doc;
    BusiErrorClass *m_error = nullptr;
};

} // namespace qor::busi
