// The card-payment gateway.
#include "server/ParseSvrEftClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/ActionViews.h"
#include "actions/BuiltInSchemas.h"
#include "actions/CardDataCrypt.h"
#include "actions/XmlLogicModule.h"
#include "core/CollectionRoutines.h"
#include "core/CryptKeys.h"
#include "core/EventLoop.h"
#include "core/FileVersion.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/DriverHost.h"
#include "layers/SimUserInput.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "transports/CommTcpServForm.h"
#include "transports/CommTcpSvrClass.h"
#include "transports/TcpSocketPort.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const QString ClassName = QStringLiteral("ParseSvrEftClass");
// Card data is ciphered per workstation under its own key, never through the
// link security.
constexpr bool SwapsExpiry = false;
// Announced by reportInitDone and, when the link description asks for it, sent back in DefRef4 by
// sendLinkDescription.
const QString DriverVersion = QStringLiteral("2.6");
// Compared without regard to case with m_fktLogo, the last part of the driver path. A match turns
// on the front-office version request and the workstation version check.
const QString EftType = QStringLiteral("XML_ZMPOS_EFT");
// Leaves its bracket open: the code that appends the index and further text must add the closing
// one.
const QString ConnectionPrefix = QStringLiteral("TCP(Idx:");
// Written as an unsigned literal and cast, because the value does not fit a positive qint32; as a
// signed number it is -2147221343.
constexpr qint32 Config_CommPort = qint32(0x800400A1u);
// Tag that a workstation's session key must carry after decryption. takeWorkstationKey refuses a
// key with another tag or with none.
constexpr qint32 TagBase64Key = 1;
// Tag put in front of the public key that SetSchemas offers to the workstations.
constexpr qint32 TagRsaKey = 5;
// The three Req constants are bits of the RequestType attribute. This one is set in the link
// description sent out; the other two are read from a workstation's LinkEnd.
constexpr qint32 ReqFoVers = 0x4;
constexpr qint32 ReqShutdown = 0x1;
constexpr qint32 ReqRestart = 0x2;

// Actions taken from a workstation through cardRequest, which demands a session key and deciphers
// the fields. A name in PassedOn skips both steps, so an action that carries card data belongs
// here.
const QStringList CardRequests = {
    QStringLiteral("CcUsage"),    QStringLiteral("CpUsage"),   QStringLiteral("CcAuthor"),  QStringLiteral("CpAuthor"),
    QStringLiteral("CcSettl"),    QStringLiteral("CpSettl"),   QStringLiteral("CcPayOnly"), QStringLiteral("CpPayOnly"),
    QStringLiteral("CcCurrency"), QStringLiteral("CcCourtesy")};
// Replies that Send routes back through sendCardReply to the one workstation that asked.
// CcCourtesy is accepted as a request but is not in this list.
const QStringList CardReplies = {QStringLiteral("CcUsage"),  QStringLiteral("CpUsage"),   QStringLiteral("CcCurrency"),
                                 QStringLiteral("CcAuthor"), QStringLiteral("CpAuthor"),  QStringLiteral("CcSettl"),
                                 QStringLiteral("CpSettl"),  QStringLiteral("CcPayOnly"), QStringLiteral("CpPayOnly")};
// Actions handed on as they come, without the session key check and without deciphering.
const QStringList PassedOn
    = {QStringLiteral("NightauditStart"), QStringLiteral("NightauditEnd"), QStringLiteral("DataThrough"),
       QStringLiteral("CcBatchStart"),    QStringLiteral("CcBatchEnd"),    QStringLiteral("CancelRequest")};

QString attr(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

void setAttr(ActionRecord &record, const QString &name, const QString &value)
{
    SetRecAttr(record, name, Variant(value));
}

QString actionName(const ActionRecord &record)
{
    return attr(record, QStringLiteral("ActionName"));
}

// The action without its direction prefix.
QString bareName(const QString &name)
{
    // At most one prefix is cut off, and a name with neither comes back unchanged. Link actions
    // therefore keep their names and can be compared directly.
    if (name.startsWith(ActionInPrefix))
        return name.mid(ActionInPrefix.size());
    if (name.startsWith(ActionOutPrefix))
        return name.mid(ActionOutPrefix.size());
    return name;
}

// Builds a minimal schema with a closed element that allows just Date and Time. It stands in when
// the layer has no night audit schema of its own.
QString nightauditSchema(const QString &name, const QString &element)
{
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">").arg(name) + crLf
           + QStringLiteral("    <ElementType name=\"%1\" model=\"closed\">").arg(element) + crLf
           + QStringLiteral("        <AttributeType name=\"Date\"/>") + crLf
           + QStringLiteral("        <attribute type=\"Date\"/>") + crLf
           + QStringLiteral("        <AttributeType name=\"Time\"/>") + crLf
           + QStringLiteral("        <attribute type=\"Time\"/>") + crLf + QStringLiteral("    </ElementType>") + crLf
           + QStringLiteral("</Schema>");
}

} // namespace

ParseSvrEftClass::ParseSvrEftClass(QObject *parent) : ParseLinkClass(ClassName, SwapsExpiry, parent) {}

ParseSvrEftClass::~ParseSvrEftClass()
{
    // The event targets are cleared before the server is closed, so that closing does not call
    // back into an object that is being destroyed. The queue is detached for the same reason.
    if (m_server) {
        m_server->SetCommEvt(nullptr);
        m_server->Closed();
    }
    if (m_queue)
        m_queue->SetEvents(nullptr);
}

// For errors raised in this class: the source becomes the class name, a slash and the member.
// OnError, in contrast, passes on the source it was given.
void ParseSvrEftClass::report(qint32 number, const QString &member, const QString &descr, const QString &action,
                              qint32 msgBox)
{
    ParseLinkClass::OnError(number, ClassName + QLatin1Char('/') + member, descr, action, msgBox);
}

// ------------------------------------------------------------------ init

