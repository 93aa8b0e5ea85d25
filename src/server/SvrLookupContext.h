// What the interface server's lookups and action handlers need of their
// server object: the database transport, the configuration read at link
// start, the interface number (ICFG_ID) and the driver that reports errors.
#pragma once

#include <QString>
#include <QStringList>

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
    // The interface whose room-rights view serves all interfaces; 0 for
    // this one.
    qint32 rightsIcfgId = 0;
    // The interface's language where the PMS's has no mapping.
    QString defaultLanguage = QStringLiteral("en");
    // The payment methods that book to accounts receivable.
    QStringList arPayMethods;
    // The last trace mark of the server object (seconds from a handler's
    // start to its previous trace line); nullptr when nothing keeps one.
    float *traceMark = nullptr;
};

} // namespace qor
