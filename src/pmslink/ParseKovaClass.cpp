// The Kova link driver.
#include "pmslink/ParseKovaClass.h"

#include "core/Rounding.h"
#include "layers/SimUserInput.h"

#include "monitor/MonLineTags.h"
#include "actions/ActionNames.h"
#include "actions/AnswerStatus.h"
#include "core/ValueTests.h"
#include "actions/CardDataCrypt.h"
#include "core/FileVersion.h"
#include "core/ObjPropertyCol.h"
#include "core/RegionalSettings.h"
#include "core/Waits.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "layers/SendResult.h"
#include "monitor/Masking.h"
#include "monitor/MonHooks.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/ActionToKova.h"
#include "pmslink/KovaRecordMasking.h"
#include "pmslink/KovaSchemaAdaptation.h"
#include "pmslink/KovaSchemaDerivation.h"
#include "pmslink/KovaSchemaText.h"
#include "pmslink/KovaTables.h"
#include "pmslink/KovaToAction.h"
#include "actions/ActionViews.h"
#include "actions/XmlLogicModule.h"

#include <QMetaObject>
#include <QPointer>

namespace qor {

namespace {

const QString ClassName = QStringLiteral("ParseKovaClass");
const QString DriverVersion = QStringLiteral("4.3");
// ExpyDate travels inside the cipher with its month and year changed places.
constexpr bool SwapsExpiry = true;
const QString OwnVersionText = QStringLiteral("KOVA:") + DriverVersion;
const QString UpdateClientText =
    QStringLiteral("Please update the client program (e.g. QOR4.EXE version >=\"7.02\")");

// Bits of a link description's RequestType.
constexpr qint32 ReqKovaV7 = 8;
constexpr qint32 ReqQorMainVers = 16;
constexpr qint32 ReqQorDrvVers = 32;
constexpr qint32 ReqLdPmsHotelName = 2048;

// The number at the start of a text, rounded half to even; 0 when it does
// not begin with one or no 32-bit number holds it.
qint32 leadingNumber(const QString &text)
{
    return RoundToInteger<qint32>(LeadingNumber(text)).value_or(0);
}

bool hasBitBeyond(qint32 value, qint32 bit)
{
    return (value & ~bit) != 0;
}

} // namespace

ParseKovaClass::ParseKovaClass(QObject *parent)
    : ParseLinkClass(ClassName, SwapsExpiry, parent), m_link(this, nullptr, QString())
{
    m_link.linkDescription = &m_xmlLinkDescription;
}

ParseKovaClass::~ParseKovaClass() = default;

bool ParseKovaClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        initLinkObject(poComm);
        m_packReRights = false;
        m_postInfoFix = 0;
        qint16 dataResyncOption = 0;
        if (!isPmsSide()) {
            m_packReRights = ReadConf(m_driverPath, QStringLiteral("PackReRights")) != QLatin1String("N");
            m_postInfoFix = leadingNumber(ReadConf(m_driverPath, QStringLiteral("PostInfoFix")));
            dataResyncOption = qint16(leadingNumber(ReadConf(m_driverPath, QStringLiteral("DataResyncOption"))));
        }
        bool numeric = false;
        ReadConf(m_parsePath, QStringLiteral("ParseCharSet")).trimmed().toInt(&numeric);
        if (!numeric)
            throw RaisedError(Config_InvValue, QStringLiteral("ReadConf"),
                              QStringLiteral("ParseCharSet of ") + m_parsePath + QStringLiteral(" is not a number"));
        initSecurity(dataResyncOption);
        m_link.col = m_col;
        m_link.parsePath = m_parsePath;
        m_link.packReRights = m_packReRights;
        m_link.readSettings();
        // Limits against a peer that sends without end; both optional.
        const qint32 maxItems = leadingNumber(ReadConf(m_driverPath, QStringLiteral("MaxWaitingBillItems"), true));
        m_link.maxPendingBillItems = maxItems > 0 ? maxItems : KovaLinkContext::DefaultMaxPendingBillItems;
        m_maxSchemas = leadingNumber(ReadConf(m_driverPath, QStringLiteral("MaxSchemas"), true));
        reportInitDone(DriverVersion);
        return true;
    } catch (const RaisedError &error) {
        return reportInitFailed(error);
    }
}

