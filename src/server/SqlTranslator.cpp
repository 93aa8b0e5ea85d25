// The dialect translator: tokenizer, parenthesis tree and the rewrites of
// each SELECT scope.
#include "server/SqlTranslator.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace qor {

// Turns a statement of the PMS dialect into one for SQLite or PostgreSQL, with its bind names in
// the order of their question marks. translate() cuts the text into tokens, nests them by
// parentheses, unwraps a BEGIN block, lets the Rewriter change the tree and writes it out again.
// Since a parenthesis is one node, a search for a keyword sees only its own level and never a
// subquery. The Rewriter works from the innermost parentheses outwards, so an outer rewrite copies
// parts that are already translated. Forms it refuses, such as an outer join it cannot place, end
// in a SqlTranslateError.
SqlTranslateError::SqlTranslateError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// The tokenizer gives every kind but Group, which only buildTree and the rewrites make. String and
// QuotedIdent keep their quotes in the text, while Bind holds the name without its colon.
enum class Kind {
    Space,
    Word,
    QuotedIdent,
    String,
    Number,
    Bind,
    OuterMark,
    Punct,
    Group,
};

// A Group carries no text, since serialize writes its parentheses; for the other kinds children
// stays empty.
struct Node
{
    Kind kind = Kind::Space;
    QString text;
    std::vector<Node> children;  // Group: what stands between "(" and ")"
};

using Seq = std::vector<Node>;

// Names PostgreSQL reserves that the PMS dialect lets a column have; they
// are written quoted there.
const QSet<QString> PgReservedNames
    = {QStringLiteral("WINDOW"),    QStringLiteral("OFFSET"),   QStringLiteral("LIMIT"),   QStringLiteral("ANALYSE"),
       QStringLiteral("ANALYZE"),   QStringLiteral("BOTH"),     QStringLiteral("DO"),      QStringLiteral("FETCH"),
       QStringLiteral("ILIKE"),     QStringLiteral("LATERAL"),  QStringLiteral("LEADING"), QStringLiteral("PLACING"),
       QStringLiteral("RETURNING"), QStringLiteral("TRAILING"), QStringLiteral("VARIADIC")};

// Digits, $ and # count only inside a word; tokenize starts one at a letter or an underscore.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Cuts the text into tokens; comments become blanks.
Seq tokenize(const QString &sql)
{
    Seq tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto add = [&tokens](Kind kind, const QString &text) { tokens.push_back(Node{kind, text, {}}); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql.at(j).isSpace())
                ++j;
            add(Kind::Space, sql.mid(i, j - i));
            i = j;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // The line end is consumed with the comment and replaced by a new one, so that the
            // tokens on both sides stay apart. A comment on the last line runs to the end of the
            // text.
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            add(Kind::Space, QStringLiteral("\n"));
            i = j < n ? j + 1 : n;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0)
                throw SqlTranslateError(QStringLiteral("Unterminated comment"));
            add(Kind::Space, QStringLiteral(" "));
            i = j + 2;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    throw SqlTranslateError(QStringLiteral("Unterminated quoted text"));
                // A doubled quote belongs to the text: 'it''s' is one token, and its quotes are
                // kept as written, so it goes out again without any escaping.
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            add(c == u'\'' ? Kind::String : Kind::QuotedIdent, sql.mid(i, j + 1 - i));
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < n && (sql.at(j).isDigit() || sql.at(j) == u'.'))
                ++j;
            // The exponent joins the number only when a digit follows, with or without a sign: 1e5
            // and 1e-5 are one token each, while the letter of a bare 1e starts a word.
            if (j < n && (sql.at(j) == u'e' || sql.at(j) == u'E') && j + 1 < n
                && (sql.at(j + 1).isDigit() || ((sql.at(j + 1) == u'+' || sql.at(j + 1) == u'-') && j + 2 < n
                                                && sql.at(j + 2).isDigit()))) {
                j += 2;
                while (j < n && sql.at(j).isDigit())
                    ++j;
            }
            add(Kind::Number, sql.mid(i, j - i));
            i = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            add(Kind::Word, sql.mid(i, j - i));
            i = j;
        } else if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            // Only a letter or underscore after the colon makes a bind, so :: and := fall through
            // to the pairs below.
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            add(Kind::Bind, sql.mid(i + 1, j - i - 1));
            i = j;
        } else if (sql.mid(i, 3) == QStringLiteral("(+)")) {
            // The marker must be one token, or buildTree would make a group with a plus in it.
            // Only the spelling without blanks is taken this way.
            add(Kind::OuterMark, QStringLiteral("(+)"));
            i += 3;
        } else {
            // These operators stay whole, so that later tests such as the one for <= in
            // rownumLimit compare a single token.
            static const QStringList pairs = {QStringLiteral("||"), QStringLiteral("<>"), QStringLiteral("!="),
                                              QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("::"),
                                              QStringLiteral(":=")};
            const QString two = sql.mid(i, 2);
            if (pairs.contains(two)) {
                add(Kind::Punct, two);
                i += 2;
            } else {
                add(Kind::Punct, QString(c));
                ++i;
            }
        }
    }
    return tokens;
}

