// What the database editor knows about each column of the interface tables:
// how the grid shows it (a description column widened to its texts, the
// technical columns hidden in the reduced view, a cell button for a column
// that has a value list) and, when the button is pressed, the values the
// column may take for the current row, as items of a value list or as the
// lookup query of the data list.
#pragma once

#include "server/PmsDatabase.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace qor {

class DbsConfModel;

class DbsColumnValues
{
public:
    enum class Picker { Single, Multi, DataList };

    // How the grid shows a column.
    struct Setup
    {
        bool button = false;
        bool hidden = false;     // hidden while the reduced view is on
        bool wrap = false;       // the cell's text wraps
        bool locked = false;     // only the list changes the cell
        int wantedWidth = -1;    // the width its texts need (-1: none); never narrowed
    };

    // The list a pressed button opens.
    struct PickList
    {
        Picker picker = Picker::Single;
        QStringList items;
        int current = -1; // the item made current when it opens
        // The data list: its query, the shown and the key column.
        QString sql;
        QList<SqlParam> params;
        QString displayColumn;
        QString keyColumn;
        QString toolTip; // what the list says about itself
    };

    explicit DbsColumnValues(DbsConfModel &model) : m_model(model) {}

    // textWidth measures a cell's text in the grid's units, of which there
    // are unitsPerTwip in a twip (the margins are given in twips).
    Setup setUp(const QString &column, const std::function<int(const QString &)> &textWidth = {},
                double unitsPerTwip = 1.0) const;
    // The widest width a condition column is given (half the screen).
    void setMaxColumnWidth(int width) { m_maxColumnWidth = width; }
    // The list of the column for the current row; none when the column has
    // no list, or its values could not be read (the reason in lastError()).
    std::optional<PickList> pick(const QString &column);
    QString lastError() const { return m_error; }

    static bool isIdentifierColumn(const QString &column);

    // ---- For the rule sets of the tables ----
    // A text between double quotes, as a list item's text value.
    static QString Quoted(const QString &text);
    // Appends an item unless an equal one is there.
    static void AddItemIfMissing(QStringList &items, const QString &item);
    // The whole number a text reads as, otherwise when it reads as none.
    static qint64 NumberOr(const QString &text, qint64 otherwise);
    // The open interface as the bound value :Icfg.
    QList<SqlParam> interfaceParam() const;
    // A failure that ends a pick without a list.
    struct LookupError
    {
        QString text;
    };
    DbsConfModel &model() { return m_model; }
    // The current row's cell (empty for none); throws when the view has no
    // such column.
    QString cell(const QString &column) const;
    // Writes a cell of the current row as the user would.
    void setCell(const QString &column, const Variant &value);
    // Runs a lookup; throws the reason when the database refuses it.
    SqlResult lookup(const QString &sql, const QList<SqlParam> &params = {});
    // The width a text needs in the grid, with a margin in twips; -1
    // without a measure.
    int widthOf(const QString &text, int marginTwips) const;
    // The extension types of the interface's room rows other than house
    // ones: of the rows for input (output when output) or both ways.
    QStringList extensionTypes(bool output);

private:
    // The rules of one column; false when no rule names it.
    bool rule(const QString &column, bool pickMode, Setup &setup, std::optional<PickList> &list);
    bool languageAndRoomRule(const QString &column, bool pickMode, Setup &setup, std::optional<PickList> &list);
    bool supplementAndAnswerRule(const QString &column, bool pickMode, Setup &setup, std::optional<PickList> &list);
    bool viewDefinitionRule(const QString &column, bool pickMode, Setup &setup, std::optional<PickList> &list);
    // The columns of a view and of the reservation search (view, column, type).
    QList<QStringList> viewColumns(const QString &view);

    DbsConfModel &m_model;
    QString m_error;
    int m_maxColumnWidth = 0;
    std::function<int(const QString &)> m_textWidth;
    double m_unitsPerTwip = 1.0;
};

} // namespace qor
