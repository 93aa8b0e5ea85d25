// Crypt methods and enciphered values: the crypt-parameter record, the tags
// "MorCrypt" + kind letter + form letter + "|" that name the cipher and the
// transfer form of a value, the configured crypt methods, and the enciphering
// and deciphering of single values (passwords and keys in the configuration,
// card data, session keys on PMS links) by the record's crypt kind.
//
// The ciphers are those of CryptCipher. Deciphering reports every failure
// (a payload that does not decode, a wrong key, a damaged cipher text) as a
// numbered error; the error's text names the failing step, never the value or
// the key.
#pragma once

#include "core/Variant.h"

#include <QByteArray>
#include <QString>

namespace qor {

// Crypt kinds.
enum CryptKindEnum : qint32 {
    CryptKind_None = 0,    // values stay as they are
    CryptKind_Base64 = 1,  // Base64 text, alphabet 0 (standard) or 1 (own order)
    CryptKind_RsaPriv = 2, // RSA with the private key of a pair made here
    CryptKind_RsaPub = 3,  // RSA with a public key (own or the peer's)
    CryptKind_Des3 = 4,    // triple DES
    CryptKind_Aes = 5,     // AES
    CryptKind_Des3Idx = 6, // triple DES with a pool key; the value carries the selector
    CryptKind_Conf = 7,    // configuration protection bound to this host
};

// Transfer forms as arguments; any other number counts as Base64.
enum CryptFormEnum : qint32 {
    CryptForm_Text = 0, // tag letter S
    CryptForm_Hex = 1,  // tag letter H
    CryptForm_Base64 = 2, // tag letter B
};

// Padding modes ("RsaPad:" words of a link's cryptogram).
enum CryptPadEnum : qint32 {
    CryptPad_None = 0,
    CryptPad_Zero = 1,  // "ZERO"
    CryptPad_Pkcs7 = 2, // "PKCS7"
    CryptPad_Oaep = 3,  // "OAEP"
};

// Crypt methods, as configured by name in QorCryptMeth.
enum CryptMethEnum : qint32 {
    CryptMeth_Base64_0 = 1,
    CryptMeth_Base64_1 = 2,
    CryptMeth_Des3Idx_Ludra_1 = 3,
    CryptMeth_Des3Idx_Kova_1 = 4,
    CryptMeth_RsaDes3 = 5,
    CryptMeth_RsaAes = 6,
    CryptMeth_Dpapi_ConfXml = 7,
};

// The crypt-parameter record: one per link direction, key or protected value.
struct CryptParamRec
{
    // The key, itself a tagged text ("MorCrypt0S|" + Base64 of the key
    // bytes); "0" or "1" for the Base64 methods; "<pool>;<index>" for the
    // pool method.
    QString KeyText;
    qint32 CryptKind = CryptKind_None;
    qint32 PadMode = CryptPad_None;

    bool operator==(const CryptParamRec &) const = default;
};

// An RSA key pair: PrivKey (kind 2) stays here, PubKey (kind 3) goes to the peer.
struct CryptKeyPair
{
    CryptParamRec PrivKey;
    CryptParamRec PubKey;
};

// Tags and kinds.
// True when the value is set and matches "MorCrypt??|*" (case counts).
bool IsCrypted(const Variant &value);
// 1, 2, 3, 5, 7, 9 to 18 for a known tag; 0 for an untagged value or an unknown tag.
qint32 GetCryptTagId(const Variant &value);
// The tag of an id 1 to 18 (4, 6 and 8 name the tags of 3, 5 and 7); empty otherwise.
QString GetCryptTag(qint32 tagId);
// The form from the tenth character: "S" 0, "H" 1, "B" 2, anything else 0.
// Whether the value carries a tag is not tested.
qint32 GetCryptTagForm(const QString &value);
// The payload of a tagged value; an untagged value as it is.
QString StripCryptTag(const QString &value);
// The tag followed by the value in the tag's form (hexadecimal or Base64 of
// its bytes for H and B tags); nothing is enciphered. Ids outside 1 to 18
// give the value untagged.
QString AddCryptTag(const QString &value, qint32 tagId);
// The kind a tagged value belongs to; an R tag gives 2, or 3 when keyUse is 1.
qint32 GetCryptKind(const Variant &value, qint32 keyUse);
// True when the value's tag fits the record's kind; an untagged value fits
// kind 0, an unknown tag fits nothing.
bool CheckCryptKind(const Variant &value, const CryptParamRec &record, qint32 keyUse);

// Methods and records.
QString GetCryptMethName(qint32 methId);
// Exact match; 0 for an unknown name.
qint32 GetCryptMethId(const QString &methName);
// The record of the configuration protection (kind 7) under the
// installation's default key text.
CryptParamRec GetDefCryptParam();
// The key bytes: Base64 of a "MorCrypt0S|" key text's payload, else the
// bytes of the whole key text.
QByteArray GetCryptKeyBytes(const CryptParamRec &record);

// Enciphering and deciphering by the record's kind. Enciphering under an
// unknown kind gives the empty text. Deciphering leaves an untagged value
// (and any value under kind 0) as it is.
QString EncryptText(const QString &plain, const CryptParamRec &record, qint32 form);
QString DecryptText(const QString &value, const CryptParamRec &record);

// The cipher routines that they dispatch to.
QString RsaEncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 padMode);
QString RsaDecryptText(const QString &value, const CryptParamRec &record, qint32 padMode);
QString Des3EncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 padMode);
QString Des3DecryptText(const QString &value, const CryptParamRec &record, qint32 padMode);
QString AesEncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 padMode,
                       bool withVector);
QString AesDecryptText(const QString &value, const CryptParamRec &record, qint32 padMode, bool withVector);
QString ConfEncryptText(const QString &plain, const CryptParamRec &record, qint32 form, qint32 flag);
// Also reads the earlier storage form "MorCryptDB|" (triple DES) under the
// default record.
QString ConfDecryptText(const QString &value, const CryptParamRec &record);

// A protected configuration value of the earlier form "MorCryptDB|" in the
// current form "MorCryptPB|"; the empty text for every other value.
QString ConvConfCrypt(const QString &value);

} // namespace qor
