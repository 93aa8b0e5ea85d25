// The simulated partner driver.
#include "simulator/ParseSimClass.h"

#include "core/Rounding.h"
#include "monitor/ActionTextMasking.h"
#include "monitor/MonLineTags.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/DateTimeFormat.h"
#include "core/DayCode.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ParseDefinitions.h"
#include "layers/DriverHost.h"
#include "monitor/MonHooks.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/SimUserInput.h"
#include "actions/ActionViews.h"
#include "actions/BuiltInSchemas.h"
#include "actions/PaymentSchemas.h"
#include "actions/XmlLogicModule.h"

#include <QRandomGenerator>
#include <QVersionNumber>

#include <cmath>
#include <limits>
#include <memory>

namespace qor {

namespace {

// Plays the partner at the far end of a link: it answers what the controller sends and can raise
// records of its own. Send loads m_xmlOut, and the answer is built in m_xmlIn and handed up by
// DeliverXmlIn. Sample and automatic records enter through Received, which uses m_xmlIn as well,
// so one record has to be delivered before the next is built. Init must have read the
// configuration before links are answered. Which schemas and link records go which way depends on
// whether the object is on the PMS side.
const QString ClassName = QStringLiteral("ParseSimClass");
const QString DriverVersion = QStringLiteral("1.14");

constexpr qint32 ResultFailed = 64;
constexpr qint32 LinkEndReqState = -5;
constexpr qint32 LinkCommOffState = -8;

// One attribute of LinkPmsConf per bit of the link description's
// RequestType, in the order they are added. DefRef1 and the routing bit are
// built in code; the others are fixed texts.
struct PmsConfValue
{
    // One single bit: addFixed looks for an equal value here and then tests that bit in the flags.
    qint32 bit;
    const char *attr;
    const char *value;
};
// The order of the attributes in the record comes from the addFixed calls, not from the order of
// this table.
const PmsConfValue FixedPmsConfValues[] = {
    {0x4, "DefRef2", "8.6.0.0"},
    {0x100, "DefRef7", "101=Logis|201=Food|301=Beverage"},
    {0x200, "DefRef8", "1101=Cola|1102=Cola Light|1201=Beer|1301=Mars"},
    {0x400, "DefRef9", "PosGfnInPI:0|PmsPrnConf:0"},
    {0x800, "DefRef10", "QOR5 PMS Simulation"},
};

// LinkPmsConf is not among these names, so Received offers it for editing like an ordinary record.
bool isLinkRecord(const QString &root)
{
    static const QStringList names = {QStringLiteral("LinkEnd"), QStringLiteral("LinkStart"),
                                      QStringLiteral("LinkDescription"), QStringLiteral("Schema"),
                                      QStringLiteral("LinkAlive")};
    return names.contains(root);
}

// Turns a setting that was already read into a rounded whole number; name and path serve only the
// error text. Blank text is refused explicitly, whatever numeric form it has.
qint32 wholeNumber(const QString &text, const QString &name, const QString &path)
{
    const std::optional<double> number = Variant(text).numericForm();
    if (!number || text.trimmed().isEmpty())
        throw RaisedError(Config_InvValue, QStringLiteral("ReadConf"),
                          name + QStringLiteral(" of ") + path + QStringLiteral(" is not a number"));
    return RoundToIntegerOrOverflow<qint32>(*number);
}

QString programVersionText()
{
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(QOR_VERSION_TEXT));
    return QStringLiteral("8.%1.%2.%3").arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion());
}

} // namespace

ParseSimClass::ParseSimClass(QObject *parent) : ParseMainClass(parent) {}

// Moves the document's selection to the root element. An absent attribute comes back as empty
// text, so callers can use the result as text without a test.
Variant ParseSimClass::GetXmlAttr(const QString &name, XmlDocClass &doc)
{
    doc.SelectRootElement();
    const Variant value = doc.GetAttrNameVal(name);
    return HasValue(value) ? value : Variant(QString());
}