void ParseKovaClass::SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml)
{
    BusyScope busy(this);
    if (!poOutXml || !poInXml)
        return;
    const QString source = ClassName + QStringLiteral("/SetSchemaCache");
    try {
        if (ReadConf(m_parsePath, QStringLiteral("InLineSchema")) == QLatin1String("Y")
            && ConfExist(GetObjPath(ConfObjRef(m_objName)) + QStringLiteral("/XmlSchemaDef/Schema"),
                         QStringLiteral("name"))) {
            OnMonDisplay(MonMessLvl3, QStringLiteral("SetSchemaCache: get the Schemas via \"") + GetConfFileName()
                                         + QStringLiteral(" .../InLineSchema\""));
            for (qint32 index = 0;; ++index) {
                const QString text = GetXmlSchemaDef(m_objName, index);
                if (text.isEmpty())
                    break;
                QString name;
                try {
                    name = KovaSchemaText(text).name();
                } catch (const RaisedError &) {
                }
                if (name.endsWith(QLatin1String("_I"))) {
                    poInXml->AddSchemaCache(text);
                } else if (name.endsWith(QLatin1String("_O"))) {
                    poOutXml->AddSchemaCache(text);
                } else {
                    OnError(Config_InvValue, source,
                            QStringLiteral("Invalid InlineSchema in ") + GetConfFileName() + QStringLiteral(" :\"") + text
                                + QLatin1Char('"'),
                            QString(), -1);
                }
            }
            return;
        }
        OnMonDisplay(MonMessLvl3, QStringLiteral("SetSchemaCache: get default Schemas via internal \"GetKovaSchemaDef\" "
                                                "function"));
        GetKovaSchemaDef(*poOutXml, *poInXml);
    } catch (const RaisedError &error) {
        OnError(error.number(), source, error.description(), QString(), -1);
    }
}

QString ParseKovaClass::GetMonMask(const Variant &psBuffer)
{
    return MaskKovaRecord(psBuffer);
}

// ------------------------------------------------------------------ send

void ParseKovaClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    BusyScope busy(this);
    ensureDocuments();
    try {
        m_xmlOut.LoadXml(psXmlOut);
        const QString error = m_xmlOut.XmlError();
        if (!error.isEmpty() || m_xmlOut.IsEmpty())
            throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid or empty moXmlOut:\"%1\"").arg(error));
        m_xmlOut.SelectRootElement();
        const QString root = m_xmlOut.GetElementName();
        if (root == QLatin1String("LinkStart") || root == QLatin1String("LinkEnd")) {
            if (!isPmsSide())
                m_security.takeStamp(m_xmlOut);
            if (root == QLatin1String("LinkEnd"))
                m_security.endSession();
            sendKovaRecords(piResult);
        } else if (root == QLatin1String("LinkAlive")) {
            sendKovaRecords(piResult);
        } else if (root == QLatin1String("LinkDescription")) {
            sendLinkDescription(piResult);
        } else if (root == QLatin1String("Schema")) {
            sendSchema(piResult);
        } else if (root == QLatin1String("LinkPmsConf")) {
            sendLinkPmsConf(piResult);
        } else {
            m_security.encipher(m_xmlOut);
            sendKovaRecords(piResult);
        }
    } catch (const RaisedError &error) {
        reportSendFailed(error, QStringLiteral("Processing not possible!"), piResult);
        if (!isPmsSide())
            answerFailedRequest();
    }
}

