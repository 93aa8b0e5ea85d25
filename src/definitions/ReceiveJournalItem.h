// The receive-journal setting of the transports whose peer is not asked to
// send a record again: "RecJournal" of the transport node (COMM), "Y" to
// keep every record taken in from the link in the object's receive journal
// until it was handed on, so that a fallen link, a rebuild of the objects
// or a killed program loses none of them. It is on by default where the
// peer does not send again what was not answered: the Kova links on both
// sides and the device links whose framing has no acknowledgement of its
// own ("N"). The serial transports keep their own item, COM_BufferMode.
#pragma once

#include <QString>

namespace qor {

struct CommNodeRun;

// Whether the transport (its class name, "TCP/S" not "TCP") offers the item.
bool TransportKeepsJournal(const QString &className);

// The item's default for an object of that interface type, side ("QOR" or
// "PMS") and framing.
QString RecJournalDefault(const QString &fktLogo, const QString &side, const QString &layer2);

// Declares "RecJournal" on the node's transport node when its transport
// offers it; a missing or wrong value is repaired, never raised.
void DeclareRecJournal(CommNodeRun &node);

// Whether the object's configured transport keeps the receive journal.
bool RecJournalOn(const QString &objName);

} // namespace qor