ParseSimClass::~ParseSimClass()
{
    // The timer sits in the collection under its name and would stay there after the driver is
    // gone. m_col is a plain pointer, so the collection has to outlive the driver.
    if (m_simTimer && m_col)
        RemoveCtrl(timerName(), *m_col);
}

void ParseSimClass::ensureDocuments()
{
    // The cache of m_xmlOut stands for all three documents, because they are set up together both
    // here and in Init. The values used here are provisional until Init brings the configured
    // ones.
    if (m_xmlOut.SchemaCache())
        return;
    m_xmlIn.Init(QStringLiteral("N"), true);
    m_xmlOut.Init(QStringLiteral("N"), true);
    m_xmlLinkDescription.Init(QStringLiteral("N"), true);
}

XmlDocClass *ParseSimClass::XmlOut()
{
    ensureDocuments();
    return &m_xmlOut;
}

XmlDocClass *ParseSimClass::XmlIn()
{
    ensureDocuments();
    return &m_xmlIn;
}

XmlDocClass *ParseSimClass::XmlLinkDescription()
{
    ensureDocuments();
    return &m_xmlLinkDescription;
}

bool ParseSimClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        m_col = &poComm;
        m_objName = GetColItem(poComm, QStringLiteral("ObjName")).toString();
        m_side = m_objName.left(3);
        m_parsePath = GetParsePath(ConfObjRef(m_objName));
        m_fktLogo = ReadConf(m_parsePath, QStringLiteral("FktLogo"));
        m_driverPath = m_parsePath + QLatin1Char('/') + m_fktLogo;
        // On the PMS side these fields are not configured; answerLinkDescription takes the family,
        // the FktLogo and the request flags from the device's LinkDescription.
        if (!isPmsSide()) {
            m_interfaceFamily = Variant(ReadConf(m_driverPath, QStringLiteral("InterfaceFamily")));
            m_simFktLogo = ReadConf(m_driverPath, QStringLiteral("SimFktLogo"));
            // A setting that is no number raises an error, and Init as a whole then returns false.
            m_requestFlags = wholeNumber(ReadConf(m_driverPath, QStringLiteral("LdReqType")),
                                         QStringLiteral("LdReqType"), m_driverPath);
            m_swipeTimeOut = float(wholeNumber(ReadConf(m_driverPath, QStringLiteral("SwipeTimeOut")),
                                               QStringLiteral("SwipeTimeOut"), m_driverPath));
            m_track3Terminator = ReadConf(m_driverPath, QStringLiteral("Track3Terminator"));
            m_track3Header = ReadConf(m_driverPath, QStringLiteral("Track3Header"));
        }
        m_authCounter = 1234;
        m_transCounter = 5678;
        // Only "N" turns packing off; any other value leaves it on.
        const bool pack = ReadConf(m_parsePath, QStringLiteral("XmlPackEmptyAttr")) != QLatin1String("N");
        const QString xmlDecl = ReadConf(m_parsePath, QStringLiteral("XmlDecl"));
        // A re-Init keeps the schema caches filled before it.
        auto initKeepingCache = [&](XmlDocClass &doc) {
            // Has to be fetched before Init and put back after it. Without an earlier cache the
            // document keeps what Init gave it.
            const auto cache = doc.SchemaCache();
            doc.Init(xmlDecl, pack);
            if (cache)
                doc.SetSchemaCache(cache);
        };
        initKeepingCache(m_xmlIn);
        initKeepingCache(m_xmlOut);
        initKeepingCache(m_xmlLinkDescription);
        OnMonDisplay(MonMessLvl3, QStringLiteral("Init ") + ClassName + QStringLiteral(" (V") + DriverVersion
                                     + QStringLiteral(") --> done"));
        return true;
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Init/") + error.source(), error.description(),
                QStringLiteral("Init unsuccessful!"), 50);
        return false;
    }
}

