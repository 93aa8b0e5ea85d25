// Compilation and evaluation of item-list queries.
#include "xml/XslPattern.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace qor {

namespace {

// Turns the text of a query into a tree of steps and filters and runs that tree against a pugixml
// document. The Parser descends from path to step to filter to operand, and an operand may again
// be a path, so filters nest. The Evaluator starts with one item and feeds the set that each step
// yields into the next, testing filters on every candidate. Syntax errors surface while a pattern
// is constructed, so evaluation works on a complete tree. Compiled patterns are kept per thread,
// while an Evaluator lives for a single select.
enum class Axis { Child, Attribute, Self, Parent };
enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge };

// Declared ahead because the types contain each other: a Step owns Exprs, an Expr holds Operands,
// and an Operand holds a Path made of Steps.
struct Expr;

struct Step
{
    Axis axis = Axis::Child;
    bool descendant = false; // preceded by "//"
    // Self and Parent steps leave it empty, and candidates() does not read it for them.
    std::string name;        // "*" for any name
    // A candidate must pass all of them, so [a][b] selects what [a and b] does.
    std::vector<std::unique_ptr<Expr>> predicates;
};

} // namespace

// An absolute path without steps is the document node; a relative path has at least one step.
struct XslPattern::Path
{
    bool absolute = false;
    std::vector<Step> steps;
};

namespace {

using Path = XslPattern::Path;

struct Operand
{
    // Tells which one of the three fields below counts; the others keep their defaults.
    enum class Kind { Path, Text, Number } kind = Kind::Text;
    Path path;
    std::string text;
    double number = 0;
};

struct Expr
{
    // Or and And use left and right, Not uses left alone, Compare uses op, a and b, and Exists
    // uses the path in a.
    enum class Kind { Or, And, Not, Compare, Exists } kind = Kind::Exists;
    std::unique_ptr<Expr> left;
    std::unique_ptr<Expr> right;
    CompareOp op = CompareOp::Eq;
    Operand a;
    Operand b;
};

// ---------------------------------------------------------------- parsing

class Parser
{
public:
    // The text is scanned as UTF-8 bytes, the form in which pugixml holds names and values. The
    // expression is kept by reference for error messages and must outlive the parser.
    Parser(const QString &expression) : m_expression(expression), m_text(expression.toStdString()) {}

    std::unique_ptr<Path> parseQuery()
    {
        auto path = std::make_unique<Path>(parsePath());
        skipBlanks();
        if (m_pos != m_text.size())
            fail("unexpected text");
        return path;
    }

private:
    [[noreturn]] void fail(const char *what) const
    {
        // The position counts UTF-8 bytes from 1, so a character beyond ASCII moves it by more
        // than one. The query is filled in last, so that a "%1" inside it is not taken for a place
        // marker.
        throw RaisedError(Xml_Parse, QStringLiteral("XslPattern/Compile"),
                          QStringLiteral("Query not supported (%1 at position %2): %3")
                              .arg(QLatin1String(what))
                              .arg(m_pos + 1)
                              .arg(m_expression));
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r'
                                         || m_text[m_pos] == '\n'))
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives NUL beyond the end, so callers can test the next characters without checking the
    // length first.
    char peek(std::size_t ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }
    // Moves the position only on a match. Where one token begins another, callers must try the
    // longer first: "//" before "/", "<=" before "<".
    bool take(const char *token)
    {
        const std::size_t n = std::strlen(token);
        if (m_text.compare(m_pos, n, token) == 0) {
            m_pos += n;
            return true;
        }
        return false;
    }