// On the device side a request that could not be sent is answered in the
// peer's name, so that the requester is not left waiting: the reply that the
// peer announced, with the request's values and the answer status "UR".
void ParseKovaClass::answerFailedRequest()
{
    try {
        m_xmlOut.SelectRootElement();
        const QString request = m_xmlOut.GetElementName();
        QString reply;
        QString requestName;
        const QString type = ActionTypeOfDocument(m_xmlOut.SchemaName(), request);
        if (type.isEmpty() || GetActionReqType(Variant(type), reply, requestName) != 3 || reply.isEmpty())
            return;
        const QString schemaName = reply + QStringLiteral("Schema_I");
        const QString schemaText = m_xmlLinkDescription.GetSchemaNameXml(schemaName);
        if (schemaText.isEmpty())
            return;
        if (m_xmlIn.GetSchemaNum(schemaName) < 0)
            m_xmlIn.AddSchemaCache(schemaText);
        const QStringList declared = KovaSchemaText(schemaText).attributes(reply);
        QList<QPair<QString, Variant>> values;
        for (qint32 i = 0; i < m_xmlOut.AttrItemNum(); ++i)
            if (declared.contains(m_xmlOut.GetAttrName(i)))
                values.append({m_xmlOut.GetAttrName(i), m_xmlOut.GetAttrNumVal(i)});
        m_xmlIn.CreateXml(reply);
        m_xmlIn.SetSchemaName(schemaName);
        for (const auto &value : values)
            m_xmlIn.AddAttr(value.first, value.second);
        m_xmlIn.SetAttrNameVal(QStringLiteral("AnswerStat"), AnswerStatusToStr(18));
        if (declared.contains(QStringLiteral("ClearText")))
            m_xmlIn.SetAttrNameVal(QStringLiteral("ClearText"), GetAnswerStatusText(18, 0));
        OnReceived(&m_xmlIn);
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Send/") + error.source(), error.description(), QString(),
                -1);
    }
}

void ParseKovaClass::sendKovaRecords(qint32 &piResult)
{
    const QString text = XmlToKova(m_xmlOut, m_link);
    const bool masking = m_col && m_maskDecision.needed(*m_col, MonRecReceived);
    // The records are joined by "||": every record but the last keeps the
    // first "|" of the pair as its end. A text of one record is sent whole.
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(QLatin1String("||"), start);
        const QString record =
            end < 0 ? (start == 0 ? text : text.sliced(start)) : text.sliced(start, end - start + 1);
        QString mon;
        if (masking) {
            mon = MaskKovaRecord(Variant::array({Variant(record)}));
            if (mon == record)
                mon.clear();
        }
        OnSend(record, piResult, mon);
        if (end < 0)
            break;
        start = end + 2;
    }
}

void ParseKovaClass::sendLinkDescription(qint32 &piResult)
{
    if (!writeLinkDescription(cardDataMask(), ReqKovaV7 | ReqQorDrvVers | ReqQorMainVers | ReqLdPmsHotelName,
                              piResult))
        return;
    auto sendSkippingUnsupported = [this, &piResult] {
        try {
            sendKovaRecords(piResult);
        } catch (const RaisedError &error) {
            if (error.number() != Parse_InvRecType)
                throw;
            OnError(error.number(), ClassName + QStringLiteral("/Send/") + error.source(), error.description(),
                    QString(), -1);
        }
    };
    sendSkippingUnsupported();
    m_xmlSchemaSet = AdaptKovaSchemas(m_xmlOut, m_xmlIn);
    for (qint32 i = 0; i < m_xmlSchemaSet->SchemaItemNum(); ++i) {
        m_xmlOut.LoadXml(m_xmlSchemaSet->GetSchemaItemXml(i));
        sendSkippingUnsupported();
    }
}

void ParseKovaClass::sendSchema(qint32 &piResult)
{
    const qint32 state = m_security.linkState();
    if (state != LinkAlive)
        refuseSchemaSend(state, piResult);
    m_xmlOut.SelectRootElement();
    const QString name = m_xmlOut.GetAttrNameVal(QStringLiteral("name")).toString();
    m_xmlSchemaSet = AdaptKovaSchemas(m_xmlOut, m_xmlIn);
    const QString action = KovaToXmlRec(XmlToKovaRec(name.chopped(8)));
    m_xmlOut.LoadXml(m_xmlSchemaSet->GetSchemaNameXml(action + QStringLiteral("Schema")));
    sendKovaRecords(piResult);
}

