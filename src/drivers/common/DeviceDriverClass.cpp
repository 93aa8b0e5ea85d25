// The frame of the device drivers.
#include "drivers/common/DeviceDriverClass.h"

#include "core/CollectionRoutines.h"
#include "core/DateTimeFormat.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/GuestLanguageCodes.h"
#include "drivers/common/LinkRecordParking.h"
#include "layers/DriverHost.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "layers/SimUserInput.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "actions/XmlLogicModule.h"
#include "core/CodePage.h"

#include <cmath>

namespace qor {

// Carries records between the XML action documents of the program and the device's own records,
// and leaves the device's specifics to hooks, a profile and a table. Outgoing documents are loaded
// into m_xmlOut, where link records are handled here and other actions go to sendAction. Incoming
// records are turned into action records and raised through m_xmlIn. Both documents are shared and
// overwritten by nearly every step, so values needed later have to be read before another document
// is built. Init comes first, since options and code page depend on the paths it sets up.
DeviceDriverClass::DeviceDriverClass(DriverProfile profile, const DriverTable &table, QObject *parent)
    : ParseDriverBase(profile.className, parent), m_profile(std::move(profile)), m_table(table)
{
    ensureDocuments();
}

DeviceDriverClass::~DeviceDriverClass() = default;

// The order counts: the link object is initialised before the options and pool types are read from
// its configuration. An error of any step ends in reportInitFailed, whose answer becomes the
// return value.
bool DeviceDriverClass::Init(ObjPropertyCol &poComm)
{
    try {
        initLinkObject(poComm);
        GetLangTable(poComm, m_langTable);
        if (m_profile.didPoolTypes) {
            Variant pools;
            ReadConfList(m_driverPath + QStringLiteral("/DID_PoolTypes"), pools,
                         m_fktLogo + QStringLiteral("_TypeForPool"), QStringLiteral("0"), 1);
            m_poolTypes.clear();
            m_poolTypes.append(QString()); // pool numbers count from 1
            for (const Variant &type : pools.elements())
                m_poolTypes.append(type.toString());
        }
        initOptions();
        reportInitDone(m_profile.version);
        return true;
    } catch (const RaisedError &error) {
        return reportInitFailed(error);
    }
}

void DeviceDriverClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    // Asked before Init (the definitions ask which schemas a driver has)
    // there is no object whose setting could be warned about.
    if (!m_parsePath.isEmpty() && ReadConf(m_parsePath, QStringLiteral("InLineSchema")) != QLatin1String("N")) {
        // Only a warning: the schemas are still added below.
        OnMonDisplay(MonMessLvl3, inlineSchemaWarningHead()
                                      + QStringLiteral("-->Error: InLineSchema not allowed (set "
                                                       "InLineSchema=\"N\" in ")
                                      + GetConfFileName() + QLatin1Char(')'));
    }
    const SchemaRow::Condition holds = [this](const QString &name) { return schemaCondition(name); };
    for (const SchemaRow &schema : m_table.schemas()) {
        // A schema row with a condition that does not hold is left out as a whole. The same test
        // is also passed to xdrText, so that parts within a schema can depend on it too.
        if (!schema.condition.isEmpty() && !schemaCondition(schema.condition))
            continue;
        // Either document may be null when the caller wants the schemas of one direction only.
        XmlDocClass *doc = schema.isOut() ? poOutXml : poInXml;
        if (doc)
            doc->AddSchemaCache(schema.xdrText(holds), nullptr);
    }
}

