// The configuration store on the process's one configuration document.
#include "xml/XmlConfigModule.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/CommandLine.h"
#include "core/ConfStoreHost.h"
#include "core/FileNames.h"
#include "core/ObjPropertyCol.h"
#include "core/UserPrompt.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include <QHash>
#include "xml/XmlDocClass.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace qor {

// OpenConf writes this text when the named file cannot be used and loads it at once. It must hold
// both QOR1 and PMS1 under QOR5, or loadConfFile would refuse the new file too.
const QString FirstStartConfXml = QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>");

namespace {

const QChar Quote = QLatin1Char('"');
const QString CrLf = QStringLiteral("\r\n");
const QString BoxTitle = QStringLiteral("Qor5");
constexpr int OkBox = 0;
constexpr int WarningBox = 48;

// Values read since the document last changed. Links read their settings
// for every record; walking a configuration of many objects each time made
// a record's cost grow with the number of objects.
// Values by path, then by attribute name: a read looks both up as they
// are given, without a key text built per read.
struct ConfReadCache
{
    // GetConfAttrVal empties the whole cache when count reaches this bound, rather than dropping
    // single entries.
    static constexpr qsizetype MaxEntries = 20000;
    // Starts at the largest value so that the first read takes the cache as stale and stores the
    // document's own revision.
    quint64 revision = ~quint64(0);
    QHash<QString, QHash<QString, Variant>> values;
    // The number of attribute values over all paths; values.size() would give the paths alone.
    qsizetype count = 0;

    // Leaves revision as it is. GetConfAttrVal sets it when the document has changed, and it still
    // holds when the cache was merely full.
    void clear()
    {
        values.clear();
        count = 0;
    }
};

struct ConfState
{
    ConfState()
    {
        doc.Init(QStringLiteral("N"), true);
        doc.setKeepsSelections(true);
    }
    XmlDocClass doc;
    // Empty until GetConfFileName takes it from the command line, or SetConfFileName or SaveConf
    // stores one.
    QString fileName;
    bool changed = false;
    ConfReadCache reads;
};

ConfState &state()
{
    // Built on the first call, so its use does not depend on the order in which static objects of
    // different source files are initialised.
    static ConfState confState;
    return confState;
}

QString quoted(const QString &text)
{
    return Quote + text + Quote;
}

// "exists": a value that is neither empty nor null.
bool exists(const Variant &value)
{
    // An attribute that is present but empty therefore counts as missing in ConfExist, ReadConf
    // and CheckConf.
    return !value.isEmpty() && !value.isNull();
}

QString configName()
{
    return ConfStoreHost::current().configXmlName();
}

bool namedByDocument = false;

// Where a message says the value was looked for: the configuration file, or
// for the configuration-definition library, which holds no file, the
// document ("ConfigXml" when read, "XmlConfig" when checked).
QString lookedIn(const char *documentName)
{
    if (namedByDocument)
        return QString::fromLatin1(documentName) + QStringLiteral(" - XmlPath:<");
    return quoted(configName()) + QStringLiteral(" XmlPath:<");
}

// lookedIn opens the "<" that is closed here. With path ./QOR5/GENERAL and attribute A the text
// ends in XmlPath:<./QOR5/GENERAL/A>.
QString attrNotFound(const QString &path, const QString &attr, const char *documentName)
{
    return QStringLiteral("Attribute not found in ") + lookedIn(documentName) + path + QLatin1Char('/') + attr
           + QLatin1Char('>');
}

void showNoWriteAccess(const QString &fileName)
{
    UserPrompt::current().messageBox(QStringLiteral("No write access to file: ") + quoted(fileName)
                                         + QStringLiteral(" --> File not saved"),
                                     WarningBox, BoxTitle);
}

// Compares absolute paths, so a relative and a full spelling of one file match. Symbolic links are
// not resolved.
bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(LocalFileName(a)).absoluteFilePath() == QFileInfo(LocalFileName(b)).absoluteFilePath();
}

