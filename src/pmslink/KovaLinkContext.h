// What the Kova conversions need of the link they serve: the driver through
// which they report errors, the link description the peer sent, the
// object's property collection and driver node, and the bill items that
// arrived ahead of their bill (kept per link, so one link's waiting items
// never end up in another link's bill).
#pragma once

#include <QString>

namespace qor {

class ObjPropertyCol;
class ParseMainClass;
class RaisedError;
class XmlDocClass;

class KovaLinkContext
{
public:
    KovaLinkContext(ParseMainClass *parse, ObjPropertyCol *col, const QString &parsePath);

    ParseMainClass *parse = nullptr;        // errors go to its OnError; none: dropped
    ObjPropertyCol *col = nullptr;          // may be null
    QString parsePath;                      // "./QOR5/<ObjName>/PARSE"
    XmlDocClass *linkDescription = nullptr; // the peer's link description, may be null
    bool packReRights = false;              // device side: unchanged rights sent empty
    QString pendingBillItems;               // GuestBillItem records waiting for their bill
    qsizetype pendingBillItemCount = 0;     // how many records pendingBillItems holds
    // At most this many bill items wait for their bill; one more is refused
    // with a numbered error, those waiting are kept.
    static constexpr qsizetype DefaultMaxPendingBillItems = 1000;
    qsizetype maxPendingBillItems = DefaultMaxPendingBillItems;

    // Reports an error through the driver; a source-less error gets the
    // default source given.
    void report(const RaisedError &error, const QString &defaultSource, const QString &action,
                qint32 msgBox) const;
    // A value from the link's character set into program text, and back.
    QString fromLink(const QString &value) const;
    QString toLink(const QString &value) const;
};

} // namespace qor
