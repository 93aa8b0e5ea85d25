// The receive steps that the framings answering every record with ACK or
// NAK take alike: an ACK or NAK read while no record is open, a check that
// does not match (the record refused, never handed up) and the held
// hand-over of a record that came whole, refused while hand-overs are
// nested too deep.
#pragma once

#include <QString>
#include <functional>

namespace qor {

class ProtMainClass;

// When the buffer starts with an ACK or NAK: the monitor line, the flag of
// the one that came set, the buffer emptied; true then.
bool TakeLoneAnswer(ProtMainClass &layer, QString &buffer, bool &ackReceived, bool &nakReceived);

// When the check that came differs from the one computed (and is not to be
// ignored): refuse() answers the device, then Prot_CheckSum is raised with
// ownSource.
void RefuseMismatchedCheck(const QString &expected, const QString &received, bool ignore, const QString &ownSource,
                           const std::function<void()> &refuse);

// A hand-over nested deeper than maxDepth is refused with ownSource.
void RefuseDeepHandUp(qint64 depth, qint64 maxDepth, qint32 deliverWord, const QString &ownSource);

// Hands the data up held, acknowledge() answering the device; a hand-over
// nested deeper than maxDepth is refused with ownSource.
void HandUpAcknowledged(ProtMainClass &layer, const QString &className, const QString &ownSource, const QString &data,
                        qint64 &depth, qint64 maxDepth, qint32 &deliverWord, const std::function<void()> &acknowledge);

} // namespace qor
