// The declaration defaults, kept for the life of the process.
#include "core/DeclarationDefaults.h"

namespace qor {

namespace {
qint32 parseCharSetDef = 0;
qint32 singleThreadDef = 0;
qint16 doublePostingSizeDef = 0;
}

qint32 GetParseCharSetDef()
{
    return parseCharSetDef;
}

void SetParseCharSetDef(qint32 piKind)
{
    parseCharSetDef = piKind;
}

qint32 GetSingleThreadDef()
{
    return singleThreadDef;
}

void SetSingleThreadDef(qint32 piMode)
{
    singleThreadDef = piMode;
}

qint16 GetDoublePostingSizeDef()
{
    return doublePostingSizeDef;
}

void SetDoublePostingSizeDef(qint16 piSize)
{
    doublePostingSizeDef = piSize;
}

} // namespace qor
