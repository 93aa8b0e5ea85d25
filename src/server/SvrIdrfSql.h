// The SELECT behind the definable-reference views: the interface's IDRF
// definitions, each a select part with optional WHERE and ORDER BY parts on
// one view, merged into one statement over the main view and the views the
// definitions join.
#pragma once

#include <QList>
#include <QString>

namespace qor {

// One definition: the view it draws on and its condition; on return the
// condition holds its select part alone and the alias is split at its
// first "_".
struct IdrfViewDef
{
    QString ViewName;
    QString Condition;
    QString AliasPrefix;
    QString Alias;
};

class SvrIdrfSql
{
public:
    // The select list, FROM, WHERE and ORDER BY parts without the word
    // SELECT. A definition that is empty, lacks the WHERE part a joined view
    // needs, begins with WHERE or ORDER BY, or holds a statement separator,
    // a comment or a word that defines or changes data raises
    // DataBase_NotFoundFatal with source "GetIdrfSql"; the list may then be
    // partly rewritten.
    static QString GetIdrfSql(QList<IdrfViewDef> &defs, const QString &mainView);

    // Whether a condition is only an expression: no ";", no comment and no
    // word of a statement that defines or changes data or rights, outside
    // quoted texts.
    static bool IsPlainCondition(const QString &condition);
};

} // namespace qor
