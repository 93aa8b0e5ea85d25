// The inbound conversion plan of an action schema and the value rules it
// applies.
#include "pmslink/KovaConversionPlan.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RegionalSettings.h"
#include "core/ValueTests.h"
#include "pmslink/KovaLinkContext.h"
#include "pmslink/KovaSchemaText.h"
#include "pmslink/KovaTables.h"
#include "xml/XmlDocClass.h"

#include <QSet>

#include <iterator>
#include <optional>
#include <tuple>

namespace qor {

namespace {

struct CodeRow
{
    const char *attr;
    const char16_t *code;
    const char16_t *number;
};

const CodeRow CodeRows[] = {
    {"DoNotdisturb", u"N", u"0"},       {"DoNotdisturb", u"Y", u"1"},       {"MessageLightstatus", u"N", u"0"},
    {"MessageLightstatus", u"Y", u"1"}, {"MinibarRights", u"ML", u"0"},     {"MinibarRights", u"MN", u"1"},
    {"MinibarRights", u"MU", u"2"},     {"Tvright", u"TN", u"0"},           {"Tvright", u"TM", u"1"},
    {"Tvright", u"TX", u"2"},           {"Tvright", u"TU", u"3"},           {"VideoRight", u"VN", u"0"},
    {"VideoRight", u"VB", u"1"},        {"VideoRight", u"VA", u"2"},        {"NoPost", u"N", u"0"},
    {"NoPost", u"Y", u"1"},             {"ItemdisplayFlag", u"N", u"0"},    {"ItemdisplayFlag", u"Y", u"1"},
    {"EquipmentStatus", u"U", u"0"},    {"EquipmentStatus", u"A", u"1"},    {"RequestType", u"AR", u"256"},
    {"RequestType", u"CN", u"1"},       {"RequestType", u"DP", u"2"},       {"RequestType", u"OT", u"4"},
    {"RequestType", u"CO", u"128"},
};

bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

// The rows of the attribute (they stand together): first and count.
std::pair<quint8, quint8> codeRowsOf(const QString &attr)
{
    quint8 first = 0;
    quint8 count = 0;
    for (quint8 i = 0; i < std::size(CodeRows); ++i) {
        if (attr != QLatin1String(CodeRows[i].attr))
            continue;
        if (count == 0)
            first = i;
        ++count;
    }
    return {first, count};
}

// A number as the regional settings read it (Kova amounts are whole numbers).
std::optional<double> numberOf(const QString &text)
{
    return RegionalSettings::current().readNumber(text);
}

bool isNumeric(const QString &text)
{
    return numberOf(text).has_value();
}

bool matchesCryptTag(const QString &value, QChar separator)
{
    return value.size() >= 11 && value.startsWith(QLatin1String("MorCrypt")) && value.at(10) == separator;
}

std::vector<KovaConversionPlan::Step> stepsOf(const QStringList &attributes, const QString &element,
                                              bool schemaHasFormattedName)
{
    std::vector<KovaConversionPlan::Step> steps;
    steps.reserve(std::size_t(attributes.size()));
    for (const QString &attr : attributes)
        steps.push_back(KovaConversionPlan::inboundStep(element, attr, schemaHasFormattedName));
    return steps;
}

bool namesAppend(const std::vector<KovaConversionPlan::Step> &steps)
{
    QSet<QString> names;
    for (const KovaConversionPlan::Step &step : steps) {
        if (step.attr == QLatin1String("xmlns") || names.contains(step.attr))
            return false;
        names.insert(step.attr);
    }
    return true;
}

quint32 inboundRules(const QString &element, const QString &attr, bool schemaHasFormattedName);

} // namespace

KovaConversionPlan KovaConversionPlan::inbound(const QString &schemaXml, const QString &action, const QString &element)
{
    const KovaSchemaText schema(schemaXml);
    // As SchemaHasAttr tells it: the name anywhere in the schema's text.
    const bool formatted = schemaXml.contains(QLatin1String("GuestFormattedname"));
    KovaConversionPlan plan;
    plan.action = action;
    plan.element = element;
    plan.elementName = element.toUtf8();
    plan.steps = stepsOf(schema.attributes(action), element, formatted);
    const QStringList items = schema.items(action);
    if (!items.isEmpty()) {
        plan.itemType = items.first();
        plan.itemTypeName = plan.itemType.toUtf8();
        plan.validItemType = XmlDocClass::IsXmlName(plan.itemType);
        plan.itemSteps = stepsOf(schema.attributes(plan.itemType), element, formatted);
    }
    plan.stepsAppend = namesAppend(plan.steps);
    plan.itemStepsAppend = namesAppend(plan.itemSteps);
    return plan;
}

KovaConversionPlan::Step KovaConversionPlan::inboundStep(const QString &element, const QString &attr,
                                                        bool schemaHasFormattedName)
{
    Step step;
    step.attr = attr;
    step.name = attr.toUtf8();
    step.validName = XmlDocClass::IsXmlName(attr);
    try {
        step.id = XmlToKovaField(attr);
    } catch (const RaisedError &) {
        // Looked up again with every record, which reports it.
    }
    step.rules = inboundRules(element, attr, schemaHasFormattedName);
    step.fromLink = attr != QLatin1String("Cryptogram");
    step.secondValue = attr == QLatin1String("GuestShareflagOld");
    std::tie(step.firstCode, step.codeCount) = codeRowsOf(attr);
    return step;
}

namespace {

quint32 inboundRules(const QString &element, const QString &attr, bool schemaHasFormattedName)
{
    using Plan = KovaConversionPlan;
    quint32 rules = 0;
    const bool card = element.startsWith(QLatin1String("Cc")) || element.startsWith(QLatin1String("Cp"));
    if (card && oneOf(attr, {"SecondAuth", "TotalAmount", "CurrencyRate", "ForeignTotal", "Installments"}))
        rules |= Plan::CardDecimal;
    if (oneOf(attr, {"ExpyDate", "CreditcardNum", "AvsInfo", "CvvNum", "Track1", "Track2", "Track3", "ClearText"}))
        rules |= Plan::CardField;
    if (oneOf(element, {"KeyDelete", "KeydataChange", "KeyAnswer"})
        && (oneOf(attr, {"AnswerStat", "GuestFormattedname", "GuestFirstname", "GuestName", "Track2"})
            || attr.startsWith(QLatin1String("DefRef"))))
        rules |= Plan::KeyUnescape;
    if (oneOf(attr, {"BalanceAmount", "ItemAmount", "CreditLimit"}))
        rules |= Plan::Amount;
    if (codeRowsOf(attr).second != 0)
        rules |= Plan::Codes;
    if (attr == QLatin1String("SwapFlag"))
        rules |= Plan::SwapFlag;
    if (attr == QLatin1String("MaximumGuestsNum"))
        rules |= Plan::MaxGuests;
    if (attr == QLatin1String("ExpyDate"))
        rules |= Plan::ExpySwap;
    if (attr == QLatin1String("DepartureTime"))
        rules |= Plan::DepartureTime;
    if (attr == QLatin1String("GuestName") && schemaHasFormattedName)
        rules |= Plan::ClearName;
    if (attr == QLatin1String("GuestLanguage"))
        rules |= Plan::Language;
    if (attr == QLatin1String("KeyOptions"))
        rules |= Plan::KeyOptions;
    if (oneOf(attr, {"SuiteOldInfo", "SuiteInfo"}) || attr.startsWith(QLatin1String("Equipment")))
        rules |= Plan::SemicolonToBar;
    if (attr == QLatin1String("PrinterPort"))
        rules |= Plan::PrinterPort;
    if (attr == QLatin1String("LocatorExpiry"))
        rules |= Plan::LocatorExpiry;
    return rules;
}

} // namespace

void KovaConversionPlan::applyInbound(const Step &step, const QString &rec, QString &value, double chargeOutMultiply,
                                      const KovaLinkContext &link)
{
    const quint32 rules = step.rules;
    if (rules == 0)
        return;
    const QString &attr = step.attr;
    if (rules & CardDecimal)
        value.replace(QLatin1Char('.'), GetNumSeparator());
    if ((rules & CardField) && HasText(Variant(value))) {
        if (matchesCryptTag(value, QLatin1Char(';')))
            value[10] = QLatin1Char('|');
        else if (attr == QLatin1String("AvsInfo"))
            value = KovaUnescape(value);
    }
    if (rules & KeyUnescape)
        value = KovaUnescape(value);
    if ((rules & Amount) && isNumeric(value)) {
        if (chargeOutMultiply == 0)
            throw RaisedError(Parse_InvAmntValue, QStringLiteral("KovaLogicModule/KovaToXmlValue"),
                              QStringLiteral("Division by zero (ChargeOutMultiply=0) for %1=\"%2\"").arg(attr, value));
        const double amount = *numberOf(value) / chargeOutMultiply;
        value = RegionalSettings::current().numberText(amount);
    }
    if (rules & Codes) {
        if (const char16_t *number = codeOf(step, value))
            value = QString::fromUtf16(number);
    }
    if ((rules & SwapFlag) && rec.contains(QLatin1String("|SF"), Qt::CaseInsensitive))
        value = QStringLiteral("Y");
    if ((rules & MaxGuests) && value.isEmpty())
        value = QStringLiteral("3");
    if ((rules & ExpySwap) && value.size() == 4 && isNumeric(value))
        value = value.right(2) + value.left(2);
    if ((rules & DepartureTime) && !value.isEmpty())
        value = value.left(2) + value.right(2) + QStringLiteral("00");
    if (rules & ClearName)
        value.clear();
    if (rules & Language)
        value = translatedLanguage(value, link.languageItems());
    if (rules & KeyOptions) {
        if (value.size() > 20)
            throw RaisedError(Parse_Global, QStringLiteral("KovaLogicModule/KovaToXmlValue"),
                              QStringLiteral("KeyOptions=\"%1\" longer than 20 characters").arg(value));
        value = value.leftJustified(20, QLatin1Char(' '));
    }
    if (rules & SemicolonToBar)
        value.replace(QLatin1Char(';'), QLatin1Char('|'));
    if ((rules & PrinterPort) && !value.isEmpty() && !isNumeric(value))
        value = QStringLiteral("0");
    if ((rules & LocatorExpiry) && value.size() <= 5)
        value = value.leftJustified(6, QLatin1Char('0'));
}

namespace {

// The value is the code, compared as it stands (codes are a character or two).
bool isCode(QStringView value, const char16_t *code)
{
    qsizetype i = 0;
    for (; code[i]; ++i)
        if (i == value.size() || value[i] != QChar(code[i]))
            return false;
    return i == value.size();
}

} // namespace

const char16_t *KovaConversionPlan::codeOf(const Step &step, QStringView value)
{
    for (quint8 i = step.firstCode; i < step.firstCode + step.codeCount; ++i)
        if (isCode(value, CodeRows[i].code))
            return CodeRows[i].number;
    return nullptr;
}

QStringView KovaConversionPlan::codedView(const Step &step, QStringView value)
{
    if (step.rules & Codes)
        if (const char16_t *number = codeOf(step, value))
            value = QStringView(number);
    if (step.rules & ClearName)
        return QStringView();
    return value;
}

QString KovaConversionPlan::translatedLanguage(const QString &kovaCode,
                                               const QList<std::pair<QString, QString>> &languageItems)
{
    static const struct
    {
        const char *kova;
        const char *code;
    } oldCodes[] = {{"EA", "EN"}, {"FR", "FR"}, {"GE", "DE"}, {"IT", "IT"}, {"JA", "JA"}, {"SP", "ES"}};
    QString code = kovaCode;
    for (const auto &row : oldCodes)
        if (code == QLatin1String(row.kova)) {
            code = QLatin1String(row.code);
            break;
        }
    for (const auto &[name, value] : languageItems)
        if (name.startsWith(QLatin1String("Lang_")) && value == code)
            return name.mid(5);
    return code;
}

} // namespace qor