bool ParseSvrEftClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        // Has to run first: the steps below work with the link's object name, paths and
        // collection.
        initLinkObject(poComm);
        m_security.setObject(m_col, m_objName, m_parsePath, m_driverPath);
        // Keeps what follows the last slash, so a path "A/B/XML_ZMPOS_EFT" gives "XML_ZMPOS_EFT".
        m_fktLogo = m_driverPath.section(QLatin1Char('/'), -1);
        const bool pack = m_xmlOut.PackEmptyAttr();
        m_pmsOut.Init(QStringLiteral("N"), pack);
        m_pmsIn.Init(QStringLiteral("N"), pack);

        // The link has no link description of its own peer: the layer's
        // starts as an empty one, which the controller completes and sends.
        if (m_xmlLinkDescription.Xml(false, true).isEmpty())
            CreateLinkXml(m_xmlLinkDescription, QStringLiteral("LinkDescription"));
        // Row 0 stands for the program itself, with index 0. Workstation loops start at row 1, and
        // ChangeCommState appends rows behind this one.
        m_rows = {PmsComm{0, QStringLiteral("Internal"), ProgramVersion(), CryptParamRec(), 0}};
        // The queue is made once and outlives a second Init. The port is read in the same branch,
        // so a second Init on this object keeps the old port text.
        if (!m_queue) {
            m_portText = ReadConf(GetCommPath(ConfObjRef(m_objName)), QStringLiteral("Port"));
            m_queue = std::make_unique<QorQueueClass>();
            m_queue->SetEvents(this);
            QString timerName = QStringLiteral("tim") + m_objName + QStringLiteral("ParseSvrPmsCommQ");
            m_queue->Init(poComm, 1000, timerName);
        }
        // Entry 0 is reserved for link actions. The searches and the expiry start at 1 and rely on
        // this entry being there.
        m_refs = {RoutingEntry()};
        const QString bits = ReadConf(m_driverPath, QStringLiteral("RsaKeyBits"), true).trimmed();
        // Only "1024" selects the short key; everything else uses the default. An empty setting
        // does so silently, while a value such as "4096" is also reported below.
        m_rsaKeyBits = bits == QLatin1String("1024") ? qint16(1024) : RsaKeyBits;
        if (!bits.isEmpty() && bits != QLatin1String("1024") && bits != QLatin1String("2048"))
            report(Config_InvValue, QStringLiteral("Init"),
                   QStringLiteral("Invalid RsaKeyBits=\"%1\", 2048 is used").arg(bits));
        // An empty pair means that no public key has been offered yet. takeWorkstationKey then
        // refuses every key until SetSchemas has made a pair.
        m_keyPair = CryptKeyPair();

        // The key is a protected setting, bound to this host; a key found
        // in clear is stored protected at once.
        m_security.authCrypt = CryptParamRec();
        // The old key was cleared just before, so a key removed from the configuration does not
        // survive a new Init.
        const QString key = ReadConfProtected(m_driverPath, QStringLiteral("QorAuthKey"), true);
        if (!key.isEmpty()) {
            m_security.authCrypt.KeyText = key;
            // The kind, not the key text, is what SetSchemas and sendLinkAlive test to see whether
            // a key is configured.
            m_security.authCrypt.CryptKind = CryptKind_Des3;
        }
        reportInitDone(DriverVersion);
        return true;
    } catch (const RaisedError &error) {
        // Unlike Send and pmsCommRead, which report their errors and carry on, Init passes the
        // failure to its caller.
        throw error.withSource(ClassName + QStringLiteral("/Init"));
    }
}

// Raises an error because workstation text must come with its connection index, which this
// signature lacks. It arrives through OnReceived instead.
void ParseSvrEftClass::Received(const QString &)
{
    throw RaisedError(Parse_Global, ClassName + QStringLiteral("/Received"),
                      QStringLiteral("Unexpected function call"));
}

void ParseSvrEftClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    // Nothing happens unless both documents are given. Note the swapped order: this method takes
    // out before in, the helper takes in before out.
    if (poOutXml && poInXml)
        SetStdSchemaCache(*poInXml, *poOutXml);
}

// ------------------------------------------------------------------ send

void ParseSvrEftClass::Send(const QString &psXmlOut, qint32 &)
{
    // Dispatches one record from the program's side by its action name. Bad XML and unknown
    // actions are raised inside the try block and end as a report, so the caller gets no exception
    // for them. The second parameter is left untouched.
    BusyScope busy(this);
    ensureDocuments();
    try {
        m_pmsOut.LoadXml(psXmlOut);
        if (const QString error = m_pmsOut.XmlError(); !error.isEmpty())
            throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid moXmlPmsOut:\"%1\"").arg(error));
        ActionRecord record = *ActionRecord::create(GlobalActionType);
        // The record is complete before any branch runs. This matters because SetSchemas and
        // sendToPmsComm load other text into m_pmsOut.
        XmlToActionType(m_pmsOut, record, CharSetArg());
        const QString name = actionName(record);
        if (name == QLatin1String("LinkDescription")) {
            sendLinkDescription(record);
        } else if (name == QLatin1String("Schema")) {
            // When card data is in use, SetSchemas makes a new key pair. Every workstation row is
            // therefore sent the whole setup again, with the new public key in it; row 0 is the
            // program and is left out.
            SetSchemas();
            for (int row = 1; row < m_rows.size(); ++row)
                sendLinkSetup(row);
        } else if (name == QLatin1String("LinkStart") || name == QLatin1String("LinkEnd")) {
            sendLinkStartEnd(record);
        } else if (name == QLatin1String("LinkAlive")) {
            sendLinkAlive(record);
        } else if (name == ActionInPrefix + QStringLiteral("DataThrough")) {
        } else if (name == ActionInPrefix + QStringLiteral("RoomEquipment")) {
            // Room equipment concerns the workstations only when a printer port is named. If the
            // WSNum is empty or unknown, the row is -1 and sendToPmsComm addresses all connected
            // workstations.
            if (!attr(record, QStringLiteral("PrinterPort")).isEmpty()) {
                const QString ws = attr(record, QStringLiteral("WSNum"));
                sendToPmsComm(record, findPmsCommByWs(ws), ws, true);
            }
        } else if (name.startsWith(ActionInPrefix) && CardReplies.contains(bareName(name))) {
            sendCardReply(record);
        } else if (name == ActionInPrefix + QStringLiteral("CcBatchEntered")) {
            // Row -1 leaves the search to sendToPmsComm: it takes the workstation with this WSNum
            // or, failing that, all connected ones.
            sendToPmsComm(record, -1, attr(record, QStringLiteral("WSNum")), true);
        } else if (name == ActionInPrefix + QStringLiteral("CancelReply")) {
            sendCancelReply(record);
        } else {
            throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unsupported Action:\"%1\"").arg(name));
        }
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("Send/") + error.source(), error.description());
    }
}

