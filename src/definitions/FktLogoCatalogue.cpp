// The interface-type catalogue and its lookups. Every lookup scans from
// index 0 and stops at the first match, so the table order alone decides
// which of several matching rows answers.
#include "definitions/FktLogoCatalogue.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <optional>

namespace qor {

namespace {

// One catalogue per process, built and read on the window thread.
std::optional<QList<FktLogoRow>> &catalogue()
{
    static std::optional<QList<FktLogoRow>> rows;
    return rows;
}

DbsModeQuery &dbsModeQuery()
{
    static DbsModeQuery query;
    return query;
}

const QString SourceModule = QStringLiteral("QorDefinitionModule/");

RaisedError absentError(const QString &routine)
{
    return RaisedError(System_SubscriptOutOfRange, SourceModule + routine + u'/',
                       QStringLiteral("Subscript out of range"));
}

} // namespace

void ResetFktLogoList()
{
    catalogue() = QList<FktLogoRow>{FktLogoRow{}};
}

void ReleaseFktLogoList()
{
    catalogue().reset();
}

bool FktLogoListExists()
{
    return catalogue().has_value();
}

const QList<FktLogoRow> *GetFktLogoRows()
{
    auto &rows = catalogue();
    return rows ? &*rows : nullptr;
}

void AddFktLogo(const QString &key, const QString &side, const QString &parseClassName,
                const QString &protLayers, const QString &commLayers, const QString &description)
{
    auto &rows = catalogue();
    if (!rows)
        throw absentError(QStringLiteral("AddFktLogo"));
    // The empty row that the reset leaves is filled by the first row added.
    const bool reuse = rows->size() == 1 && rows->first().FktLogo.isEmpty();
    if (!reuse) {
        if (rows->size() >= FktLogoMaxRows)
            throw RaisedError(System_Overflow, SourceModule + QStringLiteral("AddFktLogo/"),
                              QStringLiteral("Overflow"));
        rows->append(FktLogoRow{});
    }
    const QStringList keyItems = key.split(u'|');
    FktLogoRow &row = rows->last();
    row.FktLogo = keyItems.value(0);
    row.FktShort = keyItems.value(1);
    row.FktSide = side;
    row.ParseClassName = parseClassName;
    row.ProtLayers = protLayers;
    row.CommLayers = commLayers;
    row.FktDescription = description;
}

const FktLogoRow *FindFktLogoRow(const QString &fktLogo)
{
    const auto &rows = catalogue();
    if (!rows)
        return nullptr;
    for (const FktLogoRow &row : *rows) {
        if (row.FktLogo == fktLogo)
            return &row;
    }
    return nullptr;
}

QString GetParserName(const QString &fktLogo)
{
    const FktLogoRow *row = FindFktLogoRow(fktLogo);
    return row ? row->ParseClassName : QString();
}

QString GetFktLogoDesc(const QString &fktLogo)
{
    if (!FktLogoListExists())
        return QStringLiteral("Unknown interface");
    const FktLogoRow *row = FindFktLogoRow(fktLogo);
    return row ? row->FktDescription : QString();
}

int GetFktLogoList(const QString &side, QStringList &list)
{
    const auto &rows = catalogue();
    if (!rows)
        return -1;
    QStringList taken;
    for (const FktLogoRow &row : *rows) {
        // A substring test: "QOR" takes "QOR" and "QOR|PMS". An empty side
        // is contained in every side that is not itself empty.
        if (!row.FktSide.isEmpty() && row.FktSide.contains(side))
            taken.append(row.FktLogo);
    }
    if (!taken.isEmpty())
        list = taken;
    return int(taken.size());
}

void SetDbsModeQuery(DbsModeQuery query)
{
    dbsModeQuery() = std::move(query);
}

QString GetDefFktLogo(const QString &side)
{
    const DbsModeQuery &query = dbsModeQuery();
    return GetDefFktLogo(side, query ? query() : false);
}

QString GetDefFktLogo(const QString &side, bool dbsMode)
{
    if (side == u"PMS")
        return dbsMode ? QStringLiteral("SERV") : QStringLiteral("KOVA");
    if (side == u"QOR")
        return QStringLiteral("SIM");
    return QString();
}

QString GetLibraryDefFktLogo(const QString &side)
{
    if (side == u"PMS")
        return QStringLiteral("LUDRA");
    if (side == u"QOR")
        return QStringLiteral("SIM");
    return QString();
}

QString ConvFktLogo(const QString &code, int wantedForm, int givenForm)
{
    const auto &rows = catalogue();
    if (!rows)
        throw absentError(QStringLiteral("ConvFktLogo"));
    if (givenForm == FktLogoFormOther)
        givenForm = wantedForm == FktLogoFormCode ? FktLogoFormShort : FktLogoFormCode;
    for (const FktLogoRow &row : *rows) {
        const bool found = (givenForm == FktLogoFormCode && row.FktLogo == code)
                           || (givenForm == FktLogoFormShort && row.FktShort == code);
        if (!found)
            continue;
        if (wantedForm == FktLogoFormShort)
            return row.FktShort;
        if (wantedForm == FktLogoFormCode)
            return row.FktLogo;
        return QString();
    }
    return QString();
}

} // namespace qor
