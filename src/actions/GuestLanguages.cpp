// Guest languages, from the checked-in language table.
#include "actions/GuestLanguages.h"

#include "actions/DataTable.h"
#include "embedded/GuestLanguageTable.h"

#include <QHash>
#include <QStringList>

namespace qor {

namespace {

// Turns the language table into lookups between codes, numbers and names. The table is parsed on
// the first call of languages() and shared read-only by the conversions afterwards. Both lists and
// the hash use the row's position as the language number, so they must grow together.
struct LanguageTable
{
    QStringList codes;             // two-letter code by number
    QStringList names;             // English name by number
    QHash<QString, qint32> number; // every two- and three-letter code
};

const LanguageTable &languages()
{
    static const LanguageTable table = [] {
        LanguageTable t;
        for (const QStringList &cells : ReadDataTable(data::GuestLanguageTable, data::GuestLanguageTableSize)) {
            // Taken before the appends, so the first row gets 0; reordering or inserting rows
            // renumbers languages.
            const qint32 number = qint32(t.codes.size());
            t.codes.append(cells.value(1));
            t.names.append(cells.value(3));
            t.number.insert(cells.value(1), number);
            if (cells.value(2) != u"-") {
                // Several codes may share a number: a cell "AAA,BBB" adds two keys for the same
                // row.
                for (const QString &code : cells.value(2).split(u','))
                    t.number.insert(code, number);
            }
        }
        return t;
    }();
    return table;
}

} // namespace

qint32 LangCodeToNum(const QString &code)
{
    return languages().number.value(code, UnknownLanguageNum);
}

qint32 GetLangNum(const QString &code)
{
    const qint32 number = LangCodeToNum(code);
    return number == UnknownLanguageNum ? 0 : number;
}

QString LangNumToCode(qint32 number)
{
    const LanguageTable &table = languages();
    // The bounds check also turns negative numbers into the empty text.
    return number >= 0 && number < table.codes.size() ? table.codes.at(number) : QString();
}

QString LangCodeToName(const QString &code)
{
    const qint32 number = LangCodeToNum(code);
    return number == UnknownLanguageNum ? QString() : languages().names.at(number);
}

} // namespace qor
