// The BUT minibar driver: the Robobar driver in its BUT form.
#include "drivers/minibar/ParseBUTClass.h"

namespace qor {

ParseBUTClass::ParseBUTClass(QObject *parent) : ParseROBClass(HeadButler, parent) {}

ParseBUTClass::~ParseBUTClass() = default;

} // namespace qor
