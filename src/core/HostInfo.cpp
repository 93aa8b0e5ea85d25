// Host lookups through the resolver and the interface list.
#include "core/HostInfo.h"

#include "core/SystemInfo.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qor {

namespace {

// True when the text, its dots removed, is a non-empty run of digits.
bool isDottedNumber(const QString &text)
{
    bool digit = false;
    for (QChar ch : text) {
        if (ch == u'.')
            continue;
        if (ch < u'0' || ch > u'9')
            return false;
        digit = true;
    }
    return digit;
}

// Reads any family other than AF_INET as IPv6, so callers may pass only these two. The buffer has
// the length of the longest IPv6 text, which also covers IPv4. Gives an empty string when the
// conversion fails.
QString addressText(const sockaddr *address)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void *raw = address->sa_family == AF_INET
                          ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(address)->sin_addr)
                          : static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
    if (!inet_ntop(address->sa_family, raw, text, sizeof text))
        return QString();
    return QString::fromLatin1(text);
}

[[noreturn]] void hostNotFound(const QString &host)
{
    throw RaisedError(Comm_Global, QStringLiteral("ApiCallsModule/GetHostInfo/wsock32.dll"),
                      QStringLiteral("Can't find Host for Name=\"%1\"").arg(host));
}

HostEntry lookUpAddress(const QString &host)
{
    in_addr ipv4{};
    if (inet_aton(host.toLatin1().constData(), &ipv4) == 0)
        hostNotFound(host);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = ipv4;
    char name[NI_MAXHOST] = {};
    // NI_NAMEREQD makes the call fail for an address without a registered name. Otherwise it would
    // return the number itself as the name, and GetHostName would cut that at its first dot.
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&address), sizeof address, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD)
        != 0)
        hostNotFound(host);
    HostEntry entry;
    entry.officialName = QString::fromLocal8Bit(name);
    entry.addressFamily = AF_INET;
    entry.addresses.append(addressText(reinterpret_cast<const sockaddr *>(&address)));
    return entry;
}

HostEntry lookUpName(const QString &host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type is asked for because the resolver otherwise lists the same address once per
    // type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &found) != 0 || !found)
        hostNotFound(host);
    HostEntry entry;
    entry.officialName = found->ai_canonname ? QString::fromLocal8Bit(found->ai_canonname) : host;
    entry.addressFamily = found->ai_family;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        const QString text = addressText(a->ai_addr);
        // Keeps the resolver's order and drops repeats, so the first address stays the one whose
        // family is in addressFamily.
        if (!text.isEmpty() && !entry.addresses.contains(text))
            entry.addresses.append(text);
    }
    // The entry holds its own copies of all texts by now; found must not be read after this.
    freeaddrinfo(found);
    // The name asked for counts as an alias only when it differs from the official name by more
    // than letter case.
    if (entry.officialName.compare(host, Qt::CaseInsensitive) != 0)
        entry.aliases.append(host);
    return entry;
}

} // namespace

QString GetHostName(const QString &address)
{
    if (!isDottedNumber(address))
        return GetMachineName();
    // GetHostInfo takes a reference it may write to, so it gets a copy. The official name is then
    // cut at a null character and at its first dot: "pc7.lan" gives "pc7".
    QString host = address;
    return GetHostInfo(host).officialName.section(QChar(0), 0, 0).section(u'.', 0, 0);
}

HostEntry GetHostInfo(QString &host)
{
    if (host.isEmpty()) {
        char name[256] = {};
        // The last byte is held back and stays zero, so the name is terminated even if it fills
        // the buffer. If the call fails, host stays empty and goes to lookUpName as it is.
        if (gethostname(name, sizeof name - 1) == 0)
            host = QString::fromLocal8Bit(name);
    }
    return isDottedNumber(host) ? lookUpAddress(host) : lookUpName(host);
}

QString GetLocalIpAddr(qint16 index)
{
    if (index < 0)
        return QString();
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return QString();
    QStringList outward;
    QStringList loopback;
    for (const ifaddrs *i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        const QString text = addressText(i->ifa_addr);
        QStringList &target = (i->ifa_flags & IFF_LOOPBACK) ? loopback : outward;
        if (!text.isEmpty() && !target.contains(text))
            target.append(text);
    }
    freeifaddrs(list);
    // With two outward addresses and one loopback, index 2 gives the loopback address and index 3
    // gives "".
    const QStringList all = outward + loopback;
    return index < all.size() ? all[index] : QString();
}

} // namespace qor