// Writes the bytes in full or not at all: a temporary file beside the target
// is renamed over it once everything is written.
bool writeWhole(const QString &fileName, const QByteArray &bytes, QString *error)
{
    QSaveFile file(LocalFileName(fileName));
    // The order matters: commit renames the temporary file over the target and is reached only
    // when every byte was accepted. After a failed open or a short write the target keeps its old
    // content.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

// Encodes through EncodeInCodePage and adds a line end, where SaveConf writes UTF-8. On failure it
// has already shown the "no write access" box, and error holds the reason.
bool writeTextFile(const QString &fileName, const QString &text, QString *error)
{
    if (!writeWhole(fileName, EncodeInCodePage(text + CrLf, -1), error)) {
        showNoWriteAccess(fileName);
        return false;
    }
    return true;
}

// Loads a file as the configuration document, or raises why it cannot be used.
void loadConfFile(const QString &fileName)
{
    XmlDocClass &doc = state().doc;
    const QString localName = LocalFileName(fileName);
    // Tested before Init, so a missing file or a folder raises Config_Global while the document in
    // memory is still untouched.
    if (!QFileInfo(localName).isFile())
        throw RaisedError(Config_Global, QString(),
                          QStringLiteral("Can't open file ") + QStringLiteral(" (On open ") + quoted(fileName)
                              + QLatin1Char(')'));
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXmlUrl(localName);
    // A well-formed file that lacks either element is refused as well, with Xml_Parse and whatever
    // the document reports in XmlError.
    if (!doc.SelectItemList(GetRootPath() + QStringLiteral("/QOR1"))
        || !doc.SelectItemList(GetRootPath() + QStringLiteral("/PMS1")))
        throw RaisedError(Xml_Parse, QString(),
                          doc.XmlError() + QStringLiteral(" (On parse ") + quoted(fileName) + QLatin1Char(')'));
}

// Appends the path's last element when only that one is missing.
void createMissingElement(XmlDocClass &doc, const QString &path)
{
    // The search starts at 2 to skip the slash of the leading "./". For ./QOR5/GENERAL/X the first
    // slash found is at 6, so the prefixes tried are ./QOR5, then ./QOR5/GENERAL, then the whole
    // path.
    qsizetype end = path.indexOf(QLatin1Char('/'), 2);
    while (true) {
        const QString prefix = end < 0 ? path : path.left(end);
        if (!doc.SelectItemList(prefix)) {
            // The deepest element found is the current item; the rest of the
            // path becomes its new child. With more than one step missing
            // the rest is no element name and the document refuses it.
            doc.AddElement(path.mid(prefix.lastIndexOf(QLatin1Char('/')) + 1));
            return;
        }
        if (end < 0)
            return;
        end = path.indexOf(QLatin1Char('/'), end + 1);
    }
}

// Numeric or text order of a checked value against a limit.
std::optional<int> compareCheck(const Variant &value, const Variant &limit, bool numeric)
{
    // The mode decides the order: "10" against "9" is greater as a number but smaller as text,
    // where the first characters decide. When one side has no numeric form the result is empty,
    // and each caller chooses what that means.
    if (numeric) {
        const std::optional<double> left = value.numericForm();
        const std::optional<double> right = limit.numericForm();
        if (!left || !right)
            return std::nullopt;
        return *left < *right ? -1 : (*left > *right ? 1 : 0);
    }
    return QString::compare(value.toString(), limit.toString());
}

// Each branch closes the parenthesis that CheckConf opened. Limits go before the list, so valid
// values are named only when neither limit is given. Limits 1 and 9 give ="1"-"9" and a lower
// limit alone gives >"1".
QString validValueTail(const Variant &min, const Variant &max, const Variant &validValues)
{
    const bool hasMin = HasValue(min);
    const bool hasMax = HasValue(max);
    if (hasMin && hasMax) {
        const std::optional<double> low = min.numericForm();
        const std::optional<double> high = max.numericForm();
        // Equal limits are shown as one value. They are compared as numbers when both have a
        // numeric form, so 1 and 1.0 count as equal, and as text otherwise.
        if (low && high ? *low == *high : min.toString() == max.toString())
            return QLatin1Char('=') + quoted(min.toString()) + QLatin1Char(')');
        return QLatin1Char('=') + quoted(min.toString()) + QLatin1Char('-') + quoted(max.toString())
            + QLatin1Char(')');
    }
    if (hasMin)
        return QLatin1Char('>') + quoted(min.toString()) + QLatin1Char(')');
    if (hasMax)
        return QLatin1Char('<') + quoted(max.toString()) + QLatin1Char(')');
    if (validValues.isArray()) {
        const QList<Variant> &elements = validValues.elements();
        QStringList shown;
        // Long lists are cut to the first six values and the last one. Of eight values the seventh
        // is left out.
        for (qsizetype i = 0; i < elements.size() && i < 6; ++i)
            shown.append(quoted(elements.at(i).toString()));
        QString tail = QLatin1Char('=') + shown.join(QStringLiteral(", "));
        if (elements.size() > 6)
            tail += QStringLiteral("... ") + QStringLiteral(", ") + quoted(elements.last().toString());
        return tail + QLatin1Char(')');
    }
    return QStringLiteral(")");
}

} // namespace