// ------------------------------------------------------------ schema set

void ParseSimClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    BusyScope busy(this);
    if (!poOutXml || !poInXml)
        return;
    const QString source = ClassName + QStringLiteral("/SetSchemaCache");
    // The "_O" schemas are those of records from the PMS towards the
    // device, the "_I" schemas those towards the PMS. The device side sends
    // "_O" documents and raises "_I" ones; the PMS side the other way round.
    XmlDocClass *forO = isPmsSide() ? poInXml : poOutXml;
    XmlDocClass *forI = isPmsSide() ? poOutXml : poInXml;
    // Asked before Init (the definitions ask a new driver which records it
    // delivers), the simulator knows no object yet: it answers with the
    // full set that a simulation without its own schemas uses.
    if (m_parsePath.isEmpty()) {
        SetStdSchemaCache(*forO, *forI);
        return;
    }
    try {
        // This branch returns without the fallback below: when the configuration holds no inline
        // schema, the caches get none.
        if (ReadConf(m_parsePath, QStringLiteral("InLineSchema")) != QLatin1String("N")) {
            OnMonDisplay(MonMessLvl3, QStringLiteral("SetSchemaCache: get the Schemas via \"") + GetConfFileName()
                                         + QStringLiteral(" .../InLineSchema\""));
            XmlDocClass work;
            work.Init(QStringLiteral("N"), true);
            // The first empty text ends the list, so with entries 0, 1 and 3 only 0 and 1 are
            // loaded.
            for (qint32 index = 0;; ++index) {
                const QString text = GetXmlSchemaDef(m_objName, index);
                if (text.isEmpty())
                    break;
                // A separate document reads the name, so the contents of the two target documents
                // stay untouched.
                work.LoadXml(text);
                const QString name = GetXmlAttr(QStringLiteral("name"), work).toString();
                XmlDocClass *target = nullptr;
                if (name.endsWith(QLatin1String("_I")))
                    target = forI;
                else if (name.endsWith(QLatin1String("_O")))
                    target = forO;
                else
                    throw RaisedError(Config_InvValue, QString(),
                                      QStringLiteral("Invalid InlineSchema in ") + GetConfFileName()
                                          + QStringLiteral(" :\"") + text + QLatin1Char('"'));
                QString errorText;
                // A schema the cache refuses is reported and skipped, whereas a name with neither
                // ending raises an error and ends the whole loading.
                const qint32 number = target->AddSchemaCache(text, &errorText);
                if (number != 0)
                    OnError(number, source, errorText, QStringLiteral("Schema will be ignored"), -1);
            }
            return;
        }
        std::unique_ptr<ParseMainClass> borrowed;
        // These two names mean the simulator's own sets, so no other driver is created for them.
        const bool simulatedType = m_simFktLogo == QLatin1String("SIM") || m_simFktLogo == QLatin1String("SIM_EFT");
        if (HasValue(Variant(m_simFktLogo)) && !simulatedType) {
            // The borrowed driver gets nothing but its type, and it is destroyed when this method
            // ends.
            ObjPropertyCol typeOnly;
            typeOnly.set(QStringLiteral("FktLogo"), m_simFktLogo);
            QString errDesc;
            DefParseObject(borrowed, typeOnly, nullptr, errDesc, false);
        }
        if (simulatedType || !borrowed) {
            // Without a SimFktLogo the object's own FktLogo chooses the set. A type that could not
            // be borrowed lands here too and takes the standard set.
            const QString type = HasText(Variant(m_simFktLogo)) ? m_simFktLogo : m_fktLogo;
            OnMonDisplay(MonMessLvl3, QStringLiteral("SetSchemaCache: get the Schemas via GetServSchemaDef (maximum "
                                                    "Schema definition)"));
            if (type == QLatin1String("SIM_EFT"))
                SetEftSchemaCache(*forO, *forI);
            else
                SetStdSchemaCache(*forO, *forI);
            return;
        }
        // Drops the namespace for the notice: "qor::ParseSimClass" becomes "ParseSimClass".
        const QString className = QString::fromLatin1(borrowed->metaObject()->className()).section(QStringLiteral("::"), -1);
        OnMonDisplay(MonMessLvl3, QStringLiteral("SetSchemaCache: get the Schemas via SimFktLogo=\"") + m_simFktLogo
                                     + QStringLiteral("\" from \"") + className + QLatin1Char('"'));
        // The borrowed driver is asked as if it stood on the device side, where the outgoing
        // document takes the "_O" schemas. On the PMS side this object's two documents are
        // therefore passed crosswise.
        borrowed->SetSchemaCache(forO, forI);
        // A driver that needs its own configuration to name its schemas
        // gives none when borrowed; the simulation then works with the full
        // set rather than with none.
        if (forO->SchemaItemNum() == 0 && forI->SchemaItemNum() == 0) {
            OnMonDisplay(MonMessLvl3, QStringLiteral("SetSchemaCache: get the Schemas via GetServSchemaDef (maximum "
                                                    "Schema definition)"));
            SetStdSchemaCache(*forO, *forI);
        }
    } catch (const RaisedError &error) {
        throw RaisedError(error.number(), source + QLatin1Char('/') + error.source(), error.description());
    }
}

