// The workstation library's action document over the program's document.
#include "qorbusi/XmlDocClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "qorbusi/BusiErrorClass.h"
#include "xml/XmlTextCoding.h"

#include <exception>

namespace qor::busi {

namespace {
// Forwards document calls to m_doc and keeps failures from reaching the caller. Except for Init,
// SchemaName and ClearSchemaCache, the public members run their work inside guarded, which records
// a thrown error with the object given to Init and returns a fallback value. Init therefore comes
// first. A document that cannot be loaded is shown to the user in a message box instead of being
// recorded.
const QString SchemaPrefix = QStringLiteral("x-schema:");
const QString BoxTitle = QStringLiteral("QorBusi");
constexpr int ExclamationBox = 48;
} // namespace

// The recorded code is Xml_Parse for every kind of failure; the original number survives only in
// the text from SystemErrText. The label makes the source, for example "XmlDoc/AddAttr". Without
// an error object the failure is dropped.
void XmlDocClass::report(const char *label, qint32 number, const QString &description) const
{
    if (m_error)
        m_error->SetError(Xml_Parse, QStringLiteral("XmlDoc/") + QLatin1String(label),
                          SystemErrText(number, description));
}

// Runs the body once and returns its result, or the fallback if it throws. A RaisedError keeps its
// number, while another standard exception is reported as Err_Global. Nothing is rolled back: what
// the body changed before it threw stays changed. The fallback often equals a valid result, such
// as 0 for a count, so only the error object shows the difference.
template <typename Result>
Result XmlDocClass::guarded(const char *label, Result fallback, const std::function<Result()> &body) const
{
    try {
        return body();
    } catch (const RaisedError &error) {
        report(label, error.number(), error.description());
    } catch (const std::exception &error) {
        report(label, Err_Global, QString::fromLocal8Bit(error.what()));
    }
    return fallback;
}

void XmlDocClass::guardedVoid(const char *label, const std::function<void()> &body) const
{
    // The bool is a dummy, since guarded needs a result to return.
    guarded<bool>(label, false, [&] {
        body();
        return true;
    });
}

void XmlDocClass::Init(const QString &poXmlDecl, BusiErrorClass *poError)
{
    // Empty attributes are kept: an action built from its schema carries
    // every attribute, set or not.
    m_doc.Init(poXmlDecl, false);
    m_error = poError;
}

// The name is written as a namespace, so "Order" becomes xmlns="x-schema:Order". An empty name or
// one the document has no schema for is ignored without an error.
void XmlDocClass::SetSchemaName(const QString &psSchemaName)
{
    guardedVoid("LetSchemaName", [&] {
        if (!psSchemaName.isEmpty() && m_doc.GetSchemaNum(psSchemaName) >= 0)
            m_doc.AddAttr(QStringLiteral("xmlns"), SchemaPrefix + psSchemaName);
    });
}

QString XmlDocClass::SchemaName() const
{
    // Any failure gives the empty text and, unlike in the guarded members, is not recorded.
    try {
        return m_doc.SchemaName();
    } catch (...) {
        return QString();
    }
}

// Unlike SetSchemaName, this writes the text as it is, without the prefix and without looking for
// a schema.
void XmlDocClass::SetNameSpace(const QString &psNameSpace)
{
    guardedVoid("LetNameSpace", [&] {
        if (!psNameSpace.isEmpty())
            m_doc.AddAttr(QStringLiteral("xmlns"), psNameSpace);
    });
}

QString XmlDocClass::NameSpace() const
{
    return guarded<QString>("GetNameSpace", QString(), [&] { return m_doc.NameSpace(QString()); });
}

qint32 XmlDocClass::ElementItemNum() const
{
    return guarded<qint32>("GetElementItemNum", 0, [&] { return m_doc.ElementItemNum(); });
}

qint32 XmlDocClass::AttrItemNum() const
{
    return guarded<qint32>("GetAttrItemNum", 0, [&] { return m_doc.AttrItemNum(); });
}

qint32 XmlDocClass::SchemaItemNum() const
{
    return guarded<qint32>("GetSchemaItemNum", 0, [&] { return m_doc.SchemaItemNum(); });
}

// True only says that nothing was thrown; the document's own call gives no result here.
bool XmlDocClass::NodeClone(bool pbWithChilds)
{
    return guarded<bool>("NodeClone", false, [&] {
        m_doc.NodeClone(pbWithChilds);
        return true;
    });
}

bool XmlDocClass::NodeAppend()
{
    return guarded<bool>("NodeAppend", false, [&] {
        m_doc.NodeAppend();
        return true;
    });
}

void XmlDocClass::SelectFirstItem()
{
    guardedVoid("SelectFirstItem", [&] { m_doc.SelectFirstItem(); });
}
void XmlDocClass::SelectLastItem()
{
    guardedVoid("SelectLastItem", [&] { m_doc.SelectLastItem(); });
}
void XmlDocClass::SelectNextItem()
{
    guardedVoid("SelectNextItem", [&] { m_doc.SelectNextItem(); });
}
void XmlDocClass::SelectRootElement()
{
    guardedVoid("SelectRootElement", [&] { m_doc.SelectRootElement(); });
}

void XmlDocClass::SelectItem(qint32 piItemNum)
{
    guardedVoid("SelectItem", [&] {
        // An item number at or past the count leaves the selection alone: with 3 items, 2 is
        // passed on and 3 does nothing.
        if (piItemNum < m_doc.GetItemCount())
            m_doc.SelectItem(piItemNum);
    });
}

QString XmlDocClass::GetItemName(qint32 piItemNum) const
{
    return guarded<QString>("GetItemName", QString(), [&] {
        if (piItemNum >= m_doc.GetItemCount())
            return QString();
        return m_doc.GetItemName(piItemNum);
    });
}

// The value is handed out as text whatever its kind in the document. A number past the last item
// gives an empty Variant and no error.
Variant XmlDocClass::GetItemNumVal(qint32 piItemNum) const
{
    return guarded<Variant>("GetItemNumVal", Variant(), [&] {
        if (piItemNum >= m_doc.GetItemCount())
            return Variant();
        return Variant(m_doc.GetItemNumVal(piItemNum).toString());
    });
}

Variant XmlDocClass::GetItemNameVal(const QString &psItemName) const
{
    return guarded<Variant>("GetItemNameVal", Variant(), [&] {
        const Variant value = m_doc.GetItemNameVal(psItemName);
        // Null is passed on as null rather than as text, so a caller can still test for it.
        return value.isNull() ? value : Variant(value.toString());
    });
}

// False has two meanings: an empty or null value was refused, which is not recorded, or the call
// failed, which is.
bool XmlDocClass::SetItemNameVal(const QString &psItemName, const Variant &pvValue)
{
    return guarded<bool>("SetItemNameVal", false, [&] {
        if (pvValue.isEmpty() || pvValue.isNull())
            return false;
        return m_doc.SetItemNameVal(psItemName, Variant(pvValue.toString()));
    });
}

// 0 is returned both for a number past the last item and after a failure.
qint32 XmlDocClass::GetItemType(qint32 piElementItemNum) const
{
    return guarded<qint32>("GetItemType", 0, [&] {
        if (piElementItemNum >= m_doc.GetItemCount())
            return 0;
        return m_doc.GetItemType(piElementItemNum);
    });
}

qint32 XmlDocClass::GetItemCount() const
{
    return guarded<qint32>("GetItemCount", 0, [&] { return m_doc.GetItemCount(); });
}

bool XmlDocClass::SelectItemList(const QString &psXPath)
{
    return guarded<bool>("SelectItemList", false, [&] { return m_doc.SelectItemList(psXPath); });
}

Variant XmlDocClass::GetAttrNameVal(const QString &psAttrName) const
{
    return guarded<Variant>("GetAttrNameVal", Variant(), [&] { return m_doc.GetAttrNameVal(psAttrName); });
}

Variant XmlDocClass::GetAttrNumVal(qint32 piAttrNum) const
{
    return guarded<Variant>("GetAttrNumVal", Variant(), [&] { return m_doc.GetAttrNumVal(piAttrNum); });
}

Variant XmlDocClass::GetAttrName(qint32 piAttrNum) const
{
    return guarded<Variant>("GetAttrName", Variant(), [&] { return Variant(m_doc.GetAttrName(piAttrNum)); });
}

Variant XmlDocClass::GetElementVal() const
{
    return guarded<Variant>("GetElementVal", Variant(), [&] { return m_doc.GetElementVal(); });
}

Variant XmlDocClass::GetElementName() const
{
    return guarded<Variant>("GetElementName", Variant(), [&] { return Variant(m_doc.GetElementName()); });
}

QString XmlDocClass::GetElementXml() const
{
    // The decoding runs inside the guard too, so a failure in it also gives the empty text.
    return guarded<QString>("GetElementXml", QString(), [&] { return DecodeCtrlChars(m_doc.GetElementXml()); });
}

bool XmlDocClass::RemoveItemSelection(const QString &psXPath)
{
    return guarded<bool>("RemoveItemSelection", false, [&] { return m_doc.RemoveItemSelection(psXPath); });
}

void XmlDocClass::AddElement(const QString &psElementName, const Variant &pvElementValue)
{
    guardedVoid("AddElement", [&] {
        // The empty text, 0 and null set no value.
        const bool unset = pvElementValue.isEmpty() || pvElementValue.isNull()
                           || (pvElementValue.isText() && pvElementValue.toString().isEmpty())
                           || (pvElementValue.isNumber() && pvElementValue.numericForm() == 0.0);
        // The element is added in either case; only its value is left out.
        m_doc.AddElement(psElementName, unset ? Variant() : pvElementValue);
    });
}

// An empty or null value is ignored without an error and leaves the attribute as it was.
// SetAttrNumVal treats a value without a text form as a failure instead.
void XmlDocClass::SetAttrNameVal(const QString &psAttrName, const Variant &pvValue)
{
    guardedVoid("SetAttrNameVal", [&] {
        if (!pvValue.isEmpty() && !pvValue.isNull())
            m_doc.SetAttrNameVal(psAttrName, Variant(pvValue.toString()));
    });
}

void XmlDocClass::SetAttrNumVal(qint32 piAttrNum, const Variant &pvValue)
{
    guardedVoid("SetAttrNumVal", [&] {
        const std::optional<QString> text = pvValue.textForm();
        // This throw ends in the guard around it: the caller sees no exception, the mismatch is
        // recorded and the attribute keeps its value.
        if (!text)
            throw RaisedError(System_IncompatibleType, QString(), QStringLiteral("Type mismatch"));
        // The number is turned into a name first, and the value is then set by that name.
        m_doc.SetAttrNameVal(m_doc.GetAttrName(piAttrNum), Variant(*text));
    });
}

void XmlDocClass::SetElementVal(const Variant &pvElementValue)
{
    guardedVoid("SetElementVal", [&] { m_doc.SetElementVal(pvElementValue); });
}

void XmlDocClass::AddAttr(const QString &psAttrName, const Variant &pvValue)
{
    guardedVoid("AddAttr", [&] {
        if (!pvValue.isEmpty() && !pvValue.isNull() && !psAttrName.isEmpty())
            m_doc.AddAttr(psAttrName, Variant(pvValue.toString()));
    });
}

// Puts the message on one line: "Bad tag", a line break and "In Line:5" become "Bad tag /Line:5".
// A text without that marker is returned unchanged.
QString XmlDocClass::XmlError()
{
    return guarded<QString>("XmlError", QString(), [&] {
        QString text = m_doc.XmlError();
        // The last occurrence is used, so the same words earlier in the reason stay part of it.
        const qsizetype at = text.lastIndexOf(QLatin1String("In Line:"));
        if (at >= 0) {
            QString reason = text.left(at);
            while (reason.endsWith(QLatin1Char('\n')) || reason.endsWith(QLatin1Char('\r')))
                reason.chop(1);
            // 8 is the length of "In Line:"; what follows it is kept.
            text = reason + QStringLiteral(" /Line:") + text.mid(at + 8);
        }
        return text;
    });
}

QString XmlDocClass::Xml(bool pbFormat)
{
    return guarded<QString>("Xml", QString(), [&] { return m_doc.Xml(pbFormat, true); });
}

// Returns nothing, so the caller cannot tell from the call whether the document was loaded. A
// RaisedError is caught inside the guard and goes to the message box only; another standard
// exception passes on to the guard and is recorded.
void XmlDocClass::LoadXmlUrl(const QString &psXmlUrlDoc)
{
    guardedVoid("LoadXmlUrl", [&] {
        try {
            m_doc.LoadXmlUrl(psXmlUrlDoc);
        } catch (const RaisedError &) {
            UserPrompt::current().messageBox(QStringLiteral("Error:") + XmlError()
                                                 + QStringLiteral("\r\nin XmlDocument--> ") + psXmlUrlDoc,
                                             ExclamationBox, BoxTitle);
        }
    });
}

void XmlDocClass::LoadXml(const QString &psXmlDoc)
{
    guardedVoid("LoadXml", [&] {
        try {
            // Failures are handled as in LoadXmlUrl: a RaisedError is shown but not recorded.
            m_doc.LoadXml(psXmlDoc);
        } catch (const RaisedError &) {
            UserPrompt::current().messageBox(QStringLiteral("Error in XmlDocument:") + XmlError(), ExclamationBox,
                                             BoxTitle);
        }
    });
}

void XmlDocClass::CreateXml(const QString &psXmlName)
{
    guardedVoid("CreateXml", [&] {
        if (!psXmlName.isEmpty())
            m_doc.CreateXml(psXmlName);
    });
}

void XmlDocClass::AddSchemaCache(const QString &psXmlSchema)
{
    guardedVoid("AddSchemaCache", [&] {
        // The schema is loaded into a separate document first, so a text that does not load or has
        // no name never reaches m_doc. A load error here is recorded by the guard, without a
        // message box.
        qor::XmlDocClass probe;
        probe.Init(QStringLiteral("N"), false);
        probe.LoadXml(psXmlSchema);
        if (probe.GetAttrNameVal(QStringLiteral("name")).isNull()) {
            UserPrompt::current().messageBox(QStringLiteral("Error --> the Schema must include a name-attribute:")
                                                 + psXmlSchema,
                                             ExclamationBox, BoxTitle);
            return;
        }
        QString failure;
        // Failure comes back as a nonzero result with a text. It is thrown so that the guard
        // records it like the other errors.
        if (m_doc.AddSchemaCache(psXmlSchema, &failure) != 0)
            throw RaisedError(Xml_Parse, QString(), failure);
    });
}

QString XmlDocClass::GetSchemaItemXml(qint32 piSchemaItem) const
{
    return guarded<QString>("GetSchemaItemXml", QString(), [&] {
        if (piSchemaItem >= m_doc.SchemaItemNum())
            return QString();
        return m_doc.GetSchemaItemXml(piSchemaItem);
    });
}

// -1 stands for no schema: it is returned for an empty name and after a failure, since 0 and above
// count as found in SetSchemaName.
qint32 XmlDocClass::GetSchemaNum(const QString &psSchemaName) const
{
    return guarded<qint32>("GetSchemaNum", -1, [&] {
        if (psSchemaName.isEmpty())
            return -1;
        return m_doc.GetSchemaNum(psSchemaName);
    });
}

QString XmlDocClass::GetSchemaName(qint32 piSchemaNum) const
{
    return guarded<QString>("GetSchemaName", QString(), [&] { return m_doc.GetSchemaName(piSchemaNum); });
}

// An empty name gives the empty text without asking the document, so no error is recorded for it.
QString XmlDocClass::GetSchemaNameXml(const QString &psSchemaName) const
{
    return guarded<QString>("GetSchemaNameXml", QString(), [&] {
        if (psSchemaName.isEmpty())
            return QString();
        return m_doc.GetSchemaNameXml(psSchemaName);
    });
}

void XmlDocClass::ClearSchemaCache(const QString &psNameSpaceUri)
{
    try {
        m_doc.ClearSchemaCache(psNameSpaceUri);
    } catch (...) {
        // An URI that is not cached is no failure.
    }
}

} // namespace qor::busi