// ---------------------------------------------------------------- file

bool OpenConf(const QString &psFileName)
{
    ConfStoreHost &host = ConfStoreHost::current();
    try {
        loadConfFile(psFileName);
        return true;
    } catch (const RaisedError &error) {
        // Until the host has finished starting up, a failure is just returned: no message, no
        // working copy and no change of the host's configuration name.
        if (!host.startUpDone())
            return false;
        // Taken before setConfigXmlName below, because the folder of the working copy comes from
        // the host's current configuration name.
        const QString tmpFile = GetTmpConfFile();
        if (QFileInfo(LocalFileName(psFileName)).isFile()) {
            // The file is kept as it is for the user to mend; the program
            // goes on with a new configuration in the working copy. An
            // unattended run only logs it: nobody could close a box.
            const QString report =
                QStringLiteral("Qor5 can't use the configuration file ") + quoted(psFileName)
                + QStringLiteral(" (left unchanged) and starts with a new configuration in ") + quoted(tmpFile)
                + QLatin1Char('.') + CrLf + QStringLiteral("-Code: ") + QString::number(error.number())
                + QStringLiteral(" (") + GetErrName(error.number()) + QLatin1Char(')') + CrLf
                + QStringLiteral("-Description: ") + error.description();
            qWarning().noquote() << report;
            if (!CheckCmdSwitch(CmdSwitch_Unattended))
                UserPrompt::current().messageBox(report, WarningBox, BoxTitle);
        }
        QString writeError;
        if (!writeTextFile(tmpFile, FirstStartConfXml, &writeError)) {
            UserPrompt::current().messageBox(QStringLiteral("Qor5 can't CreateConfig on Error:") + quoted(writeError),
                                             OkBox, BoxTitle);
            return false;
        }
        // The host is switched to the working copy only after that file was written. An error
        // raised by the load that follows leaves OpenConf, since the handler that is running does
        // not catch it.
        host.setConfigMode(true);
        host.setConfigXmlName(true, tmpFile);
        loadConfFile(tmpFile);
        return true;
    }
}

QString GetConfFileName()
{
    ConfState &s = state();
    if (!HasValue(s.fileName))
        s.fileName = ConfFileNameFromCommandLine(GetCommandLineText());
    return s.fileName;
}

void SetConfFileName(const QString &psFileName)
{
    state().fileName = psFileName;
}

// The result ends in a separator, so a file name can be appended directly: a/b.xml gives "a/", and
// a bare b.xml gives the current directory with a slash.
QString GetFilePath(const QString &psFileName)
{
    const qsizetype separator = LastFolderSeparator(psFileName);
    if (separator < 0)
        return QDir::currentPath() + QLatin1Char('/');
    return psFileName.left(separator + 1);
}

QString GetTmpConfFile()
{
    // The process id keeps programs running at the same time from sharing a working copy. Process
    // 4711 with a configuration in /conf/ gets /conf/Tmp4711.Xml. The name is built anew on each
    // call and follows the host's configuration name.
    return GetFilePath(configName()) + QStringLiteral("Tmp") + QString::number(QCoreApplication::applicationPid())
        + QStringLiteral(".Xml");
}

