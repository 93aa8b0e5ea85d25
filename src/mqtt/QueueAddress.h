// Where a private queue of the workstation exchange lives on the message
// broker: "<host>\private$\<name>" (or its format name "DIRECT=OS:" and the
// path) is the broker on <host> and one topic per queue. Queue names are
// compared without regard to case, so the topic carries the name in upper
// case.
#pragma once

#include <QString>

namespace qor {

struct QueueAddress
{
    QString host; // the computer whose broker holds the queue
    QString name; // the queue's name, upper case

    bool isValid() const { return !host.isEmpty() && !name.isEmpty(); }
    // The topic the queue's messages travel on, and the one that carries
    // the receipts of what the queue's owner sent.
    QString topic() const;
    QString receiptTopic() const;
    // "DIRECT=OS:<host>\private$\<name>".
    QString formatName() const;

    // A path name or a format name; invalid when it is neither, or when the
    // name holds characters a topic may not (wildcards, "/").
    static QueueAddress parse(const QString &pathOrFormatName);
};

} // namespace qor
