// The Cryptogram attribute of the link records LinkDescription and
// LinkPmsConf: when a PMS link starts, one end sends its RSA public key (or a
// proof that it holds the link's authorisation key) in its LinkDescription,
// and the other end answers in its LinkPmsConf with a new session key
// enciphered under that public key. The session key then enciphers the card
// data of the link's actions.
#pragma once

#include "core/CryptMethods.h"

#include <QString>

#include <array>

namespace qor {

class XmlDocClass;

// A link's keys: [0] the own RSA private key, [1] an RSA public key (the own
// one after WriteLinkCryptogram, the other end's after ReadLinkCryptogram),
// [2] the session key of the card data.
using LinkKeySet = std::array<CryptParamRec, 3>;
enum LinkKeyIndex { LinkKey_RsaPriv = 0, LinkKey_RsaPub = 1, LinkKey_Session = 2 };

// Adds the Cryptogram to an outgoing LinkDescription. parsePath is the
// driver node (its FktLogo names the option node that holds QorCryptMeth);
// auth carries the link's authorisation key (its kind is set here);
// cardDataMask is GetCardDataMask of the driver's document; dateTime the
// record's Date followed by its Time. With card data and the method RsaAes
// or RsaDes3 a new key pair goes out under the authorisation key; without
// card data the proof (dateTime enciphered with the authorisation key).
// Without an authorisation key nothing is added. Errors are raised.
void WriteLinkCryptogram(XmlDocClass &linkRec, const QString &parsePath, CryptParamRec &auth, LinkKeySet &keySet,
                         qint32 &transferForm, qint32 cardDataMask, const QString &dateTime);

// Reads the Cryptogram of a received LinkDescription. A public key under the
// authorisation key gets a new session key (keySet[2]) sent back under it in
// the answer's Cryptogram. auth's kind is set from the received tag (AES or
// else triple DES) whenever there is an authorisation key. Without card data
// in the received record nothing is exchanged and the result is true: the
// proof of the authorisation key is the caller's to check against the stamp
// it set. True also when the answer now holds a Cryptogram, or when there was
// no cryptogram and no authorisation; false for a cryptogram of the wrong
// kind or one that does not decipher into a key.
bool ReadLinkCryptogram(XmlDocClass &received, XmlDocClass &answer, CryptParamRec &auth, LinkKeySet &keySet,
                        qint32 &transferForm);

// The session key that the other end sent back in its LinkPmsConf under the
// own public key: keySet[2] becomes it (AES when the method is RsaAes, triple
// DES for RsaDes3). False when the answer has no Cryptogram or it does not
// decipher with the own private key.
bool AcceptLinkSessionKey(XmlDocClass &answer, LinkKeySet &keySet, qint32 methId);

} // namespace qor