// Picks the sample by rank. A row "Action?condition" whose condition holds wins at once, then a
// plain "Action" row, then a "*?condition" row that holds. With rows "A" and "*?c" and c holding,
// action A gets its plain row and action B the "*?c" one. Without any match the table is asked for
// the action itself.
QString DeviceDriverClass::SampleRecord(const QString &action) const
{
    bool rowOfAll = false;
    QString variantsOther;
    for (const QStringList &row : m_table.rows(QStringLiteral("sample"))) {
        const QString name = row.value(0);
        const QString rowAction = name.section(u'?', 0, 0);
        if (!name.contains(u'?')) {
            rowOfAll = rowOfAll || rowAction == action;
            continue;
        }
        if (!schemaCondition(name.section(u'?', 1)))
            continue;
        if (rowAction == action)
            return m_table.sample(name);
        // The search goes on, since a later row may name the action itself. Of several "*" rows
        // that hold, the last one stays.
        if (rowAction == QLatin1String("*"))
            variantsOther = name;
    }
    return rowOfAll || variantsOther.isEmpty() ? m_table.sample(action) : m_table.sample(variantsOther);
}

// Rows have the same "name?condition" form as the samples. One matching row whose condition is
// absent or holds is enough.
bool DeviceDriverClass::simRule(const QString &kind, const QString &rule) const
{
    for (const QStringList &row : m_table.rows(kind)) {
        const QString name = row.value(0);
        if (name.section(u'?', 0, 0) == rule && (!name.contains(u'?') || schemaCondition(name.section(u'?', 1))))
            return true;
    }
    return false;
}

void DeviceDriverClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    m_dropRest = false;
    try {
        const QString action = loadXmlOut(psXmlOut);
        readSendOptions();
        // Read before any handler runs, so that the branches decide by the state in which the
        // record arrived, whatever linkEnded and the others do to it.
        const qint32 state = linkState();
        bool handled = true;
        if (action == QLatin1String("LinkEnd")) {
            linkEnded();
            linkEndRecord(piResult);
            // Only an end that was asked for is confirmed with a LinkEnd of its own, after the
            // device got its end record.
            if (state == LinkEndReq) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
                OnReceived(&m_xmlIn);
            }
        } else if (action == QLatin1String("LinkAlive")) {
            // An alive record on a link that is not started yet is answered by raising LinkStart,
            // so that the start runs first.
            if (state < LinkStart) {
                XmlDocClass &doc = m_profile.linkRecordsInXmlIn || m_profile.startRequestInXmlIn ? m_xmlIn : m_xmlOut;
                CreateLinkXml(doc, QStringLiteral("LinkStart"));
                OnReceived(&doc);
            } else {
                linkAliveUp(piResult);
            }
        } else if (action == QLatin1String("LinkStart")) {
            // A start on a link that has already reached LinkStart does nothing, so the
            // description and schemas are not raised twice.
            if (state < LinkStart)
                sendLinkStart(piResult);
        } else if (action == QLatin1String("DataThrough") && m_profile.dataThrough) {
            // The Cryptogram holds a finished device record, as queueRecord packs it, and goes out
            // unchanged. An empty one is ignored.
            const QString record = attr(QStringLiteral("Cryptogram"));
            if (!record.isEmpty())
                sendRecord(record, piResult);
        } else {
            // False says that the driver has no handling for the action. Such a document is kept
            // below only if the profile asks for it.
            handled = sendAction(action, piResult);
        }
        if (m_profile.keepUndelivered && (handled || m_profile.keepUnhandled))
            keepUndelivered(psXmlOut, piResult);
    } catch (const RaisedError &error) {
        // With failedSendBit the failure also enters the result word, so the caller sees it.
        // Otherwise it is only reported and piResult keeps what the steps before set.
        if (m_profile.failedSendBit)
            reportSendFailed(error, QString(), piResult);
        else
            reportError(error, QStringLiteral("Send"), QString(), -1);
    }
}

