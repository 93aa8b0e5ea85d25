// Family texts and the small code texts, the families from the checked-in table.
#include "actions/CodeTexts.h"

#include "actions/DataTable.h"
#include "core/Rounding.h"
#include "embedded/FamilyTable.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

namespace qor {

namespace {

// (code, description) in index order.
const QList<std::pair<QString, QString>> &families()
{
    static const QList<std::pair<QString, QString>> list = [] {
        QList<std::pair<QString, QString>> rows;
        for (const QStringList &cells : ReadDataTable(data::FamilyTable, data::FamilyTableSize))
            rows.append({cells.value(1), cells.value(2)});
        return rows;
    }();
    return list;
}

struct CodeText
{
    qint32 number;
    const char16_t *text;
};

// In the order in which a text is looked up.
constexpr CodeText irmsIoTexts[] = {{0, u"I/O"}, {1, u"In"}, {2, u"Out"}};
constexpr CodeText irmsCosTexts[] = {{5, u"Free"}, {0, u"Not"}, {2, u"Off"}, {1, u"On"}};

// The whole number a value stands for; empty counts as 0. A value with a
// fraction stands for none, so it has no text.
std::optional<qint32> wholeNumber(const Variant &value)
{
    const auto number = value.numericForm();
    const std::optional<qint32> whole = number ? RoundToInteger<qint32>(*number) : std::nullopt;
    if (!whole || *whole != *number)
        return std::nullopt;
    return whole;
}

template <std::size_t N>
QString textOf(const CodeText (&table)[N], const Variant &value)
{
    if (const auto number = wholeNumber(value)) {
        for (const CodeText &row : table) {
            if (row.number == *number)
                return QString::fromUtf16(row.text);
        }
    }
    return QStringLiteral("UnDef");
}

template <std::size_t N>
qint32 numberOf(const CodeText (&table)[N], const QString &text, qint32 fallback)
{
    for (const CodeText &row : table) {
        if (text == QStringView(row.text))
            return row.number;
    }
    return fallback;
}

} // namespace

QString GetFamilyDesc(const Variant &code)
{
    if (code.isText()) {
        for (const auto &[familyCode, description] : families()) {
            if (code.toString() == familyCode)
                return description;
        }
    }
    return QStringLiteral("Unknown");
}

QString GetFamilyCode(qint32 index)
{
    if (index < 0 || index >= families().size())
        return QString();
    return families().at(index).first;
}

QString IrmsIoToStr(const Variant &value)
{
    return textOf(irmsIoTexts, value);
}

qint32 StrToIrmsIo(const QString &text)
{
    return numberOf(irmsIoTexts, text, 0);
}

QString IrmsCosToStr(const Variant &value)
{
    return textOf(irmsCosTexts, value);
}

qint32 StrToIrmsCos(const QString &text)
{
    return numberOf(irmsCosTexts, text, 5);
}

QString FlagToYN(qint32 value)
{
    return value == 1 ? QStringLiteral("Y") : QStringLiteral("N");
}

QString GetDefaultTitle()
{
    return QStringLiteral("Mr.");
}

} // namespace qor
