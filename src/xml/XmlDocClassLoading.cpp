// XmlDocClass's loading and writing: texts, files and built texts into the
// tree with their checks, the validation against the schema the document
// names, and the document written out as text or to a file.
#include "xml/XmlDocClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "xml/XmlDocClassInternal.h"
#include "xml/XmlSourceText.h"
#include "xml/XmlTextCoding.h"
#include "xml/XmlWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

namespace qor {

using namespace xmldocclass;

namespace {

// A Boolean argument that may also be empty: nullopt for empty and null.
std::optional<bool> flagOf(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null:
        return std::nullopt;
    case Variant::Kind::Boolean:
        return value.boolValue();
    case Variant::Kind::Text: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    }
    default:
        break;
    }
    const auto number = value.numericForm();
    if (!number)
        return std::nullopt;
    return *number != 0;
}

// isXmlName for a name of ASCII characters only: what the parser takes
// for a tag name as it stands.
bool isAsciiXmlName(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return false;
    return isXmlName(name);
}

// Whether a tree comes back unchanged from its text written on one line: a
// declaration (without the encoding, which the text leaves out) and one
// element tree of elements and attributes only, no deeper than loading lets
// pass. Names need no look: the members take only names that parse. Nor do
// values: the writer references every control character in them, which
// the parser would otherwise turn into a blank. Text (whose blanks and
// line breaks a parse or a one-line text may drop), comments and
// processing instructions are left to the parser.
bool writesBack(const pugi::xml_document &document)
{
    pugi::xml_node top = document.first_child();
    if (top.type() == pugi::node_declaration) {
        if (top.attribute("encoding"))
            return false;
        top = top.next_sibling();
    }
    if (top.type() != pugi::node_element || top.next_sibling())
        return false;
    int depth = 0;
    pugi::xml_node node = top;
    for (;;) {
        if (node.type() != pugi::node_element || depth >= MaxNestingDepth)
            return false;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (!node.next_sibling()) {
            if (node == top)
                return true;
            node = node.parent();
            --depth;
        }
        if (node == top)
            return true;
        node = node.next_sibling();
    }
}

bool isAscii(const std::string &text)
{
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        bits |= word;
    }
    for (; i < text.size(); ++i)
        bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

int layoutKey(std::optional<bool> format)
{
    return format ? (*format ? 2 : 1) : 0;
}

} // namespace

// -------------------------------------------------------- loading, writing

QString XmlDocClass::errorText() const
{
    if (m_parseError.reason.isEmpty())
        return QString();
    return m_parseError.reason + QStringLiteral("In Line:") + QString::number(m_parseError.line);
}

