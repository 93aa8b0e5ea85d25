// Base of run-time controls.
#include "core/RuntimeControl.h"

namespace qor {

RuntimeControl::RuntimeControl(const QString &name, const QString &classId, QObject *parent)
    : QObject(parent), m_name(name), m_classId(classId)
{
    setObjectName(name);
}

} // namespace qor
