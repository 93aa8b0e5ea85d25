// Merging the definable-reference definitions into one SELECT.
#include "server/SvrIdrfSql.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QRegularExpression>
#include <QStringList>

namespace qor {

namespace {

// Builds one SELECT text from a list of definitions in a single pass. Each definition is checked
// by IsPlainCondition, cut into select, WHERE and ORDER BY parts, and added to four growing
// strings that are joined at the end. The pass also rewrites the definitions, so splitAlias must
// run after the cutting, when the alias is the last word left. Broken rules throw the local
// Failure, which GetIdrfSql turns into one RaisedError naming the definition in hand.
struct Failure
{
};

// Cuts the first count characters; a negative count is a definition that
// begins with the part to cut off.
QString leftOf(const QString &text, qsizetype count)
{
    // QString::left returns the whole text for a negative count, so without this test nothing
    // would be cut off.
    if (count < 0)
        throw Failure{};
    return text.left(count);
}

void splitAlias(IdrfViewDef &def)
{
    // "V.A AS X_A_B" gives the alias "X_A_B", split into prefix "X" and alias "A_B". Without an
    // underscore AliasPrefix keeps its old value.
    const qsizetype blank = def.Condition.lastIndexOf(u' ');
    const QString alias = blank < 0 ? def.Condition : def.Condition.mid(blank + 1);
    const qsizetype underscore = alias.indexOf(u'_');
    if (underscore >= 0) {
        def.AliasPrefix = alias.left(underscore);
        def.Alias = alias.mid(underscore + 1);
    } else {
        def.Alias = alias;
    }
}

} // namespace

bool SvrIdrfSql::IsPlainCondition(const QString &condition)
{
    // Quoted texts and quoted names may hold anything.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'|\"[^\"]*\""));
    QString bare = condition;
    // The blank keeps the words on both sides of a quoted text apart. A doubled quote inside a
    // text matches as two adjacent texts. Any quote still left afterwards is unpaired and rejects
    // the condition.
    bare.replace(quoted, QStringLiteral(" "));
    if (bare.contains(u';') || bare.contains(QStringLiteral("--")) || bare.contains(QStringLiteral("/*"))
        || bare.contains(u'\'') || bare.contains(u'"'))
        return false;
    // The underscore counts as a word character, so a column such as UPDATE_DATE passes while a
    // bare UPDATE does not.
    static const QRegularExpression words(
        QStringLiteral("\\b(CREATE|DROP|ALTER|TRUNCATE|INSERT|UPDATE|DELETE|MERGE|UPSERT|GRANT|REVOKE|"
                       "EXEC|EXECUTE|CALL|BEGIN|DECLARE|COMMIT|ROLLBACK|SAVEPOINT|LOCK|ATTACH|DETACH|PRAGMA|COPY|"
                       "VACUUM|INTO)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !words.match(bare).hasMatch();
}

QString SvrIdrfSql::GetIdrfSql(QList<IdrfViewDef> &defs, const QString &mainView)
{
    QString select = mainView + QStringLiteral(".*");
    QString from = QStringLiteral(" FROM ") + mainView;
    QString where;
    QString order;
    IdrfViewDef *current = nullptr;
    try {
        for (IdrfViewDef &def : defs) {
            current = &def;
            // An empty text would pass IsPlainCondition, so it needs its own test.
            if (def.Condition.isEmpty() || !IsPlainCondition(def.Condition))
                throw Failure{};
            if (def.ViewName == mainView) {
                // ORDER BY is cut off before WHERE is looked for, otherwise the sort would end up
                // inside the WHERE text. Starting at p - 1 keeps the separator before the first
                // ORDER BY; later ones add only their columns after a comma.
                qsizetype p = def.Condition.toUpper().indexOf(QStringLiteral("ORDER BY "));
                if (p >= 0) {
                    if (p == 0)
                        throw Failure{};
                    order = order.isEmpty() ? def.Condition.mid(p - 1)
                                            : order + QLatin1Char(',') + def.Condition.mid(p + 8);
                    def.Condition = leftOf(def.Condition, p - 1);
                }
                const qsizetype w = def.Condition.toUpper().indexOf(QStringLiteral("WHERE "));
                if (w >= 0) {
                    if (w == 0)
                        throw Failure{};
                    where = where.isEmpty() ? QLatin1Char(' ') + def.Condition.mid(w)
                                            : where + QStringLiteral(" AND") + def.Condition.mid(w + 5);
                    def.Condition = leftOf(def.Condition, w - 1);
                }
                select += QStringLiteral(", ") + def.Condition;
            } else {
                // A view shared by several definitions is listed in FROM once.
                if (!from.contains(QLatin1Char(' ') + def.ViewName + QLatin1Char(','))
                    && !from.contains(QStringLiteral(", ") + def.ViewName))
                    from += QStringLiteral(", ") + def.ViewName;
                const qsizetype w = def.Condition.toUpper().indexOf(QStringLiteral("WHERE "));
                if (w < 0)
                    throw Failure{};
                where = where.isEmpty() ? QLatin1Char(' ') + def.Condition.mid(w)
                                        : where + QStringLiteral(" AND") + def.Condition.mid(w + 5);
                // The sort part is still at the end of the merged WHERE text here. Earlier passes
                // have already moved theirs out, so the one found belongs to this definition.
                const QString upper = where.toUpper();
                const qsizetype p = upper.indexOf(QStringLiteral("ORDER BY "));
                const qsizetype q = upper.indexOf(QStringLiteral("ORDER BY"));
                if (p >= 0 && order.isEmpty()) {
                    order = where.mid(p - 1);
                    where = leftOf(where, p - 1);
                } else if (q >= 0) {
                    order = order + QLatin1Char(',') + where.mid(q + 8);
                    where = leftOf(where, q - 1);
                }
                QString part = def.Condition.left(w);
                part.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                while (part.endsWith(u' '))
                    part.chop(1);
                // "W.D AS Y_D WHERE W.E=V.E" leaves "W.D AS Y_D". A definition with nothing before
                // WHERE adds its view and condition but no column.
                def.Condition = part;
                if (!part.isEmpty())
                    select += QStringLiteral(", ") + part;
            }
            splitAlias(def);
        }
    } catch (const Failure &) {
        throw RaisedError(DataBase_NotFoundFatal, QStringLiteral("GetIdrfSql"),
                          QStringLiteral("Can't build IdrfSql for \"%1\"").arg(current ? current->Condition : QString()));
    }
    // Main view V with "V.A AS X_A WHERE V.B=1 ORDER BY V.C" gives "V.*, V.A AS X_A FROM V WHERE
    // V.B=1 ORDER BY V.C"; an empty list gives "V.* FROM V".
    return select + from + where + order;
}

} // namespace qor
