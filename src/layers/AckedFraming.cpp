// The shared receive steps of the acknowledging framings.
#include "layers/AckedFraming.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/FramingSupport.h"
#include "layers/LayerObject.h"
#include "layers/ProtMainClass.h"
#include "monitor/MonLineTags.h"

namespace qor {

// Holds single steps of receiving and sending, with the state they change passed in by reference.
// A lone ACK or NAK only sets its flag, which the waiting sender reads; when no ACK came,
// RaiseUnacknowledged picks the error. The errors carry the caller's source, so they are reported
// under the framing that called.
bool TakeLoneAnswer(LayerObject &layer, QString &buffer, bool &ackReceived, bool &nakReceived)
{
    if (buffer.isEmpty())
        return false;
    const QChar first = buffer.at(0);
    if (first != QChar(Ctl::NAK) && first != QChar(Ctl::ACK))
        return false;
    layer.OnMonDisplay(MonRecSend, buffer);
    (first == QChar(Ctl::NAK) ? nakReceived : ackReceived) = true;
    buffer.clear();
    return true;
}

void RefuseMismatchedCheck(const QString &expected, const QString &received, bool ignore, const QString &ownSource,
                           const std::function<void()> &refuse)
{
    if (expected == received || ignore)
        return;
    // The device gets its answer first, since the throw ends the handling of this record.
    refuse();
    throw RaisedError(Prot_CheckSum, ownSource, CheckSumMismatchText(expected, received));
}

void RefuseDeepHandUp(qint64 depth, qint64 maxDepth, qint32 deliverWord, const QString &ownSource)
{
    try {
        RefuseNestedDelivery(depth, maxDepth, deliverWord);
    } catch (const RaisedError &e) {
        // Number and text stay as they were raised; only the source becomes the caller's.
        throw RaisedError(e.number(), ownSource, e.description());
    }
}

void HandUpAcknowledged(ProtMainClass &layer, const QString &className, const QString &ownSource, const QString &data,
                        qint64 &depth, qint64 maxDepth, qint32 &deliverWord, const std::function<void()> &acknowledge)
{
    // Tested before the delivery starts, so acknowledge does not run for a refused record.
    RefuseDeepHandUp(depth, maxDepth, deliverWord, ownSource);
    DeliverHeld(layer, className, data, depth, deliverWord, acknowledge);
}

void RaiseUnacknowledged(const LayerObject &layer, bool lastNak, bool shutDownFirst, const QString &frame,
                         const QString &ownSource, const QString &expiredText)
{
    const bool stopping = FramingStopping(layer);
    // While the layer stops, a final NAK still raises Prot_ExpNak unless shutDownFirst is set;
    // without a NAK the shutdown error wins either way.
    if (stopping && (shutDownFirst || !lastNak))
        RaiseShutDownWhileSending(ownSource, frame);
    if (lastNak)
        throw RaisedError(Prot_ExpNak, ownSource, QStringLiteral("NAK retries expired"));
    throw RaisedError(Prot_ExpEnq, ownSource, expiredText);
}

} // namespace qor
