// One message of a private queue of the workstation exchange: a label, a
// text body and, for a receipt, the class that tells what happened to a
// message sent earlier.
#pragma once

#include <QString>

namespace qor {

struct QueueMessage
{
    // Classes: 0 an ordinary message; the others receipts of a message
    // sent earlier, delivered into the sender's own queue.
    enum Class : qint32 {
        Ordinary = 0,
        AckReceive = 0x4000,            // taken by the receiving program
        NackBadDestination = 0x8000,    // no such queue, or not allowed to write it
        NackReachQueueTimeout = 0x8002, // the broker did not take it in time
        NackQueueExceedQuota = 0x8003,  // the queue is full
        NackQueueDeleted = 0xC000,
        NackReceiveTimeout = 0xC002, // not taken in time by the receiving program
    };

    QString label;
    QString body;
    qint32 msgClass = Ordinary;
    // Format names: the queue receipts go to (the sender's own), and, on a
    // receipt, the queue the receipted message had been sent to.
    QString adminQueue;
    QString responseQueue;
    // Milliseconds the receiver has to take it; 0 for no limit.
    int maxReceiveMs = 0;
    // Kept by the broker across its restart (recoverable) or not.
    bool recoverable = true;
    // Whether the sender wants receipts.
    bool wantsReceipt = true;
    // Identifies the message for its receipts.
    QString id;
};

} // namespace qor