// Announces the driver in a fixed order: its description, then every schema, then the steps that
// lead to the alive report, and last the linkStarted hook. The link record may be built in
// m_xmlOut, which replaces the document Send had loaded.
void DeviceDriverClass::sendLinkStart(qint32 &piResult)
{
    XmlDocClass &doc = m_profile.linkRecordsInXmlIn ? m_xmlIn : m_xmlOut;
    CreateLinkXml(doc, QStringLiteral("LinkDescription"));
    doc.SetAttrNameVal(QStringLiteral("InterfaceFamily"), interfaceFamily());
    doc.SetAttrNameVal(QStringLiteral("VerNum"), m_profile.version);
    doc.SetAttrNameVal(QStringLiteral("FktLogo"), m_profile.linkFktLogo.isEmpty() ? m_fktLogo : m_profile.linkFktLogo);
    // A request type of 0 means none, and the attribute is then left out.
    if (const qint32 requestType = linkRequestType(); requestType != 0)
        doc.SetAttrNameVal(QStringLiteral("RequestType"), QString::number(requestType));
    OnReceived(&doc);
    // The caches are emptied before they are filled, so that they hold what the table's conditions
    // give now and not what an earlier start left.
    m_xmlIn.ClearSchemaCache(QString());
    m_xmlOut.ClearSchemaCache(QString());
    SetSchemaCache(&m_xmlOut, &m_xmlIn);
    for (XmlDocClass *cache : {&m_xmlOut, &m_xmlIn}) {
        for (qint32 i = 0; i < cache->SchemaItemNum(); ++i) {
            // Loads the schema into the document that also holds the cache, so the document's
            // former content is lost here.
            cache->LoadXml(cache->GetSchemaItemXml(i));
            OnReceived(cache);
        }
    }
    finishLinkStart(piResult);
    linkStarted();
}

// Parks the document for a later link start, depending on the result word. Nothing is parked for a
// driver that probes the device, because its link start sends the probe and never resends, nor for
// other kinds of records when the profile keeps notices only.
void DeviceDriverClass::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    if ((m_profile.keepNoticesOnly && !IsKeptLinkRecKind(m_objName, psXmlOut)) || !linkStartProbe().isEmpty())
        return;
    LinkRecordParking::park(m_objName, psXmlOut, piResult);
}

void DeviceDriverClass::finishLinkStart(qint32 &piResult)
{
    // A kept record goes through before the link is reported alive; a
    // driver may probe the device the same way instead.
    LinkRecordParking::StartStep step;
    // A probe takes precedence over resending kept records. With neither, step stays empty and the
    // link is reported alive at once.
    const QString probe = linkStartProbe();
    if (!probe.isEmpty()) {
        step = [this, probe](qint32 &result) {
            // Clears the undelivered bits of the round before, so that the word shows only how
            // this probe went.
            result &= ~LinkRecordParking::Undelivered;
            sendLinkStartProbe(probe, result);
        };
    } else if (m_profile.keepUndelivered) {
        step = [this](qint32 &result) {
            // Resending goes through Send again, so the kept document takes the same road as a new
            // one and reloads m_xmlOut.
            LinkRecordParking::resend(
                m_objName, [this](const QString &xml, qint32 &word) { Send(xml, word); }, result);
        };
    }
    // When the loop does not succeed the link is not reported alive, and closeLinkStart is left
    // out.
    if (step && !LinkRecordParking::startLoop(host(), step, piResult))
        return;
    closeLinkStart(piResult);
}

void DeviceDriverClass::closeLinkStart(qint32 &piResult)
{
    Q_UNUSED(piResult);
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    OnReceived(&m_xmlIn);
}

// An error in one record is reported and ends here, so it does not reach the caller that delivers
// the device's data.
void DeviceDriverClass::Received(const QString &psBuffer)
{
    if (psBuffer.isEmpty())
        return;
    try {
        receiveRecord(psBuffer);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Received"));
    }
}

void DeviceDriverClass::ReadSimRec(qint16 &piRecNum)
{
    ensureDocuments();
    // The callback turns the edited action document into the device record to simulate, found by
    // the name of its root element.
    const QString record = SimUserInput::EditSampleRecord(m_xmlIn, piRecNum, [this](XmlDocClass &doc) {
        doc.SelectRootElement();
        const QString sample = SampleRecord(doc.GetElementName());
        // A converter's device record is the action document itself.
        return sample == QLatin1String("(document)") ? doc.Xml(true, true) : sample;
    });
    if (record.isEmpty() || (simReadRule(QStringLiteral("text")) && !HasText(Variant(record))))
        return;
    // Card data of a payment sample shows masked, as the framing shows it.
    monitor(MonRecSend, GetMonMask(Variant(record)));
    // From here on the simulated record takes the same road as one from the device, errors
    // included.
    Received(record);
}

