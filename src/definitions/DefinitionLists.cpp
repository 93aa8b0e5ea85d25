// The double-posting size list and the drivers with a record format choice.
#include "definitions/DefinitionLists.h"

#include <QStringList>

namespace qor {

void GetDoublePostingList(QList<Variant> &psList, qint16 piCount)
{
    psList = {Variant(0), Variant(1)};
    for (int i = 1; i <= piCount; ++i)
        psList.append(Variant(-i));
}

bool HasRecFormat(const QString &psParseClassName)
{
    static const QStringList stems = {
        QStringLiteral("ParseA26"), QStringLiteral("ParseA24"), QStringLiteral("ParseATD"), QStringLiteral("ParseCBX"),
        QStringLiteral("ParseF96"), QStringLiteral("ParseHCX"), QStringLiteral("ParseNK1"), QStringLiteral("ParseLAS"),
        QStringLiteral("ParseM2K"), QStringLiteral("ParseS25"),
    };
    return stems.contains(psParseClassName);
}

} // namespace qor
