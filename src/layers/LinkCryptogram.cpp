// Building and reading the Cryptogram of the link records.
#include "layers/LinkCryptogram.h"

#include "core/ValueTests.h"
#include "core/CryptKeys.h"
#include "xml/XmlConfigModule.h"
#include "core/RaisedError.h"
#include "actions/ActionViews.h"
#include "xml/XmlDocClass.h"

#include <QStringList>

#include <optional>

namespace qor {

namespace {

const QString CryptogramName = QStringLiteral("Cryptogram");
const QString PadPrefix = QStringLiteral("RsaPad:");
constexpr qint16 RsaBits = 1024;
constexpr qint32 TagId_RsaKeyBase64 = 5; // "MorCryptRB|"
constexpr qint32 TagId_PoolKey = 12;     // "MorCryptDI|"

struct PadName
{
    qint32 mode;
    const char *name;
};
constexpr PadName PadNames[] = {{CryptPad_Oaep, "OAEP"}, {CryptPad_Pkcs7, "PKCS7"}, {CryptPad_Zero, "ZERO"}};

// "OAEP" 3, "PKCS7" 2, anything else "ZERO" 1.
qint32 padModeOf(const QString &name)
{
    // A name outside the table, the empty one included, counts as ZERO, so a peer that names no
    // padding is served with ZERO.
    for (const PadName &pad : PadNames) {
        if (name == QLatin1String(pad.name))
            return pad.mode;
    }
    return CryptPad_Zero;
}

QString padNameOf(qint32 mode)
{
    for (const PadName &pad : PadNames) {
        if (pad.mode == mode)
            return QLatin1String(pad.name);
    }
    return QStringLiteral("ZERO");
}

// The padding of a crypt method setting: the text after the first "|" and
// "RsaPad:", up to the next "|".
qint32 configuredPadMode(const QString &methodSetting)
{
    // For example, "X|RsaPad:OAEP|Y" has "RsaPad:OAEP" as its second part, which gives
    // CryptPad_Oaep. A setting without that part, or whose second part begins otherwise, gives
    // CryptPad_Zero.
    const QString options = methodSetting.section(QLatin1Char('|'), 1, 1);
    return options.startsWith(PadPrefix) ? padModeOf(options.mid(PadPrefix.size())) : CryptPad_Zero;
}

QString rootAttr(XmlDocClass &doc, const QString &name)
{
    // Attributes are read from the selected element, so the root is selected first; the document's
    // selection stays there afterwards. A null value and an empty one both come back as empty
    // text.
    doc.SelectRootElement();
    const Variant value = doc.GetAttrNameVal(name);
    return value.isNull() || value.isEmpty() ? QString() : value.toString();
}

void addCryptogram(XmlDocClass &doc, const QString &cryptogram)
{
    doc.SelectRootElement();
    doc.AddAttr(CryptogramName, Variant(cryptogram));
}

// A peer's value deciphered; nothing when it does not decipher.
std::optional<QString> peerPlain(const QString &value, const CryptParamRec &key)
{
    // Only a RaisedError means that the value did not decipher; any other exception goes on to the
    // caller.
    try {
        return DecryptText(value, key);
    } catch (const RaisedError &) {
        return std::nullopt;
    }
}

} // namespace

void WriteLinkCryptogram(XmlDocClass &linkRec, const QString &parsePath, CryptParamRec &auth, LinkKeySet &keySet,
                         qint32 &transferForm, qint32 cardDataMask, const QString &dateTime)
{
    const QString fktLogo = ReadConf(parsePath, QStringLiteral("FktLogo"));
    const QString methodSetting =
        ReadConf(parsePath + QLatin1Char('/') + fktLogo, QStringLiteral("QorCryptMeth"), true);
    const qint32 methId = GetCryptMethId(methodSetting.section(QLatin1Char('|'), 0, 0));

    // Without an authorisation key the record goes out unchanged. With card data the kind is set
    // to none as well; without card data the caller's kind stays as it was.
    if (auth.KeyText.isEmpty()) {
        if (cardDataMask != 0)
            auth.CryptKind = CryptKind_None;
        return;
    }

    QString cryptogram;
    if (cardDataMask == 0) {
        // The proof: the record's own date and time under the authorisation key.
        auth.CryptKind = methId == CryptMeth_RsaDes3 ? CryptKind_Des3 : CryptKind_Aes;
        cryptogram = EncryptText(dateTime, auth, CryptForm_Base64);
    } else if (methId == CryptMeth_RsaDes3 || methId == CryptMeth_RsaAes) {
        // The private half has to stay in keySet until the answer comes, because
        // AcceptLinkSessionKey deciphers the session key with it.
        const CryptKeyPair pair = NewRsaKeyPair(RsaBits);
        keySet[LinkKey_RsaPriv] = pair.PrivKey;
        keySet[LinkKey_RsaPub] = pair.PubKey;
        QString keyText = ExportRsaKey(keySet[LinkKey_RsaPub].KeyText);
        qint32 padMode = CryptPad_Zero;
        if (methId == CryptMeth_RsaAes) {
            auth.CryptKind = CryptKind_Aes;
            padMode = configuredPadMode(methodSetting);
            // OAEP, for example, adds "|RsaPad:OAEP" behind the key. ZERO is not sent, since
            // ReadLinkCryptogram takes a missing name as ZERO.
            if (padMode != CryptPad_Zero)
                keyText += QLatin1Char('|') + PadPrefix + padNameOf(padMode);
        } else {
            auth.CryptKind = CryptKind_Des3;
            // The exported key's own tag is replaced, because the receiver chooses the session
            // key's method by the tag it finds.
            keyText = GetCryptTag(TagId_RsaKeyBase64) + StripCryptTag(keyText);
        }
        // Both halves carry the padding announced to the peer; with another one the returned
        // session key would not decipher.
        keySet[LinkKey_RsaPriv].PadMode = padMode;
        keySet[LinkKey_RsaPub].PadMode = padMode;
        cryptogram = EncryptText(keyText, auth, CryptForm_Base64);
        transferForm = CryptForm_Base64;
    } else if (fktLogo == u"LUDRA" && methId == CryptMeth_Des3Idx_Ludra_1) {
        auth.CryptKind = CryptKind_Des3;
        // The key text of the pool parameter travels in front of the ";" and the proof behind it.
        // The proof loses its own tag, as the joined text gets a single new one.
        const CryptParamRec pool = NewCryptParam(CryptMeth_Des3Idx_Ludra_1);
        const QString proof = EncryptText(dateTime, auth, CryptForm_Base64);
        cryptogram = AddCryptTag(pool.KeyText + QLatin1Char(';') + StripCryptTag(proof), TagId_PoolKey);
        transferForm = CryptForm_Base64;
    } else {
        // With card data and any other method no Cryptogram is added, and transferForm keeps the
        // caller's value.
        return;
    }
    addCryptogram(linkRec, cryptogram);
}

bool ReadLinkCryptogram(XmlDocClass &received, XmlDocClass &answer, CryptParamRec &auth, LinkKeySet &keySet,
                        qint32 &transferForm)
{
    QString value = rootAttr(received, CryptogramName);
    // The kind is set before the early return below, so it also holds for records without card
    // data, whose proof is left to the caller.
    if (!auth.KeyText.isEmpty())
        auth.CryptKind = GetCryptKind(Variant(value), 0) == CryptKind_Aes ? CryptKind_Aes : CryptKind_Des3;

    // Without card data there is no key to exchange. The peer's proof is
    // the challenge this end set (its LinkStart's stamp), not anything of
    // the received record: the caller checks it against that stamp.
    if (GetCardDataMask(received) == 0 || (value.isEmpty() && auth.CryptKind == CryptKind_None))
        return true;
    // A value of the wrong kind is refused before anything is deciphered or any key is made.
    if (!CheckCryptKind(Variant(value), auth, 0))
        return false;

    // The answer is enciphered in the form in which the peer's value came.
    transferForm = GetCryptTagForm(value);
    const auto plain = peerPlain(value, auth);
    if (!plain)
        return false;
    value = *plain;
    QString padName;
    // A tagged key may carry options from its third part on. "tag|key|RsaPad:OAEP" gives the
    // padding OAEP and leaves "tag|key"; if several parts name a padding, the last one counts.
    if (IsCrypted(Variant(value))) {
        const QStringList items = value.split(QLatin1Char('|'));
        for (qsizetype i = 2; i < items.size(); ++i) {
            if (items.at(i).startsWith(PadPrefix))
                padName = items.at(i).mid(PadPrefix.size()).trimmed();
        }
        value = items.mid(0, 2).join(QLatin1Char('|'));
    }
    // The tag of the deciphered key decides the session key: an RSA public key tag gets triple DES
    // with 192 bits, the AES and Base64 tags get AES with 128 bits. Any other kind is refused
    // before a session key is made.
    switch (GetCryptKind(Variant(value), 1)) {
    case CryptKind_RsaPub:
        value = StripCryptTag(value);
        keySet[LinkKey_Session] = NewDes3Key(192);
        break;
    case CryptKind_Aes:
        value = StripCryptTag(StripCryptTag(value));
        keySet[LinkKey_Session] = NewAesKey(128);
        break;
    case CryptKind_Base64:
        keySet[LinkKey_Session] = NewAesKey(128);
        break;
    default:
        return false;
    }
    // A key that the peer sent and that is no usable RSA key is refused like
    // any other invalid cryptogram.
    CryptParamRec peerKey;
    QString answerCryptogram;
    try {
        // The padding must be set before EncryptText, which enciphers the session key with this
        // parameter record.
        peerKey.PadMode = padModeOf(padName);
        peerKey.KeyText = ImportRsaKey(value);
        peerKey.CryptKind = CryptKind_RsaPub;
        answerCryptogram = EncryptText(keySet[LinkKey_Session].KeyText, peerKey, transferForm);
    } catch (const RaisedError &) {
        return false;
    }
    // The peer's key is stored only after it has enciphered the session key, so a refused key
    // never replaces the entry.
    keySet[LinkKey_RsaPub] = peerKey;
    addCryptogram(answer, answerCryptogram);
    return !rootAttr(answer, CryptogramName).isEmpty();
}

bool AcceptLinkSessionKey(XmlDocClass &answer, LinkKeySet &keySet, qint32 methId)
{
    const QString value = rootAttr(answer, CryptogramName);
    // The answer must be marked as a value for an RSA private key; an absent or differently marked
    // one leaves keySet untouched.
    if (value.isEmpty() || GetCryptKind(Variant(value), 0) != CryptKind_RsaPriv)
        return false;
    // This needs the same keySet that WriteLinkCryptogram filled, with its private key and
    // padding.
    const auto key = peerPlain(value, keySet[LinkKey_RsaPriv]);
    // The deciphered text must itself carry a crypt tag; other text is not taken as a key, and the
    // old session entry stays.
    if (!key || !IsCrypted(Variant(*key)))
        return false;
    keySet[LinkKey_Session].KeyText = *key;
    // Any method other than RsaDes3 gives AES here, so the caller has to pass the method it sent
    // its key with.
    keySet[LinkKey_Session].CryptKind = methId == CryptMeth_RsaDes3 ? CryptKind_Des3 : CryptKind_Aes;
    keySet[LinkKey_Session].PadMode = CryptPad_None;
    return true;
}

} // namespace qor
