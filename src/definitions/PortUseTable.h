// The port-use table: one slot per object and side (device object n: slot
// 2n - 1, PMS object n: slot 2n) holding what the object's transport
// occupies ("TCP5001", "COM3", "TCP5001|TCP6001"), and the check of an
// object's keys against the slots below its own, so that two objects never
// listen on or open the same port. The table lives as long as the program
// and only grows.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class PortUseTable
{
public:
    // The program's one table.
    static PortUseTable &instance();

    // The slot of an object: 2n - 1 on side "QOR", 2n otherwise.
    static qint32 SlotOf(const QString &side, qint32 objNum);
    // Grows the table to at least that many slots, keeping every entry.
    void grow(qint32 count);
    qint32 size() const { return qint32(m_slots.size()); }
    // Slots count from 1; a slot past the end reads as empty.
    QString key(qint32 slot) const;
    void setKey(qint32 slot, const QString &key);
    void clear() { m_slots.clear(); }

private:
    QStringList m_slots;
};

// Compares each "|"-separated key of the object's slot with the slots below
// it. A collision that counts (see the source) names the other object in
// psErrDesc and gives Config_InvValue_CommPort; the port attribute is then
// reset to psDefault, or, when it already holds it, the error is raised.
// pbLibrary gives the message the library's fixed file name; pbSecret marks
// a port that holds credentials (CredentialPort.h): only its server part
// (before the first "|") is compared with the default's and reset to it,
// the stored user and password are kept, enciphered as before.
qint32 CheckPortInUse(qint32 piSlot, const QString &psDefault, const QString &psXmlPath, const QString &psFktLogo,
                      const QString &psLayer1, QString &psErrDesc, const QString &psAttrName,
                      bool pbLibrary = false, bool pbSecret = false);

} // namespace qor
