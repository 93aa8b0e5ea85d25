// What the workstation transports need of their connection beyond the link
// parser: the interface number and position, the database access for the
// table queue, the library's feature items, the interface's status and the
// message-line writer.
#pragma once

#include <QString>

#include <functional>

namespace qor::busi {

class CommWsDbsClass;

struct BusiLinkServices
{
    CommWsDbsClass *dbs = nullptr;
    std::function<qint32()> qorNum;
    // 1-based position of the interface among the active ones.
    std::function<qint32()> activeQorPos;
    // The library's feature item that begins with the text, or empty.
    std::function<QString(const QString &)> busiFeature;
    // The interface's status, read again from the database (0 running).
    std::function<qint32()> icfgStatus;
    std::function<void(const QString &)> writeMessLine;
    // True when sends are not confirmed (EvtOff).
    std::function<bool()> doEventOff;
};

} // namespace qor::busi
