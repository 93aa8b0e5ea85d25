// Guest-language and VIP code translation.
#include "definitions/GuestLanguageCodes.h"

#include "actions/GuestLanguages.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionRun.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

// The declarations, the table and the help texts all build or take apart item names with this
// prefix. Changing it would leave items that are already stored unfound.
const QString LangPrefix = QStringLiteral("Lang_");
const QString VipPrefix = QStringLiteral("VIP_");
const QString Disabled = QStringLiteral("DISABLED");

// "./QOR5/<ObjName>/PARSE" -> "<ObjName>".
QString objNameOfPath(const QString &path)
{
    // Sections count from 0 and the leading "." is one of them, so "QOR5" is section 1 and the
    // object name is section 2.
    return path.section(QLatin1Char('/'), 2, 2);
}

} // namespace

// Collects all names first and then declares them in one loop with the same suggestion, default
// and help. The errors go to the caller's text, and the object name is taken from the path.
qint32 DefLanguageCodes(const QString &psParsePath, ConfDeclarer &poPropertyForm, QString &psErrDesc,
                        bool pbRaiseErr, const QString &psToolTip, const QString &psDefaultCode)
{
    DefinitionRun run(poPropertyForm, psErrDesc, pbRaiseErr, objNameOfPath(psParsePath));
    const QString path = psParsePath + QStringLiteral("/Language");
    const QList<Variant> values = {Variant(psDefaultCode)};
    run.folder(QStringLiteral("Language"), path, QStringLiteral("Language Codes"));
    // The stored attributes come first, so languages beyond the fixed ones are kept. A fixed name
    // that is already stored stands in the list twice and is declared twice with the same values.
    QStringList names = NodeAttributeNames(path);
    names.append(QStringLiteral("Lang_Default"));
    for (qint32 number = 0; number <= 10; ++number)
        names.append(LangPrefix + LangNumToCode(number));
    // Each pass overwrites the result, so an earlier failure that did not raise is not visible in
    // the return value.
    qint32 result = 0;
    for (const QString &name : names)
        result = run.item(values, name, path, 18, psToolTip, psDefaultCode);
    return result;
}

// The first code of the list is the default of every item: "DISABLED|0|1|2|3" makes it "DISABLED",
// which TransVipCode treats as passing the code on unchanged.
qint32 DefVipCodes(const QString &psParsePath, ConfDeclarer &poPropertyForm, QString &psErrDesc, bool pbRaiseErr,
                   const QString &psToolTip, const QString &psCodeList)
{
    DefinitionRun run(poPropertyForm, psErrDesc, pbRaiseErr, objNameOfPath(psParsePath));
    const QString path = psParsePath + QStringLiteral("/VIP");
    // Splitting yields at least one element even for an empty list text, so the calls of first()
    // below are valid.
    const QStringList codes = psCodeList.split(QLatin1Char('|'));
    const QList<Variant> values = TextValues(codes);
    run.folder(QStringLiteral("VIP"), path, QStringLiteral("VIP Codes"));
    // Attributes without the prefix are left undeclared. Here, too, the results of the single
    // items are not kept.
    for (const QString &name : NodeAttributeNames(path)) {
        if (name.startsWith(VipPrefix))
            run.item(values, name, path, 2, psToolTip, codes.first());
    }
    return run.item(values, QStringLiteral("VIP_Default"), path, 2, psToolTip, codes.first());
}

// Resolves the fallback once for the whole table, so that TransLangCode later needs no
// configuration access, only an index.
qint16 GetLangTable(const ObjPropertyCol &poObjCol, QStringList &pvLangTable)
{
    // Gives the table its full size before anything can fail, so the caller can index it even
    // after -1.
    pvLangTable = QStringList(LangTableDefault + 1, QString());
    try {
        const QString path = GetParsePath(poObjCol) + QStringLiteral("/Language");
        // Has to be read before the loop, because every language without an item of its own copies
        // this entry.
        pvLangTable[LangTableDefault] = ReadConf(path, QStringLiteral("Lang_Default"));
        for (qint32 number = 0; number < LangTableDefault; ++number) {
            const QString name = LangPrefix + LangNumToCode(number);
            pvLangTable[number] = ConfExist(path, name) ? ReadConf(path, name) : pvLangTable.at(LangTableDefault);
        }
    } catch (const RaisedError &) {
        // Only raised errors become -1; exceptions of other kinds leave the function.
        return -1;
    }
    return LangTableDefault;
}

