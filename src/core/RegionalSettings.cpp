// Reading and writing numbers by the regional settings in force, the regional
// items and the currency-code table.
#include "core/RegionalSettings.h"
#include "core/NumberText.h"
#include "embedded/CurrencyCodes.h"

#include <QHash>
#include <QLocale>

namespace qor {

namespace {
RegionalSettings &currentSettings()
{
    static RegionalSettings settings;
    return settings;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The number of fraction digits that the locale writes in an amount.
QString currencyDigitsOf(const QLocale &locale)
{
    const QString text = locale.toCurrencyString(1.0, QStringLiteral(" "));
    const qsizetype point = text.lastIndexOf(locale.decimalPoint());
    if (point < 0)
        return QStringLiteral("0");
    int digits = 0;
    for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i)
        ++digits;
    return QString::number(digits);
}

// The language as three letters: the ISO 639-2 terminology code, with the system's own
// form for English of the United States.
QString languageAbbrevOf(const QLocale &locale)
{
    if (locale.language() == QLocale::English && locale.territory() == QLocale::UnitedStates)
        return QStringLiteral("ENU");
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part2T).toUpper();
}

// The first character between the hour and the minute of a time format.
QString timeSeparatorOf(const QString &format)
{
    const qsizetype hour = format.indexOf(u'H', 0, Qt::CaseInsensitive);
    for (qsizetype i = hour < 0 ? 0 : hour; i < format.size(); ++i) {
        if (!format[i].isLetter())
            return QString(format[i]);
    }
    return QStringLiteral(":");
}

// The system's item buffer holds nine characters and the terminating NUL.
QString itemText(const QString &value)
{
    return value.size() > 9 ? QString() : value;
}

bool isSeparator(const QString &value)
{
    if (value.isEmpty() || value.size() > 3)
        return false;
    for (QChar c : value) {
        if (c.isDigit())
            return false;
    }
    return true;
}

bool isDigitCount(const QString &value)
{
    return value.size() == 1 && value[0] >= u'0' && value[0] <= u'9';
}

bool isSymbol(const QString &value)
{
    return !value.isEmpty() && value.size() <= 12;
}

void setItem(QString RegionalSettings::*item, const QString &value, bool (*accepts)(const QString &))
{
    if (accepts(value))
        currentSettings().*item = value;
}

const QHash<QString, qint16> &currencyTable()
{
    static const QHash<QString, qint16> table = [] {
        QHash<QString, qint16> t;
        const QString text = QString::fromLatin1(data::CurrencyCodes, qsizetype(data::CurrencyCodesSize));
        for (QStringView line : QStringView(text).split(u'\n')) {
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype blank = line.indexOf(u' ');
            if (blank < 0)
                continue;
            t.insert(line.left(blank).toString(), qint16(line.sliced(blank + 1).trimmed().toInt()));
        }
        return t;
    }();
    return table;
}
} // namespace

RegionalSettings RegionalSettings::fromSystem()
{
    return fromLocale(QLocale::system());
}

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    RegionalSettings s;
    s.decimalSeparator = locale.decimalPoint();
    s.groupSeparator = locale.groupSeparator();
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.timeFormat = locale.timeFormat(QLocale::LongFormat);
    s.timeSeparator = timeSeparatorOf(s.timeFormat);
    s.currencySymbol = locale.currencySymbol(QLocale::CurrencySymbol);
    s.currencySeparator = locale.decimalPoint();
    s.currencyDigits = currencyDigitsOf(locale);
    s.currencyCode = locale.currencySymbol(QLocale::CurrencyIsoCode);
    s.languageAbbrev = languageAbbrevOf(locale);
    return s;
}

const RegionalSettings &RegionalSettings::current()
{
    return currentSettings();
}

void RegionalSettings::setCurrent(const RegionalSettings &settings)
{
    currentSettings() = settings;
}

std::optional<double> RegionalSettings::readNumber(QStringView text) const
{
    // Digits alone, as amounts and factors mostly come: a double holds up
    // to 15 of them exactly, which is what the general reading gives too.
    if (!text.isEmpty() && text.size() <= 15) {
        qint64 whole = 0;
        qsizetype digits = 0;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9')
                break;
            whole = whole * 10 + (c.unicode() - u'0');
            ++digits;
        }
        if (digits == text.size())
            return double(whole);
    }
    const auto plain = plainNumber(text);
    if (!plain)
        return std::nullopt;
    const std::optional<NumberText> number = NumberText::read(*plain);
    return number ? number->toDouble() : std::nullopt;
}