    static bool isNameStart(char c)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so such names pass whole
        // without decoding.
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
    }
    static bool isNameChar(char c)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == ':';
    }

    std::string parseName()
    {
        if (!isNameStart(peek()))
            fail("name expected");
        const std::size_t start = m_pos;
        while (!atEnd() && isNameChar(peek()))
            ++m_pos;
        // A colon belongs to the name, and a prefix is compared literally: "x:row" matches
        // elements stored as "x:row". A name that ends in a colon is refused.
        if (m_text[m_pos - 1] == ':')
            fail("incomplete name");
        return m_text.substr(start, m_pos - start);
    }

    Path parsePath()
    {
        Path path;
        skipBlanks();
        bool descendant = false;
        if (take("//")) {
            path.absolute = true;
            descendant = true;
        } else if (take("/")) {
            path.absolute = true;
            skipBlanks();
            if (atEnd() || peek() == ']' || peek() == ')')
                return path; // "/" alone: the document node
        }
        // The separator read after one step decides the descendant flag of the next: "a//@b" gives
        // child a, then attribute b with descendant set. A trailing "/" fails, because another
        // step is then required.
        for (;;) {
            path.steps.push_back(parseStep(descendant));
            skipBlanks();
            if (take("//"))
                descendant = true;
            else if (take("/"))
                descendant = false;
            else
                break;
            skipBlanks();
        }
        return path;
    }

    Step parseStep(bool descendant)
    {
        skipBlanks();
        Step step;
        step.descendant = descendant;
        // Has to come before the test for a single ".", which is the first character of "..".
        if (take("..")) {
            if (descendant)
                fail("\"..\" after \"//\"");
            step.axis = Axis::Parent;
        } else if (peek() == '.' && !isNameChar(peek(1))) {
            ++m_pos;
            step.axis = Axis::Self;
        } else if (take("@")) {
            step.axis = Axis::Attribute;
            step.name = take("*") ? std::string("*") : parseName();
        } else if (take("*")) {
            step.name.assign(1, '*');
        } else {
            step.name = parseName();
            skipBlanks();
            // Caught here so that text() or position() is reported as a function instead of as
            // unexpected text.
            if (peek() == '(')
                fail("function not supported");
        }
        skipBlanks();
        while (take("[")) {
            step.predicates.push_back(parseOr());
            skipBlanks();
            if (!take("]"))
                fail("\"]\" expected");
            skipBlanks();
        }
        return step;
    }

    bool takeKeyword(const char *word)
    {
        skipBlanks();
        const std::size_t n = std::strlen(word);
        // The following character must not continue a name: "or" is not taken from "order". On no
        // match just the blanks have been consumed.
        if (m_text.compare(m_pos, n, word) == 0 && !isNameChar(peek(n))) {
            m_pos += n;
            return true;
        }
        return false;
    }

    // Filters, brackets and operators nest no deeper than this: parsing,
    // evaluating and releasing a filter recurse once per level.
    static constexpr int MaxNesting = 500;

    // One level deeper for as long as it lives.
    class Nested
    {
    public:
        // The depth is saved before it is raised. parseOr and parseAnd each hold one of these, so
        // a filter or bracket costs two levels: without operators, 250 of them fit inside each
        // other and the next one fails.
        explicit Nested(Parser &parser) : m_parser(parser), m_depth(parser.m_depth)
        {
            if (++m_parser.m_depth > MaxNesting)
                m_parser.fail("filter nested too deeply");
        }
        // Restores the saved value instead of subtracting one, which also takes back each call of
        // deeper().
        ~Nested() { m_parser.m_depth = m_depth; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

        // A further operand of the same chain lies one level deeper again.
        void deeper()
        {
            if (++m_parser.m_depth > MaxNesting)
                m_parser.fail("filter nested too deeply");
        }

    private:
        Parser &m_parser;
        int m_depth;
    };

    // Operands come from parseAnd, so "and" binds tighter: "a or b and c" becomes Or(a, And(b,
    // c)).
    std::unique_ptr<Expr> parseOr()
    {
        Nested nested(*this);
        auto left = parseAnd();
        while (takeKeyword("or")) {
            // The chain grows to the left: "a or b or c" becomes Or(Or(a, b), c). Each operand
            // adds a level that test() and the destructor recurse through, although the loop
            // itself does not recurse.
            nested.deeper();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Or;
            e->left = std::move(left);
            e->right = parseAnd();
            left = std::move(e);
        }
        return left;
    }

    std::unique_ptr<Expr> parseAnd()
    {
        Nested nested(*this);
        auto left = parseUnary();
        while (takeKeyword("and")) {
            // Counted as in parseOr, for the same left-growing tree.
            nested.deeper();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::And;
            e->left = std::move(left);
            e->right = parseUnary();
            left = std::move(e);
        }
        return left;
    }

    std::unique_ptr<Expr> parseUnary()
    {
        skipBlanks();
        // Taken as the operator only when "(" follows, directly or after blanks. Otherwise the
        // position stays put and an element named "not" or "note" is read as a path.
        if (m_text.compare(m_pos, 3, "not") == 0) {
            std::size_t after = m_pos + 3;
            while (after < m_text.size() && m_text[after] == ' ')
                ++after;
            if (after < m_text.size() && m_text[after] == '(') {
                m_pos = after + 1;
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Kind::Not;
                e->left = parseOr();
                skipBlanks();
                if (!take(")"))
                    fail("\")\" expected");
                return e;
            }
        }
        // Brackets group conditions, not operands: after the ")" the caller accepts "and", "or" or
        // a closing bracket, but no comparison.
        if (take("(")) {
            auto inner = parseOr();
            skipBlanks();
            if (!take(")"))
                fail("\")\" expected");
            return inner;
        }
        auto e = std::make_unique<Expr>();
        e->a = parseOperand();
        skipBlanks();
        std::optional<CompareOp> op;
        // The two-character operators are tried first; otherwise "<=" would be read as "<" with a
        // stray "=" before the operand.
        if (take("!="))
            op = CompareOp::Ne;
        else if (take("<="))
            op = CompareOp::Le;
        else if (take(">="))
            op = CompareOp::Ge;
        else if (take("="))
            op = CompareOp::Eq;
        else if (take("<"))
            op = CompareOp::Lt;
        else if (take(">"))
            op = CompareOp::Gt;
        if (!op) {
            // [2] or ["x"] is refused at compile time, since filters here test a candidate without
            // knowing its position. A path alone asks whether it selects anything.
            if (e->a.kind != Operand::Kind::Path)
                fail("index or constant filter not supported");
            e->kind = Expr::Kind::Exists;
            return e;
        }
        e->kind = Expr::Kind::Compare;
        e->op = *op;
        e->b = parseOperand();
        return e;
    }

    Operand parseOperand()
    {
        skipBlanks();
        Operand operand;
        const char c = peek();
        if (c == '"' || c == '\'') {
            ++m_pos;
            // The constant runs to the next quote of the same kind and knows no escapes; the other
            // kind of quote may stand inside it.
            const std::size_t end = m_text.find(c, m_pos);
            if (end == std::string::npos)
                fail("unterminated text constant");
            operand.kind = Operand::Kind::Text;
            operand.text = m_text.substr(m_pos, end - m_pos);
            m_pos = end + 1;
        } else if ((c >= '0' && c <= '9') || (c == '-' && peek(1) >= '0' && peek(1) <= '9')) {
            // The test above guarantees a digit, so strtod consumes something and the position
            // advances. It takes the longest number it can: "1e3" is one constant, 1000.
            const char *begin = m_text.c_str() + m_pos;
            char *end = nullptr;
            operand.kind = Operand::Kind::Number;
            operand.number = std::strtod(begin, &end);
            m_pos += std::size_t(end - begin);
        } else if (c == '$') {
            fail("operator form \"$..$\" not supported");
        } else {
            operand.kind = Operand::Kind::Path;
            // This path may carry filters of its own, which come back through parseOr and count
            // towards the nesting limit.
            operand.path = parsePath();
        }
        return operand;
    }

    const QString &m_expression;
    std::string m_text;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

// ------------------------------------------------------------- evaluation

using NodeSet = std::vector<XmlItem>;

// Hashes the identity of the node and attribute, not their text, so equal values in different
// places stay separate. The shift gives the two pointers different weight.
struct ItemHash
{
    std::size_t operator()(const XmlItem &item) const
    {
        return std::hash<const void *>()(item.node.internal_object())
               ^ (std::hash<const void *>()(item.attr.internal_object()) << 1);
    }
};

bool nameMatches(const std::string &test, const char *name)
{
    return test == "*" || test == name;
}

// Gathers the text of all levels in document order; comments and processing instructions add
// nothing.
void appendText(pugi::xml_node node, std::string &out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            appendText(child, out);
    }
}