// A blank code is looked up as "Default". The table is expected in the layout that GetLangTable
// builds, with the language number as the index.
QString TransLangCode(const QString &psLangCode, const QStringList &pvLangTable)
{
    QString code = psLangCode.trimmed();
    if (code.isEmpty())
        code = QStringLiteral("Default");
    const qint32 number = LangCodeToNum(code);
    // Covers unknown codes with a negative number as well as a table that is too short; an empty
    // table always gives "0".
    if (number < 0 || number >= pvLangTable.size())
        return QStringLiteral("0");
    return pvLangTable.at(number);
}

QStringList GetLangCodeList()
{
    QStringList codes;
    codes.reserve(LangTableDefault);
    for (qint32 number = 0; number < LangTableDefault; ++number)
        codes.append(LangNumToCode(number));
    return codes;
}

// Does not throw: whatever fails while reading, the caller gets the default passed.
QString TransVipCode(const ConfObjRef &poObj, const QString &psVipCode, const QString &psDefaultCode)
{
    try {
        const QString path = GetParsePath(poObj) + QStringLiteral("/VIP");
        // Only the item name uses the trimmed code. If translation is disabled, the code is
        // returned with its blanks.
        const QString item = VipPrefix + psVipCode.trimmed();
        QString value = psDefaultCode;
        if (ConfExist(path, item))
            value = ReadConf(path, item);
        else if (ConfExist(path, QStringLiteral("VIP_Default")))
            value = ReadConf(path, QStringLiteral("VIP_Default"));
        // The test also applies to the default passed, so a caller can ask for unchanged codes by
        // passing "DISABLED" for objects without VIP items.
        return value == Disabled ? psVipCode : value;
    } catch (...) {
        return psDefaultCode;
    }
}

// The declarations store a short placeholder as the help of language items, and the full sentence
// is built only when it is shown. Any other help text is returned as stored.
QString GetLangToolTip(const QString &psNodePath, const QString &psItemName)
{
    const QString definition = psNodePath + QStringLiteral("/CONFIG/") + psItemName;
    if (!ConfExist(definition, QStringLiteral("ToolTip")))
        return QString();
    const QString toolTip = ReadConf(definition, QStringLiteral("ToolTip"));
    QString text;
    if (toolTip == QStringLiteral("<ToolTipKovaGuestLanguage>"))
        text = QStringLiteral("Transformation (ISO->ISO for languages not supported by vendor) for PMS "
                              "GuestLanguage=\"");
    else if (toolTip == QStringLiteral("<ToolTipGuestLanguage>"))
        text = QStringLiteral("Transformation for GuestLanguage=\"");
    else
        return toolTip;
    // The text so far ends with an opening quote, so this produces GuestLanguage="" (Default). It
    // comes before the prefix is removed, since "Default" is not a language code.
    if (psItemName == QStringLiteral("Lang_Default"))
        return text + QStringLiteral("\" (Default)");
    // "Lang_EN" leaves "EN", and the help ends with "EN" in quotes and the language name in
    // parentheses. A code without a name is marked as an invalid definition.
    const QString code = QString(psItemName).remove(LangPrefix);
    text += code + QLatin1Char('"');
    const QString name = LangCodeToName(code);
    return text + (name.isEmpty() ? QStringLiteral(" (invalid definition)") : QStringLiteral(" (") + name + QLatin1Char(')'));
}

QString GetNodeToolTip(const QString &psNodePath)
{
    return ReadConf(psNodePath + QStringLiteral("/CONFIG"), QStringLiteral("ToolTip"), true);
}

} // namespace qor
