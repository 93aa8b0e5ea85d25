// Action documents into Kova records.
#include "pmslink/ActionToKova.h"

#include "actions/AnswerStatus.h"
#include "actions/GuestLanguages.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "core/RegionalSettings.h"
#include "xml/XmlConfigModule.h"
#include "definitions/GuestLanguageCodes.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/KovaLinkContext.h"
#include "pmslink/KovaOutboundPlan.h"
#include "pmslink/KovaSchemaText.h"
#include "pmslink/KovaTables.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include <cmath>
#include <optional>

namespace qor {

namespace {

const QString DefaultSource = QStringLiteral("KovaLogicModule/XmlToKova");

bool isWarning(const RaisedError &error)
{
    return error.number() == Parse_InvAttrValue || error.number() == Parse_ItemNotFound;
}

bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

std::optional<double> numberOf(const QString &text)
{
    return RegionalSettings::current().readNumber(text);
}

// The amount times the multiplier as a whole number: the product taken as
// a currency value (four decimals), then rounded half to even. A product
// beyond the currency's range is an overflow error.
QString scaledAmount(double amount, double multiplier)
{
    const qint64 tenThousandths = RoundToIntegerOrOverflow<qint64>(amount * multiplier * 10000.0);
    qint64 whole = tenThousandths / 10000;
    qint64 rest = tenThousandths % 10000;
    if (rest < 0) {
        rest += 10000;
        --whole;
    }
    if (rest > 5000 || (rest == 5000 && (whole % 2) != 0))
        ++whole;
    return QString::number(whole);
}

// A card amount with the locale's fraction digits and up to two more, "."
// as separator.
QString cardAmount(const QString &value)
{
    const std::optional<double> number = numberOf(value);
    if (!number)
        return value;
    const int digits = GetNumDigits().toInt();
    QString text = QString::number(*number, 'f', digits + 2);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        while (text.size() > point + 1 + digits && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString flagYesNo(const QString &value)
{
    return value == QLatin1String("0") ? QStringLiteral("N") : value == QLatin1String("1") ? QStringLiteral("Y") : QString();
}

QString rightCode(const QString &attr, const QString &value)
{
    if (oneOf(attr, {"DoNotdisturb", "MessageLightstatus"}))
        return flagYesNo(value);
    if (attr == QLatin1String("MinibarRights")) {
        static const char *codes[] = {"ML", "MN", "MU"};
        const int n = value.toInt();
        return value.size() == 1 && value.at(0).isDigit() && n <= 2 ? QLatin1String(codes[n]) : QString();
    }
    if (attr == QLatin1String("Tvright")) {
        static const char *codes[] = {"TN", "TM", "TX", "TU"};
        // Any number counts, read by the regional settings: 0 to 3 are the
        // codes, every other number (a fraction, one beyond 32 bits) stays.
        const Variant number(value);
        if (!HasNumber(number, true))
            return QString();
        const double n = number.numericForm().value_or(-1.0);
        for (int code = 0; code <= 3; ++code)
            if (n == code)
                return QString(QLatin1String(codes[code]));
        return value;
    }
    if (attr == QLatin1String("VideoRight")) {
        static const char *codes[] = {"VN", "VB", "VA"};
        const int n = value.toInt();
        return value.size() == 1 && value.at(0).isDigit() && n <= 2 ? QLatin1String(codes[n]) : QString();
    }
    return value; // ClassofService
}

// A control character would end or split the frame the record travels in.
bool isControlChar(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The two-character field ids of a link record's list, counted from its start.
bool listHoldsId(const QString &record, qsizetype listStart, const char *id)
{
    for (qsizetype p = listStart; p + 2 <= record.size(); p += 2)
        if (record.mid(p, 2) == QLatin1String(id))
            return true;
    return false;
}

QString kovaLanguage(QString &psLangCode, const QList<std::pair<QString, QString>> &languageNode);

QString objectNameOf(const QString &parsePath)
{
    return parsePath.section(QLatin1Char('/'), 2, 2);
}

// The record built from one action document.
class KovaWriter
{
public:
    KovaWriter(XmlDocClass &doc, KovaLinkContext &link) : m_doc(doc), m_link(link) {}

    QString schemaRecord();
    // The records of the document whose root element has that name.
    QString actionRecords(const QString &root);

private:
    void appendAttributes(const QString &element, KovaOutboundPlan::ElementSteps &steps);
    bool convertAttribute(const QString &element, quint32 rules, QString &name, QString &value);
    static void guardValue(const QString &element, quint32 rules, const QString &name, QString &value);
    void warn(const RaisedError &error) const { m_link.report(error, DefaultSource, QString(), -1); }
    bool hasFormattedName();

    XmlDocClass &m_doc;
    KovaLinkContext &m_link;
    double m_multiply = 100.0;
    QString m_fktLogo;
    QString m_record;
    std::optional<bool> m_hasFormattedName; // told the first time a rule asks
    KovaOutboundPlan *m_plan = nullptr;
    QString m_schemaName;
};

QString KovaWriter::schemaRecord()
{
    const KovaSchemaText schema(m_doc.Xml(false, true));
    QString record = QStringLiteral("LR|RI") + XmlToKovaRec(schema.name().chopped(6)) + QStringLiteral("|FL");
    const qsizetype listStart = record.size();
    for (const QString &type : schema.elementTypeNames()) {
        for (const QString &attr : schema.attributes(type)) {
            if (oneOf(attr, {"GuestShareflagOld", "ActionNameReq"}))
                continue;
            if (attr == QLatin1String("PaymentMethod") && record.startsWith(QLatin1String("LR|RIPL|"))
                && listHoldsId(record, listStart, "PM"))
                continue;
            if (oneOf(attr, {"GuestFormattedname", "GuestName"}) && listHoldsId(record, listStart, "GN"))
                continue;
            try {
                record += XmlToKovaField(attr);
            } catch (const RaisedError &error) {
                if (!isWarning(error))
                    throw;
                warn(error);
            }
        }
    }
    return record + QLatin1Char('|');
}

// Whether the document holds a GuestFormattedname attribute: the attribute
// itself, not the name somewhere in a value (a written attribute name is
// followed by ="; inside a value a quote is escaped). Only when the name
// stands in some text is the document written out to tell. Nothing the
// writer adds to the document changes the answer.
bool KovaWriter::hasFormattedName()
{
    if (m_hasFormattedName)
        return *m_hasFormattedName;
    static const QRegularExpression formattedName(QStringLiteral("\\sGuestFormattedname=\""));
    switch (m_doc.FindName(QStringLiteral("GuestFormattedname"))) {
    case XmlDocClass::NameUse::AsAttribute:
        m_hasFormattedName = true;
        break;
    case XmlDocClass::NameUse::InText:
        m_hasFormattedName = formattedName.match(m_doc.Xml(false, true)).hasMatch();
        break;
    case XmlDocClass::NameUse::Nowhere:
        m_hasFormattedName = false;
        break;
    }
    return *m_hasFormattedName;
}

QString KovaWriter::actionRecords(const QString &root)
{
    if (!root.startsWith(QLatin1String("Link"))) {
        m_fktLogo = m_link.fktLogo();
        m_multiply = numberOf(m_link.chargeOutMultiply()).value_or(100.0);
    } else {
        m_fktLogo = m_link.fktLogoOrEmpty();
    }
    m_record.reserve(256);
    m_schemaName = m_doc.SchemaName();
    const qint32 schemaNumber = m_doc.GetSchemaNum(m_schemaName);
    if (schemaNumber >= 0) {
        const XmlSchemaCache::Entry &entry = m_doc.SchemaCache()->at(schemaNumber);
        m_plan = &m_link.outboundPlan(entry.schema, entry.xml);
    } else {
        m_plan = &m_link.outboundPlan(nullptr, QString());
    }
    // Nothing below changes the elements or the item list, so the list of
    // every element is selected once; it starts with the root element.
    const bool listed = m_doc.SelectElementList();
    const qint32 count = m_doc.ElementItemNum();
    QString saved;
    for (qint32 i = 0; i < count; ++i) {
        m_doc.SelectItem(i);
        const QString element = i == 0 && listed ? root : m_doc.GetElementName();
        KovaOutboundPlan::ElementSteps &steps = m_plan->stepsOf(element);
        if (element == QLatin1String("GuestMessText")) {
            m_record = QStringLiteral("|");
        } else if (element == QLatin1String("GuestMessTextItem")) {
            if (i == 1) {
                saved = m_record;
                m_record.clear();
            } else {
                m_record += QLatin1Char('|');
            }
            m_record += QStringLiteral("XT") + saved;
            if (i == count - 1)
                saved.clear();
        } else if (element == QLatin1String("GuestBillBalance")) {
            m_record = QStringLiteral("XB|");
        } else if (element == QLatin1String("GuestBillItem")) {
            if (m_doc.AttrItemNum() == 0)
                continue;
            if (i == 1) {
                saved = QLatin1Char('|') + m_record;
                m_record.clear();
            } else {
                m_record += QLatin1Char('|');
            }
            m_record += QStringLiteral("XI|");
            // Looked up in the balance record itself: in the saved part the
            // leading "|" would make a missing field read as the "B" of XB.
            const QString balance = saved.mid(1);
            const QString room = GetKovaField(QStringLiteral("RN"), balance, 0);
            if (!room.isEmpty() && !HasValue(m_doc.GetAttrNameVal(QStringLiteral("RoomNum"))))
                m_doc.SetAttrNameVal(QStringLiteral("RoomNum"), room);
            const QString guest = GetKovaField(QStringLiteral("G#"), balance, 0);
            if (!guest.isEmpty() && !HasValue(m_doc.GetAttrNameVal(QStringLiteral("GuestNum"))))
                m_doc.SetAttrNameVal(QStringLiteral("GuestNum"), guest);
        } else if (element == QLatin1String("PostList")) {
            m_record = QStringLiteral("PL|");
        } else if (element != QLatin1String("PostListItem")) {
            m_record.resize(0); // keeps the room reserved
            if (steps.recordType.isEmpty())
                steps.recordType = XmlToKovaRec(element);
            m_record += steps.recordType;
            m_record += QLatin1Char('|');
        }
        appendAttributes(element, steps);
    }
    if (saved.isEmpty())
        return m_record;
    return m_record + saved;
}

void KovaWriter::appendAttributes(const QString &element, KovaOutboundPlan::ElementSteps &steps)
{
    m_doc.ForEachAttr([&](const char *storedName, QString value) {
        const KovaOutboundPlan::ElementSteps::Entry &entry =
            KovaOutboundPlan::step(steps, element, storedName, m_doc, m_schemaName);
        const quint32 rules = entry.step.rules;
        QString name = entry.attr;
        if (!convertAttribute(element, rules, name, value))
            return;
        const bool keep = !name.isEmpty() && (!value.isEmpty() || (!m_doc.PackEmptyAttr() && entry.step.declared));
        if (!keep)
            return;
        if ((rules & KovaOutboundPlan::SwapFlag) && value == QLatin1String("Y"))
            value.clear();
        guardValue(element, rules, name, value);
        if (entry.step.idError) {
            if (!isWarning(*entry.step.idError))
                throw *entry.step.idError;
            warn(*entry.step.idError);
            return;
        }
        m_record += entry.step.id % value % QLatin1Char('|');
    });
}

// A value must never end its field or its record: a "|" the field's own rule
// left in place is escaped as the link escapes its named fields, and a
// control character, or a "|" in a card field, refuses the whole record (the
// driver answers it).
void KovaWriter::guardValue(const QString &element, quint32 rules, const QString &name, QString &value)
{
    bool separator = false;
    for (const QChar c : value) {
        if (isControlChar(c))
            throw RaisedError(Parse_NotSupported, DefaultSource,
                              QStringLiteral("Control character in %1 of %2 refused, record not sent").arg(name, element));
        separator = separator || c == QLatin1Char('|');
    }
    if (!separator)
        return;
    // The peer reads card fields as they stand, so an escape would change
    // the card data: such a value cannot be sent at all.
    if (rules & KovaOutboundPlan::CardData)
        throw RaisedError(Parse_NotSupported, DefaultSource,
                          QStringLiteral("Field separator in %1 of %2 refused, record not sent").arg(name, element));
    value = KovaEscape(value);
}

// Steps one attribute through the writing rules; false when it is dropped.
bool KovaWriter::convertAttribute(const QString &element, quint32 rules, QString &name, QString &value)
{
    using Plan = KovaOutboundPlan;
    if (rules & Plan::ToLink) {
        try {
            value = m_link.toLink(value);
        } catch (const RaisedError &error) {
            if (!isWarning(error))
                throw;
            warn(error);
        }
    }
    if (rules & Plan::MessageBar)
        value.replace(QLatin1Char('|'), QLatin1Char(';'));
    if (rules & Plan::LinkEscape)
        value = KovaEscape(value);
    if (rules & Plan::SemicolonList)
        value.replace(QLatin1Char('|'), QLatin1Char(';'));
    if (rules & Plan::KeyEscape)
        value = KovaEscape(value);
    if ((rules & Plan::AnswerStat) && !value.isEmpty()) {
        value.replace(AnswerStatusToStr(5), AnswerStatusToStr(7));
        value.replace(AnswerStatusToStr(2), AnswerStatusToStr(1));
        value.replace(AnswerStatusToStr(13), AnswerStatusToStr(7));
    }
    if ((rules & Plan::Vip) && m_link.hasVipDefault())
        value = TransVipCode(ConfObjRef(objectNameOf(m_link.parsePath)), value, QStringLiteral("0"));
    if (rules & Plan::Language) {
        try {
            value = kovaLanguage(value, m_link.firstLanguageNode());
        } catch (const RaisedError &error) {
            if (!isWarning(error))
                throw;
            warn(error);
        }
    }
    if (rules & Plan::Amount) {
        if (const std::optional<double> amount = numberOf(value))
            value = scaledAmount(*amount, m_multiply);
    }
    if (rules & Plan::CardAmount)
        value = cardAmount(value);
    if ((rules & Plan::CardField) && !value.isEmpty()) {
        if (value.size() >= 11 && value.startsWith(QLatin1String("MorCrypt")) && value.at(10) == QLatin1Char('|'))
            value[10] = QLatin1Char(';');
        else if (name == QLatin1String("AvsInfo"))
            value = KovaEscape(value);
    }
    if ((rules & Plan::StartDate) && value.size() > 4)
        value.truncate(4);
    if (rules & Plan::Rights) {
        if (m_link.packReRights && element == QLatin1String("RoomEquipment") && value.startsWith(QLatin1Char('*')))
            value.clear();
        else
            value = rightCode(name, StripStar(Variant(value)).toString());
    }
    if ((rules & Plan::YesNoFlag) && (value == QLatin1String("0") || value == QLatin1String("1")))
        value = flagYesNo(value);
    if ((rules & Plan::PppRequestType) && m_fktLogo == QLatin1String("KOVA_PPP")) {
        // Rounded half to even; a number beyond 64 bits has no bits and is
        // sent as one that is no number.
        const std::optional<qint64> number = RoundToInteger<qint64>(Variant(value));
        value = number ? QString::number(*number & 0x187) : QString();
        static const struct
        {
            const char *number;
            const char *code;
        } codes[] = {{"256", "AR"}, {"1", "CN"}, {"128", "CO"}, {"2", "DP"}, {"4", "OT"}};
        for (const auto &code : codes)
            if (value == QLatin1String(code.number))
                value = QLatin1String(code.code);
    }
    if ((rules & Plan::ClearName) && hasFormattedName())
        name.clear();
    if ((rules & Plan::ExpySwap) && value.size() == 4 && numberOf(value))
        value = value.right(2) + value.left(2);
    if ((rules & Plan::DepartureTime) && !value.isEmpty())
        value = value.left(2) + QLatin1Char(':') + value.mid(2, 2);
    if (rules & Plan::KeyOptions) {
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
    }
    if ((rules & Plan::SwapFlag) && (value == QLatin1String("N") || value.isEmpty()))
        name.clear();
    if ((rules & Plan::KeyShareFlag) && value == QLatin1String("O"))
        value = QStringLiteral("Y");
    if ((rules & Plan::Installments) && value.isEmpty())
        value = QStringLiteral("1");
    if ((rules & Plan::PrinterPort) && !value.isEmpty() && m_link.col
        && GetColItem(*m_link.col, QStringLiteral("LinkPmsMainVers")).toString().startsWith(QLatin1Char('7'))) {
        const std::optional<qint64> number = RoundToInteger<qint64>(Variant(value));
        const qint64 port = number ? (*number & 7) : 1;
        value = QString::number(port == 0 ? 1 : port);
    }
    if ((rules & Plan::LocatorExpiry) && value.size() > 4)
        value.truncate(4);
    if (rules & Plan::Dropped)
        name.clear();
    return !name.isEmpty();
}

} // namespace

QString XmlToKova(XmlDocClass &poXml, KovaLinkContext &link)
{
    poXml.SelectRootElement();
    KovaWriter writer(poXml, link);
    const QString root = poXml.GetElementName();
    if (root == QLatin1String("Schema"))
        return writer.schemaRecord();
    return writer.actionRecords(root);
}

namespace {

// The language code the Kova peer reads, after the translation of the
// driver node's first Language child (name, value).
QString kovaLanguage(QString &psLangCode, const QList<std::pair<QString, QString>> &languageNode)
{
    const QString translationName = QStringLiteral("Lang_") + psLangCode;
    if (!psLangCode.isEmpty())
        for (const auto &[name, value] : languageNode)
            if (name == translationName) {
                psLangCode = value;
                break;
            }
    static const struct
    {
        qint32 number;
        const char *kova;
    } kovaCodes[] = {{0, "EA"}, {1, "FR"}, {2, "GE"}, {3, "IT"}, {4, "SP"}, {10, "JA"}};
    if (psLangCode.isEmpty())
        return QString();
    const qint32 number = LangCodeToNum(psLangCode.toUpper());
    for (const auto &row : kovaCodes)
        if (row.number == number)
            return QLatin1String(row.kova);
    if (number == UnknownLanguageNum)
        throw RaisedError(Parse_InvAttrValue, QStringLiteral("KovaLogicModule/XmlToKovaLang"),
                          QStringLiteral("Invalid (non ISO) GuestLanguage=\"%1\" detected").arg(psLangCode));
    return psLangCode;
}

} // namespace

QString XmlToKovaLang(QString &psLangCode, const QString &psParsePath)
{
    return kovaLanguage(psLangCode, KovaLinkContext(nullptr, nullptr, psParsePath).firstLanguageNode());
}

} // namespace qor
