// The interface server driver: its parts, its initialisation and the members
// of the driver interface that do not carry actions.
#include "server/ParseSvrClass.h"
#include "server/SvrGuestSyncHandlers.h"

#include "actions/ActionRecord.h"
#include "actions/ActionNames.h"
#include "actions/BuiltInSchemas.h"
#include "actions/XmlLogicModule.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/DriverHost.h"
#include "layers/QorQueueClass.h"
#include "layers/SimUserInput.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/MonLineTags.h"
#include "monitor/QorErrorClass.h"
#include "server/SvrPostingHandlers.h"
#include "server/SvrDeviceRequests.h"
#include "xml/XmlConfigModule.h"

#include <QVersionNumber>

namespace qor {

namespace {

// Sets up the interface server driver and answers the general calls of its interface. Init takes
// the transport, monitor and window from the object's collection, reads the configuration, and
// resets the workstation list, queue, XML documents and routing that later calls share. Records
// edited by hand for simulation take the normal paths: outgoing ones through Send, incoming ones
// through MsqRead. Failures are raised as RaisedError, mostly with the class name in their source.
const QString kClass = QStringLiteral("ParseSvrClass");

// The collection item under key, which must be there.
QObject *RequiredItem(const ObjPropertyCol &col, const QString &key)
{
    QObject *item = col.value(key).objectValue();
    if (!item)
        throw RaisedError(System_ObjNothing, QString(),
                          QStringLiteral("The object's collection has no item \"%1\"").arg(key));
    return item;
}

// A whole number of the configuration; anything else is refused.
qint32 RequiredNumber(const QString &text, const QString &attr)
{
    // Surrounding blanks are accepted: " 12 " gives 12, while an empty text or "12a" is raised as
    // an error.
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok)
        throw RaisedError(Xml_Parse, QString(),
                          QStringLiteral("The attribute \"%1\" is not a number: \"%2\"").arg(attr, text));
    return value;
}

} // namespace

ParseSvrClass::ParseSvrClass(QObject *parent) : ParseMainClass(parent)
{
    // Registered once per object, unlike the device requests, which initSteps plugs at each Init.
    RegisterPostingHandlers(*this);
}

ParseSvrClass::~ParseSvrClass() = default;

// The context points into this driver (m_defRefs, m_traceMark), so it must not outlive it. It
// needs the transport that initSteps stores, and falls back to "en" when no default language is
// set.
SvrLookupContext ParseSvrClass::lookupContext()
{
    if (!moComm)
        throw RaisedError(Comm_Global, kClass, QStringLiteral("No database transport"));
    return SvrLookupContext{*moComm,
                            m_config,
                            mlQorNum,
                            *this,
                            &m_defRefs,
                            mlRoomRights,
                            HasValue(mvDefLang) ? mvDefLang.toString() : QStringLiteral("en"),
                            msArPayMeth,
                            &m_traceMark};
}

QString ParseSvrClass::OwnBusiVersion(const QString &programVersion)
{
    const QVersionNumber version = QVersionNumber::fromString(programVersion);
    return QStringLiteral("8.%1.%2.%3")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion());
}

bool ParseSvrClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        initSteps(poComm);
    } catch (const RaisedError &error) {
        // Number and description are kept, but the source is replaced by this class and Init,
        // whichever step raised the error.
        throw RaisedError(error.number(), kClass + QStringLiteral("/Init"), error.description());
    }
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ") + kClass + QStringLiteral(" (V") + QLatin1String(DriverVersion)
                                  + QStringLiteral(") --> done"));
    return true;
}

void ParseSvrClass::initSteps(ObjPropertyCol &poComm)
{
    // Set first, since GetLinkState looks for the driver host through this collection.
    moCol = &poComm;
    moError = qobject_cast<QorErrorClass *>(RequiredItem(poComm, QStringLiteral("QorError")));
    moComm = qobject_cast<CommMainClass *>(RequiredItem(poComm, QStringLiteral("CommClass")));
    moMon = qobject_cast<MonClass *>(RequiredItem(poComm, QStringLiteral("MonClass")));
    moObjForm = RequiredItem(poComm, QStringLiteral("ObjForm"));

    // The database transport, initialised after the driver, fills in the
    // hotel's name.
    poComm.set(QStringLiteral("PmsHotelId"), Variant());
    msObjName = poComm.value(QStringLiteral("ObjName")).toString();

    const QString parsePath = GetParsePath(ConfObjRef(msObjName));
    // Unlike Param below, this number has no fallback: a QorNum that is not a number ends the
    // initialisation.
    mlQorNum = RequiredNumber(ReadConf(parsePath + QStringLiteral("/SERV"), QStringLiteral("QorNum")),
                              QStringLiteral("QorNum"));

    // A transport's Param may be something other than a number; then the user is read from global
    // connection 0.
    bool numeric = false;
    const qint32 globalNum
        = ReadConf(GetCommPath(ConfObjRef(msObjName)), QStringLiteral("Param")).trimmed().toInt(&numeric);
    msDbsUser = ReadConf(GetGlobalDbsPath(numeric ? globalNum : 0), QStringLiteral("User"));

    // Starts the table anew with the server itself as entry 0, so workstations known from an
    // earlier Init are forgotten.
    mtWsList.clear();
    WsEntry self;
    self.MsqIdx = Variant(qint32(0));
    self.WSNum = Variant(QStringLiteral("Internal"));
    self.BusiVer = OwnBusiVersion(QStringLiteral(QOR_VERSION_TEXT));
    mtWsList.append(self);

    // A queue that exists already keeps the messages still waiting in it.
    if (!moMsqQ) {
        auto *queue = new QorQueueClass(this);
        QString timerName = QStringLiteral("tim") + msObjName + QStringLiteral("ParseSvrMsqQ");
        try {
            queue->Init(poComm, 1000, timerName);
        } catch (...) {
            // moMsqQ is assigned only after a successful Init, so a failed queue is deleted here
            // and the next attempt builds a new one.
            delete queue;
            throw;
        }
        moMsqQ = queue;
    }
    // Runs for a kept queue as well as for a new one.
    bindQueueEvents();

    // Only an exact "N" turns packing off; an empty value or "n" leaves it on.
    const bool pack = ReadConf(parsePath, QStringLiteral("XmlPackEmptyAttr")) != QLatin1String("N");
    const QString xmlDecl = ReadConf(parsePath, QStringLiteral("XmlDecl"));
    moXmlOut.Init(xmlDecl, pack);
    moXmlIn.Init(xmlDecl, pack);
    moXmlLinkDescription.Init(xmlDecl, pack);
    // The two business documents always take "N" here, whatever XmlDecl is configured for the
    // three above.
    moXmlBusiOut.Init(QStringLiteral("N"), pack);
    moXmlBusiIn.Init(QStringLiteral("N"), pack);

    // Created and plugged on the first Init only; later ones keep the same handlers.
    if (!m_guestSync)
        (m_guestSync = std::make_unique<SvrGuestSyncHandlers>(*this))->plug();

    // Both lists shrink to one empty entry, matching the workstation list, which holds only entry
    // 0 at this point. Routing and keys from an earlier run are dropped too.
    moPostInquiry = {Variant()};
    moLastQorOut = {Variant()};
    m_routing.Clear();
    mtCryptKeys = CryptKeyPair();
    SvrDeviceRequests::Plug(*this);
}