void XmlDocClass::validateLoaded(const char *buffer)
{
    const pugi::xml_node root = m_doc.document_element();
    const char *nameSpace = root.attribute("xmlns").value();
    if (std::strncmp(nameSpace, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0)
        return;
    const auto schema = m_cache ? m_cache->find(nameSpace) : nullptr;
    if (!schema) {
        m_parseError = {ResourceNotFound,
                        QStringLiteral("The schema '%1' that the document names is not in the schema cache.\r\n")
                            .arg(FromUtf8(nameSpace)),
                        lineAt(buffer, root.offset_debug())};
        return;
    }
    if (const auto violation = schema->Validate(root)) {
        m_parseError = {Xml_Parse, violation->reason, lineAt(buffer, violation->node.offset_debug())};
        return;
    }
    noteValid(schema, nameSpace);
}

// The document passes the schema of its namespace name at this revision,
// with the cache as it stands.
void XmlDocClass::noteValid(std::shared_ptr<const XdrSchema> schema, const char *nameSpace)
{
    m_validSchema = std::move(schema);
    m_validAt = m_revision;
    m_validCache = m_cache.get();
    m_validGeneration = m_cache ? m_cache->generation() : 0;
    m_validNamed = nameSpace[SchemaNamespacePrefixLength] != '\0';
}

// Unchanged since it passed the schema that its name finds in the cache,
// and the cache unchanged since: it passes again.
bool XmlDocClass::stillValid() const
{
    return m_validSchema && m_validAt == m_revision && m_validNamed && m_cache && m_cache.get() == m_validCache
           && m_cache->generation() == m_validGeneration;
}

// Texts and files reach the parser alike, in UTF-8, and pass the same
// checks: the parser would cut a text at a NUL without a word.
void XmlDocClass::loadBuffer(const char *data, std::size_t size, const char *member)
{
    noteChange(true);
    // Whatever the outcome, the old tree is released: no handle may stay.
    forgetSelection();
    m_parseError = ParseError();
    const std::ptrdiff_t nul = CutOffset(data, size);
    const pugi::xml_parse_result result =
        nul >= 0 ? pugi::xml_parse_result() : m_doc.load_buffer(data, size, ParseOptions, pugi::encoding_utf8);
    if (nul >= 0) {
        m_parseError = {Xml_Parse, NulText, lineAt(data, nul)};
    } else if (!result) {
        m_parseError = {Xml_Parse, QString::fromLatin1(result.description()) + QStringLiteral("\r\n"),
                        lineAt(data, std::min<std::ptrdiff_t>(result.offset, std::ptrdiff_t(size)))};
    } else if (const pugi::xml_node deep = tooDeep(m_doc)) {
        m_parseError = {Xml_Parse, tooDeepText(), lineAt(data, deep.offset_debug())};
    } else if (const pugi::xml_node stray = strayText(m_doc)) {
        m_parseError = {Xml_Parse, StrayText, lineAt(data, stray.offset_debug())};
    } else {
        validateLoaded(data);
    }
    if (m_parseError.code != 0)
        refuseLoad(m_parseError, member);
    SelectRootElement();
}

void XmlDocClass::refuseLoad(const ParseError &error, const char *member)
{
    forgetSelection();
    m_doc.reset();
    m_parseError = error;
    throw RaisedError(error.code == ResourceNotFound ? Xml_Schema : Xml_Parse, source(member), errorText());
}

void XmlDocClass::LoadXml(const QString &psXmlDoc)
{
    requireInit("LoadXml");
    // The text that another document wrote on one line and still stands
    // for: when the writer's tree comes back from its text unchanged, this
    // document writes that same text again until it changes, and the
    // writer's tree is copied instead of parsing the text: with its check
    // when the writer has passed, unchanged since, the schema that this
    // document's cache holds under its name, else checked here.
    WrittenTexts *kept = keptTexts();
    const WrittenText *handed = nullptr;
    for (const WrittenText &written : kept ? kept->entries : std::span<const WrittenText>()) {
        if (written.doc && written.doc != this && (written.layouts & OneLineLayouts) && !psXmlDoc.isEmpty()
            && written.text.isSharedWith(psXmlDoc) && written.doc->m_revision == written.at) {
            handed = &written;
            break;
        }
    }
    if (!handed || !writesBack(handed->doc->m_doc)) {
        const QByteArray text = psXmlDoc.toUtf8();
        loadBuffer(text.constData(), std::size_t(text.size()), "LoadXml");
        return;
    }
    const WrittenText written = *handed;
    const XmlDocClass &source = *written.doc;
    const char *nameSpace = source.m_doc.document_element().attribute("xmlns").value();
    std::shared_ptr<const XdrSchema> schema;
    if (source.m_validSchema && source.m_validAt == source.m_revision
        && std::strncmp(nameSpace, SchemaNamespacePrefix, SchemaNamespacePrefixLength) == 0 && m_cache)
        schema = m_cache->find(nameSpace);
    bool sameTree = true;
    if (schema && schema == source.m_validSchema) {
        noteChange(true);
        forgetSelection();
        m_parseError = ParseError();
        m_doc.reset(source.m_doc);
        noteValid(std::move(schema), m_doc.document_element().attribute("xmlns").value());
        SelectRootElement();
    } else if (!copyAndCheck(source, sameTree)) {
        const QByteArray text = psXmlDoc.toUtf8();
        loadBuffer(text.constData(), std::size_t(text.size()), "LoadXml");
        return;
    }
    if (!sameTree)
        return; // defaults filled in: this tree writes texts of its own
    // The same tree writes every text that its writer wrote of it; the
    // indented one also starts with the declaration of Init.
    // (Taken out first: keeping one overwrites the oldest entry.)
    QVarLengthArray<WrittenText, KeptWrittenTexts> sourceTexts;
    const unsigned layouts = m_xmlDecl == source.m_xmlDecl ? OneLineLayouts | IndentedLayout : OneLineLayouts;
    for (const WrittenText &text : kept->entries) {
        if (text.doc == written.doc && text.at == written.at && (text.layouts & layouts)) {
            sourceTexts.append(text);
            sourceTexts.back().layouts &= layouts;
        }
    }
    for (const WrittenText &text : sourceTexts)
        kept->keep(this, m_revision, text.layouts, text.escapes, text.text);
}

// The writer's tree, unchecked since it changed last, copied and checked
// here: what parsing and checking its text gives, for less. False (and
// nothing done that a parse would not undo) where the text is to be parsed
// instead: no schema named or none of that name in the cache (the parse
// reports that), or a violation (the parse reports it with its line).
// sameTree tells whether the copy still is the writer's tree.
bool XmlDocClass::copyAndCheck(const XmlDocClass &source, bool &sameTree)
{
    const char *nameSpace = source.m_doc.document_element().attribute("xmlns").value();
    if (!m_cache || std::strncmp(nameSpace, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0)
        return false;
    std::shared_ptr<const XdrSchema> schema = m_cache->find(nameSpace);
    if (!schema)
        return false;
    noteChange(true);
    forgetSelection();
    m_parseError = ParseError();
    m_doc.reset(source.m_doc);
    const pugi::xml_node root = m_doc.document_element();
    bool filledDefaults = false;
    if (schema->Validate(root, filledDefaults))
        return false;
    sameTree = !filledDefaults;
    noteValid(std::move(schema), root.attribute("xmlns").value());
    SelectRootElement();
    return true;
}

void XmlDocClass::LoadXmlUrl(const QString &psXmlUrlDoc)
{
    noteChange(true);
    requireInit("LoadXmlUrl");
    QString path = psXmlUrlDoc;
    const QUrl url(psXmlUrlDoc);
    const bool isFileUrl = url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
    // A one-letter scheme is a drive letter; other schemes are not loaded.
    const bool remote = url.isValid() && url.scheme().size() > 1 && !isFileUrl;
    if (isFileUrl)
        path = url.toLocalFile();
    QFile file(path);
    if (remote || !file.open(QIODevice::ReadOnly))
        refuseLoad({ResourceNotFound,
                    (remote ? QStringLiteral("Documents are loaded from files only: %1\r\n")
                            : QStringLiteral("The file could not be opened: %1\r\n"))
                        .arg(psXmlUrlDoc),
                    0},
                   "LoadXmlUrl");
    const XmlFileText text = ReadXmlFileText(file.readAll());
    if (!text.error.isEmpty())
        refuseLoad({Xml_Parse, text.error, text.line}, "LoadXmlUrl");
    loadBuffer(text.utf8.constData(), std::size_t(text.utf8.size()), "LoadXmlUrl");
}

void XmlDocClass::SaveXmlUrl(const QString &psXmlUrlDoc) const
{
    requireInit("SaveXmlUrl");
    QString path = psXmlUrlDoc;
    const QUrl url(psXmlUrlDoc);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        path = url.toLocalFile();
    else if (url.isValid() && url.scheme().size() > 1)
        throw RaisedError(Err_Global, source("SaveXmlUrl"),
                          QStringLiteral("Documents are saved to files only: %1").arg(psXmlUrlDoc));
    // Files are written indented, so that people can read and edit them,
    // and in UTF-8: a declaration is written without its encoding.
    XmlWriter writer(XmlWriter::Layout::Indented, false);
    writer.setKeepDeclarationNode(true);
    writer.writeDocument(m_doc);
    const std::string text = writer.takeText();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit())
        throw RaisedError(Err_Global, source("SaveXmlUrl"),
                          QStringLiteral("The file could not be written: %1 (%2)").arg(path, file.errorString()));
}

void XmlDocClass::CreateXml(const QString &psXmlName)
{
    noteChange(true);
    requireInit("CreateXml");
    if (psXmlName.isEmpty())
        return;
    forgetSelection();
    m_parseError = ParseError();
    if (isAsciiXmlName(psXmlName)) {
        // What the parse of the declaration and "<name/>" gives, built
        // directly.
        m_doc.reset();
        if (!m_xmlDecl.isEmpty())
            m_doc.append_child(pugi::node_declaration).append_attribute("version").set_value("1.0");
        Utf8Buffer buffer;
        m_doc.append_child(ToUtf8Into(psXmlName, false, buffer));
    } else {
        const QByteArray text = (m_xmlDecl + QLatin1Char('<') + psXmlName + QStringLiteral("/>")).toUtf8();
        if (!m_doc.load_buffer(text.constData(), std::size_t(text.size()), ParseOptions, pugi::encoding_utf8))
            m_doc.reset();
    }
    SelectRootElement();
}

void XmlDocClass::LoadBuilt(const XmlBuiltText &poText)
{
    noteChange(true);
    requireInit("LoadBuilt");
    forgetSelection();
    m_parseError = ParseError();
    const std::string &body = poText.text();
    // Init keeps either no declaration or this one.
    const std::string_view declaration = m_xmlDecl.isEmpty() ? std::string_view() : std::string_view(XmlDeclaration);
    const std::size_t size = declaration.size() + body.size();
    // The document owns the buffer it is parsed in: no second copy.
    auto *buffer = static_cast<char *>(pugi::get_memory_allocation_function()(size ? size : 1));
    if (!buffer)
        throw std::bad_alloc();
    if (!declaration.empty())
        std::memcpy(buffer, declaration.data(), declaration.size());
    if (!body.empty())
        std::memcpy(buffer + declaration.size(), body.data(), body.size());
    const pugi::xml_parse_result result =
        m_doc.load_buffer_inplace_own(buffer, size, ParseOptions, pugi::encoding_utf8);
    if (!result) {
        m_doc.reset();
        m_parseError = {Xml_Parse, QString::fromLatin1(result.description()) + QStringLiteral("\r\n"), 1};
        throw RaisedError(Xml_Parse, source("LoadBuilt"), errorText());
    }
    SelectRootElement();
}

QString XmlDocClass::XmlError()
{
    requireInit("XmlError");
    if (stillValid()) {
        m_parseError = ParseError();
        SelectRootElement();
        return QString();
    }
    const pugi::xml_node root = m_doc.document_element();
    // No root, or no schema named ("x-schema:" and a name).
    const char *named = root.attribute("xmlns").value();
    if (!root || std::strncmp(named, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0
        || named[SchemaNamespacePrefixLength] == '\0')
        return errorText();
    // The document names a schema: check it as the members have left it.
    const char *nameSpace = root.attribute("xmlns").value();
    const auto schema = m_cache ? m_cache->find(nameSpace) : nullptr;
    m_parseError = ParseError();
    pugi::xml_node offending = root;
    if (schema && schema == m_validSchema && m_validAt == m_revision) {
        // Unchanged since it passed this very schema.
        SelectRootElement();
        return QString();
    }
    if (!schema) {
        m_parseError = {ResourceNotFound,
                        QStringLiteral("The schema '%1' that the document names is not in the schema cache.\r\n")
                            .arg(FromUtf8(nameSpace)),
                        0};
    } else if (const auto violation = schema->Validate(root)) {
        m_parseError = {Xml_Parse, violation->reason, 0};
        offending = violation->node;
    }
    if (m_parseError.code == 0) {
        noteValid(schema, nameSpace);
        SelectRootElement();
        return QString();
    }
    // The line is that of the offending node in the document's own text.
    XmlWriter writer(XmlWriter::Layout::AsStored, false);
    writer.setMarker(offending);
    writer.writeDocument(m_doc);
    m_parseError.line = writer.markerLine();
    forgetSelection();
    m_doc.reset();
    noteChange(true);
    return errorText();
}

bool XmlDocClass::IsEmpty() const
{
    requireInit("IsEmpty");
    return !m_doc.document_element();
}

QString XmlDocClass::Xml(const Variant &pbFormat, const Variant &pbConvUniCode) const
{
    requireInit("Xml");
    const pugi::xml_node root = m_doc.document_element();
    if (!root)
        return QString();
    const std::optional<bool> format = flagOf(pbFormat);
    const bool escape = flagOf(pbConvUniCode).value_or(false);
    const int layout = layoutKey(format);
    WrittenTexts *kept = keptTexts();
    for (const WrittenText &written : kept ? kept->entries : std::span<const WrittenText>()) {
        if (written.doc == this && written.at == m_revision && written.writes(layout, escape))
            return written.text;
    }
    const bool indent = format.value_or(false) && root.first_child();
    XmlWriter writer(indent ? XmlWriter::Layout::Indented : XmlWriter::Layout::AsStored, escape);
    if (indent && !m_xmlDecl.isEmpty()) // Init keeps either no declaration or this one
        writer.setIndentDeclaration(XmlDeclaration);
    writer.writeDocument(m_doc);
    std::string text = writer.takeText();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    // The forms this text is the text of: as stored it is also the text
    // of a root without children written indented, and without TABs and
    // CRs the one-line text as well.
    const bool compactAlready = text.find('\t') == std::string::npos && text.find('\r') == std::string::npos;
    unsigned layouts = 1u << layout;
    if (!indent) {
        if (layout != 1 || compactAlready)
            layouts |= (root.first_child() ? 0u : IndentedLayout) | 1u; // as stored
        if (compactAlready)
            layouts |= 2u;
    }
    const unsigned escapes = (1u << int(escape))
                             | ((escape ? !writer.referencedNonAscii() : isAscii(text)) ? 1u << int(!escape) : 0u);
    if (format == false && !compactAlready) {
        std::string compact;
        compact.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\t')
                continue;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                continue;
            }
            compact += text[i];
        }
        text.swap(compact);
    }
    QString written = FromUtf8(text);
    if (kept)
        kept->keep(this, m_revision, layouts, escapes, written);
    return written;
}

} // namespace qor