// Nests the tokens between parentheses into groups.
Seq buildTree(const Seq &tokens)
{
    // The bottom sequence is the top level, and each opening parenthesis puts one more on the
    // stack. For A(B(C)) it grows to three; the group of C then joins the sequence of B, and that
    // group joins the top level.
    std::vector<Seq> stack(1);
    for (const Node &token : tokens) {
        if (token.kind == Kind::Punct && token.text == u'(') {
            stack.emplace_back();
        } else if (token.kind == Kind::Punct && token.text == u')') {
            // The top level itself may not be closed: a closing parenthesis too many is refused
            // here, one too few after the loop.
            if (stack.size() < 2)
                throw SqlTranslateError(QStringLiteral("Unbalanced parentheses"));
            Node group{Kind::Group, QString(), std::move(stack.back())};
            stack.pop_back();
            stack.back().push_back(std::move(group));
        } else {
            stack.back().push_back(token);
        }
    }
    if (stack.size() != 1)
        throw SqlTranslateError(QStringLiteral("Unbalanced parentheses"));
    return std::move(stack.front());
}

// The text may also be a whole fragment with blanks, such as " IS NULL" or "* 1.0 /". It is
// written out as it stands, and the keyword tests do not see into it.
Node word(const QString &text)
{
    return Node{Kind::Word, text, {}};
}

Node space()
{
    return Node{Kind::Space, QStringLiteral(" "), {}};
}

// The whole text must match, without regard to case. A fragment with a blank in it, such as " OR
// ", is therefore not taken for the keyword.
bool isWord(const Node &node, const char *text)
{
    return node.kind == Kind::Word && node.text.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Node &node, const char *text)
{
    return node.kind == Kind::Punct && node.text == QLatin1String(text);
}

// The next index at or after i that is not a blank; end when there is none.
size_t skipSpace(const Seq &seq, size_t i, size_t end)
{
    while (i < end && seq[i].kind == Kind::Space)
        ++i;
    return i;
}

// Each bind becomes a question mark and its name is appended at the same moment, so names and
// marks agree in number and order. A bind that a rewrite has copied is listed once for each copy.
void serialize(const Seq &seq, QString &out, QStringList &binds)
{
    for (const Node &node : seq) {
        switch (node.kind) {
        case Kind::Group:
            out += u'(';
            serialize(node.children, out, binds);
            out += u')';
            break;
        case Kind::Bind:
            out += u'?';
            binds.append(node.text);
            break;
        default:
            out += node.text;
        }
    }
}

// The node range without blanks at either end.
Seq trimmed(const Seq &seq, size_t begin, size_t end)
{
    while (begin < end && seq[begin].kind == Kind::Space)
        ++begin;
    while (end > begin && seq[end - 1].kind == Kind::Space)
        --end;
    return Seq(seq.begin() + qsizetype(begin), seq.begin() + qsizetype(end));
}

// Splits a sequence at its top-level commas.
std::vector<Seq> splitCommas(const Seq &seq, size_t begin, size_t end)
{
    // Commas inside parentheses are hidden in their group. There is at least one part even for an
    // empty range, so an empty argument list counts as one empty argument.
    std::vector<Seq> parts;
    size_t start = begin;
    for (size_t i = begin; i < end; ++i) {
        if (isPunct(seq[i], ",")) {
            parts.push_back(trimmed(seq, start, i));
            start = i + 1;
        }
    }
    parts.push_back(trimmed(seq, start, end));
    return parts;
}

void append(Seq &out, const Seq &part)
{
    out.insert(out.end(), part.begin(), part.end());
}

void appendText(Seq &out, const QString &text)
{
    out.push_back(word(text));
}

// A signed number such as -1 is two tokens and so no literal here; decodeToCase then takes its
// general form, which is longer but means the same.
bool isLiteral(const Seq &part)
{
    return part.size() == 1 && (part[0].kind == Kind::String || part[0].kind == Kind::Number);
}

bool isNullWord(const Seq &part)
{
    return part.size() == 1 && isWord(part[0], "NULL");
}

// Keeps an operand of several tokens together when an operator is put beside it.
Seq grouped(const Seq &part)
{
    return Seq{Node{Kind::Group, QString(), part}};
}