void SetConfNamedByDocument(bool pbByDocument)
{
    namedByDocument = pbByDocument;
}

// Hands out the live document. Changes made through it do not set the changed flag, so the caller
// must call SetConfChanged. The read cache notices them by the document's revision.
XmlDocClass &GetConfDoc()
{
    return state().doc;
}

bool SaveConf(const QString &psFileName)
{
    ConfState &s = state();
    // The document in memory stays whole: the stripped text is made from a
    // copy, and written indented (all characters above 127 as references)
    // in full or not at all.
    bool written = false;
    try {
        // StripConfNodes may raise as well; that is handled like a failed write, with the same box
        // and false as the result.
        written = writeWhole(psFileName, StripConfNodes(s.doc).toUtf8(), nullptr);
    } catch (const RaisedError &) {
        written = false;
    }
    if (!written) {
        showNoWriteAccess(psFileName);
        return false;
    }
    // Name and changed flag follow only a write that succeeded.
    if (!sameFile(psFileName, GetTmpConfFile())) {
        if (psFileName != s.fileName)
            s.fileName = psFileName;
        // Not reached for the working copy: saving there leaves the user's own file out of date,
        // so the flag and the remembered name must stay.
        s.changed = false;
    }
    // The host learns the name in both cases, so after a save to the working copy its name differs
    // from the one kept here.
    ConfStoreHost::current().setConfigXmlName(s.changed, psFileName);
    return true;
}

bool SaveConfAs()
{
    const QString fileName = GetConfFileName();
    const std::optional<QString> chosen = ConfStoreHost::current().askSaveFileName(
        QStringLiteral("Save the QOR5 XmlConfig File"), GetFilePath(fileName),
        QStringLiteral("QOR5 XmlConfFile (*.xml)|*.xml"), fileName);
    // A cancelled dialog gives false, as a failed save does, but without a message.
    if (!chosen)
        return false;
    return SaveConf(*chosen);
}

QString StripConfNodes(const XmlDocClass &poDoc)
{
    XmlDocClass copy;
    copy.Init(QStringLiteral("N"), true);
    // The copy is made by way of the document's text, so removing elements from it cannot touch
    // the document passed in.
    copy.LoadXml(poDoc.Xml(Variant(), false));
    // Removes CONFIG elements at any depth. They live in memory only and do not reach a file
    // written by SaveConf or StoreConfOnDisk.
    copy.RemoveItemSelection(QStringLiteral(".//CONFIG"));
    return copy.Xml(true, true);
}

bool WriteTextFile(const QString &psFileName, const QString &psText)
{
    return writeTextFile(psFileName, psText, nullptr);
}

bool GetConfChanged()
{
    return state().changed;
}

void SetConfChanged(bool pbChanged)
{
    state().changed = pbChanged;
    ConfStoreHost &host = ConfStoreHost::current();
    // The host takes flag and name in one call, so its own name is handed back to it unchanged.
    host.setConfigXmlName(pbChanged, host.configXmlName());
}

// ---------------------------------------------------------------- attributes

Variant GetConfAttrVal(const QString &psXmlPath, const QString &psAttrName)
{
    ConfState &s = state();
    ConfReadCache &cache = s.reads;
    if (cache.revision != s.doc.revision()) {
        cache.clear();
        cache.revision = s.doc.revision();
    }
    // A hit answers without selecting anything, so the document's current item stays where it was;
    // only a miss moves it. Callers must not rely on the path being selected afterwards.
    if (const auto path = cache.values.constFind(psXmlPath); path != cache.values.constEnd()) {
        if (const auto hit = path->constFind(psAttrName); hit != path->constEnd())
            return *hit;
    }
    // A missing path is cached too, as a default Variant, so repeated reads of an unset option do
    // not search the document again.
    const Variant value = s.doc.SelectItemList(psXmlPath) ? s.doc.GetAttrNameVal(psAttrName) : Variant();
    if (cache.count >= ConfReadCache::MaxEntries)
        cache.clear();
    cache.values[psXmlPath].insert(psAttrName, value);
    // The lookup above failed for this pair, so the insert adds a new entry and count stays exact.
    ++cache.count;
    return value;
}

