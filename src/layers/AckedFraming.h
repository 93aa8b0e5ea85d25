// The steps that the framings answering every record with ACK or NAK take
// alike: an ACK or NAK read while no record is open, a check that does not
// match (the record refused, never handed up), the held hand-over of a
// record that came whole, refused while hand-overs are nested too deep, and
// the error of a record of ours that no ACK answered.
#pragma once

#include <QString>
#include <functional>

namespace qor {

class LayerObject;
class ProtMainClass;

// When the buffer starts with an ACK or NAK: the monitor line, the flag of
// the one that came set, the buffer emptied; true then.
bool TakeLoneAnswer(LayerObject &layer, QString &buffer, bool &ackReceived, bool &nakReceived);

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

// A record of ours that no ACK answered: Prot_ExpNak when the last answer
// was a NAK, the shutdown error while the layer stops, else Prot_ExpEnq
// with expiredText; shutDownFirst lets the shutdown error win over a NAK.
[[noreturn]] void RaiseUnacknowledged(const LayerObject &layer, bool lastNak, bool shutDownFirst, const QString &frame,
                                      const QString &ownSource, const QString &expiredText);

} // namespace qor