// DECODE(e, s1, r1, ..., [default]) as a CASE in which a NULL search value
// matches a NULL expression.
Seq decodeToCase(const std::vector<Seq> &args)
{
    if (args.size() < 3)
        throw SqlTranslateError(QStringLiteral("DECODE needs at least three arguments"));
    // The expression is repeated in every WHEN, so anything longer than one token gets
    // parentheses: A + 1 is compared as (A + 1) = 5.
    const Seq expr = args[0].size() == 1 ? args[0] : grouped(args[0]);
    Seq out;
    appendText(out, QStringLiteral("CASE"));
    size_t i = 1;
    // Takes search and result in pairs; an argument left over is the default. DECODE(A, 1, 'x',
    // 'y') has four arguments, so the loop ends with i at 3 and 'y' becomes the ELSE. With five
    // arguments there is no ELSE, and the CASE gives NULL when nothing matches.
    for (; i + 1 < args.size(); i += 2) {
        const Seq &search = args[i];
        appendText(out, QStringLiteral(" WHEN "));
        if (isNullWord(search)) {
            append(out, expr);
            appendText(out, QStringLiteral(" IS NULL"));
        } else if (isLiteral(search)) {
            append(out, expr);
            appendText(out, QStringLiteral(" = "));
            append(out, search);
        } else {
            // The search value may itself be NULL at run time, and NULL = NULL is not true, so the
            // second half tests both sides for NULL. For a column B the condition reads (A = (B)
            // OR A IS NULL AND (B) IS NULL).
            const Seq s = grouped(search);
            Seq cond = expr;
            appendText(cond, QStringLiteral(" = "));
            append(cond, s);
            appendText(cond, QStringLiteral(" OR "));
            append(cond, expr);
            appendText(cond, QStringLiteral(" IS NULL AND "));
            append(cond, s);
            appendText(cond, QStringLiteral(" IS NULL"));
            append(out, grouped(cond));
        }
        appendText(out, QStringLiteral(" THEN "));
        append(out, args[i + 1]);
    }
    if (i < args.size()) {
        appendText(out, QStringLiteral(" ELSE "));
        append(out, args[i]);
    }
    appendText(out, QStringLiteral(" END"));
    return out;
}

bool startsScope(const Seq &seq)
{
    // A blank before the keyword is allowed, an opening parenthesis is not, as that would be a
    // Group.
    const size_t i = skipSpace(seq, 0, seq.size());
    return i < seq.size() && (isWord(seq[i], "SELECT") || isWord(seq[i], "WITH"));
}

// Holds the lookup by reference, so the caller's lookup has to outlive it. m_orAtTop carries a
// result from splitConjuncts to rewriteScope and is valid only for the WHERE split last.
class Rewriter
{
public:
    Rewriter(SqlBackend backend, const SqlTranslator::ColumnLookup &lookup) : m_backend(backend), m_lookup(lookup) {}

    // Children go first, so the arguments of a DECODE and the subqueries of a condition are
    // finished before the level above copies or moves them. Terms come before scopes because
    // rewriteScopes looks for EXCEPT, which rewriteTerms makes out of MINUS.
    void rewrite(Seq &seq)
    {
        for (Node &node : seq) {
            if (node.kind == Kind::Group)
                rewrite(node.children);
        }
        rewriteTerms(seq);
        rewriteScopes(seq);
    }

private:
    // One comma-separated entry of a FROM list. joinConds collects the conditions whose outer-join
    // markers named this entry; optional is set with the first of them and turns the entry into a
    // LEFT JOIN.
    struct FromItem
    {
        Seq nodes;
        QString table;  // upper-case; empty for a subquery
        QString alias;  // upper-case; empty when none
        std::vector<Seq> joinConds;
        bool optional = false;
    };

