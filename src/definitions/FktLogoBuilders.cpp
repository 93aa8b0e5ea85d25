// The catalogue builders: each adds its slice of the checked-in rows through
// the row adder, in the order of the file.
#include "definitions/FktLogoBuilders.h"

#include "definitions/CatalogueData.h"
#include "definitions/FktLogoCatalogue.h"

namespace qor {

namespace {

void addSlice(CatalogueSlice slice)
{
    for (const FktLogoRow &row : GetCatalogueSlice(slice))
        AddFktLogo(FktLogoKey(row), row.FktSide, row.ParseClassName, row.ProtLayers,
                   row.CommLayers, row.FktDescription);
}

} // namespace

void InitFktLogoList()
{
    ResetFktLogoList();
    addSlice(CatalogueSlice::Base);
    AddKovaFktLogos1();
    addSlice(CatalogueSlice::UniGeneric);
    AddUniFktLogos();
    addSlice(CatalogueSlice::OwnDrivers);
}

void AddKovaFktLogos1()
{
    addSlice(CatalogueSlice::KovaAToJ);
    AddKovaFktLogos2();
}

void AddKovaFktLogos2()
{
    addSlice(CatalogueSlice::KovaKToZ);
}

void AddUniFktLogos()
{
    addSlice(CatalogueSlice::UniTypes);
}

} // namespace qor