bool ConfExist(const QString &psXmlPath, const QString &psAttrName)
{
    if (psXmlPath.isEmpty() || psAttrName.isEmpty())
        return false;
    return exists(GetConfAttrVal(psXmlPath, psAttrName));
}

QString ReadConf(const QString &psXmlPath, const QString &psAttrName, bool pbNoError)
{
    try {
        const Variant value = GetConfAttrVal(psXmlPath, psAttrName);
        if (exists(value))
            return value.toString();
        if (pbNoError)
            return QString(); // the most frequent miss: an option left at its default
        // Caught just below, where the source is added. Errors raised by the document take the
        // same way, and with pbNoError they become an empty string too.
        throw RaisedError(Xml_Parse, QString(), attrNotFound(psXmlPath, psAttrName, "ConfigXml"));
    } catch (const RaisedError &error) {
        if (pbNoError)
            return QString();
        throw error.withSource(QStringLiteral("XmlConfigModule/ReadConf/"));
    }
}

void WriteConf(const QString &psXmlPath, const QString &psAttrName, bool pbMarkChanged, const QString &psValue)
{
    XmlDocClass &doc = state().doc;
    try {
        // A value that exists proves that its element does, so the usual write needs no search
        // here. Otherwise the path is looked up and, if only its last step is missing, created.
        if (!exists(GetConfAttrVal(psXmlPath, psAttrName)) && !doc.SelectItemList(psXmlPath))
            createMissingElement(doc, psXmlPath);
        // Selected again because the read above may have come from the cache and SetAttrNameVal
        // acts on the current item. If the path still cannot be found, nothing is written and the
        // changed flag stays.
        if (doc.SelectItemList(psXmlPath)) {
            doc.SetAttrNameVal(psAttrName, psValue);
            if (pbMarkChanged)
                SetConfChanged(true);
        }
    } catch (const RaisedError &error) {
        throw error.withSource(QStringLiteral("XmlConfigModule/WriteConf/"));
    }
}

bool StoreConfOnDisk(const QString &psXmlPath, const QString &psAttrName, const QString &psOldValue,
                     const QString &psValue)
{
    const QString fileName = GetConfFileName();
    if (fileName.isEmpty() || !QFileInfo(LocalFileName(fileName)).isFile())
        return false;
    try {
        // Read as the configuration is opened, so a file declared in a
        // Latin code page keeps its characters.
        XmlDocClass disk;
        disk.Init(QStringLiteral("N"), true);
        disk.LoadXmlUrl(LocalFileName(fileName));
        // The file is changed only if it still holds the value the caller expects, so a setting
        // altered there in the meantime is not overwritten.
        if (!disk.SelectItemList(psXmlPath) || disk.GetAttrNameVal(psAttrName).toString() != psOldValue)
            return false;
        disk.SetAttrNameVal(psAttrName, psValue);
        // Just this one attribute goes to disk: unsaved changes in memory are not written, and the
        // document in memory and its changed flag stay as they are.
        return writeWhole(fileName, StripConfNodes(disk).toUtf8(), nullptr);
    } catch (const RaisedError &) {
        return false;
    }
}

void DeleteConf(const QString &psXmlPath, const QString &psAttrName)
{
    XmlDocClass &doc = state().doc;
    // Selects the attribute itself, as in ./QOR5/GENERAL/@A. If it is absent, the document and the
    // changed flag stay untouched.
    const QString attrPath = psXmlPath + QStringLiteral("/@") + psAttrName;
    if (doc.SelectItemList(attrPath)) {
        doc.RemoveItemSelection(attrPath);
        SetConfChanged(true);
    }
}