bool ParseKovaClass::sendLinkPmsConf(qint32 &piResult)
{
    if (!m_security.answerLinkDescription(m_xmlLinkDescription, m_xmlOut, cardDataMask(), piResult))
        return false;
    sendKovaRecords(piResult);
    return true;
}

// --------------------------------------------------------------- receive

void ParseKovaClass::reportReceived(qint32 number, const QString &source, const QString &descr, const QString &action,
                                    qint32 msgBox)
{
    OnError(number, ClassName + QStringLiteral("/Received/") + source, descr, action, msgBox);
}

void ParseKovaClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    ensureDocuments();
    if (const auto cache = m_xmlIn.SchemaCache())
        cache->setLimit(m_maxSchemas);
    if (const auto cache = m_xmlOut.SchemaCache())
        cache->setLimit(m_maxSchemas);
    QString buffer = psBuffer;
    KovaArticleSplit split;
    try {
        CheckKovaRec(buffer, &split);
    } catch (const RaisedError &error) {
        reportReceived(error.number(), error.source(), error.description(), QString(), -1);
        return;
    }
    // A posting split into its article pairs is converted one record at a
    // time, each built only when its turn comes.
    const qsizetype records = split.count() > 0 ? split.count() : 1;
    for (qsizetype k = 0; k < records; ++k) {
        const QString record = split.count() > 0 ? split.record(k) : buffer;
        // The pieces between the "||" that join records, as split gives them;
        // a record without one is taken whole.
        for (qsizetype start = 0;;) {
            const qsizetype end = record.indexOf(QLatin1String("||"), start);
            QString piece = end < 0 ? (start == 0 ? record : record.sliced(start)) : record.sliced(start, end - start);
            if (!receivePiece(piece))
                return;
            if (end < 0)
                break;
            start = end + 2;
        }
    }
}

bool ParseKovaClass::receivePiece(QString &piece)
{
    if (!piece.endsWith(QLatin1Char('|')))
        piece += QLatin1Char('|');
    // A piece that does not convert (reported there, or a bill item kept
    // for its bill) or whose handling fails is that piece's own fault: the
    // records after it in the delivery are taken as if it had not come.
    if (!KovaToXml(piece, m_xmlIn, m_link))
        return true;
    try {
        m_xmlIn.SelectRootElement();
        const QString root = m_xmlIn.GetElementName();
        const bool link = root == QLatin1String("Schema") || root.startsWith(QLatin1String("Link"));
        if (link) {
            receiveLinkRecord(root);
            return true;
        }
        return receiveAction(root);
    } catch (const RaisedError &error) {
        reportReceived(error.number(), error.source(), error.description(), QString(), -1);
        return true;
    }
}

bool ParseKovaClass::receiveAction(const QString &root)
{
    if (m_xmlIn.SchemaName().isEmpty())
        throw RaisedError(Parse_Schema, QString(), QStringLiteral("No valid Schema for \"%1\"").arg(root));
    // KovaToXml has just checked the document against its schema (a record
    // that breaks its own declaration is reported there and never comes
    // here), and nothing has changed it since.
    if (!m_security.decipher(m_xmlIn))
        return true; // reported; the rest of the delivery is still taken
    m_xmlIn.SelectRootElement();
    if (root.startsWith(QLatin1String("Post")) && m_postInfoFix > 0) {
        auto trim = [this](const QString &name) {
            const Variant value = m_xmlIn.GetAttrNameVal(name);
            if (HasValue(value))
                m_xmlIn.SetAttrNameVal(name, value.toString().trimmed());
        };
        if (m_postInfoFix & 1)
            trim(QStringLiteral("PostInformation"));
        if (m_postInfoFix & 2)
            trim(QStringLiteral("RoomNum"));
        if ((m_postInfoFix & 4) && root == QLatin1String("PostInquiry"))
            m_xmlIn.SetAttrNameVal(QStringLiteral("RequestType"),
                                   QString::number(SetFlag(m_xmlIn.GetAttrNameVal(QStringLiteral("RequestType")), 16, true)));
    }
    if (m_security.ignoresDataResync(m_xmlIn, root)) {
        // The peer's full request is answered in its name with an empty
        // resynchronisation.
        for (const QString &answer : PmsLinkSecurity::dataResyncAnswers(m_xmlOut)) {
            qint32 result = 0;
            Send(answer, result);
        }
        return false;
    }
    OnReceived(&m_xmlIn);
    return true;
}

