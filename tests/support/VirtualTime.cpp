// The virtual-time fixture is header-only; this unit keeps the kit a library.
#include "support/VirtualTime.h"
