// Crypt keys: the records of the configured crypt methods, new random keys,
// RSA key pairs and their transfer texts, and the keys of the built-in
// triple-DES pools. Every key text made here is "MorCrypt0S|" followed by the
// standard Base64 of the key bytes.
#pragma once

#include "core/CryptMethods.h"

namespace qor {

// The record of a crypt method: 1 and 2 the Base64 alphabets, 3 and 4 a
// randomly chosen key of pool 0 or 20 ("<pool>;<index>", kind 6); every other
// id an empty record.
CryptParamRec NewCryptParam(qint32 methId);

// New random keys (kind 4 and 5); the callers ask for 192 and 128 bits.
CryptParamRec NewDes3Key(qint16 bits);
CryptParamRec NewAesKey(qint16 bits);
// A new RSA key pair; the callers ask for 1024 bits.
CryptKeyPair NewRsaKeyPair(qint16 bits);

// The transfer text of a key, tagged "MorCrypt0S|", for sending to a peer.
QString ExportRsaKey(const QString &keyText);
// The key text of a key that a peer sent; the tag is optional.
QString ImportRsaKey(const QString &transferText);

// The key text of a pool key. A pool other than 0 and 20 gives the empty
// text and sets index to -1; an index above 99 is lowered to 99 and written
// back; a negative index raises Parse_NotSupported.
QString Des3GetIdxKey(qint32 pool, qint16 &index);

} // namespace qor