std::string stringValue(const XmlItem &item)
{
    // Tested first because an attribute item carries its owning element in node as well.
    if (item.attr)
        return item.attr.value();
    const pugi::xml_node node = item.node;
    if (node.type() == pugi::node_element || node.type() == pugi::node_document) {
        // Most elements hold one text node: take it without building.
        const pugi::xml_node first = node.first_child();
        if (!first)
            return std::string();
        // The shortcut holds only for a sole child that is text or CDATA. With more children, or
        // an element as the child, the text has to be gathered.
        if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
            return first.value();
        std::string out;
        appendText(node, out);
        return out;
    }
    // Text, comment and similar nodes, which a "." step after "//" can select, give their own
    // value.
    return node.value();
}

class Evaluator
{
public:
    explicit Evaluator(pugi::xml_node anyNode) : m_document(anyNode.root()) {}

    NodeSet evalPath(const Path &path, const XmlItem &context)
    {
        NodeSet set;
        // An absolute path starts at the document node whatever the context is, even inside a
        // filter.
        set.push_back(path.absolute ? XmlItem{m_document, {}} : context);
        for (const Step &step : path.steps) {
            set = applyStep(step, set);
            if (set.empty())
                break;
        }
        return set;
    }

private:
    NodeSet applyStep(const Step &step, const NodeSet &input)
    {
        NodeSet out;
        for (const XmlItem &item : input)
            candidates(step, item, out);
        if (!step.predicates.empty()) {
            NodeSet kept;
            kept.reserve(out.size());
            for (const XmlItem &candidate : out) {
                bool ok = true;
                // The filters see the candidate alone, not its place in the set, so their order
                // does not change the result.
                for (const auto &predicate : step.predicates) {
                    if (!test(*predicate, candidate)) {
                        ok = false;
                        break;
                    }
                }
                if (ok)
                    kept.push_back(candidate);
            }
            out.swap(kept);
        }
        // From one input item each node is reached once and already in document order. Several
        // inputs can overlap: in "//a//b" with an a inside an a, the inner b is found twice.
        // Attributes lose their repeats but keep the order of gathering.
        if (input.size() > 1)
            normalise(out, step.axis != Axis::Attribute);
        return out;
    }

