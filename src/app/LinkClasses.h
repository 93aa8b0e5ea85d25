// Registers every driver, framing and transport class the program has with
// the factories that create them by configured name. The program and the
// configuration-definition library call it once at start.
#pragma once

namespace qor {

void RegisterLinkClasses();

} // namespace qor