void DeviceDriverClass::WriteSimRec(qint16 &piRecNum)
{
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlOut, piRecNum);
    if (text.isEmpty() || (simWriteRule(QStringLiteral("text")) && !HasText(Variant(text))))
        return;
    if (!simWriteRule(QStringLiteral("silent")))
        monitor(MonXmlSend, text);
    // Loading and writing out again gives Send the document's own text instead of the typed one.
    // If nothing comes out, nothing is sent.
    m_xmlOut.LoadXml(text);
    const QString xml = m_xmlOut.Xml(true, true);
    if (xml.isEmpty())
        return;
    // The result word is needed for the call only; a simulated send does not evaluate it.
    qint32 result = 0;
    Send(xml, result);
}

// False means that no layout fits, so the caller may try other ways to read the record. True means
// that the record is dealt with, which includes one that fits a layout but is too short: it is
// shown in the monitor and dropped.
bool DeviceDriverClass::receiveFixed(const FixedRecordTable &table, const QString &record, qint32 width)
{
    const FixedRecordTable::InLayout *layout = table.match(record);
    if (!layout)
        return false;
    const std::optional<QHash<QString, QString>> fields = table.read(*layout, record, width);
    if (!fields) {
        monitor(MonMessLvl2, m_className + QStringLiteral("/Received/ - Record too short for its layout (")
                                 + QString::number(record.size()) + QStringLiteral(" of ")
                                 + QString::number(layout->minLength.at(width)) + QStringLiteral(" characters):\"")
                                 + record + u'"');
        return true;
    }
    ActionRecord action = inAction(layout->action);
    // The fields come from a hash, in no fixed order, so no field may rely on another one being
    // set before it. Work that needs several fields belongs in completeFixed, which runs after all
    // are set.
    for (auto it = fields->cbegin(); it != fields->cend(); ++it)
        SetRecAttr(action, it.key(), it.value());
    completeFixed(*layout, action);
    raiseAction(action);
    return true;
}

// For an array the first element is the text to show, so a masked line can travel beside the real
// record. An empty array shows nothing.
QString DeviceDriverClass::GetMonMask(const Variant &psBuffer)
{
    if (psBuffer.isArray())
        return psBuffer.elements().isEmpty() ? QString() : psBuffer.elements().first().toString();
    return psBuffer.toString();
}

// Does nothing once the link has reached LinkStart, so it can be called for each record that
// proves the device is there.
void DeviceDriverClass::raiseLinkAliveWhileStarting()
{
    if (linkState() < LinkStart) {
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
        OnReceived(&m_xmlIn);
    }
}

// Applies only if re-initialising is not switched off, the link has started and the result word
// carries the parse-record flag. Then the action is saved and the link ended, which leaves it to a
// new start to deliver the action.
void DeviceDriverClass::keepActionOfFailedLogin(const QString &reInitOnLnkErr, const QString &psXmlOut, qint32 piResult)
{
    if (reInitOnLnkErr == QLatin1String("N") || linkState() < LinkStart || !HasParseRecFlag(piResult))
        return;
    // A record already kept is not overwritten, so the older one stays and the new action is not
    // saved.
    if (!HasLinkParseRec(m_objName))
        SaveLinkParseRec(m_objName, psXmlOut);
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
    OnReceived(&m_xmlIn);
}

void DeviceDriverClass::raiseLinkAliveDroppingKept()
{
    // Cleared before the report, so that whatever the alive record sets off finds no kept record
    // to send.
    ClearLinkParseRec(m_objName);
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    OnReceived(&m_xmlIn);
}