// ------------------------------------------------------------------ send

void ParseSimClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    BusyScope busy(this);
    ensureDocuments();
    try {
        m_xmlOut.LoadXml(psXmlOut);
        const QString text = m_xmlOut.Xml(true, true);
        QString mon = monitorText(text);
        // An unmasked text comes back as the same (shared) text.
        if (mon.isSharedWith(text) || mon == psXmlOut || mon == text)
            mon.clear();
        // Comes before any answer, so the record sent is notified ahead of the reply, and a text
        // that could not be parsed is notified as well.
        OnSend(text, piResult, mon);
        if (text.isEmpty() || !m_xmlOut.XmlError().isEmpty())
            return;
        m_xmlOut.SelectRootElement();
        const QString root = m_xmlOut.GetElementName();
        // Read once before anything is delivered, as a delivery runs the receiver's handlers and
        // these may move the link state.
        const qint32 state = linkState();
        if (root == QLatin1String("LinkStart")) {
            if (state < 0)
                answerLinkStart();
            else {
                // At state 0 or above the link is not built up again; a LinkAlive is the whole
                // answer.
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
                DeliverXmlIn();
            }
        } else if (root == QLatin1String("LinkAlive")) {
            // Only a PMS-side link still below 0 gets an answer; in every other case LinkAlive
            // merely starts the automatic records.
            if (isPmsSide() && state < 0) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
                DeliverXmlIn();
            }
            startAutoSim();
        } else if (root == QLatin1String("LinkEnd")) {
            // The timer goes before the LinkEnd is answered, so that no automatic record can
            // follow it.
            if (m_simTimer) {
                m_autoSimOn = false;
                m_swipeInProgress = false;
                m_simTimer->setEnabled(false);
                dropSimTimer();
            }
            // The PMS side answers in any state below 0, the device side only in state -5.
            if ((isPmsSide() && state < 0) || (!isPmsSide() && state == LinkEndReqState)) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
                DeliverXmlIn();
            }
        } else if (root == QLatin1String("LinkDescription")) {
            answerLinkDescription();
        } else {
            answerRequest(root);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Send/") + error.source(), error.description(), QString(),
                -1);
        // Adds its bit and keeps the others. When the failure arises while answering, OnSend has
        // already run, so only the caller sees this bit.
        piResult |= ResultFailed;
    }
}

