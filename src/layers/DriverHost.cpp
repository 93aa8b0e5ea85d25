// Finding the link controller of a driver among its collection's items.
#include "layers/DriverHost.h"

#include "core/ObjPropertyCol.h"

#include <QPointer>

#include <array>

namespace qor {

namespace {

// What was found in a collection at one revision. A revision is never handed
// out twice and changes with every set and remove, so an equal revision means
// the same items; the object itself may still be gone, which the weak pointer
// tells.
struct FoundHost
{
    quint64 revision = 0;
    bool read = false;
    QPointer<QObject> object;
    DriverHost *host = nullptr;
};

// A few collections per thread: the objects of a thread take turns.
constexpr std::size_t KeptHosts = 8;

} // namespace

Variant DriverHost::GetRouteDest(XmlDocClass &poXmlRec, QString &psText)
{
    Q_UNUSED(poXmlRec);
    psText.clear();
    return Variant();
}

DriverHost *DriverHostOf(const ObjPropertyCol *col)
{
    if (!col)
        return nullptr;
    thread_local std::array<FoundHost, KeptHosts> kept;
    thread_local std::size_t next = 0;
    const quint64 revision = col->revision();
    for (const FoundHost &found : kept) {
        if (found.read && found.revision == revision && (!found.host || found.object))
            return found.host;
    }
    QObject *object = col->value(QStringLiteral("ObjForm")).objectValue();
    DriverHost *host = qobject_cast<DriverHost *>(object);
    FoundHost &slot = kept[next];
    next = (next + 1) % KeptHosts;
    slot.revision = revision;
    slot.read = true;
    slot.object = object;
    slot.host = host;
    return host;
}

} // namespace qor
