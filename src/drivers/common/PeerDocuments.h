// The documents of a peer that speaks the program's action documents as XML
// with names of its own for some attributes: an action document turned into
// the peer's form (same elements, attributes renamed) and a peer's document
// into the action document of its incoming schema; and the simulation
// entries of such a peer's driver.
#pragma once

#include "core/Variant.h"

#include <QString>
#include <functional>

namespace qor {

class ObjPropertyCol;
class ParseMainClass;
class XmlDocClass;

// The peer's form of the action in action (root and item elements), each
// attribute under peerName of its name; with pack, empty ones are left out,
// and the root's "xmlns" never goes. The peer document is left at its root.
bool ConvertToPeer(XmlDocClass &action, XmlDocClass &peer, bool pack,
                   const std::function<QString(const QString &name)> &peerName);
// The action document of the schema "<root>Schema_I" in action, every
// attribute the schema declares taken by valueOf from the peer's document;
// with pack an empty one is removed. False when action's cache has no such
// schema.
bool ConvertFromPeer(XmlDocClass &peer, XmlDocClass &action, bool pack,
                     const std::function<Variant(const QString &name)> &valueOf);

// The monitor copy of a document sent to the peer: its masked form where the
// object masks sent records and the mask changes it, else empty (the record
// itself is shown).
QString PeerMonitorCopy(const ObjPropertyCol *col, const QString &record);
// The masked document of a monitor value (its first element when it is a
// list).
QString MaskedPeerDocument(const Variant &psBuffer);

// Fills peer with the peer's form of the action document; false when there
// is none.
using PeerConversion = std::function<bool(XmlDocClass &action, XmlDocClass &peer)>;
// The simulation entries of a peer's driver: each offers the sample of
// schema recNum of the action document's cache in the peer's form. A sent
// sample is already in the peer's names, so it goes to the peer as edited
// (loaded into peer) and not renamed again by Send; a received one is shown
// as a received record and handed to the driver's Received as if the peer
// had sent it. Cancel does nothing.
void SendPeerSample(ParseMainClass &driver, const ObjPropertyCol *col, XmlDocClass &action, XmlDocClass &peer,
                    qint16 recNum, const PeerConversion &toPeer);
void ReceivePeerSample(ParseMainClass &driver, XmlDocClass &action, XmlDocClass &peer, qint16 recNum,
                       const PeerConversion &toPeer);

} // namespace qor