    static void descendantElements(pugi::xml_node node, const std::string &name, NodeSet &out)
    {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            // A match is added before its own descendants are searched, which gives document
            // order, and the search goes on below it.
            if (nameMatches(name, child.name()))
                out.push_back({child, {}});
            descendantElements(child, name, out);
        }
    }

    static void attributesOf(pugi::xml_node element, const std::string &name, NodeSet &out)
    {
        // Keeps out the XML declaration, whose node has attributes too.
        if (element.type() != pugi::node_element)
            return;
        for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
            if (nameMatches(name, attr.name()))
                out.push_back({element, attr});
        }
    }

    static void descendantAttributes(pugi::xml_node node, const std::string &name, NodeSet &out)
    {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            // Begins with the children; the attributes of the starting node itself are added by
            // candidates() beforehand.
            attributesOf(child, name, out);
            descendantAttributes(child, name, out);
        }
    }

    static void descendantNodes(pugi::xml_node node, NodeSet &out)
    {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            // Takes nodes of every kind, text and comments included, unlike descendantElements.
            out.push_back({child, {}});
            descendantNodes(child, out);
        }
    }

    void candidates(const Step &step, const XmlItem &item, NodeSet &out)
    {
        switch (step.axis) {
        case Axis::Child:
            // An attribute has no children; without this test the children of its owning element
            // would be searched.
            if (item.attr)
                return;
            if (step.descendant) {
                descendantElements(item.node, step.name, out);
            } else {
                for (pugi::xml_node child = item.node.first_child(); child; child = child.next_sibling()) {
                    if (child.type() == pugi::node_element && nameMatches(step.name, child.name()))
                        out.push_back({child, {}});
                }
            }
            return;
        case Axis::Attribute:
            if (item.attr)
                return;
            // "a//@x" covers the attributes of a itself as well as those of the elements below it.
            attributesOf(item.node, step.name, out);
            if (step.descendant)
                descendantAttributes(item.node, step.name, out);
            return;
        case Axis::Self:
            out.push_back(item);
            if (step.descendant && !item.attr)
                descendantNodes(item.node, out);
            return;
        case Axis::Parent:
            // The parent of an attribute is its owning element. The document node has no parent
            // and adds nothing.
            if (item.attr)
                out.push_back({item.node, {}});
            else if (item.node.parent())
                out.push_back({item.node.parent(), {}});
            return;
        }
    }

    // Removes repeated nodes and restores document order.
    void normalise(NodeSet &set, bool sortNodes)
    {
        std::unordered_set<XmlItem, ItemHash> seen;
        seen.reserve(set.size());
        NodeSet unique;
        unique.reserve(set.size());
        for (const XmlItem &item : set) {
            if (seen.insert(item).second)
                unique.push_back(item);
        }
        set.swap(unique);
        if (!sortNodes || set.size() < 2)
            return;
        // The whole tree is numbered at the first need and the numbers serve later steps of the
        // same evaluation; a query that never sorts is spared the walk.
        if (m_order.empty()) {
            std::size_t index = 0;
            m_order.emplace(m_document.internal_object(), index++);
            numberNodes(m_document, index);
        }
        // Attributes of one element share its number and compare equal; the stable sort keeps them
        // in the order they had.
        std::stable_sort(set.begin(), set.end(), [this](const XmlItem &a, const XmlItem &b) {
            return m_order[a.node.internal_object()] < m_order[b.node.internal_object()];
        });
    }

    void numberNodes(pugi::xml_node node, std::size_t &index)
    {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            // A node is numbered before its children: the document is 0, its first child 1, and
            // that child's first child 2.
            m_order.emplace(child.internal_object(), index++);
            numberNodes(child, index);
        }
    }

    // The values of an operand: one for a constant, one per node for a path.
    void values(const Operand &operand, const XmlItem &context, std::vector<std::string> &out)
    {
        // A Number operand does not arrive here: compare() sends both sides through collectNumbers
        // when either is a number.
        if (operand.kind == Operand::Kind::Text) {
            out.push_back(operand.text);
            return;
        }
        const Path &path = operand.path;
        // The common filter [@name="..."]: read the attribute directly.
        if (!path.absolute && path.steps.size() == 1 && path.steps[0].predicates.empty()
            && !path.steps[0].descendant && !context.attr) {
            const Step &step = path.steps[0];
            if (step.axis == Axis::Attribute && step.name != "*") {
                // A missing attribute adds no value at all, which is different from an attribute
                // holding empty text.
                if (const pugi::xml_attribute attr = context.node.attribute(step.name.c_str()))
                    out.push_back(attr.value());
                return;
            }
            if (step.axis == Axis::Self) {
                out.push_back(stringValue(context));
                return;
            }
        }
        for (const XmlItem &item : evalPath(path, context))
            out.push_back(stringValue(item));
    }

    static bool compareText(CompareOp op, const std::string &a, const std::string &b)
    {
        // Compares byte by byte: as text "10" is less than "9". A number constant on one side
        // brings in the numeric comparison.
        const int c = a.compare(b);
        switch (op) {
        case CompareOp::Eq: return c == 0;
        case CompareOp::Ne: return c != 0;
        case CompareOp::Lt: return c < 0;
        case CompareOp::Gt: return c > 0;
        case CompareOp::Le: return c <= 0;
        case CompareOp::Ge: return c >= 0;
        }
        return false;
    }

    static bool compareNumber(CompareOp op, double a, double b)
    {
        switch (op) {
        case CompareOp::Eq: return a == b;
        case CompareOp::Ne: return a != b;
        case CompareOp::Lt: return a < b;
        case CompareOp::Gt: return a > b;
        case CompareOp::Le: return a <= b;
        case CompareOp::Ge: return a >= b;
        }
        return false;
    }

    // The entire text must be a number, apart from blanks around it: " 12 " gives 12, while "12a"
    // and empty text fail.
    static bool toNumber(const std::string &text, double &number)
    {
        const char *begin = text.c_str();
        while (*begin == ' ')
            ++begin;
        if (!*begin)
            return false;
        char *end = nullptr;
        number = std::strtod(begin, &end);
        while (*end == ' ')
            ++end;
        return *end == '\0';
    }

    // True as soon as one pair of values satisfies the operator. With two b children "x" and "y",
    // both [b="x"] and [b!="x"] hold. A side without values makes every operator false, so
    // [@a!="1"] drops elements lacking a, which [not(@a="1")] keeps.
    bool compare(const Expr &expr, const XmlItem &context)
    {
        // Only a constant written as a number makes the comparison numeric; two paths are compared
        // as text even when both hold digits.
        const bool numeric = expr.a.kind == Operand::Kind::Number || expr.b.kind == Operand::Kind::Number;
        if (numeric) {
            std::vector<double> left, right;
            collectNumbers(expr.a, context, left);
            collectNumbers(expr.b, context, right);
            for (double a : left)
                for (double b : right)
                    if (compareNumber(expr.op, a, b))
                        return true;
            return false;
        }
        std::vector<std::string> left, right;
        values(expr.a, context, left);
        values(expr.b, context, right);
        for (const std::string &a : left)
            for (const std::string &b : right)
                if (compareText(expr.op, a, b))
                    return true;
        return false;
    }

    void collectNumbers(const Operand &operand, const XmlItem &context, std::vector<double> &out)
    {
        if (operand.kind == Operand::Kind::Number) {
            out.push_back(operand.number);
            return;
        }
        std::vector<std::string> texts;
        values(operand, context, texts);
        for (const std::string &text : texts) {
            double number = 0;
            // Text that is no number is dropped, so it satisfies no operator, not even "!=".
            if (toNumber(text, number))
                out.push_back(number);
        }
    }

    bool test(const Expr &expr, const XmlItem &context)
    {
        switch (expr.kind) {
        case Expr::Kind::Or:
            return test(*expr.left, context) || test(*expr.right, context);
        case Expr::Kind::And:
            return test(*expr.left, context) && test(*expr.right, context);
        case Expr::Kind::Not:
            return !test(*expr.left, context);
        case Expr::Kind::Exists:
            // Presence is what counts: an attribute with an empty value passes.
            return !evalPath(expr.a.path, context).empty();
        case Expr::Kind::Compare:
            return compare(expr, context);
        }
        return false;
    }

    pugi::xml_node m_document;
    // Keyed by pugixml's internal node pointers, so it fits the tree only while that stays
    // unchanged.
    std::unordered_map<const void *, std::size_t> m_order;
};

} // namespace