// Completes the stored description and then answers its RequestType by turning the same record
// into a LinkPmsConf. For the EFT type, a RequestType of 0x30 becomes 0x34, and the answer carries
// the program version in DefRef3 and the driver version in DefRef4.
void ParseSvrEftClass::sendLinkDescription(ActionRecord &record)
{
    m_xmlLinkDescription.SelectRootElement();
    if (m_fktLogo.compare(EftType, Qt::CaseInsensitive) == 0) {
        const qint32 request
            = SetFlag(m_xmlLinkDescription.GetAttrNameVal(QStringLiteral("RequestType")), ReqFoVers, true);
        m_xmlLinkDescription.SetAttrNameVal(QStringLiteral("RequestType"), QString::number(request));
    }
    // On a link that is already up, the old schemas are cleared first, so that SetSchemas rebuilds
    // both sets from the layer's current ones. Otherwise sendLinkAlive does this work later.
    if (linkState() == LinkAlive) {
        m_pmsOut.ClearSchemaCache(QString());
        m_pmsIn.ClearSchemaCache(QString());
        SetSchemas();
    }
    m_xmlLinkDescription.SelectRootElement();
    // No bit is set here; the call just reads the attribute as a number. It must follow the change
    // above, so that the bit added for the EFT type counts too.
    const qint32 request = SetFlag(m_xmlLinkDescription.GetAttrNameVal(QStringLiteral("RequestType")), 0, true);
    if (request == 0)
        return;
    // The incoming record is reused, so attributes it already has go along. DefRef9 is a list
    // separated by bars and is extended, not replaced.
    setAttr(record, QStringLiteral("ActionName"), QStringLiteral("LinkPmsConf"));
    if (request & 0x10)
        setAttr(record, QStringLiteral("DefRef3"), QStringLiteral("8.") + ProgramVersion());
    if (request & 0x20)
        setAttr(record, QStringLiteral("DefRef4"), DriverVersion);
    if (request & 0x400)
        setAttr(
            record, QStringLiteral("DefRef9"),
            AddListItem(attr(record, QStringLiteral("DefRef9")), QStringLiteral("PmsPrnConf:0"), QStringLiteral("|")));
    passToQor(record, 0);
}

// While a start is pending, the record passes unchanged and the rows stay. In any other state the
// workstation rows are dropped and even a LinkStart is answered as LinkEnd. The server is closed
// both ways and listens again from sendLinkAlive.
void ParseSvrEftClass::sendLinkStartEnd(ActionRecord &record)
{
    if (linkState() == LinkStartReq) {
        passToQor(record, 0);
    } else {
        m_rows = m_rows.mid(0, 1);
        setAttr(record, QStringLiteral("ActionName"), QStringLiteral("LinkEnd"));
        passToQor(record, 0);
    }
    if (m_server)
        m_server->Closed();
}

void ParseSvrEftClass::sendLinkAlive(ActionRecord &record)
{
    // A repeated LinkAlive must not make new keys or connect the server again.
    if (linkState() >= LinkAlive)
        return;
    // Must come before the server listens: a workstation that sends LinkStart gets the
    // description, key offer and schemas prepared here.
    SetSchemas();
    if (!cardDataInUse() || m_security.authCrypt.CryptKind != CryptKind_None)
        passToQor(record, 0);
    else
        return; // held down: no workstation may connect without the key
    // The server object is kept when the link ends, so later starts just connect it again. It
    // takes its port text at creation.
    if (!m_server) {
        m_server = std::make_unique<CommTcpSvrClass>();
        m_server->SetCommEvt(this);
        m_server->Init(m_portText, *m_col);
    }
    const qint16 state = m_server->Connect();
    // States below CommAsyn count as a failed start. The error is reported, the link is held down
    // and the driver host, if there is one, is told.
    if (state < CommAsyn) {
        const QString commPath = GetCommPath(ConfObjRef(m_objName));
        report(Config_CommPort, QStringLiteral("Send"),
               QStringLiteral("The workstation server cannot listen on Port=\"%1\"").arg(m_portText),
               QStringLiteral("Check the Port of ") + commPath);
        // No workstation can reach the link while nothing listens.
        m_security.holdLinkDown();
        if (DriverHost *host = DriverHostOf(m_col))
            host->TransportDidNotOpen(commPath, Config_CommPort, true);
    }
}

// --------------------------------------------------------------- schemas

bool ParseSvrEftClass::cardDataInUse()
{
    // An empty description means no card data, and the mask is not asked for. Otherwise the mask
    // derived from the description decides whether a key is required.
    return !m_xmlLinkDescription.Xml(false, true).isEmpty() && GetCardDataMask(m_xmlLinkDescription) != 0;
}

// Loads the cached schema into the document, adds the attribute and puts the result back in the
// cache. What the document held before is lost, so a record must be read out of it beforehand.
void ParseSvrEftClass::addSchemaAttr(XmlDocClass &doc, const QString &schemaName, const QString &attrName)
{
    doc.LoadXml(doc.GetSchemaNameXml(schemaName));
    QString element;
    doc.AddAttrDefInSchemaXml(attrName, element, Variant(), Variant());
    doc.AddSchemaCache(doc.Xml(false, true));
    QString shortName = schemaName;
    // Just for the monitor line: "CcAuthorSchema_I" is shown as "CcAuthor_I".
    shortName.remove(QStringLiteral("Schema"));
    OnMonDisplay(
        MonMessLvl2,
        QStringLiteral("CheckSchemaToLogic: Attribute \"%1\" added in PmsSchema \"%2\".").arg(attrName, shortName));
}