void ParseSimClass::answerLinkStart()
{
    if (isPmsSide()) {
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkStart"));
        DeliverXmlIn();
        return;
    }
    // The device side introduces itself in a fixed order: its description, then each schema as a
    // record of its own, then LinkAlive as the end of the sequence.
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkDescription"));
    m_xmlIn.SelectRootElement();
    m_xmlIn.AddAttr(QStringLiteral("InterfaceFamily"), m_interfaceFamily);
    m_xmlIn.AddAttr(QStringLiteral("VerNum"), DriverVersion);
    m_xmlIn.AddAttr(QStringLiteral("FktLogo"), m_simFktLogo);
    m_xmlIn.AddAttr(QStringLiteral("RequestType"), QString::number(m_requestFlags));
    if (m_simFktLogo == QLatin1String("KOVA_ZMPOS") || m_simFktLogo == QLatin1String("KOVA_ZPR"))
        m_xmlIn.AddAttr(QStringLiteral("DefRef0"), MakeDayCode(GetDateYymmdd()));
    DeliverXmlIn();
    // On this side m_xmlOut receives the "_O" schemas and m_xmlIn the "_I" ones.
    SetSchemaCache(&m_xmlOut, &m_xmlIn);
    // The texts first, as loading a schema into moXmlIn does not change the
    // caches but the delivery may run other handlers.
    QStringList schemas;
    // m_xmlIn comes first, so the schemas towards the PMS are delivered before those towards the
    // device.
    for (XmlDocClass *doc : {&m_xmlIn, &m_xmlOut})
        for (qint32 i = 0; i < doc->SchemaItemNum(); ++i)
            schemas.append(doc->GetSchemaItemXml(i));
    for (const QString &schema : schemas) {
        m_xmlIn.LoadXml(schema);
        DeliverXmlIn();
    }
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    DeliverXmlIn();
}

// Each LinkAlive restarts the timer with the exact configured interval.
void ParseSimClass::startAutoSim()
{
    // Without a number here no timer is created, and one that already exists is left as it is.
    if (!HasNumber(Variant(ReadConf(m_driverPath, QStringLiteral("AutoSimMode"), true))))
        return;
    TimerControl *timer = simTimer();
    m_autoSimOn = true;
    m_autoInterval = wholeNumber(ReadConf(m_driverPath, QStringLiteral("AutoSimMode")), QStringLiteral("AutoSimMode"),
                                 m_driverPath);
    // An interval of 0 or below means no automatic records, so the timer is kept but switched off.
    if (m_autoInterval < 1) {
        m_autoSimOn = false;
        timer->setEnabled(false);
        return;
    }
    timer->setInterval(m_autoInterval);
    timer->setEnabled(true);
}

