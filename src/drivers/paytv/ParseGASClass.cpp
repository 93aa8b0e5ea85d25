// The Grundig pay-TV driver: the Guestlink driver in its Grundig form.
#include "drivers/paytv/ParseGASClass.h"

namespace qor {

ParseGASClass::ParseGASClass(QObject *parent) : ParseTGLClass(true, parent) {}

ParseGASClass::~ParseGASClass() = default;

} // namespace qor
