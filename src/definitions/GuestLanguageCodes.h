// Translation of the PMS's guest-language and VIP codes into the codes a
// device expects: the definitions of a driver's Language and VIP folders,
// the language table that a driver builds once at initialisation, the
// per-record translations and the help texts that the editor shows for the
// language items.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class ConfDeclarer;
class ConfObjRef;
class ObjPropertyCol;

// The index of the default entry of a language table (entries 0 to 186 are
// the language numbers).
constexpr int LangTableDefault = 187;

// Declares <driver node>/Language: the attributes it holds, then
// Lang_Default and the items of the languages 0 to 10, all with the default
// code. Returns the result of the Lang_JA declaration.
qint32 DefLanguageCodes(const QString &psParsePath, ConfDeclarer &poPropertyForm, QString &psErrDesc,
                        bool pbRaiseErr, const QString &psToolTip, const QString &psDefaultCode);
// Declares <driver node>/VIP: its "VIP_" attributes, then VIP_Default, each
// offering the "|"-separated codes. Returns the VIP_Default result.
qint32 DefVipCodes(const QString &psParsePath, ConfDeclarer &poPropertyForm, QString &psErrDesc, bool pbRaiseErr,
                   const QString &psToolTip, const QString &psCodeList);

// Fills the table (188 entries) from the object's Language folder; -1 when a
// read failed (the entries not yet filled stay empty), else 187.
qint16 GetLangTable(const ObjPropertyCol &poObjCol, QStringList &pvLangTable);
// The device's code of a guest language; "0" when the table has no entry.
QString TransLangCode(const QString &psLangCode, const QStringList &pvLangTable);
// The codes of the language numbers 0 to 186.
QStringList GetLangCodeList();
// The device's code of a VIP code: the folder's item for the trimmed code,
// else VIP_Default, else the default passed; "DISABLED" passes the code on
// as given.
QString TransVipCode(const ConfObjRef &poObj, const QString &psVipCode, const QString &psDefaultCode);

// The help of an item of the editor's list (node path, item name), with the
// two language placeholders expanded; empty when the item has none.
QString GetLangToolTip(const QString &psNodePath, const QString &psItemName);
// The help of a folder of the editor's tree; empty when it has none.
QString GetNodeToolTip(const QString &psNodePath);

} // namespace qor
