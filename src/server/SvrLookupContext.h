// What the interface server's lookups and action handlers need of their
// server object: the database transport, the configuration read at link
// start, the interface number (ICFG_ID) and the driver that reports errors.
#pragma once

#include <QtGlobal>

namespace qor {

class CommMainClass;
class ParseMainClass;
class SvrDefRefs;
class SvrInterfaceConfig;

struct SvrLookupContext
{
    CommMainClass &comm;
    const SvrInterfaceConfig &config;
    qint32 qorNum;
    ParseMainClass &driver;
    // The definable references of the interface; nullptr when none are
    // loaded (Track2 definitions are then not found).
    const SvrDefRefs *defRefs = nullptr;
};

} // namespace qor