// Adds attributes that the routing and the replies need. Without WSNum and SequenceNum in the
// incoming set, setLastQorOut would blank both, and requests could no longer be told apart.
// Attributes already there are left alone, so a second run adds nothing.
void ParseSvrEftClass::completeSchemas(XmlDocClass &doc, bool outSet)
{
    for (qint32 i = 0; i < doc.SchemaItemNum(); ++i) {
        const QString name = doc.GetSchemaName(i);
        QStringList wanted;
        if (SchemaHasAttr(doc, name, QStringLiteral("AnswerStat")))
            wanted << QStringLiteral("ClearText");
        if (name.startsWith(QLatin1String("Cc")) || name.startsWith(QLatin1String("Cp"))) {
            wanted << QStringLiteral("WSNum") << QStringLiteral("SequenceNum");
            // Cutting off Cc or Cp lets one test serve both: "CpSettlSchema_I" gives
            // "SettlSchema_I". "CcPayOnlySchema_I" does not match and gets just the two routing
            // attributes.
            const QString rest = name.mid(2);
            if (outSet && (rest == QLatin1String("AuthorSchema_I") || rest == QLatin1String("SettlSchema_I")))
                wanted << QStringLiteral("CreditcardNum") << QStringLiteral("TotalAmount");
        }
        for (const QString &attrName : wanted) {
            if (!SchemaHasAttr(doc, name, attrName))
                addSchemaAttr(doc, name, attrName);
        }
    }
}

// Copies the layer's schemas into the workstation documents and completes the copies there. The
// layer's own sets stay as they are, and passToQor goes by those.
void ParseSvrEftClass::checkSchemaToLogic()
{
    const struct
    {
        XmlDocClass *from;
        XmlDocClass *to;
    } sets[] = {{&m_xmlOut, &m_pmsOut}, {&m_xmlIn, &m_pmsIn}};
    for (const auto &set : sets)
        for (qint32 i = 0; i < set.from->SchemaItemNum(); ++i)
            set.to->AddSchemaCache(set.from->GetSchemaItemXml(i));

    // The check applies only if the schema exists at all. A missing attribute is reported, but the
    // link goes on.
    if (m_pmsOut.GetSchemaNum(QStringLiteral("RoomEquipmentSchema_I")) >= 0
        && !(SchemaHasAttr(m_pmsOut, QStringLiteral("RoomEquipmentSchema_I"), QStringLiteral("PrinterPort"))
             && SchemaHasAttr(m_pmsOut, QStringLiteral("RoomEquipmentSchema_I"), QStringLiteral("ClearText"))))
        report(Parse_Schema, QStringLiteral("CheckSchemaToLogic"),
               QStringLiteral("Attributes \"PrinterPort\"+\"ClearText\" must exist in \"RoomEquipmentSchema_I\"."),
               QStringLiteral("RoomEquipment handling for PrintOut might not be possible."), 50);

    const struct
    {
        const char *schema;
        const char *element;
        const char *label;
    } audits[] = {{"NightauditStartSchema_O", "NightauditStart", "NightauditStart_O"},
                  {"NightauditEndSchema_O", "NightauditEnd", "NightauditEnd_O"}};
    for (const auto &audit : audits) {
        if (m_pmsIn.GetSchemaNum(QLatin1String(audit.schema)) >= 0)
            continue;
        // Added to the workstation side alone. The record can then be read, but passToQor still
        // stops it when the layer's incoming set has no such schema.
        m_pmsIn.AddSchemaCache(nightauditSchema(QLatin1String(audit.schema), QLatin1String(audit.element)));
        OnMonDisplay(
            MonMessLvl2,
            QStringLiteral("CheckSchemaToLogic: Schema \"%1\" added in poXmlPmsIn.").arg(QLatin1String(audit.label)));
    }
    // An error ends the completion at the schema where it occurred: if the outgoing set fails, the
    // incoming set is not completed either. The link is not stopped for it.
    try {
        completeSchemas(m_pmsOut, true);
        completeSchemas(m_pmsIn, false);
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CheckSchemaToLogic"), error.description());
    }
}

// Rebuilds the schemas and, if card data is in use, the key offer. Each such run replaces the key
// pair, so a workstation key ciphered with an earlier public key can no longer be read.
void ParseSvrEftClass::SetSchemas()
{
    checkSchemaToLogic();
    if (!cardDataInUse())
        return;
    if (m_security.authCrypt.CryptKind == CryptKind_None) {
        // Card data never goes in clear: the link stays down until a key is
        // configured; nothing is written into the configuration for it.
        report(Parse_QorAuthKey, QStringLiteral("SetSchemas"), QStringLiteral("QorAuthKey not found"),
               QStringLiteral("Enter the QorAuthKey in ") + m_driverPath);
        m_security.holdLinkDown();
        return;
    }
    m_keyPair = NewRsaKeyPair(m_rsaKeyBits);
    // Both halves need the same padding: the workstation ciphers with the public half and
    // takeWorkstationKey deciphers with the private one.
    m_keyPair.PrivKey.PadMode = CryptPad_Oaep;
    m_keyPair.PubKey.PadMode = CryptPad_Oaep;
    // The tag from the export is exchanged for the one that marks an RSA key. The result is
    // ciphered under the QorAuthKey, so a workstation must hold that key to read the offer.
    const QString offered = GetCryptTag(TagRsaKey) + StripCryptTag(ExportRsaKey(m_keyPair.PubKey.KeyText));
    m_xmlLinkDescription.SelectRootElement();
    m_xmlLinkDescription.SetAttrNameVal(QStringLiteral("Cryptogram"),
                                        EncryptText(offered, m_security.authCrypt, CryptForm_Base64));
}

// ------------------------------------------------------- workstation side

int ParseSvrEftClass::rowOfIdx(qint32 idx) const
{
    // An index names a connection of the server, a row is a place in m_rows, and the two may
    // differ: if connection 5 is the first to come up, it gets row 1.
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).Idx == idx)
            return row;
    return -1;
}

// Errors from the server and the queue arrive here and go on with their own source, without this
// class's name in front.
void ParseSvrEftClass::OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                               const QString &psAction, qint32 piMsgBox)
{
    ParseLinkClass::OnError(piNumber, psSource, psDescr, psAction, piMsgBox);
}

void ParseSvrEftClass::OnMonDisplay(qint32 piMessType, const Variant &psBuffer)
{
    ParseLinkClass::OnMonDisplay(piMessType, psBuffer);
}

