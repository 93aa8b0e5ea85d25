// The configuration store: the one road to the program's XML configuration
// file. It keeps the file in one process-wide document, reads, writes and
// deletes single attributes by element path and attribute name, validates
// values, lists attributes and numbered attribute lists, builds the standard
// paths of the document and writes the document back without the item
// declarations ("CONFIG" elements) that the editor adds while it runs.
//
// What it needs of the main window (the configuration name with its changed
// mark, configuration mode, the save dialog, the end of start-up) goes
// through ConfStoreHost; message boxes go through UserPrompt. Everything runs
// on the window thread.
#pragma once

#include "core/Variant.h"

#include <QString>

namespace qor {

class ObjPropertyCol;
class XmlDocClass;

// The exact text of the document that stands in when no usable file exists.
extern const QString FirstStartConfXml;

// ---- File and document ----

// Loads the file into the configuration document; true when a usable
// document is loaded, from the file or, once start-up is done, from the
// first-start document in the temporary file (configuration mode). A file
// that exists but cannot be used is never written to.
bool OpenConf(const QString &psFileName);
// The configuration file name; while none is stored it is taken from the
// command line (ConfFileNameFromCommandLine).
QString GetConfFileName();
void SetConfFileName(const QString &psFileName);
// The folder part of a file name including its last "\" or "/"; for a name
// without a folder, the current folder and "/".
QString GetFilePath(const QString &psFileName);
// The editor's working copy: the folder of the main window's configuration
// name, "Tmp", the process identifier and ".Xml".
QString GetTmpConfFile();
// The shared document itself (for the editor and the definitions).
XmlDocClass &GetConfDoc();
// Writes the document without its CONFIG elements, through a temporary file
// renamed over the old one. A file other than the temporary file becomes the
// configuration file and clears the changed flag. False, after a warning
// box, when the file cannot be written; the document stays as it was.
bool SaveConf(const QString &psFileName);
// Asks for a file name with the main window's save dialog and saves there;
// false when the dialog was cancelled.
bool SaveConfAs();
// The document's text without CONFIG elements, indented, characters above
// 127 as references. The document is not changed.
QString StripConfNodes(const XmlDocClass &poDoc);
// Writes the text followed by CR LF in the system's ANSI code page, through a
// temporary file renamed over the old one. False, after a warning box, when
// the file cannot be written.
bool WriteTextFile(const QString &psFileName, const QString &psText);
bool GetConfChanged();
// Stores the flag and hands it to the main window's changed mark.
void SetConfChanged(bool pbChanged);

// Whether messages about missing and invalid values name the document
// instead of the configuration file: the configuration-definition library
// works on a caller's text and has no file to name.
void SetConfNamedByDocument(bool pbByDocument);

// ---- Attributes ----

// The attribute's value. Missing element or attribute: with pbNoError the
// empty text, else Xml_Parse. Errors carry "XmlConfigModule/ReadConf/" in
// front of their source.
QString ReadConf(const QString &psXmlPath, const QString &psAttrName, bool pbNoError = false);
// Sets the attribute, creating it, and the path's last element when only
// that one is missing; nothing is written under a path missing two levels.
// pbMarkChanged sets the changed flag. Errors carry
// "XmlConfigModule/WriteConf/" in front of their source.
void WriteConf(const QString &psXmlPath, const QString &psAttrName, bool pbMarkChanged, const QString &psValue);
// Sets the attribute in the configuration file on disk alone, where it
// holds psOldValue there, leaving other edits pending in memory unsaved;
// false when the file has no such attribute or cannot be written.
bool StoreConfOnDisk(const QString &psXmlPath, const QString &psAttrName, const QString &psOldValue,
                     const QString &psValue);
// Removes the attribute when it exists and then sets the changed flag.
void DeleteConf(const QString &psXmlPath, const QString &psAttrName);
// True when both are given and the attribute exists (also with an empty value).
bool ConfExist(const QString &psXmlPath, const QString &psAttrName);
// The raw value: empty when no element matches, null when the element lacks
// the attribute, else the attribute's value.
Variant GetConfAttrVal(const QString &psXmlPath, const QString &psAttrName);
// Validates a value: 0 when it exists and passes; else Config_AttrNotFound or
// Config_InvValue with the message in *psErrDesc. A minimum or maximum
// counts when it has a value; pvValidValues counts when it is an array.
qint32 CheckConf(const QString &psXmlPath, const QString &psAttrName, bool pbNumeric,
                 const Variant &pvMin = Variant(), const Variant &pvMax = Variant(),
                 const Variant &pvValidValues = Variant(), QString *psErrDesc = nullptr);
// The value and name of the index-th node (from 0) that the query selects;
// empty texts when nothing matches or the index is past the end.
QString ReadConfItem(const QString &psXPath, qint32 piIndex, QString &psName);
// Reads the attributes base_first, base_first+1, ... up to the first missing
// one into an array that starts at the first index; the array holds the
// default alone when the first is missing. Never raises.
void ReadConfList(const QString &psXmlPath, Variant &pvValues, const QString &psBaseName,
                  const QString &psDefault, qint16 piFirstIndex);
// The element of such an array whose index the text gives; the default when
// the text is no 16-bit number or lies outside the array. Never raises.
QString GetArrayValue(const QString &psIndex, const Variant &pvValues, const QString &psDefault);
// An object's schema definitions: index -1 its whole XmlSchemaDef element,
// else its Schema element of that number (from 0), the empty text past the
// end, and a placeholder when the object has no Schema element.
QString GetXmlSchemaDef(const QString &psObjName, qint32 piIndex);

// ---- Paths ----

// An object named by text ("QOR1", "PMS1"), by its property collection (item
// "ObjName") or by a value that holds either; any other value raises error
// 13 when the name is asked for.
class ConfObjRef
{
public:
    ConfObjRef(const QString &name);
    ConfObjRef(const char *name);
    ConfObjRef(const ObjPropertyCol &collection);
    ConfObjRef(const Variant &value);

    QString name() const;

private:
    Variant m_value;
};

QString GetObjNameByRef(const ConfObjRef &poObjRef);
QString GetRootPath();
QString GetGeneralPath();
QString GetSimAttrPath();
QString GetGlobalDbsPath(qint32 piNum);
QString GetObjPath(const ConfObjRef &poObjRef);
QString GetParsePath(const ConfObjRef &poObjRef);
QString GetProtPath(const ConfObjRef &poObjRef);
QString GetCommPath(const ConfObjRef &poObjRef);
QString GetMonPath(const ConfObjRef &poObjRef);
QString GetPrnPath(const ConfObjRef &poObjRef);

} // namespace qor