qint32 CheckConf(const QString &psXmlPath, const QString &psAttrName, bool pbNumeric, const Variant &pvMin,
                 const Variant &pvMax, const Variant &pvValidValues, QString *psErrDesc)
{
    QString description;
    qint32 result = 0;
    try {
        const Variant raw = GetConfAttrVal(psXmlPath, psAttrName);
        if (!exists(raw)) {
            result = Config_AttrNotFound;
            description = attrNotFound(psXmlPath, psAttrName, "XmlConfig");
        } else {
            Variant value = raw.toString();
            bool valid = true;
            if (pbNumeric) {
                const std::optional<Decimal> number = value.decimalForm();
                // Text that is no number fails here and skips the later tests; value then still
                // holds the original text for the message.
                valid = number.has_value();
                if (number)
                    value = Variant(*number);
            }
            // The fallbacks of -1 here and 1 below make a comparison that cannot be made count as
            // out of range.
            if (valid && HasValue(pvMin))
                valid = compareCheck(value, pvMin, pbNumeric).value_or(-1) >= 0;
            if (valid && HasValue(pvMax))
                valid = compareCheck(value, pvMax, pbNumeric).value_or(1) <= 0;
            if (valid && pvValidValues.isArray()) {
                const QList<Variant> &elements = pvValidValues.elements();
                // The list applies in addition to the limits: 5 within 1 to 9 still fails against
                // the values 2 and 4. An empty list admits nothing, and an element that cannot be
                // compared does not match.
                valid = std::any_of(elements.begin(), elements.end(), [&](const Variant &element) {
                    return compareCheck(value, element, pbNumeric) == 0;
                });
            }
            if (!valid) {
                result = Config_InvValue;
                description = QStringLiteral("Invalid value in ") + lookedIn("XmlConfig") + psXmlPath + QLatin1Char('/')
                              + psAttrName + QLatin1Char('>') + QLatin1Char('=') + quoted(value.toString())
                              + QStringLiteral(" (valid value") + QStringLiteral(" is ")
                              + (pbNumeric ? QStringLiteral("Numeric") : QStringLiteral("String"))
                              + validValueTail(pvMin, pvMax, pvValidValues);
            }
        }
    } catch (const RaisedError &error) {
        result = error.number();
        description = error.description();
    }
    // The caller's text is left alone on success, so it must not be read when the result is 0.
    if (psErrDesc && result != 0)
        *psErrDesc = description;
    return result;
}

QString ReadConfItem(const QString &psXPath, qint32 piIndex, QString &psName)
{
    XmlDocClass &doc = state().doc;
    psName.clear();
    doc.SelectRootElement();
    // The index counts from zero. Since an item may itself be empty, a caller tells a failed
    // lookup by psName, which was cleared first.
    if (!doc.SelectItemList(psXPath) || piIndex < 0 || piIndex >= doc.GetItemCount())
        return QString();
    psName = doc.GetItemName(piIndex);
    return doc.GetItemNumVal(piIndex).toString();
}

void ReadConfList(const QString &psXmlPath, Variant &pvValues, const QString &psBaseName, const QString &psDefault,
                  qint16 piFirstIndex)
{
    // Starts with one default element, so the caller gets an array of at least one value even when
    // no attribute is found.
    QList<Variant> elements{Variant(psDefault)};
    try {
        // The counter is wider than qint16 so that it can pass 32767 and end the loop.
        for (qint32 n = piFirstIndex; n <= 32767; ++n) {
            const QString name = psBaseName + QLatin1Char('_') + QString::number(n);
            // The first gap or empty value ends the list. With first index 1 and the numbers 1, 2
            // and 4 present, the array holds two values with lower bound 1.
            if (!ConfExist(psXmlPath, name))
                break;
            const QString value = ReadConf(psXmlPath, name, false);
            // The first value takes the place of the initial default; later ones need a new
            // element first.
            if (n > piFirstIndex)
                elements.append(Variant(psDefault));
            elements.last() = Variant(value);
        }
    } catch (const RaisedError &) {
        // What was read stays.
    }
    pvValues = Variant::array(elements, piFirstIndex);
}

QString GetArrayValue(const QString &psIndex, const Variant &pvValues, const QString &psDefault)
{
    try {
        if (!pvValues.isArray() || !pvValues.isDimensioned())
            return psDefault;
        const std::optional<double> number = Variant(psIndex).numericForm();
        if (psIndex.isEmpty() || !number)
            return psDefault;
        const std::optional<qint16> index = RoundToInteger<qint16>(*number);
        if (!index)
            return psDefault;
        // Counted from the array's own lower bound: index 3 with lower bound 1 is offset 2. The
        // 64-bit difference cannot overflow.
        const qint64 offset = qint64(*index) - pvValues.lowerBound();
        if (offset < 0 || offset >= pvValues.elements().size())
            return psDefault;
        return pvValues.elements().at(offset).toString();
    } catch (...) {
        // Whatever goes wrong, the caller gets the default and no exception.
        return psDefault;
    }
}

