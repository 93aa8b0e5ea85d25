// Finding the link controller of a driver among its collection's items.
#include "layers/DriverHost.h"

#include "core/ObjPropertyCol.h"

namespace qor {

DriverHost *DriverHostOf(const ObjPropertyCol *col)
{
    if (!col)
        return nullptr;
    return qobject_cast<DriverHost *>(col->value(QStringLiteral("ObjForm")).objectValue());
}

} // namespace qor