XslPattern::XslPattern(const QString &expression)
    : m_expression(expression), m_path(Parser(expression).parseQuery())
{
}

// Defaulted at this point because Path, Step and Expr are complete here, as destroying a compiled
// path requires.
XslPattern::~XslPattern() = default;
XslPattern::XslPattern(XslPattern &&) noexcept = default;
XslPattern &XslPattern::operator=(XslPattern &&) noexcept = default;

std::shared_ptr<const XslPattern> XslPattern::Compiled(const QString &expression)
{
    constexpr std::size_t MaxKept = 256;
    // One cache per thread, so lookups need no lock.
    thread_local QHash<QString, std::shared_ptr<const XslPattern>> kept;
    const auto it = kept.constFind(expression);
    if (it != kept.constEnd())
        return *it;
    auto pattern = std::make_shared<const XslPattern>(expression); // throws before anything is kept
    // The cache is emptied as a whole: the 257th distinct query starts it afresh. Patterns already
    // handed out live on through their shared pointers.
    if (std::size_t(kept.size()) >= MaxKept)
        kept.clear();
    kept.insert(expression, pattern);
    return pattern;
}

std::vector<XmlItem> XslPattern::select(pugi::xml_node context) const
{
    if (!context)
        return {};
    // A new Evaluator for each call, so node numbers from an earlier state of the tree are never
    // reused.
    Evaluator evaluator(context);
    return evaluator.evalPath(*m_path, XmlItem{context, {}});
}

} // namespace qor