    void rewriteTerms(Seq &seq)
    {
        for (size_t i = 0; i < seq.size(); ++i) {
            Node &node = seq[i];
            if (node.kind == Kind::String && node.text == QStringLiteral("''")) {
                node = word(QStringLiteral("NULL"));
                continue;
            }
            if (node.kind == Kind::QuotedIdent && m_backend == SqlBackend::Postgres) {
                // The dialect folds plain names to upper case, so a quoted
                // upper-case name is the plain name; PostgreSQL folds plain
                // names the other way.
                static const QRegularExpression folded(QStringLiteral("^\"[A-Z][A-Z0-9_$#]*\"$"));
                // Only a name wholly in upper case loses its quotes or is folded; one with a small
                // letter in it is left quoted as it was.
                if (folded.match(node.text).hasMatch()) {
                    const QString name = node.text.mid(1, node.text.size() - 2);
                    // A name PostgreSQL reserves stays quoted, in its folding.
                    node = PgReservedNames.contains(name) ? Node{Kind::QuotedIdent, u'"' + name.toLower() + u'"', {}}
                                                          : word(name);
                }
                continue;
            }
            // With the factor, 7 / 2 becomes 7 * 1.0 / 2 and gives 3.5, where a division of two
            // integers gives 3 on both databases.
            if (isPunct(node, "/")) {
                // The dialect divides whole numbers without cutting the fraction.
                node = word(QStringLiteral("* 1.0 /"));
                continue;
            }
            if (node.kind != Kind::Word)
                continue;
            // A word after a dot is a column or a member of something else, so T.NVL is not taken
            // for the function. The next node that is not blank decides whether the word is
            // called.
            const bool afterDot = i > 0 && isPunct(seq[i - 1], ".");
            const size_t next = skipSpace(seq, i + 1, seq.size());
            const bool call = next < seq.size() && seq[next].kind == Kind::Group;
            if (isWord(node, "SYSDATE") && !call && !afterDot) {
                node.text = QStringLiteral("SYSDATE()");
            } else if (isWord(node, "MINUS") && !call) {
                node.text = QStringLiteral("EXCEPT");
            } else if (call && !afterDot && isWord(node, "NVL")) {
                node.text = QStringLiteral("COALESCE");
            } else if (call && !afterDot && isWord(node, "NVL2")) {
                // The arguments were rewritten with the children, so they can be copied as they
                // are; the first is tested and not repeated in the results.
                const std::vector<Seq> args = splitCommas(seq[next].children, 0, seq[next].children.size());
                if (args.size() != 3)
                    throw SqlTranslateError(QStringLiteral("NVL2 needs three arguments"));
                Seq out;
                appendText(out, QStringLiteral("CASE WHEN "));
                append(out, args[0].size() == 1 ? args[0] : grouped(args[0]));
                appendText(out, QStringLiteral(" IS NOT NULL THEN "));
                append(out, args[1]);
                appendText(out, QStringLiteral(" ELSE "));
                append(out, args[2]);
                appendText(out, QStringLiteral(" END"));
                splice(seq, i, next + 1, out);
            } else if (call && !afterDot && isWord(node, "DECODE")) {
                const Seq out = decodeToCase(splitCommas(seq[next].children, 0, seq[next].children.size()));
                // The loop goes on through the inserted nodes, which have been rewritten before.
                // The fragments do not match again: a division, for example, is now a Word and no
                // longer a Punct.
                splice(seq, i, next + 1, out);
            } else if (m_backend == SqlBackend::Sqlite && !afterDot && i + 2 < seq.size() && isPunct(seq[i + 1], ".")
                       && seq[i + 2].kind == Kind::Word && skipSpace(seq, i + 3, seq.size()) < seq.size()
                       && seq[skipSpace(seq, i + 3, seq.size())].kind == Kind::Group) {
                // A packaged procedure: one function name on SQLite.
                node.text += u'_' + seq[i + 2].text;
                // Takes out the dot and the second name, now part of the first: ZPKG.RUN(1)
                // becomes ZPKG_RUN(1).
                seq.erase(seq.begin() + qsizetype(i) + 1, seq.begin() + qsizetype(i) + 3);
            }
        }
    }

    // Replaces the nodes from begin up to but not including end. The replacement must be a
    // sequence of its own, since the erase moves the nodes of seq before the insert reads it.
    static void splice(Seq &seq, size_t begin, size_t end, const Seq &with)
    {
        seq.erase(seq.begin() + qsizetype(begin), seq.begin() + qsizetype(end));
        seq.insert(seq.begin() + qsizetype(begin), with.begin(), with.end());
    }

    // Finds the branches of a set operation and rewrites each by itself, as each has its own FROM,
    // WHERE and row limit. What stands before the SELECT, such as an INSERT INTO, stays outside
    // the scope.
    void rewriteScopes(Seq &seq)
    {
        std::vector<std::pair<size_t, size_t>> scopes;
        // The size of seq stands for no open scope; a set operator closes the scope and the next
        // SELECT opens another.
        size_t start = seq.size();
        for (size_t i = 0; i < seq.size(); ++i) {
            const Node &node = seq[i];
            if (isWord(node, "SELECT") && start == seq.size()) {
                start = i;
            } else if (isWord(node, "UNION") || isWord(node, "INTERSECT") || isWord(node, "EXCEPT")) {
                if (start != seq.size())
                    scopes.emplace_back(start, i);
                start = seq.size();
            }
        }
        if (start != seq.size()) {
            // Closing blanks and semicolons stay outside, so that a LIMIT added at the scope's end
            // comes before them.
            size_t end = seq.size();
            while (end > start && (seq[end - 1].kind == Kind::Space || isPunct(seq[end - 1], ";")))
                --end;
            scopes.emplace_back(start, end);
        }
        // Goes from the last scope to the first, because a rewrite changes the number of nodes and
        // would shift the ranges after it.
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            rewriteScope(seq, it->first, it->second);
    }

