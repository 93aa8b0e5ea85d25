// The Ludra XML link driver.
#include "pmslink/ParseXML_LudraClass.h"

#include "core/ValueTests.h"
#include "core/AmountFormat.h"
#include "core/CodePage.h"
#include "core/CryptKeys.h"
#include "core/ObjPropertyCol.h"
#include "core/RegionalSettings.h"
#include "core/SystemInfo.h"
#include "xml/XmlConfigModule.h"
#include "definitions/FktLogoCatalogue.h"
#include "monitor/LinkStateNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/LinkDocuments.h"
#include "actions/ActionViews.h"
#include "actions/XmlLogicModule.h"

namespace qor {

namespace {

const QString ClassName = QStringLiteral("ParseXML_LudraClass");
const QString DriverVersion = QStringLiteral("3.8");
// The PMS reads and writes ExpyDate inside the cipher as the card gives it.
constexpr bool SwapsExpiry = false;
const QString IgnoreUnencrypted = QStringLiteral("If press \"Ignore\" then sensitive data will NOT BE ENCRYPTED!");
const QStringList AmountAttrs = {QStringLiteral("TotalAmount"), QStringLiteral("SecondAuth"),
                                 QStringLiteral("CurrencyRate"), QStringLiteral("ForeignTotal")};
constexpr qint32 Utf8CodePage = 65001;
constexpr qint32 ReqEftTimeOut = 0x2;
constexpr qint32 ReqFoVers = 0x4;
constexpr qint32 ReqQorMainVers = 0x10;
constexpr qint32 ReqQorDrvVers = 0x20;
constexpr qint32 ReqLdDlsTimeOut = 0x80;
constexpr qint32 ReqLdPmsHotelName = 0x800;
// RequestType of DataResync: GuestIn + RoomEquipment + GuestOut, or
// Hard + GuestIn + RoomEquipment for a link without check-outs.
constexpr qint32 ResyncWithCheckOut = 296;
constexpr qint32 ResyncWithoutCheckOut = 44;

// The program's version as major, minor and revision.
// A whole number of a Cryptogram's pool form; anything else is refused.
double cryptogramNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Invalid number \"%1\" in LinkPmsConf.Cryptogram").arg(text));
    return value;
}

Variant replaceSeparator(const Variant &value, const QString &from, const QString &to)
{
    if (!HasValue(value) || to.isEmpty() || from == to)
        return value;
    QString text = value.toString();
    return Variant(text.replace(from, to));
}

} // namespace

ParseXML_LudraClass::ParseXML_LudraClass(QObject *parent) : ParseLinkClass(ClassName, SwapsExpiry, parent) {}

ParseXML_LudraClass::~ParseXML_LudraClass() = default;

Variant ParseXML_LudraClass::AmountToLink(const Variant &value, const QString &separator)
{
    return replaceSeparator(value, GetNumSeparator(), separator);
}

Variant ParseXML_LudraClass::AmountFromLink(const Variant &value, const QString &separator)
{
    if (separator.isEmpty())
        return value;
    return replaceSeparator(value, separator, GetNumSeparator());
}

bool ParseXML_LudraClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        initLinkObject(poComm);
        m_utf8 = ReadConf(m_driverPath, QStringLiteral("Enable_UTF8")) == QLatin1String("Y");
        m_utf8Decoder.clear();
        // This link has no DataResyncOption: every DataResync is passed on.
        initSecurity(0);
        m_ccDecSeparator = ReadConf(m_driverPath, QStringLiteral("CcDecSeparator"));
        m_ccMerchantId = ReadConf(m_driverPath, QStringLiteral("CcMerchantId"));
        reportInitDone(DriverVersion);
        return true;
    } catch (const RaisedError &error) {
        return reportInitFailed(error);
    }
}

// ------------------------------------------------------------------ send

void ParseXML_LudraClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    sendByRoot(psXmlOut, piResult, *this);
}

// LinkPmsConf has no road of its own here: it goes as an action.
bool ParseXML_LudraClass::sendLinkPmsConf(qint32 &)
{
    return false;
}

void ParseXML_LudraClass::sendLinkControl(const QString &root, qint32 &piResult)
{
    if (root != QLatin1String("LinkAlive")) {
        if (root == QLatin1String("LinkEnd"))
            m_security.endSession();
        if (!isPmsSide())
            m_security.takeStamp(m_xmlOut);
    }
    sendDocument(m_xmlOut, piResult);
}