XmlDocClass *ParseSvrClass::ensured(XmlDocClass &doc)
{
    // A document without a schema cache is taken as not yet initialised and gets default settings,
    // so the accessors work before Init. initSteps later applies the configured ones.
    if (!doc.SchemaCache())
        doc.Init(QStringLiteral("N"), true);
    return &doc;
}

XmlDocClass *ParseSvrClass::XmlOut()
{
    return ensured(moXmlOut);
}

XmlDocClass *ParseSvrClass::XmlIn()
{
    return ensured(moXmlIn);
}

XmlDocClass *ParseSvrClass::XmlLinkDescription()
{
    return ensured(moXmlLinkDescription);
}

void ParseSvrClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    // The two documents are set up as a pair; if either is null, neither is changed.
    if (poOutXml && poInXml)
        SetStdSchemaCache(*poOutXml, *poInXml);
}

void ParseSvrClass::Received(const QString &)
{
    throw RaisedError(Parse_Global, kClass + QStringLiteral("/Received"), QStringLiteral("Unexpected function call"));
}

QString ParseSvrClass::GetMonMask(const Variant &psBuffer)
{
    if (psBuffer.isArray()) {
        const QList<Variant> &items = psBuffer.elements();
        // Only the first element of an array is shown; an empty array gives an empty text.
        return items.isEmpty() ? QString() : items.first().toString();
    }
    return psBuffer.toString();
}

void ParseSvrClass::WriteSimRec(qint16 &piRecNum)
{
    const QString text = SimUserInput::EditSampleRecord(*XmlOut(), piRecNum);
    if (text.isEmpty())
        return;
    // The edited text is loaded and written out again, so what is sent is the document's own form
    // of it. This replaces the content of moXmlOut.
    moXmlOut.LoadXml(text);
    const QString xml = moXmlOut.Xml(true, true);
    if (xml.isEmpty())
        return;
    // Send requires a result variable, but its value is not used here.
    qint32 result = -1;
    Send(xml, result);
}

void ParseSvrClass::ReadSimRec(qint16 &piRecNum)
{
    const QString text = SimUserInput::EditSampleRecord(*XmlIn(), *ensured(moXmlBusiIn), piRecNum);
    if (text.isEmpty())
        return;
    moXmlBusiIn.LoadXml(text);
    // An edit that broke the document is told to the menu that asked, not
    // dropped as if it had been read.
    if (const QString error = moXmlBusiIn.XmlError(); !error.isEmpty())
        throw RaisedError(Xml_Parse, kClass + QStringLiteral("/ReadSimRec"),
                          QStringLiteral("Xml Parse Error:\"%1\"").arg(error));
    // The conversion below reads from the selected element, so the root is selected after loading.
    moXmlBusiIn.SelectRootElement();
    ActionRecord record = *ActionRecord::create(GlobalActionType);
    if (!XmlToActionType(moXmlBusiIn, record, CharSetArg(-1)))
        return;
    // Index 0 is the driver's own "Internal" entry, so the record is handled as coming from the
    // server itself and not from a workstation.
    qint32 self = 0;
    MsqRead(ActionValue(record), self);
}

CommMainClass *ParseSvrClass::comm() const
{
    return moComm.data();
}

qint32 ParseSvrClass::GetLinkState() const
{
    // The controller answers through its driver host; a bare window
    // object (the tests') carries the state as a property.
    if (moCol)
        if (const DriverHost *host = DriverHostOf(moCol))
            return host->LinkState();
    // Reached when there is no driver host; without a window either, as before Init, the link
    // counts as off.
    if (!moObjForm)
        return LinkCommOff;
    const QVariant state = moObjForm->property("LinkState");
    return state.isValid() ? state.toInt() : LinkCommOff;
}

} // namespace qor