void ParseSimClass::answerLinkDescription()
{
    m_xmlOut.SelectRootElement();
    // Family and FktLogo are taken over before the request type is tested, so a description
    // without a usable RequestType still updates them, though it gets no LinkPmsConf.
    const Variant family = m_xmlOut.GetAttrNameVal(QStringLiteral("InterfaceFamily"));
    if (HasValue(family))
        m_interfaceFamily = family;
    const Variant fktLogo = m_xmlOut.GetAttrNameVal(QStringLiteral("FktLogo"));
    if (HasValue(fktLogo))
        m_simFktLogo = fktLogo.toString();
    const Variant requestType = m_xmlOut.GetAttrNameVal(QStringLiteral("RequestType"));
    if (!HasNumber(requestType))
        return;
    m_requestFlags = SetFlag(requestType, 0, true);
    const qint32 flags = m_requestFlags;
    // The name without its three-character side prefix: "ABC12" leaves "12", which makes the
    // RoomPayMethod "1216".
    QString objNumber = m_objName;
    objNumber.remove(m_side);

    // Each flag asks for its own part of the record: 0x15, which is 0x1, 0x4 and 0x10, yields
    // RoomPayMethod, DefRef2 and DefRef3. With none of the known bits the record still goes out,
    // without these attributes.
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkPmsConf"));
    m_xmlIn.SelectRootElement();
    if (flags & 0x1)
        m_xmlIn.AddAttr(QStringLiteral("RoomPayMethod"), objNumber + QStringLiteral("16"));
    // Collected first because two flags feed the same attribute; with neither of them DefRef1 is
    // left out.
    QString defRef1;
    if (flags & 0x2)
        defRef1 = QStringLiteral("90");
    if (flags & 0x80)
        defRef1 = AddListItem(defRef1, QStringLiteral("90"), QStringLiteral("|"));
    if (!defRef1.isEmpty())
        m_xmlIn.AddAttr(QStringLiteral("DefRef1"), defRef1);
    auto addFixed = [&](qint32 bit) {
        for (const PmsConfValue &value : FixedPmsConfValues)
            if (value.bit == bit && (flags & bit))
                m_xmlIn.AddAttr(QString::fromLatin1(value.attr), QString::fromLatin1(value.value));
    };
    addFixed(0x4);
    if (flags & 0x10)
        m_xmlIn.AddAttr(QStringLiteral("DefRef3"), programVersionText());
    if (flags & 0x20)
        m_xmlIn.AddAttr(QStringLiteral("DefRef4"), DriverVersion);
    if (flags & 0x40) {
        const Variant pathId = Variant(ReadConf(GetSimAttrPath(), QStringLiteral("PathId"), true));
        // A PathId that is no number is replaced by the object's number.
        m_xmlIn.AddAttr(QStringLiteral("PathId"), HasNumber(pathId) ? pathId.toString() : objNumber);
        const QString &n = objNumber;
        // For object number "12" the family "PO" gets DefRef6 "1201,|1216,"; any other family gets
        // DefRef5 "1201...1209|1211...1219".
        if (m_interfaceFamily.toString() == QLatin1String("PO"))
            m_xmlIn.AddAttr(QStringLiteral("DefRef6"), n + QStringLiteral("01,|") + n + QStringLiteral("16,"));
        else
            m_xmlIn.AddAttr(QStringLiteral("DefRef5"), n + QStringLiteral("01...") + n + QStringLiteral("09|") + n
                                                           + QStringLiteral("11...") + n + QStringLiteral("19"));
    }
    // These come after the attributes built in code, which keeps DefRef7 to DefRef10 behind the
    // lower ones.
    for (const qint32 bit : {0x100, 0x200, 0x400, 0x800})
        addFixed(bit);
    DeliverXmlIn();
}

// -------------------------------------------------------------- delivery

void ParseSimClass::DeliverXmlIn()
{
    // Every record built here can be edited, link records included, unlike in Received. An edit
    // that returns no value cancels the delivery without a notice.
    if (editPopUp()) {
        const QString text = SimUserInput::current().EditRecord(m_xmlIn.Xml(true, true));
        if (!HasValue(Variant(text)))
            return;
        m_xmlIn.LoadXml(text);
    }
    // Shown before the hand-over, because a handler of OnReceived may send again and have the next
    // answer built in this same document.
    OnMonDisplay(MonRecSend, monitorText(m_xmlIn));
    OnReceived(&m_xmlIn);
}

void ParseSimClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    ensureDocuments();
    // Run once on the incoming text, before its root name is read, and once more after the edit,
    // which may have broken the record.
    auto checkParsed = [this] {
        const QString error = m_xmlIn.XmlError();
        if (!error.isEmpty())
            throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid moXmlIn:\"") + error + QLatin1Char('"'));
    };
    try {
        m_xmlIn.LoadXml(psBuffer);
        checkParsed();
        m_xmlIn.SelectRootElement();
        // Link records bypass the editor here, so the link can come up without user input.
        if (!isLinkRecord(m_xmlIn.GetElementName()) && editPopUp())
            m_xmlIn.LoadXml(SimUserInput::current().EditRecord(m_xmlIn.Xml(true, true)));
        checkParsed();
        if (!m_xmlIn.Xml(true, true).isEmpty())
            OnReceived(&m_xmlIn);
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Received"), error.description(), QString(), -1);
    }
}

