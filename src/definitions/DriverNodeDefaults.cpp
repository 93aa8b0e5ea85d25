// Module defaults of the driver-node declaration.
#include "definitions/DriverNodeDefaults.h"

namespace qor {

namespace {

QString &doublePostingType()
{
    static QString type = QStringLiteral("ProtRec");
    return type;
}

} // namespace

QString GetDoublePostingTypeDef()
{
    return doublePostingType();
}

void SetDoublePostingTypeDef(const QString &psType)
{
    doublePostingType() = psType;
}

CharPlaceHolderDefs &CharPlaceHolderDefaults()
{
    static CharPlaceHolderDefs defaults;
    return defaults;
}

} // namespace qor
