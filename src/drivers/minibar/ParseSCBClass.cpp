// The SCB minibar driver: the Robobar driver in its SCB form.
#include "drivers/minibar/ParseSCBClass.h"

namespace qor {

ParseSCBClass::ParseSCBClass(QObject *parent) : ParseROBClass(SmartCube, parent) {}

ParseSCBClass::~ParseSCBClass() = default;

} // namespace qor