QString GetXmlSchemaDef(const QString &psObjName, qint32 piIndex)
{
    XmlDocClass &doc = state().doc;
    const QString defPath = GetRootPath() + QLatin1Char('/') + psObjName + QStringLiteral("/XmlSchemaDef");
    doc.SelectRootElement();
    if (!doc.SelectItemList(defPath + QStringLiteral("/Schema")))
        return QStringLiteral("<XmlSchemaDef> <!--place Schema definition here--> </XmlSchemaDef>");
    // -1 asks for the whole XmlSchemaDef element, which must be selected anew because the Schema
    // elements are selected at this point.
    if (piIndex == -1) {
        doc.SelectItemList(defPath);
        return doc.GetElementXml();
    }
    if (piIndex < 0 || piIndex >= doc.ElementItemNum())
        return QString();
    // Picks from the Schema elements selected above, counted from zero, so no other selection may
    // come between.
    doc.SelectItem(piIndex);
    return doc.GetElementXml();
}

// ---------------------------------------------------------------- paths

ConfObjRef::ConfObjRef(const QString &name) : m_value(name) {}
ConfObjRef::ConfObjRef(const char *name) : m_value(QString::fromUtf8(name)) {}
// The name is read from the collection here, once; a later change of its ObjName is not followed.
ConfObjRef::ConfObjRef(const ObjPropertyCol &collection) : m_value(collection.value(QStringLiteral("ObjName")).toString())
{
}
ConfObjRef::ConfObjRef(const Variant &value) : m_value(value) {}

QString ConfObjRef::name() const
{
    // A Variant is accepted unchecked by the constructor, so a value that is not text raises only
    // here, when a path or name is built from it.
    if (!m_value.isText())
        throw RaisedError(System_IncompatibleType, QStringLiteral("XmlConfigModule/GetObjNameByRef"),
                          QStringLiteral("Invalid parameter type"));
    return m_value.toString();
}

QString GetObjNameByRef(const ConfObjRef &poObjRef)
{
    return poObjRef.name();
}

QString GetRootPath()
{
    // createMissingElement relies on the two characters "./" at the start when it looks for the
    // first step.
    return QStringLiteral("./QOR5");
}

QString GetGeneralPath()
{
    return GetRootPath() + QStringLiteral("/GENERAL");
}

QString GetSimAttrPath()
{
    return GetGeneralPath() + QStringLiteral("/SimAttrDef");
}

QString GetGlobalDbsPath(qint32 piNum)
{
    // The number is appended as it is, without a range check: 2 gives
    // ./QOR5/GENERAL/GlobalDbsConnect2.
    return GetGeneralPath() + QStringLiteral("/GlobalDbsConnect") + QString::number(piNum);
}

// The base of the PARSE, PROT, COMM, MON and PRN paths below, which therefore raise the same error
// for a reference that is not text. PMS1 gives ./QOR5/PMS1.
QString GetObjPath(const ConfObjRef &poObjRef)
{
    return GetRootPath() + QLatin1Char('/') + poObjRef.name();
}

QString GetParsePath(const ConfObjRef &poObjRef)
{
    return GetObjPath(poObjRef) + QStringLiteral("/PARSE");
}

QString GetProtPath(const ConfObjRef &poObjRef)
{
    return GetObjPath(poObjRef) + QStringLiteral("/PROT");
}

QString GetCommPath(const ConfObjRef &poObjRef)
{
    return GetObjPath(poObjRef) + QStringLiteral("/COMM");
}

QString GetMonPath(const ConfObjRef &poObjRef)
{
    return GetObjPath(poObjRef) + QStringLiteral("/MON");
}

QString GetPrnPath(const ConfObjRef &poObjRef)
{
    return GetObjPath(poObjRef) + QStringLiteral("/PRN");
}

} // namespace qor
