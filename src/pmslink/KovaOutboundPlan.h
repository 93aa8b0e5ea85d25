// How the attributes of an action document become Kova fields, worked out
// once per action schema: for each element and attribute name its field id
// (or the error its name raises), whether the schema declares it, and which
// writing rules apply to its value. A record then only applies what the
// plan names for each attribute it meets. A link keeps its plans by
// compiled schema (KovaLinkContext::outboundPlan); a schema declared anew,
// or whose text changed, gets a plan of its own.
#pragma once

#include "core/RaisedError.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace qor {

class XdrSchema;
class XmlDocClass;

struct KovaOutboundPlan
{
    // The rules a value passes on its way out, applied in this order. Each
    // names the attributes (and elements) it is for; what depends on the
    // value or on the link is decided with every record.
    enum Rule : quint32 {
        ToLink = 1u << 0,          // into the link's character set
        MessageBar = 1u << 1,      // message text: "|" becomes ";"
        LinkEscape = 1u << 2,      // link records carry these fields escaped
        SemicolonList = 1u << 3,   // suite and equipment lists: "|" becomes ";"
        KeyEscape = 1u << 4,       // key records carry these fields escaped
        AnswerStat = 1u << 5,      // answer states the peer knows
        Vip = 1u << 6,             // the VIP translation, when configured
        Language = 1u << 7,        // the Kova language code
        Amount = 1u << 8,          // times ChargeOutMultiply, whole
        CardAmount = 1u << 9,      // a card amount, "." as separator
        CardField = 1u << 10,      // card data: the crypt tag's "|" becomes ";"
        StartDate = 1u << 11,      // at most four characters
        Rights = 1u << 12,         // rights into their Kova codes
        YesNoFlag = 1u << 13,      // "0"/"1" into "N"/"Y"
        PppRequestType = 1u << 14, // a card request type for KOVA_PPP
        ClearName = 1u << 15,      // GuestName, dropped beside GuestFormattedname
        ExpySwap = 1u << 16,       // YYMM into MMYY
        DepartureTime = 1u << 17,  // HHMM into HH:MM
        KeyOptions = 1u << 18,     // trailing blanks cut
        SwapFlag = 1u << 19,       // dropped when "N" or empty
        KeyShareFlag = 1u << 20,   // "O" becomes "Y" in key records
        Installments = 1u << 21,   // "1" when empty
        PrinterPort = 1u << 22,    // the port as a version 7 PMS reads it
        LocatorExpiry = 1u << 23,  // at most four characters
        Dropped = 1u << 24,        // never sent
        CardData = 1u << 25,       // a "|" in the value refuses the record
    };

    struct Step
    {
        QString id;                        // the Kova field id, empty with idError
        std::optional<RaisedError> idError; // what XmlToKovaField raised for the name
        quint32 rules = 0;
        bool declared = false;             // the schema's text names the attribute
    };

    // The steps of one element's attributes, compiled the first time a name
    // is met and kept. A record brings an element's attributes in the same
    // order as the last one, so a name is looked for first after the last
    // one found.
    struct ElementSteps
    {
        struct Entry
        {
            QByteArray name; // as the document stores it
            QString attr;
            Step step;
        };
        std::vector<Entry> entries;
        std::size_t next = 0;
        QString recordType; // the element's Kova record type, kept once it was found
    };

    ElementSteps &stepsOf(const QString &element);
    // The entry of the attribute (its UTF-8 name) of that element; valid
    // until the next call.
    static const ElementSteps::Entry &step(ElementSteps &steps, const QString &element, const char *name,
                                           const XmlDocClass &doc, const QString &schemaName);
    // The step worked out anew; declared as the document's schema of that
    // name tells it.
    static Step compile(const QString &element, const QString &attr, const XmlDocClass &doc,
                        const QString &schemaName);

    // The compiled schema and its text the plan was made from; held so that
    // the address names no other schema and a changed text is seen.
    std::shared_ptr<const XdrSchema> schema;
    QString schemaXml;
    QHash<QString, ElementSteps> elements;
};

} // namespace qor