std::optional<QString> RegionalSettings::plainNumber(QStringView text) const
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    QStringView t = text.sliced(b, e - b);
    if (t.isEmpty())
        return std::nullopt;

    // Hexadecimal and octal integers.
    if (t.size() > 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h' || t[1] == u'O' || t[1] == u'o')) {
        bool ok = false;
        const int base = (t[1] == u'H' || t[1] == u'h') ? 16 : 8;
        const qlonglong v = t.sliced(2).toLongLong(&ok, base);
        if (!ok)
            return std::nullopt;
        return QString::number(v);
    }

    bool negative = false;
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t = t.sliced(1);
    } else if (t.back() == u'-' || t.back() == u'+') {
        negative = t.back() == u'-';
        t = t.chopped(1);
    }
    while (!t.isEmpty() && isBlank(t.front()))
        t = t.sliced(1);

    // Rebuild in the C form that the conversion below understands.
    QString plain;
    plain.reserve(t.size());
    bool anyDigit = false;
    bool inFraction = false;
    bool inExponent = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            plain.append(c);
            anyDigit = true;
        } else if (!inExponent && !inFraction && !decimalSeparator.isEmpty()
                   && t.sliced(i).startsWith(decimalSeparator)) {
            // Before the group separator, so that a decimal separator the
            // configuration made equal to it still reads as decimal.
            plain.append(u'.');
            inFraction = true;
            i += decimalSeparator.size() - 1;
        } else if (!inExponent && !inFraction && !groupSeparator.isEmpty() && t.sliced(i).startsWith(groupSeparator)
                   && anyDigit) {
            i += groupSeparator.size() - 1;
        } else if (!inExponent && anyDigit && (c == u'E' || c == u'e' || c == u'D' || c == u'd')) {
            plain.append(u'e');
            inExponent = true;
            if (i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-'))
                plain.append(t[++i]);
            if (i + 1 >= t.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (negative)
        plain.prepend(u'-');
    return plain;
}

QString RegionalSettings::numberText(double value) const
{
    QString t = QString::number(value, 'g', 15);
    const qsizetype e = t.indexOf(u'e');
    if (e >= 0)
        t[e] = u'E';
    if (decimalSeparator != QStringLiteral("."))
        t.replace(u'.', decimalSeparator);
    return t;
}

QString GetCurrencyCode()
{
    return itemText(RegionalSettings::current().currencyCode);
}

QString GetCurrSymbol()
{
    return itemText(RegionalSettings::current().currencySymbol);
}

void SetCurrSymbol(const QString &value)
{
    setItem(&RegionalSettings::currencySymbol, value, isSymbol);
}

QString GetCurrSeparator()
{
    return itemText(RegionalSettings::current().currencySeparator);
}

void SetCurrSeparator(const QString &value)
{
    setItem(&RegionalSettings::currencySeparator, value, isSeparator);
}

QString GetCurrDigits()
{
    return itemText(RegionalSettings::current().currencyDigits);
}

void SetCurrDigits(const QString &value)
{
    setItem(&RegionalSettings::currencyDigits, value, isDigitCount);
}

QString GetNumSeparator()
{
    return itemText(RegionalSettings::current().decimalSeparator);
}

void SetNumSeparator(const QString &value)
{
    setItem(&RegionalSettings::decimalSeparator, value, isSeparator);
}

QString GetNumDigits()
{
    return itemText(RegionalSettings::current().numberDigits);
}

void SetNumDigits(const QString &value)
{
    setItem(&RegionalSettings::numberDigits, value, isDigitCount);
}

QString GetLangAbbrev()
{
    return itemText(RegionalSettings::current().languageAbbrev);
}

qint16 CurrencyCodeToNum(const QString &code)
{
    return currencyTable().value(code, 0);
}

qint16 GetCurrencyNum()
{
    return CurrencyCodeToNum(GetCurrencyCode());
}

void ApplyRegionalItems(const std::function<QString(const QString &itemName)> &readItem)
{
    struct Item
    {
        const char16_t *name;
        QString (*get)();
        void (*set)(const QString &);
    };
    static const Item items[] = {
        {u"Regio_CurrSymbol", GetCurrSymbol, SetCurrSymbol},
        {u"Regio_CurrSeparator", GetCurrSeparator, SetCurrSeparator},
        {u"Regio_CurrDigits", GetCurrDigits, SetCurrDigits},
        {u"Regio_NumSeparator", GetNumSeparator, SetNumSeparator},
        {u"Regio_NumDigits", GetNumDigits, SetNumDigits},
    };
    for (const Item &item : items) {
        const QString value = readItem(QString::fromUtf16(item.name));
        if (!value.isEmpty() && value != item.get())
            item.set(value);
    }
}

} // namespace qor
