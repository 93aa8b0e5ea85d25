// The link security and the DataResync filter of the PMS link drivers.
#include "pmslink/PmsLinkSecurity.h"

#include "core/ValueTests.h"
#include "actions/CardDataCrypt.h"
#include "core/CryptMethods.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/Waits.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "layers/DriverHost.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QMetaObject>
#include <QPointer>

namespace qor {

namespace {

const QString AuthKeyNeeded = QStringLiteral("(QorAuthKey is needed)");
const QString CrLf = QStringLiteral("\r\n");
const QString AbortIgnoreText = QStringLiteral("Press \"Abort\" to close connection.") + CrLf
                                + QStringLiteral("Press \"Ignore\" to continue, sensitive data will NOT BE ENCRYPTED!");
const QString TerminatesText = QStringLiteral("Encryption of sensitive data not possible --> Qor5 will be terminated!");
constexpr qint32 ReqKovaV7 = 8;
constexpr qint32 ResultFailed = 64;

// A link description requests a LinkPmsConf with any bit but KovaV7.
bool requestsPmsConf(qint32 requestType)
{
    return (requestType & ~ReqKovaV7) != 0;
}

} // namespace

PmsLinkSecurity::PmsLinkSecurity(ParseMainClass *driver, const QString &className, bool swapsExpiry)
    : m_driver(driver), m_className(className), m_swapsExpiry(swapsExpiry)
{
}

void PmsLinkSecurity::setObject(ObjPropertyCol *col, const QString &objName, const QString &parsePath,
                                const QString &driverPath)
{
    m_col = col;
    m_objName = objName;
    m_parsePath = parsePath;
    m_driverPath = driverPath;
}

void PmsLinkSecurity::report(qint32 number, const QString &member, const QString &descr, const QString &action,
                             qint32 msgBox) const
{
    m_driver->OnError(number, m_className + QLatin1Char('/') + member, descr, action, msgBox);
}

void PmsLinkSecurity::readAuthKey()
{
    authCrypt.CryptKind = CryptKind_None;
    authCrypt.KeyText.clear();
    const QString authKey = ReadConf(m_driverPath, QStringLiteral("QorAuthKey"), true);
    if (!HasValue(Variant(authKey)))
        return;
    const CryptParamRec confCrypt = GetDefCryptParam();
    if (GetCryptTagId(Variant(authKey)) == 17) {
        authCrypt.KeyText = DecryptText(authKey, confCrypt);
        return;
    }
    authCrypt.KeyText = authKey;
    WriteConf(m_driverPath, QStringLiteral("QorAuthKey"), true, EncryptText(authKey, confCrypt, 2));
    if (DriverHost *host = DriverHostOf(m_col))
        host->RefreshConfNode(m_driverPath);
}

qint32 PmsLinkSecurity::linkState() const
{
    const DriverHost *host = DriverHostOf(m_col);
    return host ? host->LinkState() : qint32(LinkCommOff);
}

void PmsLinkSecurity::holdLinkDown() const
{
    if (DriverHost *host = DriverHostOf(m_col))
        host->HoldLinkDown();
}

void PmsLinkSecurity::refuseAuthKey(qint32 &piResult)
{
    holdLinkDown();
    report(Parse_QorAuthKey, QStringLiteral("Send"), QStringLiteral("QorAuthKey is invalid"), QString(), -1);
    // A key that is stored stays: only a missing one is asked for.
    if (HasValue(Variant(ReadConf(m_driverPath, QStringLiteral("QorAuthKey"), true)))) {
        piResult |= ResultFailed;
        return;
    }
    WriteConf(m_driverPath, QStringLiteral("QorAuthKey"), true, AuthKeyNeeded);
    // Without an editor (unattended) the link simply stays held down.
    QPointer<QObject> editor = m_col ? m_col->value(QStringLiteral("PropertyForm")).objectValue() : nullptr;
    if (editor) {
        openKeyEditor(editor);
        while (editor && ReadConf(m_driverPath, QStringLiteral("QorAuthKey"), true) == AuthKeyNeeded
               && MonStartStopReq() == 0) {
            const QVariant visible = editor->property("Visible");
            if (visible.isValid() && !visible.toBool())
                openKeyEditor(editor);
            WaitMs(100, 100);
        }
    }
    piResult |= ResultFailed;
}

void PmsLinkSecurity::refusePeerCryptogram(qint32 &piResult, const QString &why)
{
    holdLinkDown();
    const QString line = QStringLiteral("%1 from the peer of %2, link held down (QorAuthKey kept)").arg(why, m_objName);
    m_driver->OnMonDisplay(MonMessLvl3, line);
    report(Parse_QorAuthKey, QStringLiteral("Send"), QStringLiteral("QorAuthKey is invalid: ") + line, QString(), -1);
    piResult |= ResultFailed;
}

void PmsLinkSecurity::openKeyEditor(QObject *editor) const
{
    QMetaObject::invokeMethod(editor, "OpenConfNode", Q_ARG(QString, m_driverPath), Q_ARG(bool, true),
                              Q_ARG(qint32, Parse_QorAuthKey), Q_ARG(bool, true), Q_ARG(QString, QString()));
}

void PmsLinkSecurity::takeStamp(XmlDocClass &record)
{
    record.SelectRootElement();
    linkStamp = record.GetAttrNameVal(QStringLiteral("Date")).toString()
                + record.GetAttrNameVal(QStringLiteral("Time")).toString();
}

void PmsLinkSecurity::endSession()
{
    linkCrypt[LinkKey_Session].CryptKind = CryptKind_None;
    linkCrypt[LinkKey_RsaPriv].CryptKind = CryptKind_None;
    linkCrypt[LinkKey_RsaPub].CryptKind = CryptKind_None;
}

bool PmsLinkSecurity::writeLinkDescription(XmlDocClass &out, qint32 cardDataMask, qint32 &piResult)
{
    m_cardData = cardDataMask != 0;
    WriteLinkCryptogram(out, m_parsePath, authCrypt, linkCrypt, cryptForm, cardDataMask, linkStamp);
    if (cardDataMask != 0 && authCrypt.CryptKind == CryptKind_None) {
        refuseAuthKey(piResult);
        return false;
    }
    return true;
}

bool PmsLinkSecurity::answerLinkDescription(XmlDocClass &linkDescription, XmlDocClass &out, qint32 cardDataMask,
                                            qint32 &piResult)
{
    m_cardData = cardDataMask != 0;
    if (!ReadLinkCryptogram(linkDescription, out, authCrypt, linkCrypt, cryptForm)) {
        refusePeerCryptogram(piResult, QStringLiteral("Incoming Cryptogram invalid or not supported"));
        return false;
    }
    linkDescription.SelectRootElement();
    const QString cryptogram = linkDescription.GetAttrNameVal(QStringLiteral("Cryptogram")).toString();
    if (cardDataMask == 0 && authCrypt.CryptKind != CryptKind_None) {
        // The peer proves the key by the stamp of the LinkStart or LinkEnd
        // that opened this exchange; a proof that does not even decipher
        // proves nothing either.
        QString proof = cryptogram;
        if (CheckCryptKind(Variant(cryptogram), authCrypt, 0)) {
            try {
                proof = DecryptText(cryptogram, authCrypt);
            } catch (const RaisedError &) {
                proof.clear();
            }
        }
        if (proof.isEmpty() || proof != linkStamp) {
            refusePeerCryptogram(piResult, QStringLiteral("Not authentic Cryptogram received"));
            return false;
        }
    } else if (cardDataMask != 0 && cryptogram.isEmpty()) {
        report(Parse_QorAuthKey, QStringLiteral("Received"),
               QStringLiteral("No valid encryption key information received in LinkDescription.Cryptogram, "
                              "ENCRYPTION NOT POSSIBLE!"),
               AbortIgnoreText, 50);
    }
    return true;
}

void PmsLinkSecurity::takeSessionKey(XmlDocClass &linkPmsConf)
{
    linkPmsConf.SelectRootElement();
    const QString cryptogram = linkPmsConf.GetAttrNameVal(QStringLiteral("Cryptogram")).toString();
    if (cryptogram.isEmpty()) {
        if (!authCrypt.KeyText.isEmpty())
            m_driver->OnMonDisplay(MonMessLvl3, QStringLiteral("LinkPmsConf without Cryptogram from the peer of %1: "
                                                              "card data will not be exchanged in clear")
                                                   .arg(m_objName));
        return;
    }
    bool accepted = false;
    if (CheckCryptKind(Variant(cryptogram), linkCrypt[LinkKey_RsaPriv], 0)
        && linkCrypt[LinkKey_RsaPriv].CryptKind == CryptKind_RsaPriv) {
        const QString method = ReadConf(m_driverPath, QStringLiteral("QorCryptMeth")).section(QLatin1Char('|'), 0, 0);
        accepted = AcceptLinkSessionKey(linkPmsConf, linkCrypt, GetCryptMethId(method));
        if (accepted)
            cryptForm = GetCryptTagForm(cryptogram);
    }
    if (!accepted) {
        holdLinkDown();
        report(Parse_QorAuthKey, QStringLiteral("Received"), QStringLiteral("Received unsupported Cryptogram in LinkPmsConf"),
               TerminatesText, 48);
    }
    linkPmsConf.SelectRootElement();
}

void PmsLinkSecurity::checkSessionKey(qint32 cardDataMask) const
{
    if (cardDataMask == 0 || !isPmsSide())
        return;
    const CryptParamRec &session = linkCrypt[LinkKey_Session];
    if (session.KeyText.isEmpty() || session.CryptKind == CryptKind_None) {
        holdLinkDown();
        report(Parse_QorAuthKey, QStringLiteral("Received"),
               QStringLiteral("No valid encryption key information received in LinkPmsConf.Cryptogram"), TerminatesText,
               48);
    }
}

void PmsLinkSecurity::checkLinkAlive(qint32 cardDataMask, qint32 requestType)
{
    m_cardData = cardDataMask != 0;
    if (cardDataMask != 0) {
        if (isPmsSide()) {
            checkSessionKey(cardDataMask);
        } else {
            const QString commPath = GetCommPath(ConfObjRef(m_objName));
            const QString layer = ReadConf(commPath, QStringLiteral("Layer1"), true).left(3);
            bool unprotected = layer == QLatin1String("TCP") || layer == QLatin1String("FTP")
                               || layer == QLatin1String("WCF");
            if (!unprotected && layer == QLatin1String("HTT"))
                unprotected = ReadConf(commPath, QStringLiteral("Port")).left(5).toUpper() != QLatin1String("HTTPS");
            if (unprotected && !requestsPmsConf(requestType))
                report(Parse_QorAuthKey, QStringLiteral("Received"),
                       QStringLiteral("LinkPmsConf not requested via LinkDescription.RequestType, ENCRYPTION NOT "
                                      "POSSIBLE!")
                           + CrLf
                           + QStringLiteral("This kind of connectivity is obsolete and will not be supported in the "
                                            "next versions."),
                       AbortIgnoreText, 50);
        }
    } else if (!isPmsSide() && authCrypt.CryptKind != CryptKind_None && !requestsPmsConf(requestType)) {
        holdLinkDown();
        report(Parse_QorAuthKey, QStringLiteral("Received"),
               QStringLiteral("LinkPmsConf not requested via LinkDescription.RequestType."),
               QStringLiteral("AuthKey validation not possible --> Qor5 will be terminated!"), 48);
    }
    if (linkState() < 0)
        m_dataResyncUntil = EventLoop::current().now().addSecs(60);
}

QStringList PmsLinkSecurity::clearCardFields(XmlDocClass &doc) const
{
    QStringList fields;
    if (authCrypt.KeyText.isEmpty() || (m_cardData && !*m_cardData) || !IsCardDocument(doc))
        return fields;
    doc.SelectRootElement();
    const bool printJob = HasValue(doc.GetAttrNameVal(QStringLiteral("PrinterPort")));
    for (const QString &field : CardFieldNames()) {
        if (field == QLatin1String("ClearText") && !printJob)
            continue;
        const Variant value = doc.GetAttrNameVal(field);
        if (HasValue(value) && !IsCrypted(value))
            fields.append(field);
    }
    return fields;
}

void PmsLinkSecurity::encipher(XmlDocClass &doc, qint32 form) const
{
    if (linkCrypt[LinkKey_Session].CryptKind != CryptKind_None) {
        EncryptXmlFields(doc, linkCrypt[LinkKey_Session], form, m_swapsExpiry, true);
        return;
    }
    const QStringList clear = clearCardFields(doc);
    if (clear.isEmpty())
        return;
    const QString line = QStringLiteral("Card data not sent in clear (no session key agreed with the peer of %1): %2")
                             .arg(m_objName, clear.join(QLatin1Char(',')));
    m_driver->OnMonDisplay(MonMessLvl3, line);
    throw RaisedError(Parse_QorAuthKey, m_className + QStringLiteral("/Send"), line);
}

bool PmsLinkSecurity::decipher(XmlDocClass &doc) const
{
    if (linkCrypt[LinkKey_Session].CryptKind != CryptKind_None) {
        DecryptXmlFields(doc, linkCrypt[LinkKey_Session], m_swapsExpiry);
        return true;
    }
    const QStringList clear = clearCardFields(doc);
    if (clear.isEmpty())
        return true;
    const QString line = QStringLiteral("Card data in clear refused (no session key agreed with the peer of %1): %2")
                             .arg(m_objName, clear.join(QLatin1Char(',')));
    m_driver->OnMonDisplay(MonMessLvl3, line);
    report(Parse_QorAuthKey, QStringLiteral("Received"), line, QString(), -1);
    return false;
}

bool PmsLinkSecurity::ignoresDataResync(XmlDocClass &in, const QString &root) const
{
    if (root != QLatin1String("DataResync"))
        return false;
    in.SelectRootElement();
    if (HasValue(in.GetAttrNameVal(QStringLiteral("RoomNum"))) || HasValue(in.GetAttrNameVal(QStringLiteral("GuestNum"))))
        return false;
    const bool ignored = m_dataResyncOption == 1
                         || (m_dataResyncOption == 2 && m_dataResyncUntil.isValid()
                             && m_dataResyncUntil >= EventLoop::current().now());
    if (ignored)
        m_driver->OnMonDisplay(MonMessLvl3, QStringLiteral("Incoming DataResync request will be ignored (XmlConfig/"
                                                          "DataResyncOption=\"%1\")")
                                               .arg(m_dataResyncOption));
    return ignored;
}

QStringList PmsLinkSecurity::dataResyncAnswers(XmlDocClass &out)
{
    QStringList answers;
    for (const char *action : {"DataresyncStart", "DataresyncEnd"}) {
        const QString schema = QLatin1String(action) + QStringLiteral("Schema_O");
        if (out.GetSchemaNum(schema) < 0)
            continue;
        answers.append(QStringLiteral("<%1 xmlns=\"x-schema:%2\" Date=\"%3\" Time=\"%4\"/>")
                           .arg(QLatin1String(action), schema, GetXmlDate(), GetXmlTime()));
    }
    return answers;
}

} // namespace qor