    // The index of the first top-level clause word at or after from, else end.
    static size_t nextClause(const Seq &seq, size_t from, size_t end)
    {
        for (size_t i = from; i < end; ++i) {
            const Node &n = seq[i];
            if (isWord(n, "FROM") || isWord(n, "WHERE") || isWord(n, "GROUP") || isWord(n, "HAVING")
                || isWord(n, "ORDER") || isWord(n, "CONNECT") || isWord(n, "LIMIT"))
                return i;
        }
        return end;
    }

    static size_t findWord(const Seq &seq, const char *text, size_t from, size_t end)
    {
        for (size_t i = from; i < end; ++i) {
            if (isWord(seq[i], text))
                return i;
        }
        return end;
    }

    // Takes FROM and WHERE apart and writes them anew, with outer-join markers as LEFT JOINs and
    // ROWNUM conditions as a LIMIT. The select list and the clauses after WHERE keep their nodes,
    // apart from the null order on SQLite.
    void rewriteScope(Seq &seq, size_t begin, size_t end)
    {
        // Comes before the positions below are taken, since it inserts nodes, and before the early
        // returns, since a plain query needs the null order too. PostgreSQL already sorts NULL as
        // the highest value.
        if (m_backend == SqlBackend::Sqlite)
            end = orderNulls(seq, begin, end);

        const size_t fromAt = findWord(seq, "FROM", begin + 1, end);
        if (fromAt == end)
            return;
        const size_t fromEnd = nextClause(seq, fromAt + 1, end);
        // The value end means that the scope has no WHERE.
        size_t whereAt = end;
        size_t whereEnd = end;
        if (fromEnd < end && isWord(seq[fromEnd], "WHERE")) {
            whereAt = fromEnd;
            whereEnd = nextClause(seq, whereAt + 1, end);
        }

        std::vector<FromItem> items;
        bool ansiJoins = false;
        for (Seq &part : splitCommas(seq, fromAt + 1, fromEnd)) {
            FromItem item;
            item.nodes = part;
            std::vector<const Node *> plain;
            for (const Node &n : part) {
                if (isWord(n, "JOIN"))
                    ansiJoins = true;
                if (n.kind != Kind::Space)
                    plain.push_back(&n);
            }
            if (!plain.empty() && plain[0]->kind == Kind::Word) {
                item.table = plain[0]->text.toUpper();
                // Steps over qualifiers, so the last name counts as the table: for S.ZFAC F the
                // table is ZFAC and the alias F, with or without AS.
                size_t k = 1;
                while (k + 1 < plain.size() && isPunct(*plain[k], ".")) {
                    item.table = plain[k + 1]->text.toUpper();
                    k += 2;
                }
                if (k < plain.size() && isWord(*plain[k], "AS"))
                    ++k;
                if (k < plain.size() && plain[k]->kind == Kind::Word)
                    item.alias = plain[k]->text.toUpper();
            } else if (!plain.empty() && plain.back()->kind == Kind::Word) {
                item.alias = plain.back()->text.toUpper();
            }
            items.push_back(std::move(item));
        }

        // DUAL is a table of one row that neither database has; a SELECT without FROM gives that
        // one row.
        const bool dual = items.size() == 1 && items[0].table == QStringLiteral("DUAL") && items[0].alias.isEmpty();

        std::vector<Seq> keptConds;
        std::optional<qint64> limit;
        bool joinsFound = false;
        if (whereAt < end) {
            std::vector<Seq> conds = splitConjuncts(seq, whereAt + 1, whereEnd);
            for (Seq &cond : conds) {
                // Several limits are joined by AND, so the smallest holds: ROWNUM <= 10 AND ROWNUM
                // < 5 gives 4.
                if (std::optional<qint64> n = rownumLimit(cond)) {
                    limit = limit ? std::min(*limit, *n) : *n;
                    continue;
                }
                std::optional<size_t> owner;
                if (takeMarks(cond, items, owner)) {
                    // Under an OR the condition cannot be split, and next to written JOINs the
                    // entry is no single table, so neither can be turned into an ON condition.
                    if (ansiJoins || m_orAtTop)
                        throw SqlTranslateError(QStringLiteral("Outer-join marker in a condition that cannot be "
                                                               "moved into a join"));
                    // A marked condition has to go to the ON even when it compares with a
                    // constant. Left in WHERE, it would drop the very rows for which the optional
                    // table has no match.
                    items[*owner].optional = true;
                    items[*owner].joinConds.push_back(cond);
                    joinsFound = true;
                    continue;
                }
                keptConds.push_back(cond);
            }
        }
        // Nothing to change: the scope keeps its own text, including a FROM list with commas.
        if (!joinsFound && !limit && !dual)
            return;

        Seq out;
        if (!dual) {
            appendText(out, QStringLiteral("FROM "));
            bool first = true;
            for (const FromItem &item : items) {
                if (item.optional)
                    continue;
                // JOIN binds tighter than a comma, so after "A, B LEFT JOIN C" the ON could not
                // name A. With CROSS JOIN, all the required tables stand to the left of the LEFT
                // JOINs.
                if (!first)
                    appendText(out, QStringLiteral(" CROSS JOIN "));
                append(out, item.nodes);
                first = false;
            }
            if (first)
                throw SqlTranslateError(QStringLiteral("Every table of the FROM list is outer-joined"));
            // The optional entries follow in the order of the FROM list, each with all its
            // conditions in one ON.
            for (const FromItem &item : items) {
                if (!item.optional)
                    continue;
                appendText(out, QStringLiteral(" LEFT JOIN "));
                append(out, item.nodes);
                appendText(out, QStringLiteral(" ON "));
                for (size_t k = 0; k < item.joinConds.size(); ++k) {
                    if (k > 0)
                        appendText(out, QStringLiteral(" AND "));
                    append(out, item.joinConds[k]);
                }
            }
        }
        if (whereAt < end && !keptConds.empty()) {
            appendText(out, out.empty() ? QStringLiteral("WHERE ") : QStringLiteral(" WHERE "));
            // No parentheses are needed around the parts: a WHERE with an OR at its top level was
            // kept as one part and stands alone.
            for (size_t k = 0; k < keptConds.size(); ++k) {
                if (k > 0)
                    appendText(out, QStringLiteral(" AND "));
                append(out, keptConds[k]);
            }
        }
        // The new text covers FROM and, where there is one, WHERE; the parts were trimmed, so the
        // blank before the next clause is gone.
        const size_t replaceEnd = whereAt < end ? whereEnd : fromEnd;
        // A blank also when the scope ends where the statement goes on (a
        // UNION after an outer-joined branch).
        if (replaceEnd < seq.size() && !out.empty())
            out.push_back(space());
        size_t replaceBegin = fromAt;
        if (out.empty()) {
            // Nothing is left of FROM and WHERE: drop the blank before them too.
            while (replaceBegin > begin && seq[replaceBegin - 1].kind == Kind::Space)
                --replaceBegin;
            if (replaceEnd < end)
                out.push_back(space());
        }
        // The end of the scope after the exchange: with end at 20 and nodes 6 to 14 replaced by 5
        // others, it is 20 - 8 + 5 = 17. The LIMIT goes there, after an ORDER BY.
        size_t scopeEnd = end - (replaceEnd - replaceBegin) + out.size();
        splice(seq, replaceBegin, replaceEnd, out);
        if (limit) {
            // ROWNUM < 0 works out to -1, which SQLite reads as no limit and PostgreSQL refuses;
            // as 0 it gives no rows.
            const Seq tail = {word(QStringLiteral(" LIMIT ") + QString::number(std::max<qint64>(*limit, 0)))};
            seq.insert(seq.begin() + qsizetype(scopeEnd), tail.begin(), tail.end());
        }
    }

