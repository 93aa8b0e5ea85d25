// The outbound conversion plan of an action schema.
#include "pmslink/KovaOutboundPlan.h"

#include "actions/XmlLogicModule.h"
#include "pmslink/KovaTables.h"

#include <cstring>

namespace qor {

namespace {

bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

quint32 outboundRules(const QString &element, const QString &name)
{
    using Plan = KovaOutboundPlan;
    quint32 rules = 0;
    const bool card = element.startsWith(QLatin1String("Cc")) || element.startsWith(QLatin1String("Cp"));
    // No character's capital is more than one of the letters of XMLNS, so
    // only a name of five characters can be the namespace declaration.
    const bool namespaceDecl = name.size() == 5 && name.toUpper() == QLatin1String("XMLNS");
    if (name != QLatin1String("Cryptogram") && !namespaceDecl)
        rules |= Plan::ToLink;
    if (name == QLatin1String("MessageText"))
        rules |= Plan::MessageBar;
    if (oneOf(element, {"LinkPmsConf", "LinkDescription"})
        && oneOf(name, {"DefRef1", "DefRef5", "DefRef6", "DefRef7", "DefRef8", "DefRef9", "Cryptogram"}))
        rules |= Plan::LinkEscape;
    if (oneOf(name, {"SuiteInfo", "SuiteOldInfo"}) || name.startsWith(QLatin1String("Equipment")))
        rules |= Plan::SemicolonList;
    if (oneOf(element, {"KeyDelete", "KeydataChange", "KeyAnswer"})
        && (oneOf(name, {"Track2", "GuestName", "GuestFirstname", "GuestFormattedname", "AnswerStat"})
            || name.startsWith(QLatin1String("DefRef"))))
        rules |= Plan::KeyEscape;
    if (name == QLatin1String("AnswerStat"))
        rules |= Plan::AnswerStat;
    if (name == QLatin1String("GuestVip"))
        rules |= Plan::Vip;
    if (name == QLatin1String("GuestLanguage"))
        rules |= Plan::Language;
    if (oneOf(name, {"ItemAmount", "BalanceAmount", "CreditLimit"}))
        rules |= Plan::Amount;
    if (card && oneOf(name, {"TotalAmount", "SecondAuth", "CurrencyRate", "ForeignTotal"}))
        rules |= Plan::CardAmount;
    if (oneOf(name, {"CreditcardNum", "ExpyDate", "AvsInfo", "CvvNum", "Track1", "Track2", "Track3", "ClearText"}))
        rules |= Plan::CardField;
    if (name == QLatin1String("StartDate"))
        rules |= Plan::StartDate;
    if (oneOf(name, {"DoNotdisturb", "MessageLightstatus", "MinibarRights", "Tvright", "VideoRight", "ClassofService"}))
        rules |= Plan::Rights;
    if (oneOf(name, {"ItemdisplayFlag", "NoPost"}))
        rules |= Plan::YesNoFlag;
    if (name == QLatin1String("RequestType") && card)
        rules |= Plan::PppRequestType;
    if (name == QLatin1String("GuestName"))
        rules |= Plan::ClearName;
    if (name == QLatin1String("ExpyDate"))
        rules |= Plan::ExpySwap;
    if (name == QLatin1String("DepartureTime"))
        rules |= Plan::DepartureTime;
    if (name == QLatin1String("KeyOptions"))
        rules |= Plan::KeyOptions;
    if (name == QLatin1String("SwapFlag"))
        rules |= Plan::SwapFlag;
    if (element.startsWith(QLatin1String("Key")) && oneOf(name, {"GuestShareflag", "GuestShareflagOld"}))
        rules |= Plan::KeyShareFlag;
    if (name == QLatin1String("Installments"))
        rules |= Plan::Installments;
    if (name == QLatin1String("PrinterPort"))
        rules |= Plan::PrinterPort;
    if (name == QLatin1String("LocatorExpiry"))
        rules |= Plan::LocatorExpiry;
    if (name == QLatin1String("xmlns") || name == QLatin1String("ActionNameReq"))
        rules |= Plan::Dropped;
    // The peer reads card fields as they stand, so an escape would change
    // the card data.
    if (oneOf(name, {"CreditcardNum", "ExpyDate", "CvvNum", "Track1", "Track2", "Track3", "ClearText"}))
        rules |= Plan::CardData;
    return rules;
}

} // namespace

KovaOutboundPlan::Step KovaOutboundPlan::compile(const QString &element, const QString &attr, const XmlDocClass &doc,
                                                 const QString &schemaName)
{
    Step step;
    try {
        step.id = XmlToKovaField(attr);
    } catch (const RaisedError &error) {
        // Raised again with every record that holds the attribute.
        step.idError = error;
    }
    step.rules = outboundRules(element, attr);
    step.declared = SchemaHasAttr(doc, schemaName, attr);
    return step;
}

KovaOutboundPlan::ElementSteps &KovaOutboundPlan::stepsOf(const QString &element)
{
    // A schema declares a few dozen elements; the bound only guards
    // documents that bring new names without end.
    if (elements.size() >= 1024 && !elements.contains(element))
        elements.clear();
    return elements[element];
}

const KovaOutboundPlan::ElementSteps::Entry &KovaOutboundPlan::step(ElementSteps &steps, const QString &element,
                                                                    const char *name, const XmlDocClass &doc,
                                                                    const QString &schemaName)
{
    std::vector<ElementSteps::Entry> &entries = steps.entries;
    const std::size_t count = entries.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = (steps.next + n) % count;
        if (std::strcmp(entries[i].name.constData(), name) == 0) {
            steps.next = i + 1;
            return entries[i];
        }
    }
    if (count >= 512)
        entries.clear();
    const QString attr = QString::fromUtf8(name);
    entries.push_back({QByteArray(name), attr, compile(element, attr, doc, schemaName)});
    steps.next = entries.size();
    return entries.back();
}

} // namespace qor
