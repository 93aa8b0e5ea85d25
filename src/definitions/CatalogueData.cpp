// Parsing of the embedded catalogue rows into the builders' slices.
#include "definitions/CatalogueData.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "embedded/FktLogoRows.h"

#include <QHash>
#include <QStringList>

#include <cstddef>

namespace qor {

namespace {

const QHash<QString, CatalogueSlice> &sliceNames()
{
    static const QHash<QString, CatalogueSlice> names = {
        {QStringLiteral("base"), CatalogueSlice::Base},
        {QStringLiteral("kova-a-j"), CatalogueSlice::KovaAToJ},
        {QStringLiteral("kova-k-z"), CatalogueSlice::KovaKToZ},
        {QStringLiteral("uni-generic"), CatalogueSlice::UniGeneric},
        {QStringLiteral("uni-types"), CatalogueSlice::UniTypes},
        {QStringLiteral("own-drivers"), CatalogueSlice::OwnDrivers},
    };
    return names;
}

RaisedError dataError(int lineNumber, const QString &what)
{
    return RaisedError(Err_Global, QStringLiteral("QorDefinitionModule/CatalogueData/"),
                       QStringLiteral("Catalogue data line %1: %2").arg(lineNumber).arg(what));
}

} // namespace

CatalogueSlices ParseCatalogueData(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    CatalogueSlices slices;
    QList<FktLogoRow> *current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int lineNumber = int(i) + 1;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const auto found = sliceNames().constFind(line.mid(1, line.size() - 2));
            if (found == sliceNames().constEnd())
                throw dataError(lineNumber, QStringLiteral("unknown slice ") + line);
            current = &slices[size_t(*found)];
            continue;
        }
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 7)
            throw dataError(lineNumber, QStringLiteral("%1 fields instead of 7").arg(fields.size()));
        if (!current)
            throw dataError(lineNumber, QStringLiteral("row before the first slice"));
        current->append(FktLogoRow{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                                   fields[6]});
    }
    return slices;
}

const QList<FktLogoRow> &GetCatalogueSlice(CatalogueSlice slice)
{
    static const CatalogueSlices slices = ParseCatalogueData(
        QString::fromUtf8(data::FktLogoRows, qsizetype(data::FktLogoRowsSize)));
    return slices[size_t(slice)];
}

QString FktLogoKey(const FktLogoRow &row)
{
    return row.FktShort.isEmpty() ? row.FktLogo : row.FktLogo + u'|' + row.FktShort;
}

} // namespace qor