    // Cuts a condition at its top-level ANDs, except the one that belongs to a BETWEEN: A BETWEEN
    // 1 AND 5 AND B = 2 gives two parts. It also sets m_orAtTop, which rewriteScope reads while it
    // goes through the parts.
    std::vector<Seq> splitConjuncts(const Seq &seq, size_t begin, size_t end)
    {
        m_orAtTop = false;
        std::vector<Seq> parts;
        size_t start = begin;
        bool between = false;
        for (size_t i = begin; i < end; ++i) {
            if (isWord(seq[i], "BETWEEN")) {
                between = true;
            } else if (isWord(seq[i], "OR")) {
                m_orAtTop = true;
            } else if (isWord(seq[i], "AND")) {
                if (between) {
                    between = false;
                    continue;
                }
                parts.push_back(trimmed(seq, start, i));
                start = i + 1;
            }
        }
        parts.push_back(trimmed(seq, start, end));
        if (m_orAtTop) {
            // AND binds tighter than OR: keep the whole condition as one.
            return {trimmed(seq, begin, end)};
        }
        return parts;
    }

    // Knows only ROWNUM on the left and a number on the right: <= 10 gives 10, < 10 gives 9, = 1
    // gives 1. For another form it returns nothing, and the condition is treated like any other.
    static std::optional<qint64> rownumLimit(const Seq &cond)
    {
        std::vector<const Node *> plain;
        for (const Node &n : cond) {
            if (n.kind != Kind::Space)
                plain.push_back(&n);
        }
        if (plain.size() != 3 || !isWord(*plain[0], "ROWNUM") || plain[2]->kind != Kind::Number)
            return std::nullopt;
        const qint64 n = plain[2]->text.toLongLong();
        if (isPunct(*plain[1], "=") && n == 1)
            return 1;
        if (isPunct(*plain[1], "<="))
            return n;
        if (isPunct(*plain[1], "<"))
            return n - 1;
        return std::nullopt;
    }