// Keeps the workstation table in step with the server. A row is not removed when its connection
// goes down, because queued records and routing references hold row numbers; the next connection
// on that index takes the row over.
void ParseSvrEftClass::ChangeCommState(qint16 piState, const Variant &piMsqIdx)
{
    const qint32 idx = piMsqIdx.toString().toInt();
    if (idx == 0)
        return;
    int row = -1;
    for (int r = 1; r < m_rows.size(); ++r)
        if (m_rows.at(r).Idx == idx)
            row = r;
    // Only a connection that is fully up gets a new row. Other states of an unknown index are
    // ignored.
    if (row < 0 && piState == CommSync) {
        m_rows.append(PmsComm{idx, QString(), QString(), CryptParamRec(), 0});
        row = int(m_rows.size()) - 1;
    }
    if (row < 0)
        return;
    // A new connection on the index is a new workstation until it says
    // who it is and agrees a key.
    PmsComm &r = m_rows[row];
    // Runs for each state change of a known index, not just for a new connection. The name comes
    // back with the next record, the key only with a new LinkPmsConf.
    r.WsName.clear();
    r.Version.clear();
    r.CryptParam = CryptParamRec();
}

// Takes text from a workstation, notes who sent it and puts it in the queue. The work itself is
// done in IsActive, one record at a time, and not inside the socket event.
void ParseSvrEftClass::OnReceived(const QString &psBuffer, const Variant &piOutMsqIdx)
{
    try {
        qint32 idx = 0;
        QString description;
        // The index comes either alone or in a list with a ready description. In the first case
        // the description is built here: index 3, name BAR1 and port 5010 give
        // "TCP(Idx:3/WS:BAR1[5010])".
        if (piOutMsqIdx.isArray()) {
            const QList<Variant> items = piOutMsqIdx.elements();
            idx = items.value(0).toString().toInt();
            description = items.value(1).toString();
        } else {
            idx = piOutMsqIdx.toString().toInt();
            description = ConnectionPrefix + QString::number(idx) + QStringLiteral("/WS:")
                          + (m_server ? m_server->MsqName(idx) : QString()) + QLatin1Char('[') + m_portText
                          + QStringLiteral("])");
        }
        // Card fields never reach the monitor in clear.
        OnMonDisplay(MonRecReceived, description + GetMaskedXml(psBuffer));
        const int row = rowOfIdx(idx);
        if (row < 0) {
            report(Parse_Global, QStringLiteral("moPmsCommEvt_OnReceived"),
                   QStringLiteral("Record from unknown connection ") + description + QStringLiteral(" dropped"));
            return;
        }
        // The workstation's own WSNum wins and may change with each record, since replies are
        // matched by it. The server's name for the connection is used only while no name is known.
        if (const std::optional<QString> ws = GetTextAttrVal(psBuffer, QStringLiteral("WSNum")); ws && !ws->isEmpty())
            m_rows[row].WsName = *ws;
        else if (m_rows[row].WsName.isEmpty() && m_server)
            m_rows[row].WsName = m_server->MsqName(idx);
        // The row number, not the connection index, travels with the text; IsActive reads it back.
        m_queue->SetQueue(Variant(psBuffer), Variant(QString::number(row)), true, 1);
        const int count = queuedRecords(true);
        OnMonDisplay(MonRefNum, QString::number(count) + QLatin1Char('|'));
        const QString refNum = ReadConf(GetObjPath(ConfObjRef(m_objName)), QStringLiteral("RefNum"));
        // The record is already in the queue at this point, so an overflow is reported but the
        // record is still processed. An empty or non-numeric RefNum counts as 0.
        if (refNum.toInt() < count)
            throw RaisedError(Parse_Global, QString(), QStringLiteral("RefNum overflow, RefNum=\"%1\"").arg(count));
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("moPmsCommEvt_OnReceived/") + error.source(), error.description());
    }
}

int ParseSvrEftClass::queuedRecords(bool withInWork) const
{
    // Counted without touching the entries: a count must not change the
    // state of what it counts.
    int count = 0;
    for (int i = 0; i < m_queue->count(); ++i) {
        const qint32 state = m_queue->at(i).State;
        // State 1 is waiting, state 2 is in work. With the states 1, 1 and 2 the result is 3 if
        // records in work count, otherwise 2.
        count += state == 1 || (withInWork && state == 2) ? 1 : 0;
    }
    return count;
}

// Handles at most one waiting record per call. The busy flag turns away a call that comes in while
// a record is still being worked on, so that m_pmsIn is not loaded anew underneath it.
void ParseSvrEftClass::IsActive()
{
    if (m_queueBusy)
        return;
    m_queueBusy = true;
    try {
        Variant text;
        Variant ref;
        qint32 state = 1;
        // Fetches a record in state 1 and moves it to state 2, in work. It is taken out of that
        // state below, after the work is done.
        if (m_queue->GetQueue(text, ref, state, 2) > 0) {
            const int row = ref.toString().toInt();
            m_pmsIn.LoadXml(text.toString());
            // Text that is not valid XML, or is empty, is dropped here without a report.
            if (m_pmsIn.XmlError().isEmpty() && !m_pmsIn.Xml(false, true).isEmpty()) {
                ActionRecord record = *ActionRecord::create(GlobalActionType);
                if (XmlToActionType(m_pmsIn, record, CharSetArg()))
                    pmsCommRead(record, row);
            }
            Variant dropText;
            Variant dropRef;
            qint32 inWork = 2;
            m_queue->GetQueue(dropText, dropRef, inWork, 0);
        }
        OnMonDisplay(MonRefNum, QString::number(queuedRecords(false)) + QLatin1Char('|'));
    } catch (const RaisedError &error) {
        Variant dropText;
        Variant dropRef;
        qint32 inWork = 2;
        // A record that failed is finished as well; otherwise it would stay in work and keep
        // counting in OnReceived.
        m_queue->GetQueue(dropText, dropRef, inWork, 0);
        report(error.number(), QStringLiteral("moPmsCommQ_IsActive/") + error.source(), error.description());
    }
    m_queueBusy = false;
}

// Translates the row into the server's connection index. Without a server, or for a row that does
// not exist, nothing is sent and nothing is reported.
void ParseSvrEftClass::sendText(int row, const QString &text, bool sync)
{
    if (m_server && row >= 0 && row < m_rows.size())
        m_server->Send(text, Variant(m_rows.at(row).Idx), sync);
}