// Splits what the framing delivers into the line to show and the record to read: the first and the
// last element of an array. With one element both are the same, and plain text serves as both.
std::pair<QString, QString> DeviceDriverClass::monitorLineAndRecord(const Variant &psBuffer)
{
    if (!psBuffer.isArray())
        return {psBuffer.toString(), psBuffer.toString()};
    const QList<Variant> &elements = psBuffer.elements();
    if (elements.isEmpty())
        return {};
    return {elements.first().toString(), elements.last().toString()};
}

// The key carries its own separator: logo "ABC" and key "_TypeForPool" read the item
// "ABC_TypeForPool". For an item without the logo in its name there is plainOption.
QString DeviceDriverClass::option(const QString &key) const
{
    return ReadConf(m_driverPath, m_fktLogo + key);
}

QString DeviceDriverClass::plainOption(const QString &name) const
{
    return ReadConf(m_driverPath, name);
}

// Reads from the current element of m_xmlOut, which also decides whether the table has the action
// converted to the device's code page. A value is returned unconverted if the table does not ask
// for it or no code page is set (-1).
QString DeviceDriverClass::attr(const QString &name) const
{
    const QString value = m_xmlOut.GetAttrNameVal(name).toString();
    // The cryptogram is a finished device record: never converted.
    if (value.isEmpty() || name == QLatin1String("Cryptogram")
        || !m_table.convertsCodePage(QStringLiteral("out"), m_xmlOut.GetElementName()))
        return value;
    const CharSetArg charSet(m_parsePath);
    const qint32 codePage = charSet.codePage();
    if (codePage == -1)
        return value;
    return ConvCharSet(value, -1, codePage, charSet.replacement());
}

void DeviceDriverClass::sendRecord(const QString &record, qint32 &piResult, const QString &monText)
{
    // With a guarded profile the record may be held back; it is then not sent, and piResult is
    // what holdsBack made of it.
    if (m_profile.guardedSend && LinkRecordParking::holdsBack(host(), piResult))
        return;
    OnSend(record, piResult, monText);
}

// Fails with an error when no record type exists for the action, so callers always get a usable
// record.
ActionRecord DeviceDriverClass::inAction(const QString &action)
{
    std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_In_Action_") + action);
    if (!record)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    return *record;
}

namespace {

ActionRecord ReadOutAction(XmlDocClass &doc, const QString &action, const CharSetArg &charSet)
{
    std::optional<ActionRecord> record = ActionRecord::create(QStringLiteral("Qor_Out_Action_") + action);
    if (!record || !XmlToActionType(doc, *record, charSet))
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    // Puts the document back on its root element, because attr reads from whichever element is
    // current.
    doc.SelectRootElement();
    return *record;
}

} // namespace

// By default the table decides for each action whether texts are converted; withCodePage forces
// the conversion.
ActionRecord DeviceDriverClass::outAction(const QString &action, bool withCodePage)
{
    return ReadOutAction(m_xmlOut, action, withCodePage ? CharSetArg(m_parsePath) : outCharSet(action));
}

// An empty CharSetArg stands for no conversion.
CharSetArg DeviceDriverClass::outCharSet(const QString &action) const
{
    return m_table.convertsCodePage(QStringLiteral("out"), action) ? CharSetArg(m_parsePath) : CharSetArg();
}

ActionRecord DeviceDriverClass::unconvertedOutAction(const QString &action)
{
    return ReadOutAction(m_xmlOut, action, CharSetArg());
}

void DeviceDriverClass::raiseAction(const ActionRecord &record, const QString &what, bool withCodePage)
{
    static const QString InPrefix = QStringLiteral("Qor_In_Action_");
    // The table knows actions by their bare name, so "Qor_In_Action_X" is looked up as "X". A type
    // without the prefix is looked up with an empty name.
    const QString action = record.typeName().startsWith(InPrefix) ? record.typeName().mid(InPrefix.size()) : QString();
    raiseConverted(record, what, withCodePage || m_table.convertsCodePage(QStringLiteral("in"), action));
}

// For answers made up here and not read from the device: their text is not in the device's code
// page, so it is never converted, whatever the table says.
void DeviceDriverClass::raiseLocalAnswer(const ActionRecord &record, const QString &what)
{
    raiseConverted(record, what, false);
}

