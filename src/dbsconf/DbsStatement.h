// One statement of the editor's own writes with its bound values, and the
// text shown to the user when the database refuses it (the values set in as
// literals, for reading only: the statement itself always runs bound).
#pragma once

#include "server/PmsDatabase.h"

namespace qor {

struct DbsStatement
{
    QString sql;
    QList<SqlParam> params;

    // The statement with every :Name replaced by its value as a literal.
    QString shown() const;
};

// A number typed into a dialog as the value to bind: whole numbers as
// integers, others as reals; empty when the text reads as no number.
Variant DbsNumberValue(const QString &text);

// The warning boxes of the editor's commands (title "Qor5" unless given).
enum DbsBoxButtons { DbsBoxOk = 0, DbsBoxOkCancel = 1, DbsBoxYesNo = 4 };
int DbsWarn(const QString &text, int buttons = DbsBoxOk, const QString &title = QStringLiteral("Qor5"));

} // namespace qor
