// The port-use table and the port-in-use check.
#include "definitions/PortUseTable.h"

#include "core/ConfStoreHost.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "definitions/CredentialPort.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

// Records which ports the objects occupy, and resets or rejects a port that an object in a lower
// slot already holds. setKey enters an object's keys in the one shared table and CheckPortInUse
// reads them back from there, so the entry has to be made before the check. Only lower slots are
// compared, so the object in the higher slot is the one that gives way. A reset changes the
// configuration alone; the table keeps the colliding keys until they are set again.
PortUseTable &PortUseTable::instance()
{
    static PortUseTable table;
    return table;
}

// Device 3 gets slot 5 and PMS object 3 slot 6. collisionCounts and the error text tell the two
// sides apart by this parity. Object numbers start at 1.
qint32 PortUseTable::SlotOf(const QString &side, qint32 objNum)
{
    return side == QStringLiteral("QOR") ? 2 * objNum - 1 : 2 * objNum;
}

void PortUseTable::grow(qint32 count)
{
    while (m_slots.size() < count)
        m_slots.append(QString());
}

QString PortUseTable::key(qint32 slot) const
{
    return slot >= 1 && slot <= m_slots.size() ? m_slots.at(slot - 1) : QString();
}

// The slot must be at least 1, since it becomes the index slot - 1. Slots passed over while
// growing are left empty.
void PortUseTable::setKey(qint32 slot, const QString &key)
{
    grow(slot);
    m_slots[slot - 1] = key;
}

namespace {

// Whether a collision with the other slot counts for this object: a client
// of an ordinary type may share a device object's port, and a Ludra client a
// PMS object's.
bool collisionCounts(qint32 otherSlot, const QString &layer1, const QString &fktLogo)
{
    // An odd slot belongs to a device. A TCP/C client of type XML counts against it, while the
    // same client of a type other than KOVA and XML does not.
    if (otherSlot % 2 == 1) {
        const bool client = layer1 == QStringLiteral("TCP/NC") || layer1 == QStringLiteral("TCP/C")
            || layer1 == QStringLiteral("HTTP");
        const bool pmsLink = fktLogo == QStringLiteral("KOVA") || fktLogo == QStringLiteral("XML");
        return !(client && !pmsLink);
    }
    const bool client = layer1 == QStringLiteral("TCP/NC") || layer1 == QStringLiteral("TCP/C");
    return !(client && fktLogo == QStringLiteral("LUDRA"));
}

} // namespace

qint32 CheckPortInUse(qint32 piSlot, const QString &psDefault, const QString &psXmlPath, const QString &psFktLogo,
                      const QString &psLayer1, QString &psErrDesc, const QString &psAttrName, bool pbLibrary,
                      bool pbSecret)
{
    const PortUseTable &table = PortUseTable::instance();
    const QString separator = QStringLiteral("|");
    // "TCP5001|TCP6001" is checked as two keys, each against all lower slots.
    const QStringList keys = table.key(piSlot).split(u'|');
    qint32 result = 0;
    for (const QString &key : keys) {
        for (qint32 slot = 1; slot < piSlot; ++slot) {
            if (!HasListItem(table.key(slot), key, separator) || !collisionCounts(slot, psLayer1, psFktLogo))
                continue;
            psErrDesc = (pbLibrary ? QStringLiteral("Invalid value in ConfigXml")
                                   : QStringLiteral("Invalid value in \"") + ConfStoreHost::current().configXmlName()
                                       + u'"')
                + QStringLiteral(" XmlPath:<") + psXmlPath + u'/' + psAttrName + QStringLiteral(">=\"") + key
                + QStringLiteral("\" (Port is already in use by")
                + (slot % 2 == 1 ? QStringLiteral(" QOR") + QString::number((slot + 1) / 2)
                                 : QStringLiteral(" PMS") + QString::number(slot / 2))
                + u')';
            result = Config_InvValue_CommPort;
            // A port other than its default is mended by the reset; a
            // default that collides cannot be.
            if (pbSecret) {
                // Only the server part collides: the user and password
                // stored after it are kept.
                const QString stored = PlainCredentialPort(ReadConf(psXmlPath, psAttrName));
                QStringList parts = stored.split(u'|');
                const QString server = psDefault.section(u'|', 0, 0);
                if (parts.value(0) == server)
                    throw RaisedError(Config_InvValue_CommPort, QString(), psErrDesc);
                // A stored value without a separator has no user or password to keep, so the
                // default's other parts are taken over too.
                if (parts.size() < 2)
                    parts = psDefault.split(u'|');
                parts[0] = server;
                WriteCredentialPort(psXmlPath, psAttrName, parts.join(u'|'));
                break;
            }
            const QString stored = ReadConf(psXmlPath, psAttrName);
            if (stored == psDefault)
                throw RaisedError(Config_InvValue_CommPort, QString(), psErrDesc);
            WriteConf(psXmlPath, psAttrName, true, psDefault);
            // Ends the slot loop only; the next key of the object is still checked.
            break;
        }
    }
    return result;
}

} // namespace qor