// Characters above 127 travel as references unless the link speaks UTF-8.
void ParseXML_LudraClass::sendDocument(XmlDocClass &doc, qint32 &piResult)
{
    raiseSend(doc.Xml(true, !m_utf8), piResult);
}

void ParseXML_LudraClass::raiseSend(const QString &buffer, qint32 &piResult)
{
    const QString mon = sendMonitorText(buffer);
    const QString wire = m_utf8 ? ConvCharSet(buffer, -1, Utf8CodePage) : buffer;
    OnSend(wire, piResult, mon);
}

void ParseXML_LudraClass::sendLinkDescription(qint32 &piResult)
{
    m_xmlOut.SelectRootElement();
    m_xmlOut.SetAttrNameVal(QStringLiteral("QorNum"), ReadConf(m_driverPath, QStringLiteral("QorNum")));
    m_xmlOut.SetAttrNameVal(QStringLiteral("ProcessId"), QString::number(GetCurrProcessId()));
    m_xmlOut.SetAttrNameVal(QStringLiteral("VerNum"), ProgramVersion());
    m_xmlOut.SetAttrNameVal(QStringLiteral("FktLogo"),
                            ConvFktLogo(m_xmlOut.GetAttrNameVal(QStringLiteral("FktLogo")).toString(), 1, 2));
    if (!writeLinkDescription(GetCardDataMask(m_xmlLinkDescription), ReqLdPmsHotelName, piResult))
        return;
    sendDocument(m_xmlOut, piResult);
    for (XmlDocClass *cache : {&m_xmlOut, &m_xmlIn}) {
        for (qint32 i = 0; i < cache->SchemaItemNum(); ++i) {
            cache->LoadXml(cache->GetSchemaItemXml(i));
            sendDocument(*cache, piResult);
        }
    }
    setDataResyncDefault(m_xmlIn);
}

void ParseXML_LudraClass::sendSchema(qint32 &piResult)
{
    const qint32 state = m_security.linkState();
    if (state != LinkAlive) {
        if (state < 0)
            refuseSchemaSend(state, piResult);
        return;
    }
    sendDocument(m_xmlOut, piResult);
    const QString text = m_xmlOut.Xml(true, true);
    m_xmlOut.SelectRootElement();
    const QString name = m_xmlOut.GetAttrNameVal(QStringLiteral("name")).toString();
    QString errorText;
    const qint32 number = AddLinkSchema(m_xmlOut, m_xmlIn, text, name, false, errorText);
    if (number != 0)
        OnError(number, ClassName + QStringLiteral("/Send"), errorText, QStringLiteral("Schema will be ignored"), -1);
    setDataResyncDefault(m_xmlIn);
}

void ParseXML_LudraClass::setDataResyncDefault(const XmlDocClass &doc)
{
    const qint32 in = doc.GetSchemaNum(QStringLiteral("GuestInSchema_O"));
    const qint32 out = doc.GetSchemaNum(QStringLiteral("GuestOutSchema_O"));
    m_dataResyncRequestType = (out != -1 || in <= -1) ? ResyncWithCheckOut : ResyncWithoutCheckOut;
}

void ParseXML_LudraClass::sendAction(const QString &root, qint32 &piResult)
{
    m_security.encipher(m_xmlOut, 2);
    m_xmlOut.SelectRootElement();
    if (root == QLatin1String("DataResync")
        && SchemaHasAttr(m_xmlOut, QStringLiteral("DataResyncSchema_I"), QStringLiteral("RequestType"))
        && !HasValue(m_xmlOut.GetAttrNameVal(QStringLiteral("RequestType"))))
        m_xmlOut.SetAttrNameVal(QStringLiteral("RequestType"), QString::number(m_dataResyncRequestType));
    if (root == QLatin1String("KeyAnswer")) {
        const qint32 maxLength = StrToLong(ReadConf(m_driverPath, QStringLiteral("MaxTrack2Length")), -1);
        const Variant track2 = m_xmlOut.GetAttrNameVal(QStringLiteral("Track2"));
        if (maxLength != -1 && SchemaHasAttr(m_xmlOut, QStringLiteral("KeyAnswerSchema_I"), QStringLiteral("Track2"))
            && HasValue(track2))
            m_xmlOut.SetAttrNameVal(QStringLiteral("Track2"), track2.toString().left(qMax(0, maxLength)));
    }
    if (root.startsWith(QLatin1String("Cc")) || root.startsWith(QLatin1String("Cp")))
        convertAmounts(m_xmlOut, true);
    sendDocument(m_xmlOut, piResult);
}