void DeviceDriverClass::raiseConverted(const ActionRecord &record, const QString &what, bool converts)
{
    bool converted = false;
    try {
        // A conversion that returns false and one that throws end in the same error below. Nothing
        // is raised then, so no half-filled document goes out.
        converted = ActionTypeToXml(record, m_xmlIn, converts ? CharSetArg(m_parsePath) : CharSetArg());
    } catch (const RaisedError &) {
        converted = false;
    }
    if (!converted) {
        QString text = QStringLiteral("Error converting ActionType");
        if (!what.isEmpty())
            text += QLatin1Char('"') + what + QLatin1Char('"');
        throw RaisedError(Parse_Global, QString(), text);
    }
    OnReceived(&m_xmlIn);
}

// Wraps a finished device record as a DataThrough document and hands it to the host's queue; the
// DataThrough branch of Send unpacks it again. Building it overwrites m_xmlOut, so a caller that
// handles an outgoing action has to read its attributes first. True says only that no error was
// raised.
bool DeviceDriverClass::queueRecord(const QString &record, qint32 priority, bool showLine)
{
    if (showLine)
        monitor(MonMessLvl4, QStringLiteral("Write to send queue: ") + record);
    try {
        std::optional<ActionRecord> through = ActionRecord::create(QStringLiteral("Qor_Out_Action_DataThrough"));
        // Converted without a code page, just as attr leaves the Cryptogram alone, so the record's
        // characters stay as they are on the way through the queue.
        if (!through || !through->setMember(QStringLiteral("Cryptogram"), record)
            || !ActionTypeToXml(*through, m_xmlOut, CharSetArg()))
            throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
        if (DriverHost *h = host())
            h->Send(m_xmlOut.Xml(false), priority);
        return true;
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("QueueRecord"));
        return false;
    }
}

