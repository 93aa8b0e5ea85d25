// The authorization key of a protected PMS link and the method by which it
// is exchanged: the key's value list, a new key fitting the configured
// method, the key's kind, and the declaration of the pair on the PMS side.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class DefinitionRun;

// The two values of a PMS-side QorAuthKey and its help. True when a usable
// key is configured (items: the key, empty); false otherwise (items: empty,
// a new key).
bool GetAuthKeyItems(const QString &psTypePath, QStringList &psItems, QString &psToolTip);
// A new key text for the configured method (AES unless a method other than
// "RsaAes" is configured, then triple DES); with pbWrite stored at once.
QString NewAuthKey(const QString &psTypePath, bool pbWrite);
// 4 for a triple-DES key (24 bytes), 5 for an AES key; a key in the earlier
// database form is converted, stored, and counts as triple DES.
qint32 GetAuthKeyKind(const QString &psTypePath, QString &psKey);
// Declares QorAuthKey and, with a usable key, QorCryptMeth on the type node;
// piBaseMethod is the link's own crypt method id.
qint32 DefAuthKeyItems(DefinitionRun &run, const QString &psTypePath, qint32 piBaseMethod);

} // namespace qor