// Card data of the simulated records never reaches the monitor in clear,
// whatever the object's masking setting.
QString ParseSimClass::monitorText(const XmlDocClass &doc) const
{
    return GetMaskedXml(doc);
}

// The same for the text that the document has just given.
QString ParseSimClass::monitorText(const QString &docText)
{
    try {
        // If masking fails in any way, the fixed replacement text is shown, since the plain text
        // could carry card data.
        return GetMaskedXml(docText);
    } catch (...) {
        return QString::fromUtf16(kMaskedActionText);
    }
}

QString ParseSimClass::GetMonMask(const Variant &psBuffer)
{
    Variant first = psBuffer;
    // Of an array only the first element is masked and returned; an empty array gives empty text.
    if (psBuffer.isArray())
        first = psBuffer.elements().isEmpty() ? Variant(QString()) : psBuffer.elements().first();
    const QString text = first.toString();
    try {
        return GetMaskedXml(text);
    } catch (const RaisedError &) {
        return text;
    }
}

// ------------------------------------------------------ injected records

void ParseSimClass::WriteSimRec(qint16 &piRecNum)
{
    BusyScope busy(this);
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlOut, piRecNum);
    if (text.isEmpty())
        return;
    // Loaded only to see whether the edited text yields a document; Send loads it again for
    // itself.
    m_xmlOut.LoadXml(text);
    if (m_xmlOut.Xml(true, true).isEmpty())
        return;
    // The result is dropped, as Send reports its own failures through OnError.
    qint32 result = 0;
    Send(text, result);
}

void ParseSimClass::ReadSimRec(qint16 &piRecNum)
{
    BusyScope busy(this);
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlIn, piRecNum);
    if (text.isEmpty())
        return;
    // Received writes no record line to the monitor, so whoever calls it has to do so first, as
    // AutoSimStep does too.
    OnMonDisplay(MonRecSend, GetMaskedXml(text));
    Received(text);
}

// ----------------------------------------------------- automatic records

void ParseSimClass::moSimTimer_Timer()
{
    BusyScope busy(this);
    // A tick that still arrives after dropSimTimer finds no timer and does nothing.
    if (!m_simTimer)
        return;
    // Swipe progress and automatic records share this one timer, and the swipe has priority.
    if (m_swipeInProgress) {
        ++m_swipeProgress;
        SimUserInput::current().SetSwipeProgress(m_swipeProgress);
        // Compared as text: an m_swipeEnd of "10" stops the timer when the count reaches 10.
        if (QString::number(m_swipeProgress) == m_swipeEnd)
            m_simTimer->setEnabled(false);
    } else if (m_autoSimOn) {
        // A failed step is reported and the timer keeps running, so the next tick tries again.
        try {
            AutoSimStep();
        } catch (const RaisedError &error) {
            OnError(error.number(), ClassName + QStringLiteral("/moSimTimer_Timer/") + error.source(),
                    error.description(), QString(), -1);
        }
    } else {
        m_simTimer->setEnabled(false);
    }
}

void ParseSimClass::AutoSimStep()
{
    const qint32 count = m_xmlIn.SchemaItemNum();
    // Each tick raises at most one record and then moves on: with three schemas the index runs 0,
    // 1, 2, 0. The test also covers a cache that has shrunk since the last tick.
    if (m_schemaIndex < count) {
        Variant requestType;
        if (CreateActionXml(m_xmlIn.GetSchemaName(m_schemaIndex), m_xmlIn, true, requestType)) {
            // Taken out as text because Received loads it back into this same document.
            const QString text = m_xmlIn.Xml(true, true);
            OnMonDisplay(MonRecSend, monitorText(m_xmlIn));
            Received(text);
        }
    }
    ++m_schemaIndex;
    // The number of schemas is asked again, as the handlers run by Received may have refilled the
    // cache. Without schemas the index simply returns to 0.
    if (m_schemaIndex >= m_xmlIn.SchemaItemNum())
        m_schemaIndex = 0;
    // Between 95 % and just under 105 % of the configured interval, rounded
    // down (the value is positive, so its whole part); one beyond the
    // timer's 32 bits takes the longest interval.
    const double r = QRandomGenerator::global()->generateDouble();
    // The timer may be gone by now, when a handler answered the record with a LinkEnd. For an
    // interval of 4000, r = 0 gives 3800, r = 0.5 gives 4000, and the largest value is 4199.
    if (m_simTimer)
        m_simTimer->setInterval(TruncateToInteger<qint32>(m_autoInterval * (r + 9.5) / 10.0)
                                    .value_or(std::numeric_limits<qint32>::max()));
}

