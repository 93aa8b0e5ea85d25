// What the source files of XmlDocClass share: the parse options, the checks
// that loading and the schema cache apply alike, the helpers that name a
// member in its errors, and the per-thread tables (the texts documents wrote
// last, the schema texts that compiled). Only those files include it; the
// helpers are in XmlDocClass.cpp, the tables in XmlDocClassThreadTables.cpp.
#pragma once

#include "core/Variant.h"
#include "xml/XdrSchema.h"
#include "xml/XmlWriter.h"

#include <pugixml.hpp>

#include <QHash>
#include <QString>

#include <memory>
#include <string>

namespace qor {

class XmlDocClass;
struct XmlItem;

namespace xmldocclass {

inline constexpr const char *XmlDeclaration = "<?xml version=\"1.0\"?>";

// Tree, comments, processing instructions and the declaration as written;
// no DOCTYPE and no entities beyond the predefined ones, so nothing is ever
// fetched from outside.
inline constexpr unsigned ParseOptions
    = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// Deeper trees are refused when they are loaded: the walks over a tree
// (queries, validation, writing) recurse once per level.
inline constexpr int MaxNestingDepth = 256;

inline const QString StrayText = QStringLiteral("Character data outside the root element.\r\n");
inline const QString NulText = QStringLiteral("The document holds a NUL character or a reference to no character.\r\n");

// "XmlDocClass/<member>", the source of an error the member raises.
QString source(const char *member);
[[noreturn]] void raiseNothing(const char *member, const QString &what);
[[noreturn]] void raiseBadName(const char *member, const QString &name);
bool isEmptyOrNull(const Variant &value);
// A name that may stand in a tag. Characters beyond ASCII are admitted as
// name characters without looking closer.
bool isXmlName(const QString &name);
std::string utf8(const QString &text);
// The first element that lies deeper than MaxNestingDepth, or none.
pugi::xml_node tooDeep(pugi::xml_node document);
// Character data outside the root element, which the parser lets pass and
// a written document could not keep; none when the document has none.
pugi::xml_node strayText(pugi::xml_node document);
QString tooDeepText();
// The line (from 1) of a byte offset into a text; 0 for none.
int lineAt(const char *buffer, std::ptrdiff_t offset);
// A node's text as the writer gives it, without the last line's CR LF.
std::string serialise(pugi::xml_node node, XmlWriter::Layout layout, bool escape);
// GetNodeVal: an attribute's or text node's value, an element's text.
std::string nodeValue(const XmlItem &item);
// A revision that no document of the process has had before.
quint64 NextDocRevision();

// ---- The per-thread tables

// The texts that documents of this thread wrote last, each while it still
// stands for its document (written at that revision): a record's text is
// asked for several times on its way, and a text handed from one document
// to another is known as the text of the tree it was written from.
// One text often is the text of several forms (a root without children is
// written alike indented or not, a text of ASCII alike with and without
// references): each entry names every form it is the text of.
struct WrittenText
{
    const XmlDocClass *doc = nullptr;
    quint64 at = 0;
    unsigned layouts = 0; // bit 1 << layoutKey: pbFormat unset, False, True
    unsigned escapes = 0; // bit 1 << pbConvUniCode
    QString text;

    bool writes(int layout, bool escape) const { return (layouts >> layout & 1u) && (escapes >> int(escape) & 1u); }
};
inline constexpr unsigned OneLineLayouts = 3; // pbFormat unset or False
inline constexpr unsigned IndentedLayout = 4;
inline constexpr int KeptWrittenTexts = 8;
inline constexpr qsizetype MaxKeptTextSize = 64 * 1024; // a large text is not held on to
struct WrittenTexts
{
    WrittenText entries[KeptWrittenTexts];
    int next = 0;

    void keep(const XmlDocClass *doc, quint64 at, unsigned layouts, unsigned escapes, const QString &text)
    {
        if (text.size() > MaxKeptTextSize)
            return;
        entries[next] = {doc, at, layouts, escapes, text};
        next = (next + 1) % KeptWrittenTexts;
    }
    void forget(const XmlDocClass *doc)
    {
        for (WrittenText &entry : entries) {
            if (entry.doc == doc)
                entry = WrittenText();
        }
    }
};
// The kept texts of the calling thread, made on first use; nullptr once the
// thread's tables are gone (at its end): a document that outlives them (a
// static one, destroyed after them) neither keeps nor looks up texts.
WrittenTexts *keptTexts();
// Drops the texts a document wrote, as it goes; makes no table for it.
void forgetWrittenTexts(const XmlDocClass *doc);

// A schema text that compiled, as the cache files it.
struct CompiledSchemaText
{
    QString nameSpace;
    std::shared_ptr<const XdrSchema> schema;
    QString xml;
};

// Every driver loads the same built-in schemas into the caches of its
// documents, and every link of a site the same declared ones: a text that
// compiled once is filed again from here, so hundreds of objects share one
// compiled schema and one text per schema instead of a copy each. The
// compiled schemas are never changed (an edited schema is a new text).
// Bounded, for the texts that peers declare.
QHash<QString, CompiledSchemaText> &compiledSchemaTexts();

inline constexpr qsizetype MaxCompiledSchemaTexts = 1000;

} // namespace xmldocclass
} // namespace qor