// Sends everything a workstation needs to begin: the description with the key offer, both schema
// sets and, last, LinkAlive.
void ParseSvrEftClass::sendLinkSetup(int row)
{
    sendText(row, m_xmlLinkDescription.Xml(true, true), true);
    for (XmlDocClass *set : {&m_pmsOut, &m_pmsIn})
        for (qint32 i = 0; i < set->SchemaItemNum(); ++i)
            sendText(row, set->GetSchemaItemXml(i), true);
    // A document of its own, so that the loaded content of m_pmsOut and m_pmsIn stays as it is.
    XmlDocClass alive;
    alive.Init(QStringLiteral("N"), true);
    CreateLinkXml(alive, QStringLiteral("LinkAlive"));
    sendText(row, alive.Xml(false, true), true);
}

// Feeds a sample record in as if it had been received, but past the queue and as row 0. An empty
// text means there is nothing to send, and bad XML is raised to the caller.
void ParseSvrEftClass::ReadSimRec(qint16 &piRecNum)
{
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlIn, m_pmsIn, piRecNum);
    if (text.isEmpty())
        return;
    m_pmsIn.LoadXml(text);
    if (const QString error = m_pmsIn.XmlError(); !error.isEmpty())
        throw RaisedError(Xml_Parse, className() + QStringLiteral("/ReadSimRec"),
                          QStringLiteral("Xml Parse Error:\"%1\"").arg(error));
    ActionRecord record = *ActionRecord::create(GlobalActionType);
    if (XmlToActionType(m_pmsIn, record, CharSetArg()))
        pmsCommRead(record, 0);
}

// Dispatches one record from a workstation or the simulation. Its errors are reported here and go
// no further, so IsActive finishes the queue entry in the usual way.
void ParseSvrEftClass::pmsCommRead(ActionRecord &record, int row)
{
    const QString name = actionName(record);
    try {
        if (name == QLatin1String("LinkStart")) {
            sendLinkSetup(row);
        } else if (name == QLatin1String("LinkAlive")) {
            // The answer is a fresh record with the current date and time, and nothing from the
            // request is copied. LinkAlive is answered here and not passed on.
            ActionRecord alive = *ActionRecord::create(GlobalActionType);
            setAttr(alive, QStringLiteral("ActionName"), QStringLiteral("LinkAlive"));
            setAttr(alive, QStringLiteral("Date"), GetXmlDate());
            setAttr(alive, QStringLiteral("Time"), GetXmlTime());
            sendToPmsComm(alive, row, QString(), true);
        } else if (name == QLatin1String("LinkPmsConf")) {
            if (const QString version = attr(record, QStringLiteral("DefRef3")); !version.isEmpty())
                m_rows[row].Version = version;
            if (m_fktLogo.compare(EftType, Qt::CaseInsensitive) == 0) {
                const QString wsVersion = attr(record, QStringLiteral("DefRef2"));
                // An old or missing version is only reported; the configuration is still
                // processed.
                if (wsVersion.isEmpty() || CompareVersion(wsVersion, QStringLiteral("8.0.72.000")) < 0)
                    report(Parse_NotSupported, QStringLiteral("PmsCommRead"),
                           QStringLiteral("ZMPOS versions < \"8.0.72\" not supported"), QString(), 50);
            }
            if (!attr(record, QStringLiteral("Cryptogram")).isEmpty()) {
                takeWorkstationKey(record, row);
                // The key was refused and LinkEnd has been sent, so the configuration must not be
                // passed on either.
                if (m_rows[row].CryptParam.CryptKind == CryptKind_None)
                    return;
            }
            passToQor(record, row);
        } else if (name == QLatin1String("LinkEnd")) {
            if (m_server) {
                const qint32 idx = m_rows.at(row).Idx;
                m_server->SetState(Variant(idx), CommOff);
                // The server reads a connection's state back from its socket,
                // so the workstation's socket is closed here.
                if (auto *tcp = qobject_cast<CommTcpSvrClass *>(m_server.get());
                    tcp && tcp->hostWindow() && idx > 0 && idx < tcp->hostWindow()->count())
                    tcp->hostWindow()->element(idx)->close();
            }
            const qint32 request = SetFlag(GetRecAttr(record, QStringLiteral("RequestType")), 0, true);
            // An ordinary LinkEnd concerns this connection alone and stops here. With RequestType
            // 0x1 or 0x2 it is passed on; with 0x4 it is not.
            if (request & (ReqShutdown | ReqRestart))
                passToQor(record, row);
        } else if (name.startsWith(ActionOutPrefix) && PassedOn.contains(bareName(name))) {
            passToQor(record, row);
        } else if (name.startsWith(ActionOutPrefix) && CardRequests.contains(bareName(name))) {
            cardRequest(record, row);
        } else {
            throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Unsupported Action:\"%1\"").arg(name));
        }
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("PmsCommRead/") + error.source(), error.description());
    }
}

// Deciphers the session key with the private half of the offered pair. On failure, a key agreed
// earlier is dropped too, the workstation gets LinkEnd, and the caller sees from the empty
// CryptKind that it must stop.
void ParseSvrEftClass::takeWorkstationKey(ActionRecord &record, int row)
{
    PmsComm &r = m_rows[row];
    const QString cryptogram = attr(record, QStringLiteral("Cryptogram"));
    QString key;
    try {
        if (m_keyPair.PrivKey.CryptKind != CryptKind_None)
            key = DecryptText(cryptogram, m_keyPair.PrivKey);
    } catch (const RaisedError &) {
        // A cryptogram that cannot be deciphered is treated like a missing key, so both end in the
        // refusal below.
        key.clear();
    }
    // Only a tagged key made for this exchange is taken; the plain
    // 24-character keys of old workstations are not.
    if (key.isEmpty() || GetCryptTagId(Variant(key)) != TagBase64Key) {
        // Cleared before LinkEnd is sent, because sendToPmsComm ciphers with whatever key the row
        // holds.
        r.CryptParam = CryptParamRec();
        ActionRecord end = *ActionRecord::create(GlobalActionType);
        setAttr(end, QStringLiteral("ActionName"), QStringLiteral("LinkEnd"));
        setAttr(end, QStringLiteral("Date"), GetXmlDate());
        setAttr(end, QStringLiteral("Time"), GetXmlTime());
        sendToPmsComm(end, row, QString(), true);
        report(Parse_NotSupported, QStringLiteral("PmsCommRead"),
               QStringLiteral("Invalid CryptKey in Cryptogram received from Idx:") + QString::number(row),
               QStringLiteral("Can't process \"%1\" action, connect will be closed by Qor5").arg(actionName(record)));
        return;
    }
    // The key is kept with its tag in front. The form is read from the cryptogram, so that replies
    // are written in the same form the workstation used.
    r.CryptParam.KeyText = key;
    r.CryptParam.CryptKind = CryptKind_Des3;
    r.CryptParam.PadMode = CryptPad_None;
    r.CryptForm = GetCryptTagForm(cryptogram);
}

