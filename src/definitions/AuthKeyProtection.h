// The authorization items of protected links as this system keeps them:
// every key these items write or offer is in the configuration's protected
// form (EncryptText with GetDefCryptParam), and a key found in clear
// (untagged, or the plain Base64 key text) is enciphered in place before
// anything reads it. An empty key is allowed and leaves the link
// unprotected; the declaration then reports one warning line to the repair
// sink. Built on the key lists, new keys and key kinds of LinkAuthKeys.h.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class DefinitionRun;

// GetAuthKeyItems with the offered new key in the protected form.
bool GetProtectedAuthKeyItems(const QString &psPath, QStringList &psItems, QString &psToolTip);
// NewAuthKey in the protected form; with pbWrite stored as "QorAuthKey".
QString NewProtectedAuthKey(const QString &psPath, bool pbWrite);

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