namespace {

// Tests the form only, not whether date or time exist: "240131" and "20240131" pass, "24-01-31"
// and "2401" do not. Only the digits 0 to 9 count, no other Unicode digits.
bool SixDigitsOrMore(const QString &text)
{
    if (text.size() < 6)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// Never fails: a malformed date is shown in the monitor and replaced by the system's, so the
// record can still be sent.
QString DeviceDriverClass::checkedDate(const QString &date)
{
    if (SixDigitsOrMore(date))
        return date;
    monitor(MonMessLvl2, QStringLiteral("Error in date: \"") + date + QStringLiteral("\", using system date"));
    return GetDateYymmdd();
}

QString DeviceDriverClass::checkedTime(const QString &time)
{
    if (SixDigitsOrMore(time))
        return time;
    monitor(MonMessLvl2, QStringLiteral("Error in time: \"") + time + QStringLiteral("\", using system time"));
    return GetTimeHhnnss();
}

// Prefers the formatted name, then the plain one. The single blank at the end keeps the result
// from ever being empty.
QString DeviceDriverClass::guestShownName(const QString &formatted, const QString &name)
{
    if (HasValue(Variant(formatted)))
        return formatted;
    return HasValue(Variant(name)) ? name : QStringLiteral(" ");
}

// For example "2.5" gives 2 and "3.5" gives 4. Text that is no number is an error and not 0.
qint32 DeviceDriverClass::realNumber(const QString &value, const QString &attribute)
{
    // Halves to the even neighbour; one beyond 32 bits is the overflow error.
    return RoundToIntegerOrOverflow<qint32>(flagNumber(value, attribute));
}

namespace {

// Takes off the star mark before the test. The empty result leaves it to the caller whether a
// missing number is an error.
std::optional<double> FlagNumberOf(const QString &value)
{
    const Variant text(StripStar(Variant(value)).toString());
    if (!HasNumber(text, true))
        return std::nullopt;
    return text.numericForm();
}

// Serves both error styles: the caller chooses the error number and the words in front of the
// attribute's name. The text quotes the value as it came, star included.
double FlagNumberOr(const QString &value, const QString &attribute, qint32 error, const QString &lead)
{
    const std::optional<double> number = FlagNumberOf(value);
    if (!number)
        throw RaisedError(error, QString(),
                          lead + attribute + QStringLiteral(" is no number: \"") + value + QLatin1Char('"'));
    return *number;
}

} // namespace

double DeviceDriverClass::flagNumber(const QString &value, const QString &attribute)
{
    return FlagNumberOr(value, attribute, Parse_Global, QString());
}

qint32 DeviceDriverClass::realNumberOrMismatch(const QString &value, const QString &attribute)
{
    return RoundToIntegerOrOverflow<qint32>(flagNumberOrMismatch(value, attribute));
}

std::optional<double> DeviceDriverClass::flagNumberIfAny(const QString &value)
{
    return FlagNumberOf(value);
}

double DeviceDriverClass::flagNumberOrMismatch(const QString &value, const QString &attribute)
{
    return FlagNumberOr(value, attribute, System_IncompatibleType, QStringLiteral("Type mismatch: "));
}

// Differs from realNumber in two ways: a star is not taken off, and text that is no number gives
// an empty result. A number beyond 32 bits is still an error.
std::optional<qint32> DeviceDriverClass::numericWhole(const QString &text)
{
    const Variant value(text);
    if (!HasNumber(value, true))
        return std::nullopt;
    return RoundToIntegerOrOverflow<qint32>(value);
}

qint64 DeviceDriverClass::WholeValue(const QString &name, const QString &text)
{
    const QString stripped = StripStar(Variant(text)).toString().trimmed();
    // Whole digits are taken as they stand, so that every 64-bit value keeps
    // its last digits; any other numeric text ("1.0", "1e3") is rounded
    // halves to even, and one beyond 64 bits is the overflow error.
    bool whole = false;
    // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 would turn into
    // 9007199254740992 on the way through one.
    const qint64 number = stripped.toLongLong(&whole);
    if (whole)
        return number;
    const Variant value(stripped);
    if (!HasNumber(value, true))
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Not a number in %1:\"%2\"").arg(name, text));
    return RoundToIntegerOrOverflow<qint64>(value);
}

bool DeviceDriverClass::ValueIs(const QString &text, qint32 number)
{
    const Variant value(StripStar(Variant(text)).toString());
    // Compares the value without rounding: "1", "01" and "1.0" all equal 1, while "1.4" does not.
    return HasNumber(value, true) && *value.numericForm() == number;
}

bool DeviceDriverClass::IsRealValue(const QString &text)
{
    return HasValue(Variant(text)) && HasRealValue(Variant(text));
}

// A missing action and a missing member both give the empty text, so the caller cannot tell them
// apart.
QString DeviceDriverClass::MemberText(const std::optional<ActionRecord> &action, const QString &name)
{
    if (!action)
        return QString();
    const std::optional<Variant> member = action->member(name);
    return member ? member->toString() : QString();
}

// Lets the road count the record before it is queued, which bounds how many of the driver's own
// records wait. A refused record is reported under the given member name and not queued.
bool DeviceDriverClass::queueOwnRecord(OwnSendRoad &road, const QString &record, qint32 priority, bool showLine,
                                       const QString &member)
{
    if (!road.admit(record)) {
        reportError(RaisedError(Prot_Stack, QString(),
                                QStringLiteral("Send queue holds %1 records of the driver; record not queued: ")
                                        .arg(OwnSendRoad::WaitLimit)
                                    + record),
                    member);
        return false;
    }
    if (queueRecord(record, priority, showLine))
        return true;
    // The record was admitted but never reached the queue, so it is given back; otherwise it would
    // go on taking up a place.
    road.back(record);
    return false;
}

void DeviceDriverClass::keepIfNotSent(OwnSendRoad &road, const QString &record, qint32 piResult)
{
    // Not sent: by the transport (1), an expired enquiry (4), any other
    // failure (8).
    if ((piResult & (1 | 4 | 8)) != 0 && !road.keep(record))
        monitor(MonMessLvl2, QStringLiteral("Too many undelivered records kept; record dropped: ") + record);
}