void ParseSvrEftClass::cardRequest(ActionRecord &record, int row)
{
    const PmsComm &r = m_rows.at(row);
    if (row > 0 && cardDataInUse() && r.CryptParam.CryptKind == CryptKind_None) {
        // Card data of a workstation is taken only enciphered under an
        // agreed key; row 0 is the program itself (its simulation), whose
        // records never left it.
        report(Parse_QorAuthKey, QStringLiteral("PmsCommRead"),
               QStringLiteral("\"%1\" refused: no session key agreed with ").arg(actionName(record)) + ConnectionPrefix
                   + QString::number(r.Idx) + QLatin1Char(')'),
               QStringLiteral("The workstation must send LinkPmsConf with its key first"));
        return;
    }
    // Deciphering works on a copy, and the caller's record stays as received. The deciphered copy
    // is also what setLastQorOut keeps, so sendCardReply can take missing fields from it.
    ActionRecord copy = record;
    DecryptActionFields(copy, r.CryptParam);
    passToQor(copy, row);
}

// Hands a record to the layer above. Actions without a schema in the layer's incoming set stop
// here with a monitor line; link actions are exempt.
void ParseSvrEftClass::passToQor(ActionRecord &record, int row)
{
    const QString schemaName = GetRecSchemaName(record);
    if (m_xmlIn.GetSchemaNum(schemaName) < 0 && !schemaName.startsWith(QLatin1String("Link"))) {
        OnMonDisplay(MonMessLvl3,
                     QStringLiteral("\"%1\" not sent to QOR object (Schema does not exist)").arg(actionName(record)));
        return;
    }
    // Must come before the record is handed over, because a reply may come back at once and needs
    // the reference. It also blanks key attributes that the schema does not know.
    setLastQorOut(record, row);
    if (!ActionTypeToXml(record, m_xmlIn, CharSetArg()))
        return;
    if (const QString error = m_xmlIn.XmlError(); !error.isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Xml Parse Error:\"%1\"").arg(error));
    ParseMainClass::OnReceived(&m_xmlIn);
}

// -------------------------------------------------------------- routing

void ParseSvrEftClass::expireReferences()
{
    const qint64 now = EventLoop::current().monotonicMs();
    // Runs backwards so that a removal does not shift entries still to be checked, and ends at 1
    // to spare the link entry. The monotonic clock keeps changes of the system time out of it.
    for (qsizetype i = m_refs.size() - 1; i >= 1; --i)
        if (now - m_refs.at(i).writtenMs > ReferenceLifeMs)
            m_refs.removeAt(i);
}

// Remembers who sent a request so that the reply finds its way back. CcAuthor from workstation 7
// with the sequence numbers 11 and 12 makes two entries; a repeated 11 from the same row
// overwrites its entry and restarts its lifetime.
void ParseSvrEftClass::setLastQorOut(ActionRecord &record, int row)
{
    try {
        const QString name = bareName(actionName(record));
        const QString schemaName = GetRecSchemaName(record);
        QString keys[3];
        const char *keyNames[3] = {"KeyCoder", "WSNum", "SequenceNum"};
        for (int k = 0; k < 3; ++k) {
            const QString keyName = QLatin1String(keyNames[k]);
            // A key the schema lacks is emptied in the record itself, so the stored request and
            // the one passed on agree.
            if (!schemaName.startsWith(QLatin1String("Link")) && !SchemaHasAttr(m_pmsIn, schemaName, keyName))
                setAttr(record, keyName, QString());
            keys[k] = attr(record, keyName);
        }
        expireReferences();
        qsizetype index = -1;
        if (name.startsWith(QLatin1String("Link"))) {
            // Link actions share this one entry, each overwriting the last. takeLastQorOut does
            // not look at it.
            index = 0;
        } else {
            // A reference is the request itself: a second request of the
            // workstation with another sequence number gets its own.
            for (qsizetype i = 1; i < m_refs.size(); ++i) {
                const RoutingEntry &e = m_refs.at(i);
                if (e.PmsCommIdx == row && bareName(actionName(e.Request)) == name
                    && attr(e.Request, QStringLiteral("KeyCoder")) == keys[0]
                    && attr(e.Request, QStringLiteral("WSNum")) == keys[1]
                    && attr(e.Request, QStringLiteral("SequenceNum")) == keys[2]) {
                    index = i;
                    break;
                }
            }
            if (index < 0) {
                m_refs.append(RoutingEntry());
                index = m_refs.size() - 1;
            }
        }
        OnMonDisplay(MonMessLvl3,
                     QStringLiteral("Writing routing reference for PmsCommIdx(%1) to moLastQorOut(%2) / WSNum=\"%3\" / "
                                    "KeyCoder=\"%4\" / SequenceNum=\"%5\" / ActionName=\"%6\"")
                         .arg(row)
                         .arg(index)
                         .arg(keys[1], keys[0], keys[2], name));
        RoutingEntry &entry = m_refs[index];
        entry.writtenMs = EventLoop::current().monotonicMs();
        entry.PmsCommIdx = row;
        entry.Request = record;
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("SetLastQorOut"), error.description());
    }
}

