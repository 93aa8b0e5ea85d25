// The cell of the editor's grid that a picker edits: the named column of the
// current row. Handing it back runs the editor's column rules as a picker
// calls them (a failing rule drops the change and is shown), then writes a
// changed row and re-reads the view keeping the row.
#pragma once

#include "dbsconf/DbsPickCell.h"

namespace qor {

class DbsConfModel;

class DbsGridPickCell : public DbsPickCell
{
public:
    // openList: the check-box list edits the column (its rules know it).
    DbsGridPickCell(DbsConfModel &model, const QString &column, bool openList = false);

    QString column() const override { return m_column; }
    using DbsPickCell::setValue;
    using DbsPickCell::value;
    QString value(const QString &column) const override;
    void setValue(const QString &column, const QString &text) override;
    void applyRules() override;
    void refreshIfChanged() override;

    // The generated description of a posting code for the view open in the
    // grid: "[", at most 28 characters of its long description, "]", with
    // "Default - " in front in the plain department-code view; "" when the
    // description could not be read.
    static QString idcoAutoDescription(DbsConfModel &model, const QString &code);

private:
    DbsConfModel &m_model;
    QString m_column;
    bool m_openList;
};

} // namespace qor