void ParseXML_LudraClass::convertAmounts(XmlDocClass &doc, bool toLink)
{
    if (m_ccDecSeparator.isEmpty())
        return;
    doc.SelectRootElement();
    for (const QString &name : AmountAttrs) {
        const Variant value = doc.GetAttrNameVal(name);
        const Variant converted = toLink ? AmountToLink(value, m_ccDecSeparator) : AmountFromLink(value, m_ccDecSeparator);
        if (HasValue(converted))
            doc.SetAttrNameVal(name, converted.toString());
    }
}

// --------------------------------------------------------------- receive

void ParseXML_LudraClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    ensureDocuments();
    try {
        QString text = psBuffer;
        if (m_utf8) {
            // Every framed record is whole: a character cut at its end must
            // not run into the next record.
            try {
                text = ConvCharSet(psBuffer, Utf8CodePage, -1, CharReplacement(), &m_utf8Decoder);
            } catch (const RaisedError &) {
                m_utf8Decoder.clear();
                throw;
            }
            if (m_utf8Decoder.hasPending()) {
                m_utf8Decoder.clear();
                throw RaisedError(Parse_InvAttrValue, QString(),
                                  QStringLiteral("Incomplete UTF-8 character at the end of the record"));
            }
        }
        if (text.trimmed().isEmpty())
            throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid moXmlIn:\"empty record\""));
        m_xmlIn.LoadXml(text);
        m_xmlIn.SelectRootElement();
        const QString root = m_xmlIn.GetElementName();
        if (root == QLatin1String("LinkPmsConf")) {
            takeSessionKey();
            completeDefRefs();
            OnReceived(&m_xmlIn);
        } else if (root == QLatin1String("LinkStart") || root == QLatin1String("LinkEnd")) {
            if (isPmsSide())
                m_security.takeStamp(m_xmlIn);
            OnReceived(&m_xmlIn);
        } else if (root == QLatin1String("LinkAlive")) {
            m_security.checkSessionKey(GetCardDataMask(m_xmlLinkDescription));
            OnReceived(&m_xmlIn);
        } else {
            receiveAction(root);
        }
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Received"), error.description(), QString(), -1);
    }
}

void ParseXML_LudraClass::takeSessionKey()
{
    m_xmlIn.SelectRootElement();
    const QString cryptogram = m_xmlIn.GetAttrNameVal(QStringLiteral("Cryptogram")).toString();
    if (cryptogram.isEmpty())
        return;
    CryptParamRec &session = m_security.linkCrypt[LinkKey_Session];
    const CryptParamRec &priv = m_security.linkCrypt[LinkKey_RsaPriv];
    const qint32 tagId = GetCryptTagId(Variant(cryptogram));
    auto unsupported = [this] {
        OnError(Parse_QorAuthKey, ClassName + QStringLiteral("/Received"),
                QStringLiteral("Received unsupported Cryptogram in LinkPmsConf"), IgnoreUnencrypted, 50);
    };
    if (CheckCryptKind(Variant(cryptogram), priv, 0) && priv.CryptKind == CryptKind_RsaPriv) {
        const QString method = ReadConf(m_driverPath, QStringLiteral("QorCryptMeth")).section(QLatin1Char('|'), 0, 0);
        if (!AcceptLinkSessionKey(m_xmlIn, m_security.linkCrypt, GetCryptMethId(method)))
            unsupported();
    } else if (tagId == 12) {
        const QStringList items = StripCryptTag(cryptogram).split(QLatin1Char(';'));
        const double poolValue = cryptogramNumber(items.value(0));
        const double indexValue = cryptogramNumber(items.value(1));
        const qint32 pool = StrToLong(items.value(0), -1);
        qint16 index = StrToInt(items.value(1), -1);
        const bool whole = double(index) == indexValue && double(pool) == poolValue;
        session.KeyText = Des3GetIdxKey(pool, index);
        if (!whole || session.KeyText.isEmpty()) {
            OnError(Parse_QorAuthKey, ClassName + QStringLiteral("/Received"),
                    QStringLiteral("Received invalid Des3-KeyIdx-Information in LinkPmsConf.Cryptogram"),
                    IgnoreUnencrypted, 50);
        } else {
            session.CryptKind = CryptKind_Des3;
            session.PadMode = CryptPad_Zero;
        }
    } else if (tagId == 1 || tagId == 2) {
        const QString value = StripCryptTag(cryptogram);
        const QString first = value.section(QLatin1Char(';'), 0, 0);
        bool numeric = false;
        first.trimmed().toDouble(&numeric);
        session.CryptKind = CryptKind_Base64;
        session.KeyText = numeric && !value.isEmpty() ? first : QString::number(tagId - 1);
    } else {
        unsupported();
    }
    m_xmlIn.SelectRootElement();
}

