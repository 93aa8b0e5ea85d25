// Point-of-sale driver options declared by code.
#include "definitions/PosDriverOptions.h"

#include "core/CodePage.h"
#include "core/DeclarationDefaults.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"

namespace qor {

namespace {

// The VXCPOS device takes the ANSI code page first (the default), then the
// OEM one, then the ISO 8859 pages that match the ANSI one.
qint32 vxcPosCharSet(DefinitionRun &run, DriverNodeRun &node)
{
    qint32 lcid = -1;
    QList<Variant> pages
        = {Variant(DefinitionPlatform::current().ansiCodePage()), Variant(GetLocaleCodePage(lcid, true))};
    for (const QString &page : GetCodePageList(1, false).split(u'|', Qt::SkipEmptyParts))
        pages.append(Variant(page));
    return run.item(pages, QStringLiteral("ParseCharSet"), node.parsePath, ConfSheetStd | ConfSheetInit,
                    QStringLiteral("Set the vendor code page definition"), pages.first());
}

} // namespace

QMap<QString, DriverOptionRoutine> PosDriverOptionRoutines()
{
    return {{QStringLiteral("VxcPosCharSet"), vxcPosCharSet}};
}

} // namespace qor
