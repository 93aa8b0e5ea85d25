// The bridge between action records and action documents, and the maker of
// empty documents: an action record becomes the document of its schema and a
// document fills the record of its type, with the driver's character set
// applied to every value; the empty document of a schema (optionally filled
// with the simulation's sample values) and the link documents are made here,
// as are the record date and time texts and a few small helpers that drivers
// share.
//
// The only state is the sequence counter of the "(SequenceNum)" sample
// placeholder. Everything runs on the window thread.
#pragma once

#include "actions/ActionRecord.h"
#include "actions/ActionValue.h"
#include "core/CodePage.h"
#include "core/Variant.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace qor {

class Utf8Decoder;
class XmlDocClass;

// The character set of a conversion: a code-page number (-1: none, the text
// stays as it is) or the configuration path of a driver node whose
// attribute "ParseCharSet" holds the number and whose "CharPlaceHolder_Def"
// says how characters that the device lacks are replaced. A link that
// receives UTF-8 in pieces hands its own decoder along.
class CharSetArg
{
public:
    CharSetArg(qint32 codePage = -1, Utf8Decoder *utf8 = nullptr);
    CharSetArg(const QString &parsePath, Utf8Decoder *utf8 = nullptr);
    CharSetArg(const char *parsePath, Utf8Decoder *utf8 = nullptr);

    bool isPath() const { return m_isPath; }
    const QString &path() const { return m_path; }
    Utf8Decoder *utf8() const { return m_utf8; }
    // The code-page number; a path is read from the configuration (its
    // error when ParseCharSet is missing, Config_InvValue when it is no
    // number).
    qint32 codePage() const;
    // The replacement definition of the node; the default for a number.
    CharReplacement replacement() const;

private:
    bool m_isPath = false;
    qint32 m_codePage = -1;
    QString m_path;
    Utf8Decoder *m_utf8 = nullptr;
};

// Creates in doc the empty document of a schema of its cache: the root named
// after the schema's last element type, the schema name declared, every
// declared attribute in schema order (empty, or its sample value from
// SimAttrDef when simValues is set) and, for a schema with an item list, one
// item element with its attributes. requestType receives the request type in
// effect (its own value, else SimAttrDef's "RequestType", else the schema's
// default). False, with doc untouched, for an empty name or a schema that the
// cache lacks.
bool CreateActionXml(const QString &schemaName, XmlDocClass &doc, bool simValues, Variant &requestType);
// Gets the value of a root field (its sample value, or empty) and may
// replace it: a reply that takes values over from its request is made in
// one step.
using ActionRootValue = std::function<void(const QString &field, QString &value)>;
// CreateActionXml with each root field's value offered to rootValue first.
bool CreateActionXml(const QString &schemaName, XmlDocClass &doc, bool simValues, Variant &requestType,
                     const ActionRootValue &rootValue);
// A sample value with its placeholder "(Date)", else "(Time)", else
// "(SequenceNum)" replaced (only the first kind that occurs).
Variant ExpandSimValue(const Variant &value);
// For LinkStart, LinkEnd, LinkAlive, LinkDescription and LinkPmsConf: doc
// becomes that link document with Date and Time. Other names change nothing.
void CreateLinkXml(XmlDocClass &doc, const QString &actionName);

// Today as yymmdd and the time of day as hhnnss.
QString GetXmlDate();
QString GetXmlTime();
// yymmdd / hhnnss of a date or of a text that reads as one; no value (empty)
// otherwise.
Variant DateToXml(const Variant &value);
Variant TimeToXml(const Variant &value);
// The date of a yymmdd text completed from today, plus the time of a hhnnss
// text (or the current time); parts out of range carry over.
QDateTime XmlToDateTime(const QString &date, const QString &time);

Variant GetRecAttr(const ActionRecord &record, const QString &fieldName);
void SetRecAttr(ActionRecord &record, const QString &fieldName, const Variant &value);
// "<Action>Schema_I" / "<Action>Schema_O" of an In or Out record, of the
// global record by its ActionName (a link action's own name); empty for any
// other record.
QString GetRecSchemaName(const ActionRecord &record);

// The record as the document of its schema (which doc's cache must hold);
// doc's previous content is replaced. Empty attributes are removed when doc
// packs them. Errors are raised with "XmlLogicModule/ActionTypeToXml/" in
// front of their source.
bool ActionTypeToXml(const ActionRecord &record, XmlDocClass &doc, const CharSetArg &charSet);
// Fills the record (of the document's type, or the global record) from the
// document; fields the document lacks keep their values. Errors are raised
// with "XmlLogicModule/XmlToActionType/" in front of their source.
bool XmlToActionType(XmlDocClass &doc, ActionRecord &record, const CharSetArg &charSet);

// True when both names have a value and the schema's text contains the field
// name (a plain substring test).
bool SchemaHasAttr(const XmlDocClass &doc, const QString &schemaName, const QString &fieldName);
// The trimmed text without one leading "*"; a value without a value as it is.
Variant StripStar(const Variant &value);
// A value whose trimmed text does not begin with "*".
bool HasRealValue(const Variant &value);

} // namespace qor