    // Removes the outer-join markers of a condition (outside its subqueries)
    // and names the FROM item they belong to.
    bool takeMarks(Seq &cond, const std::vector<FromItem> &items, std::optional<size_t> &owner)
    {
        bool found = false;
        for (size_t i = 0; i < cond.size(); ++i) {
            Node &node = cond[i];
            // A subquery is passed over because it was rewritten earlier as a scope with its own
            // FROM list.
            if (node.kind == Kind::Group && !startsScope(node.children)) {
                // The call stands before the ||, or it would be skipped once a marker was found
                // and the markers of later groups would remain.
                found = takeMarks(node.children, items, owner) || found;
                continue;
            }
            if (node.kind != Kind::OuterMark)
                continue;
            // The marker follows its column, perhaps after blanks. In F.ID (+) the column is ID
            // and the qualifier, two nodes further back, is F.
            size_t k = i;
            while (k > 0 && cond[k - 1].kind == Kind::Space)
                --k;
            if (k == 0 || cond[k - 1].kind != Kind::Word)
                throw SqlTranslateError(QStringLiteral("Outer-join marker without a column"));
            const QString column = cond[k - 1].text.toUpper();
            QString qualifier;
            if (k >= 3 && isPunct(cond[k - 2], ".") && cond[k - 3].kind == Kind::Word)
                qualifier = cond[k - 3].text.toUpper();
            const size_t at = resolve(items, qualifier, column);
            // One condition can go to the ON of one table only; owner is shared with the nested
            // calls, so this holds across groups too.
            if (owner && *owner != at)
                throw SqlTranslateError(QStringLiteral("Outer-join markers of two tables in one condition"));
            owner = at;
            cond.erase(cond.begin() + qsizetype(i));
            // Steps back because the erase moved the next node to this index. It cannot go below
            // zero, as a column stands before the marker.
            --i;
            found = true;
        }
        return found;
    }

    size_t resolve(const std::vector<FromItem> &items, const QString &qualifier, const QString &column) const
    {
        if (!qualifier.isEmpty()) {
            // An alias hides the table's name, so the name counts only for an entry without an
            // alias.
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i].alias == qualifier || (items[i].alias.isEmpty() && items[i].table == qualifier))
                    return i;
            }
            throw SqlTranslateError(QStringLiteral("Unknown table ") + qualifier + QStringLiteral(" of an outer join"));
        }
        std::vector<size_t> owners;
        // Without a qualifier, the lookup is asked first, if there is one. The name's prefix is
        // tried only when the lookup finds no table, not when it finds several.
        if (m_lookup) {
            for (size_t i = 0; i < items.size(); ++i) {
                if (!items[i].table.isEmpty() && m_lookup(items[i].table, column))
                    owners.push_back(i);
            }
        }
        if (owners.empty()) {
            // The PMS names a column after its table: ZFAC_ZFAN_ID is ZFAC's.
            const QString prefix = column.section(u'_', 0, 0);
            for (size_t i = 0; i < items.size(); ++i) {
                if (items[i].table == prefix)
                    owners.push_back(i);
            }
        }
        // Both none and several are refused, since a wrong guess would silently change which rows
        // come back.
        if (owners.size() != 1)
            throw SqlTranslateError(QStringLiteral("Cannot tell the table of the outer-joined column ") + column);
        return owners.front();
    }

    // Gives every ORDER BY item of the scope the dialect's null order; returns
    // the new end of the scope.
    size_t orderNulls(Seq &seq, size_t begin, size_t end)
    {
        size_t orderAt = begin;
        for (;; ++orderAt) {
            orderAt = findWord(seq, "ORDER", orderAt, end);
            if (orderAt == end)
                return end;
            // An ORDER without a BY after it is no clause, and the search goes on behind it.
            const size_t by = skipSpace(seq, orderAt + 1, end);
            if (by < end && isWord(seq[by], "BY")) {
                orderAt = by;
                break;
            }
        }
        size_t listEnd = findWord(seq, "LIMIT", orderAt + 1, end);
        std::vector<size_t> itemEnds;
        // Notes for each item the index behind its last node that is not blank. The test for
        // listEnd comes first, so the node at listEnd, which may not exist, is not read.
        for (size_t i = orderAt + 1; i <= listEnd; ++i) {
            if (i == listEnd || isPunct(seq[i], ",")) {
                size_t last = i;
                while (last > orderAt + 1 && seq[last - 1].kind == Kind::Space)
                    --last;
                itemEnds.push_back(last);
            }
        }
        // Works from the last item backwards, so that an insert does not shift the ends still to
        // come.
        for (auto it = itemEnds.rbegin(); it != itemEnds.rend(); ++it) {
            const size_t last = *it;
            bool hasNulls = false;
            size_t k = last;
            while (k > orderAt + 1 && !isPunct(seq[k - 1], ",")) {
                if (isWord(seq[k - 1], "NULLS"))
                    hasNulls = true;
                --k;
            }
            // An item that states its own null order keeps it, and an empty list gets nothing.
            if (hasNulls || last == orderAt + 1)
                continue;
            // SQLite sorts NULL as the lowest value, the dialect as the highest: ORDER BY A, B
            // DESC becomes A NULLS LAST, B DESC NULLS FIRST.
            const bool desc = isWord(seq[last - 1], "DESC");
            seq.insert(seq.begin() + qsizetype(last), word(desc ? QStringLiteral(" NULLS FIRST")
                                                                : QStringLiteral(" NULLS LAST")));
            // Each insert adds one node to the scope, and the caller goes on with the grown end.
            ++end;
        }
        return end;
    }

    SqlBackend m_backend;
    const SqlTranslator::ColumnLookup &m_lookup;
    bool m_orAtTop = false;
};