// Finds the request that a reply belongs to and removes it, so a second reply to the same request
// finds nothing. Name and sequence number must match exactly; KeyCoder and WSNum are compared only
// if the reply has them. The first match in list order wins.
std::optional<ParseSvrEftClass::RoutingEntry> ParseSvrEftClass::takeLastQorOut(const QString &name,
                                                                               const QString &keyCoder,
                                                                               const QString &sequenceNum,
                                                                               const QString &wsNum)
{
    expireReferences();
    for (qsizetype i = 1; i < m_refs.size(); ++i) {
        const RoutingEntry &e = m_refs.at(i);
        if (bareName(actionName(e.Request)) != name || attr(e.Request, QStringLiteral("SequenceNum")) != sequenceNum)
            continue;
        if (!keyCoder.isEmpty() && attr(e.Request, QStringLiteral("KeyCoder")) != keyCoder)
            continue;
        if (!wsNum.isEmpty() && attr(e.Request, QStringLiteral("WSNum")) != wsNum)
            continue;
        // Copied before the removal, because e refers to the list element that is about to go.
        RoutingEntry found = e;
        m_refs.removeAt(i);
        return found;
    }
    OnMonDisplay(MonErrMsg, QStringLiteral("Routing reference not found in moLastQorOut for KeyCoder=\"%1\" / "
                                           "SequenceNum=\"%2\" / WSNum=\"%3\" / ActionName=\"%4\"")
                                .arg(keyCoder, sequenceNum, wsNum, name));
    return std::nullopt;
}

// The comparison ignores case. An empty number matches no row, although rows without a name may
// exist, and row 0 is never returned.
int ParseSvrEftClass::findPmsCommByWs(const QString &wsNum) const
{
    if (wsNum.isEmpty())
        return -1;
    for (int row = 1; row < m_rows.size(); ++row)
        if (m_rows.at(row).WsName.compare(wsNum, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

// Completes a reply from the stored request and sends it to the row that asked. If no reference is
// left, the WSNum decides. Replies to simulated requests have row 0 and are dropped with a report.
void ParseSvrEftClass::sendCardReply(ActionRecord &reply)
{
    const QString name = bareName(actionName(reply));
    std::optional<RoutingEntry> entry;
    try {
        entry = takeLastQorOut(name, attr(reply, QStringLiteral("KeyCoder")),
                               attr(reply, QStringLiteral("SequenceNum")), attr(reply, QStringLiteral("WSNum")));
        if (entry) {
            for (const char *field : {"WSNum", "KeyCoder", "Cryptogram", "CreditcardNum", "TotalAmount"}) {
                const QString fieldName = QLatin1String(field);
                // Only empty fields are filled, so a value in the reply wins. The WSNum is read
                // after this step and may therefore come from the request.
                if (attr(reply, fieldName).isEmpty())
                    setAttr(reply, fieldName, attr(entry->Request, fieldName));
            }
        }
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CcCp_I"), error.description());
    }
    const QString ws = attr(reply, QStringLiteral("WSNum"));
    const int row = entry ? entry->PmsCommIdx : findPmsCommByWs(ws);
    // A card reply goes to one workstation or to none: it is never
    // broadcast.
    if (row < 1 || row >= m_rows.size()) {
        report(Parse_ItemNotFound, QStringLiteral("CcCp_I"),
               QStringLiteral("No workstation for the reply \"%1\" of WSNum=\"%2\" / SequenceNum=\"%3\", reply dropped")
                   .arg(name, ws, attr(reply, QStringLiteral("SequenceNum"))));
        return;
    }
    sendToPmsComm(reply, row, ws, true);
}

// Works like sendCardReply but fills in just WSNum and KeyCoder. A reference from row 0 does not
// end the search here: the WSNum is tried next.
void ParseSvrEftClass::sendCancelReply(ActionRecord &reply)
{
    std::optional<RoutingEntry> entry
        = takeLastQorOut(QStringLiteral("CancelRequest"), attr(reply, QStringLiteral("KeyCoder")),
                         attr(reply, QStringLiteral("SequenceNum")), attr(reply, QStringLiteral("WSNum")));
    if (entry)
        for (const char *field : {"WSNum", "KeyCoder"})
            if (attr(reply, QLatin1String(field)).isEmpty())
                setAttr(reply, QLatin1String(field), attr(entry->Request, QLatin1String(field)));
    const QString ws = attr(reply, QStringLiteral("WSNum"));
    const int row = entry && entry->PmsCommIdx > 0 ? entry->PmsCommIdx : findPmsCommByWs(ws);
    if (row < 1) {
        report(Parse_ItemNotFound, QStringLiteral("SendCancelReply"),
               QStringLiteral("No workstation for the CancelReply of WSNum=\"%1\", reply dropped").arg(ws));
        return;
    }
    sendToPmsComm(reply, row, ws, true);
}

// Sends a record to one row or, if row is negative and the WSNum finds none, to all connected
// workstations. Callers whose reply must not be broadcast check the row first. The method
// overwrites what m_pmsOut holds.
void ParseSvrEftClass::sendToPmsComm(const ActionRecord &record, int row, const QString &wsNum, bool sync)
{
    if (!ActionTypeToXml(record, m_pmsOut, CharSetArg()))
        return;
    const QString plain = m_pmsOut.Xml(false, true);
    if (row < 0 && !wsNum.isEmpty()) {
        row = findPmsCommByWs(wsNum);
        if (row < 0)
            OnMonDisplay(MonMessLvl2, QStringLiteral("Routing reference invalid for: WSNum=\"%1\"\r\n"
                                                     "Sending the Reply to all available PMS_COMMs")
                                          .arg(wsNum));
    }
    QList<int> targets;
    if (row >= 0) {
        targets.append(row);
    } else if (m_server) {
        // A broadcast takes only connections that are fully up: with rows 1 and 3 in CommSync and
        // row 2 not, the targets are 1 and 3. A row named by the caller is not checked for this.
        for (int r = 1; r < m_rows.size(); ++r)
            if (m_server->State(Variant(m_rows.at(r).Idx)) == CommSync)
                targets.append(r);
    }
    for (int target : targets) {
        if (target >= m_rows.size())
            continue;
        // Each target starts again from the plain text, because every workstation has its own key.
        // Without the reload, the second target would get fields already ciphered for the first.
        m_pmsOut.LoadXml(plain);
        const PmsComm &r = m_rows.at(target);
        EncryptXmlFields(m_pmsOut, r.CryptParam, r.CryptForm, false, true);
        sendText(target, m_pmsOut.Xml(false, true), sync);
    }
}

} // namespace qor