void ParseKovaClass::receiveLinkRecord(const QString &root)
{
    if (root == QLatin1String("Schema")) {
        receiveSchema();
        return;
    }
    if (root == QLatin1String("LinkDescription")) {
        const QString version = m_xmlIn.GetAttrNameVal(QStringLiteral("VerNum")).toString();
        if (version.isEmpty() || version.size() > 10)
            m_xmlIn.SetAttrNameVal(QStringLiteral("VerNum"), OwnVersionText);
        OnReceived(&m_xmlIn);
        return;
    }
    if (root == QLatin1String("LinkPmsConf")) {
        receiveLinkPmsConf();
        return;
    }
    if (root == QLatin1String("LinkAlive")) {
        receiveLinkAlive();
        return;
    }
    if (isPmsSide() && (root == QLatin1String("LinkStart") || root == QLatin1String("LinkEnd")))
        m_security.takeStamp(m_xmlIn);
    OnReceived(&m_xmlIn);
}

std::unique_ptr<XmlDocClass> ParseKovaClass::getKovaSchemaSet(const QString &schemaText)
{
    const QString fktLogo = ReadConf(m_parsePath, QStringLiteral("FktLogo"), true);
    return DeriveKovaSchemas(schemaText, m_xmlOut, m_xmlIn, fktLogo);
}

void ParseKovaClass::receiveSchema()
{
    const std::unique_ptr<XmlDocClass> set = getKovaSchemaSet(m_xmlIn.Xml(true, true));
    for (qint32 i = 0; i < set->SchemaItemNum(); ++i) {
        m_xmlIn.LoadXml(set->GetSchemaItemXml(i));
        m_xmlIn.SelectRootElement();
        if ((m_postInfoFix & 4)
            && m_xmlIn.GetAttrNameVal(QStringLiteral("name")).toString() == QLatin1String("PostInquirySchema_I")) {
            QString element;
            m_xmlIn.AddAttrDefInSchemaXml(QStringLiteral("RequestType"), element, Variant(), Variant());
        }
        OnReceived(&m_xmlIn);
    }
}

void ParseKovaClass::receiveLinkPmsConf()
{
    m_security.takeSessionKey(m_xmlIn);
    // Version gates for an interface program of the older generation.
    const qint32 request = requestType();
    const QString mainVers = m_xmlIn.GetAttrNameVal(QStringLiteral("DefRef3")).toString();
    const QString driverVers = m_xmlIn.GetAttrNameVal(QStringLiteral("DefRef4")).toString();
    if (hasBitBeyond(request, ReqQorMainVers) && !mainVers.isEmpty()) {
        if (mainVers.startsWith(QLatin1Char('7')) && !driverVers.isEmpty()) {
            if (CompareVersion(driverVers, QStringLiteral("5.9")) < 0) {
                reportReceived(Parse_NotSupported, QString(),
                               QStringLiteral("Incompatible QOR4 \"KOVA\" driver version=\"%1\"").arg(driverVers),
                               QStringLiteral("Please update the QOR4.EXE program to \"KOVA\" driver version >=\"5.9\""),
                               50);
                return;
            }
            if (CompareVersion(driverVers, QStringLiteral("7.02")) < 0) {
                OnMonDisplay(MonMessLvl2, QStringLiteral("Crypting disabled (not supported in Qor4 KOVA driver V%1)")
                                             .arg(driverVers));
                m_security.linkCrypt[LinkKey_Session].CryptKind = CryptKind_None;
                if (!m_security.authCrypt.KeyText.isEmpty())
                    OnMonDisplay(MonMessLvl2, QStringLiteral("Card data will not be exchanged in clear with this peer"));
            }
        } else if (mainVers.startsWith(QLatin1Char('7')) && hasBitBeyond(request, ReqQorDrvVers)) {
            reportReceived(Parse_NotSupported, QString(), QStringLiteral("Incompatible QOR4 version detected"),
                           QStringLiteral("Please update the QOR4.EXE program to version >=\"7.02\""), 50);
            return;
        }
    } else if (hasBitBeyond(request, ReqQorMainVers)) {
        reportReceived(Parse_NotSupported, QString(), QStringLiteral("Incompatible KOVA version on client detected"),
                       UpdateClientText, 50);
        return;
    }
    OnReceived(&m_xmlIn);
}