// "BEGIN name(args); END;" as the call of a function that returns nothing.
bool rewriteBlock(Seq &seq)
{
    const size_t first = skipSpace(seq, 0, seq.size());
    if (first >= seq.size() || !isWord(seq[first], "BEGIN"))
        return false;
    size_t endAt = seq.size();
    // Searched from the back, so the END that closes the block is the one found.
    for (size_t i = seq.size(); i > first; --i) {
        if (isWord(seq[i - 1], "END")) {
            endAt = i - 1;
            break;
        }
    }
    if (endAt == seq.size())
        throw SqlTranslateError(QStringLiteral("Block without END"));
    Seq body = trimmed(seq, first + 1, endAt);
    while (!body.empty() && (isPunct(body.back(), ";") || body.back().kind == Kind::Space))
        body.pop_back();
    // The closing semicolon is already gone, so any other one separates a second statement.
    for (const Node &n : body) {
        if (isPunct(n, ";"))
            throw SqlTranslateError(QStringLiteral("Only a block of one call can be run"));
    }
    // The blank is part of the word, so this node does not count as a SELECT: the block is not
    // rewritten as a scope and isQuery stays false for it.
    Seq out = {word(QStringLiteral("SELECT "))};
    append(out, body);
    seq = out;
    return true;
}

} // namespace

// The lookup may be empty; the owner of an unqualified outer-joined column is then told by its
// prefix alone.
SqlTranslator::SqlTranslator(SqlBackend backend, ColumnLookup lookup) : m_backend(backend), m_lookup(std::move(lookup))
{
}

TranslatedSql SqlTranslator::translate(const QString &statement) const
{
    // Works on a tree of its own, so one translator can translate any number of statements.
    Seq seq = buildTree(tokenize(statement));
    TranslatedSql result;
    rewriteBlock(seq);

    // CREATE OR REPLACE VIEW name: the executor replaces the view itself.
    std::vector<size_t> words;
    // Five nodes that are not blank are enough to recognise the view statement, whatever blanks or
    // comments stand between them.
    for (size_t i = 0; i < seq.size() && words.size() < 5; ++i) {
        if (seq[i].kind != Kind::Space)
            words.push_back(i);
    }
    if (words.size() == 5 && isWord(seq[words[0]], "CREATE") && isWord(seq[words[1]], "OR")
        && isWord(seq[words[2]], "REPLACE") && isWord(seq[words[3]], "VIEW") && seq[words[4]].kind == Kind::Word) {
        // The name is taken before the erase, which shifts the indexes. Removing the nodes from OR
        // up to VIEW leaves CREATE VIEW and the name.
        result.replacedView = seq[words[4]].text.toUpper();
        seq.erase(seq.begin() + qsizetype(words[1]), seq.begin() + qsizetype(words[3]));
    }

    // Runs after the block was unwrapped, so the call inside it gets its terms rewritten as well.
    Rewriter(m_backend, m_lookup).rewrite(seq);
    while (!seq.empty() && (seq.back().kind == Kind::Space || isPunct(seq.back(), ";")))
        seq.pop_back();
    // The bind names are gathered only now, as the rewrites may have copied, moved or dropped
    // binds.
    serialize(seq, result.text, result.bindNames);
    result.text = result.text.trimmed();
    result.isQuery = startsScope(seq);
    return result;
}

} // namespace qor