// --------------------------------------------------------------- helpers

qint32 ParseSimClass::linkState() const
{
    // The host is looked up again only when the collection has changed or
    // the object found before is gone; its state is asked every time.
    if (!m_col) {
        m_host = nullptr;
    } else if (!m_hostRead || m_hostRevision != m_col->revision() || (m_host && !m_hostObject)) {
        m_hostObject = m_col->value(QStringLiteral("ObjForm")).objectValue();
        m_host = DriverHostOf(m_col);
        m_hostRevision = m_col->revision();
        m_hostRead = true;
    }
    const DriverHost *host = m_host;
    // Without a host the state is -8, which is below 0, so Send treats the link as not yet up.
    return host ? host->LinkState() : qint32(LinkCommOffState);
}

QString ParseSimClass::timerName() const
{
    // Adding and removing the control both rely on this name; object "ABC12" has the timer
    // "timABC12Sim".
    return QStringLiteral("tim") + m_objName + QStringLiteral("Sim");
}

TimerControl *ParseSimClass::simTimer()
{
    if (!m_col)
        throw RaisedError(Parse_Global, QStringLiteral("simTimer"), QStringLiteral("The driver is not initialised"));
    // The cast gives null when the control of this name is of another kind, which is raised as an
    // error below.
    auto *timer = qobject_cast<TimerControl *>(AddCtrl(timerName(), TimerControl::ClassId, *m_col, m_simTimer.data()));
    if (!timer)
        throw RaisedError(System_IncompatibleType, QStringLiteral("simTimer"),
                          QStringLiteral("Control \"%1\" is no timer").arg(timerName()));
    // The tick is connected only for a control not seen before, and the unique connection keeps
    // one tick from running the handler twice.
    if (timer != m_simTimer) {
        m_simTimer = timer;
        connect(timer, &TimerControl::tick, this, &ParseSimClass::moSimTimer_Timer, Qt::UniqueConnection);
    }
    return timer;
}

void ParseSimClass::dropSimTimer()
{
    // Cleared before the control is removed, so anything that runs during the removal already
    // finds no timer.
    m_simTimer = nullptr;
    if (m_col)
        RemoveCtrl(timerName(), *m_col);
}

// Asked for every record: read again only when the configuration has
// changed since (a missing setting fails every time, as it did).
bool ParseSimClass::editPopUp() const
{
    const quint64 revision = GetConfDoc().revision();
    // The path belongs to the test because Init can change it while the configuration stays the
    // same.
    if (!m_editPopUpRead || m_editPopUpRevision != revision || m_editPopUpPath != m_driverPath) {
        m_editPopUpError.reset();
        m_editPopUp = false;
        try {
            m_editPopUp = ReadConf(m_driverPath, QStringLiteral("EditPopUp")) == QLatin1String("Y");
        } catch (const RaisedError &error) {
            // Kept so that later calls raise the same error without reading the setting again.
            m_editPopUpError = error;
        }
        // Set after a failed read as well; otherwise every record would read the configuration
        // anew.
        m_editPopUpRead = true;
        m_editPopUpRevision = revision;
        m_editPopUpPath = m_driverPath;
    }
    if (m_editPopUpError)
        throw *m_editPopUpError;
    return m_editPopUp;
}

} // namespace qor
