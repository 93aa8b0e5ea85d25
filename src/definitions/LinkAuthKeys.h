// The authorization items of a protected link: "QorAuthKey", the key that
// authenticates both ends of the link and protects card data on it, and
// "QorCryptMeth", how the key is exchanged. The PMS side of a Kova, XML or
// Ludra link offers a key of its own making; the device side takes the key
// of the connected PMS object; the card-payment gateway has a triple-DES
// key of its own.
//
// Every key these items write or offer is in the configuration's protected
// form (EncryptText with GetDefCryptParam): a new key is enciphered before
// it reaches the document or the editor's list, and a key found in clear
// (untagged, or the plain Base64 key text) is enciphered in place. An empty
// key is allowed and leaves the link unprotected; the declaration then
// reports one warning line to the repair sink.
#pragma once

#include <QList>
#include <QString>

namespace qor {

class DefinitionRun;

// The value list and help of a PMS-side "QorAuthKey": True when a usable key
// is configured (items(0) the key, items(1) empty), False otherwise
// (items(0) empty, items(1) a new key).
bool GetAuthKeyItems(const QString &psPath, QList<QString> &psItems, QString &psToolTip);
// A new key fitting the configured crypt method (AES 128 bits, triple DES
// 192 bits when "QorCryptMeth" names another method than "RsaAes"), in the
// protected form; with pbWrite it is stored as the node's "QorAuthKey".
QString NewAuthKey(const QString &psPath, bool pbWrite);
// 4 for a triple-DES key (24 bytes), 5 for an AES key. A key of the earlier
// database form is converted into the protected form, stored, and passed
// back in psKey.
qint32 GetAuthKeyKind(const QString &psPath, QString &psKey);

// Enciphers a "QorAuthKey" stored in clear and reports the correction;
// keys already enciphered stay as they are. Returns the stored value.
QString ProtectStoredAuthKey(DefinitionRun &run, const QString &psPath);

// The PMS-side pair: "QorAuthKey" and, when a usable key is configured and
// pbCryptMeth is set, "QorCryptMeth" with the base method piBaseMeth
// (5 "RsaDes3" for Kova and XML, 3 "Des3Idx_Ludra_1" for Ludra). Returns
// the result of the key's declaration.
qint32 DefPmsAuthKeyItems(DefinitionRun &run, const QString &psPath, qint32 piBaseMeth, bool pbCryptMeth);
// The device-side key: the stored key alone is offered, any value is
// accepted; a key of the database form is converted first. The help tells
// how to enable protection when no key is stored.
qint32 DefDeviceAuthKey(DefinitionRun &run, const QString &psPath, const QString &psToolTipSet);
// The card-payment gateway's key: a triple-DES key as plain Base64 text
// (enciphered as every key), or empty for an unprotected link.
qint32 DefEftAuthKey(DefinitionRun &run, const QString &psPath);

} // namespace qor
