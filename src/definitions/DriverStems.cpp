// Driver class stems of the catalogue and the classes they name.
#include "definitions/DriverStems.h"

#include "definitions/FktLogoCatalogue.h"

#include <QHash>

namespace qor {

QStringList GetParserNameList()
{
    QStringList stems;
    if (const QList<FktLogoRow> *rows = GetFktLogoRows()) {
        for (const FktLogoRow &row : *rows) {
            if (!row.ParseClassName.isEmpty() && !stems.contains(row.ParseClassName))
                stems.append(row.ParseClassName);
        }
    }
    return stems;
}

QString GetDriverClassName(const QString &parseClassName)
{
    static const QHash<QString, QString> exceptions = {
        {QStringLiteral("ParseSERV"), QStringLiteral("ParseSvrClass")},
        {QStringLiteral("ParseSvrVXC"), QStringLiteral("ParseSvrVXAClass")},
        {QStringLiteral("ParseVXCCONV"), QStringLiteral("ParseVXCClass")},
        {QStringLiteral("ParseSQL"), QStringLiteral("ParseSquirrelClass")},
        {QStringLiteral("ParseRC2"), QStringLiteral("ParseRemancoVisionClass")},
        {QStringLiteral("ParsePPC"), QStringLiteral("ParseProdacClass")},
        {QStringLiteral("ParseKOVA"), QStringLiteral("ParseKovaClass")},
        {QStringLiteral("ParseSIM"), QStringLiteral("ParseSimClass")},
        {QStringLiteral("ParseXML"), QStringLiteral("ParseXmlClass")},
        {QStringLiteral("ParseXML_Dls"), QStringLiteral("ParseXML_DLSClass")},
        {QStringLiteral("ParseXML_Pos"), QStringLiteral("ParseXML_POSClass")},
    };
    return exceptions.value(parseClassName, parseClassName + QStringLiteral("Class"));
}

} // namespace qor