void ParseKovaClass::receiveLinkAlive()
{
    const qint32 mask = cardDataMask();
    const qint32 request = requestType();
    const bool notAlive = m_security.linkState() < 0;
    m_security.checkLinkAlive(mask, request);
    if (isPmsSide() && notAlive && !(m_col && m_col->contains(QStringLiteral("LinkPmsConf.Xml")))) {
        reportReceived(Parse_NotSupported, QString(), QStringLiteral("Incompatible KOVA version on client detected"),
                       UpdateClientText, 50);
        return;
    }
    const bool haveDescription = !m_xmlLinkDescription.IsEmpty();
    if (haveDescription && m_link.inLineSchema() == QLatin1String("N")) {
        OnReceived(&m_xmlIn);
        return;
    }
    // A peer that sends no link description gets one made up, with the
    // schemas, ahead of its LinkAlive.
    const QString alive = m_xmlIn.Xml(true, true);
    if (haveDescription) {
        m_xmlIn.LoadXml(m_xmlLinkDescription.Xml(true, true));
    } else {
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkDescription"));
        m_xmlIn.SelectRootElement();
        m_xmlIn.SetAttrNameVal(QStringLiteral("InterfaceFamily"), QStringLiteral("PO"));
        m_xmlIn.SetAttrNameVal(QStringLiteral("VerNum"), OwnVersionText);
        m_xmlIn.SetAttrNameVal(QStringLiteral("FktLogo"), m_link.fktLogo());
    }
    OnReceived(&m_xmlIn);
    SetSchemaCache(&m_xmlOut, &m_xmlIn);
    for (XmlDocClass *cache : {&m_xmlIn, &m_xmlOut}) {
        QStringList texts;
        for (qint32 i = 0; i < cache->SchemaItemNum(); ++i)
            texts.append(cache->GetSchemaItemXml(i));
        for (const QString &text : texts) {
            m_xmlIn.LoadXml(text);
            OnReceived(&m_xmlIn);
        }
    }
    m_xmlIn.LoadXml(alive);
    OnReceived(&m_xmlIn);
}

// ---------------------------------------------------------------- helpers

qint32 ParseKovaClass::cardDataMask() const
{
    return GetCardDataMask(m_xmlLinkDescription);
}

qint32 ParseKovaClass::requestType() const
{
    XmlDocClass &description = const_cast<XmlDocClass &>(m_xmlLinkDescription);
    if (description.IsEmpty())
        return 0;
    description.SelectRootElement();
    return SetFlag(description.GetAttrNameVal(QStringLiteral("RequestType")), 0, true);
}

void ParseKovaClass::WriteSimRec(qint16 &piRecNum)
{
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlOut, piRecNum,
                                                        [this](XmlDocClass &doc) { return XmlToKova(doc, m_link); });
    if (text.isEmpty() || !KovaToXml(text, m_xmlOut, m_link))
        return;
    qint32 result = 0;
    Send(m_xmlOut.Xml(true, true), result);
}

void ParseKovaClass::ReadSimRec(qint16 &piRecNum)
{
    ensureDocuments();
    const QString text = SimUserInput::EditSampleRecord(m_xmlIn, piRecNum,
                                                        [this](XmlDocClass &doc) { return XmlToKova(doc, m_link); });
    if (text.isEmpty())
        return;
    OnMonDisplay(MonRecSend, GetMonMask(Variant(text)));
    Received(text);
}

} // namespace qor
