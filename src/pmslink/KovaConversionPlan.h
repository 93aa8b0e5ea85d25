// How a received Kova record becomes an action document, worked out once per
// action schema: the attributes of the action and of its item type in the
// order the schema declares them, each with its field id and the value
// rules that apply to it, so that a record only looks its fields up in the
// record's index and applies what the plan names. A link keeps its plans by
// compiled schema (KovaLinkContext::inboundPlan), so a schema that the peer
// declares anew gets a plan of its own.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace qor {

class KovaLinkContext;
class XdrSchema;

struct KovaConversionPlan
{
    // The rules a value passes on its way in, applied in this order.
    enum Rule : quint32 {
        CardDecimal = 1u << 0,    // a card amount: "." becomes the locale's separator
        CardField = 1u << 1,      // card data: the crypt tag's ";" becomes "|", AvsInfo unescaped
        KeyUnescape = 1u << 2,    // key records carry these fields escaped
        Amount = 1u << 3,         // divided by ChargeOutMultiply
        Codes = 1u << 4,          // a Kova code into the action's number
        SwapFlag = 1u << 5,       // "Y" when the record holds an SF field
        MaxGuests = 1u << 6,      // "3" when empty
        ExpySwap = 1u << 7,       // MMYY into YYMM
        DepartureTime = 1u << 8,  // HHMM into HHMM00
        ClearName = 1u << 9,      // GuestName when the schema declares GuestFormattedname
        Language = 1u << 10,      // the configured language translation
        KeyOptions = 1u << 11,    // at most 20 characters, filled with blanks
        SemicolonToBar = 1u << 12, // suite and equipment lists
        PrinterPort = 1u << 13,   // "0" when not a number
        LocatorExpiry = 1u << 14, // filled with "0" to six characters
    };

    struct Step
    {
        QString attr;
        QByteArray name;      // attr as the document stores it (UTF-8)
        bool validName = false; // attr may stand in a tag
        QString id;          // empty: the table has none (warned with every record)
        quint32 rules = 0;
        bool fromLink = true;     // false for the Cryptogram, which passes as it came
        bool secondValue = false; // GuestShareflagOld: the second field of its id
        quint8 firstCode = 0;     // the attribute's rows of the code table
        quint8 codeCount = 0;
    };

    // The plan of the action (the root element's name) for the schema text.
    static KovaConversionPlan inbound(const QString &schemaXml, const QString &action, const QString &element);
    // The step of an attribute of that element; schemaHasFormattedName
    // tells whether the document's schema declares GuestFormattedname.
    static Step inboundStep(const QString &element, const QString &attr, bool schemaHasFormattedName);
    // Applies the step's rules to a value of its attribute read from rec.
    static void applyInbound(const Step &step, const QString &rec, QString &value, double chargeOutMultiply,
                             const KovaLinkContext &link);
    // The action's number of a Kova code by the step's rows of the code
    // table; null when no row holds it.
    static const char16_t *codeOf(const Step &step, QStringView value);
    // True when the step's rules (the code table, a name cleared) need no
    // text of their own: inboundView then gives what applyInbound would
    // leave of the value, as a view into it or into the code table.
    static bool takesView(const Step &step)
    {
        return (step.rules & ~quint32(Codes | ClearName)) == 0 && !step.secondValue;
    }
    static QStringView inboundView(const Step &step, QStringView value)
    {
        return step.rules == 0 ? value : codedView(step, value);
    }
    // inboundView of a step with rules.
    static QStringView codedView(const Step &step, QStringView value);
    // A Kova language code into the action's code, with the translations
    // (name, value) of the driver node's Language children.
    static QString translatedLanguage(const QString &kovaCode,
                                      const QList<std::pair<QString, QString>> &languageItems);

    QString action;
    QString element;
    QByteArray elementName; // element in UTF-8
    std::vector<Step> steps;
    QString itemType; // empty: no items
    QByteArray itemTypeName;
    bool validItemType = false;
    std::vector<Step> itemSteps;
    // The attribute names of the steps (of the item steps) are distinct and
    // none is the namespace declaration: written into a new element they
    // can be appended without a look for one there already.
    bool stepsAppend = false;
    bool itemStepsAppend = false;
    // The compiled schema the plan was made from; held so that its address
    // names no other schema while the plan is kept.
    std::shared_ptr<const XdrSchema> schema;
};

} // namespace qor