QString DeviceDriverClass::langCode(const QString &code) const
{
    return TransLangCode(code, m_langTable);
}

QString DeviceDriverClass::vipCode(const QString &code) const
{
    return TransVipCode(ConfObjRef(m_objName), code, QStringLiteral("0"));
}

// The pool list sets the number of entries; surplus numbers or statuses are ignored. Numbers
// "11|12", pools "1|2" and statuses "0|x" give status 0 for pool 1 and -1 for pool 2. With strict,
// the "x" or a list shorter than the pools is an error instead.
QList<EquipmentEntry> DeviceDriverClass::equipmentEntries(const QString &numbers, const QString &pools,
                                                          const QString &statuses, bool strict)
{
    QList<EquipmentEntry> list;
    // Without pools there is no equipment, and strict does not object, whatever the other lists
    // hold.
    if (pools.trimmed().isEmpty())
        return list;
    const QStringList numberList = numbers.split(u'|');
    const QStringList poolList = pools.split(u'|');
    const QStringList statusList = statuses.split(u'|');
    if (strict && (numberList.size() < poolList.size() || statusList.size() < poolList.size()))
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Equipment lists shorter than the pool list: \"") + pools + u'"');
    for (qsizetype i = 0; i < poolList.size(); ++i) {
        bool numeric = false;
        const qint32 status = statusList.value(i).trimmed().toInt(&numeric);
        if (strict && !numeric)
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("Equipment status is no number: \"") + statusList.value(i) + u'"');
        // When not strict, a missing number becomes empty text and an unreadable status -1, so the
        // entry still appears.
        list.append({numberList.value(i).trimmed(), poolList.at(i), numeric ? status : -1});
    }
    return list;
}

qint32 DeviceDriverClass::numberOption(const QString &key, std::optional<qint32> fallback) const
{
    const QString text = option(key);
    // Numeric text by the regional settings ("1.0", "2.5"), halves to even;
    // a number beyond 32 bits is the overflow error naming the item.
    const Variant value(text);
    if (HasNumber(value, true)) {
        if (const std::optional<qint32> whole = RoundToInteger<qint32>(value))
            return *whole;
        // Raised even when a fallback is given: the fallback replaces text that is no number, not
        // a number that is too large.
        throw RaisedError(System_Overflow, QString(),
                          QStringLiteral("Overflow: ") + m_fktLogo + key + QStringLiteral(" is beyond 32 bits: \"") + text
                              + u'"');
    }
    if (fallback)
        return *fallback;
    // Without a fallback the item is mandatory, and an empty one ends here as well.
    throw RaisedError(Parse_Global, QString(), m_fktLogo + key + QStringLiteral(" is no number: \"") + text + u'"');
}

qint32 DeviceDriverClass::widthOption(const QString &key) const
{
    // Passes no fallback on purpose: a missing width is an error, because a guessed one would
    // shift the fields behind it.
    const qint32 width = numberOption(key, std::nullopt);
    // Refuses negative and oversized widths here, so that code building fields from them need not
    // check again.
    if (width < 0 || width > MaxFieldWidth)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Invalid value of %1:\"%2\" (a field is 0 to %3 characters wide)")
                              .arg(m_fktLogo + key, option(key))
                              .arg(MaxFieldWidth));
    return width;
}

QString DeviceDriverClass::poolType(const QString &poolNum) const
{
    bool numeric = false;
    const int index = poolNum.trimmed().toInt(&numeric);
    // Index 0 is the placeholder put in by Init, so valid numbers start at 1. With three types the
    // list has four entries: "3" gives the third type, while "4", "0" and "x" give "0". While the
    // list is empty, every number gives "0".
    if (!numeric || index < 1 || index >= m_poolTypes.size())
        return QStringLiteral("0");
    return m_poolTypes.at(index);
}

} // namespace qor
