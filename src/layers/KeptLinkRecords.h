// The kept link records: one action a driver could not deliver, kept in the
// configuration file on the driver's node (./QOR5/<ObjName>/PARSE) until its
// link comes back. LinkParseRec holds a record marked for keeping (bit 0x20
// of its send-result word) when its link is to end; LinkProtRec a record
// whose send failed. Every write or delete saves the configuration file at
// once, through the store's all-or-nothing save. A record that carries card
// data is stored enciphered under the configuration protection, never in
// clear; reading gives the plain record either way.
#pragma once

#include <QString>

namespace qor {

bool HasLinkParseRec(const QString &objName);
// True and the record when one is kept; else False and record unchanged.
bool GetLinkParseRec(const QString &objName, QString &record);
// Keeps the record when its exchange kind is one the object's side keeps
// (device side: notices and orders from the PMS; PMS side: notices and
// device events), and saves the file; otherwise writes nothing.
void SaveLinkParseRec(const QString &objName, const QString &record);
void ClearLinkParseRec(const QString &objName);

bool HasLinkProtRec(const QString &objName);
bool GetLinkProtRec(const QString &objName, QString &record);
void SaveLinkProtRec(const QString &objName, const QString &record);
void ClearLinkProtRec(const QString &objName);

// True when an object of that name keeps a record of that action text.
bool IsKeptLinkRecKind(const QString &objName, const QString &record);

} // namespace qor