void ParseXML_LudraClass::completeDefRefs()
{
    qint32 request = 0;
    if (!m_xmlLinkDescription.IsEmpty()) {
        m_xmlLinkDescription.SelectRootElement();
        const Variant value = m_xmlLinkDescription.GetAttrNameVal(QStringLiteral("RequestType"));
        request = HasNumber(value, true) ? SetFlag(value, 0, true) : 0;
    }
    m_xmlIn.SelectRootElement();
    QString timeOuts = m_xmlIn.GetAttrNameVal(QStringLiteral("DefRef1")).toString();
    if (timeOuts.isEmpty())
        timeOuts = QStringLiteral("90|90");
    else if (!timeOuts.contains(QLatin1Char('|')))
        timeOuts = timeOuts + QLatin1Char('|') + timeOuts;
    const QStringList parts = timeOuts.split(QLatin1Char('|'));
    if ((request & (ReqEftTimeOut | ReqLdDlsTimeOut)) == (ReqEftTimeOut | ReqLdDlsTimeOut))
        m_xmlIn.SetAttrNameVal(QStringLiteral("DefRef1"), parts.value(0) + QLatin1Char('|') + parts.value(1));
    else if (request & ReqEftTimeOut)
        m_xmlIn.SetAttrNameVal(QStringLiteral("DefRef1"), parts.value(0));
    else if (request & ReqLdDlsTimeOut)
        m_xmlIn.SetAttrNameVal(QStringLiteral("DefRef1"), parts.value(1));
    if ((request & ReqFoVers) && !HasValue(m_xmlIn.GetAttrNameVal(QStringLiteral("DefRef2"))))
        m_xmlIn.SetAttrNameVal(QStringLiteral("DefRef2"), QStringLiteral("3.0"));
    if ((request & ReqQorMainVers) && !HasValue(m_xmlIn.GetAttrNameVal(QStringLiteral("DefRef3"))))
        m_xmlIn.SetAttrNameVal(QStringLiteral("DefRef3"), QStringLiteral("8.") + ProgramVersion());
    if (request & ReqQorDrvVers)
        m_xmlIn.SetAttrNameVal(QStringLiteral("DefRef4"), QStringLiteral("3.8"));
}

void ParseXML_LudraClass::receiveAction(const QString &root)
{
    if (m_xmlIn.SchemaName().isEmpty())
        throw RaisedError(Parse_Schema, QString(), QStringLiteral("No valid Schema for \"%1\"").arg(root));
    // A record that does not hold to its schema never gets here: the
    // loading refused it with the validation's text.
    if (!m_security.decipher(m_xmlIn))
        return;
    if (root.startsWith(QLatin1String("Cc")) || root.startsWith(QLatin1String("Cp"))) {
        convertAmounts(m_xmlIn, false);
        m_xmlIn.SelectRootElement();
        if (SchemaHasAttr(m_xmlIn, m_xmlIn.SchemaName(), QStringLiteral("MerchantId")) && !m_ccMerchantId.isEmpty()
            && !HasValue(m_xmlIn.GetAttrNameVal(QStringLiteral("MerchantId"))))
            m_xmlIn.AddAttr(QStringLiteral("MerchantId"), Variant(m_ccMerchantId));
    }
    m_xmlIn.SelectRootElement();
    OnReceived(&m_xmlIn);
}

} // namespace qor
