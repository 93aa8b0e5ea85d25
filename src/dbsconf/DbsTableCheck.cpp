// The check of the interface tables against a table-definition script.
#include "dbsconf/DbsTableCheck.h"

#include "core/Rounding.h"
#include "core/UserPrompt.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace qor {

namespace {

// Reads a table-definition script into entries, compares the valid ones with the columns the
// connected database reports, and builds the SQL for what is missing or too small. CheckScript
// drives the run: it parses the text, hands each valid entry to checkTable, which passes a table
// without columns on to addTable, and creates missing fixed indexes last. The private steps answer
// with a Step, where End stops the whole run and Go and Skip both let it continue. The count and
// caption start afresh with each CheckScript, while the list of statements keeps growing over the
// object's life. A statement is listed just before it runs, so the list also holds those that
// failed or were rolled back.
constexpr int BoxOk = 0;
constexpr int BoxOkCancel = 1;
constexpr int BoxYesNoCancel = 3;
constexpr int BoxWarning = 48;

const QString Crlf = QStringLiteral("\r\n");

// Adds the warning icon to the buttons, so Yes/No/Cancel becomes 3 | 48 = 51, and returns the
// chosen button for the caller to compare with the UserPrompt constants.
int ask(const QString &text, int style)
{
    return UserPrompt::current().messageBox(text, style | BoxWarning, QString());
}

// Spaces at both ends removed; tabs stay, as they are no separator here.
QString trimSpaces(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    // On a line of nothing but spaces this loop runs up to end, the second loop then stops at
    // once, and the result is empty.
    while (begin < end && line.at(begin) == u' ')
        ++begin;
    while (end > begin && line.at(end - 1) == u' ')
        --end;
    return line.mid(begin, end - begin);
}

// A line that tries to begin a definition of a four-letter table.
const QRegularExpression &headerAttempt()
{
    // Looser than headerLine on purpose of reporting: any four characters pass as the name and
    // text may follow the bracket. A line that matches here but not there becomes an entry with an
    // error instead of being passed over.
    static const QRegularExpression re(QStringLiteral("^CREATE TABLE .... \\("));
    return re;
}

const QRegularExpression &headerLine()
{
    // The name must start with a letter, and nothing may follow the bracket. "CREATE TABLE IHST ("
    // passes; "CREATE TABLE 1HST (" is an attempt that gets refused.
    static const QRegularExpression re(QStringLiteral("^CREATE TABLE ([A-Z][A-Z0-9_]{3}) \\($"));
    return re;
}

const QRegularExpression &fieldLine()
{
    // Groups: 1 name, 2 whole type, 3 text length, 4 precision, 5 scale, 6 null clause, 7 the
    // ending "," or ");". For "PRICE NUMBER(10,2) NOT NULL," they are PRICE, NUMBER(10,2), empty,
    // 10, 2, NOT NULL and ",". readField picks them by number, so a new group in the middle shifts
    // its indexes.
    static const QRegularExpression re(
        QStringLiteral("^[ \\t]*([A-Za-z][A-Za-z0-9_]{0,29})[ \\t]+"
                       "(VARCHAR2\\(([0-9]{1,4})\\)|NUMBER\\(([0-9]{1,2})(?:,([0-9]{1,2}))?\\)|LONG|CLOB|DATE)"
                       "(?:[ \\t]+(NOT[ \\t]+NULL|NULL))?[ \\t]*(,|\\);)[ \\t]*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The field of a line, or the reason why it is none.
std::optional<DbsScriptField> readField(const QString &line, QString &why, bool &last)
{
    // The two outputs are exclusive: why is written when the line is refused, last when it is
    // accepted. A caller must look at the returned optional before using either.
    const QRegularExpressionMatch m = fieldLine().match(line);
    if (!m.hasMatch()) {
        why = QStringLiteral("\"") + line.trimmed()
              + QStringLiteral("\" is no field definition: a name, one of the types VARCHAR2(n), NUMBER(p), "
                               "NUMBER(p,s), LONG, CLOB, DATE, optionally NULL or NOT NULL, then \",\" or \");\"");
        return std::nullopt;
    }
    // Group 3 is filled for VARCHAR2 alone. The pattern admits up to four digits, so toInt cannot
    // overflow, but 0 and 4001 to 9999 still have to be refused here.
    if (!m.captured(3).isEmpty()) {
        const int length = m.captured(3).toInt();
        if (length < 1 || length > 4000) {
            why = QStringLiteral("the length of ") + m.captured(1).toUpper() + QStringLiteral(" must be 1 to 4000");
            return std::nullopt;
        }
    }
    if (!m.captured(4).isEmpty()) {
        const int precision = m.captured(4).toInt();
        // A missing scale counts as 0, so NUMBER(5) passes, while NUMBER(4,6) is refused because 6
        // is greater than 4.
        const int scale = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
        if (precision < 1 || precision > 38 || scale > precision) {
            why = QStringLiteral("the precision of ") + m.captured(1).toUpper()
                  + QStringLiteral(" must be 1 to 38 and its scale no greater");
            return std::nullopt;
        }
    }
    DbsScriptField field;
    field.name = m.captured(1).toUpper();
    // The type keeps its size and, by the pattern, holds no blanks: "number(10,2)" becomes
    // "NUMBER(10,2)". DbsTypeCode, CompareFieldType and DbsBackendType work on exactly this form.
    field.type = m.captured(2).toUpper();
    field.nullWritten = !m.captured(6).isEmpty();
    // Testing the start copes with several blanks between NOT and NULL. Without a null clause the
    // capture is empty and the field counts as nullable.
    field.notNull = m.captured(6).toUpper().startsWith(QStringLiteral("NOT"));
    last = m.captured(7) == QStringLiteral(");");
    return field;
}

} // namespace

// One index walks the whole text: the outer loop looks for a header and the inner loop consumes
// the lines of its definition. A refused definition still yields an entry, so the caller can
// report it and go on with the next one.
QList<DbsScriptTable> ParseTableScript(const QString &text)
{
    QList<DbsScriptTable> entries;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        // Splitting at the line feed leaves the carriage return of a CRLF text on the line, where
        // it would defeat the patterns that end in "$".
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        // Upper case here makes the header patterns, which are case-sensitive, accept "create
        // table ihst (" as well.
        const QString head = trimSpaces(raw).toUpper();
        if (!headerAttempt().match(head).hasMatch())
            continue;
        DbsScriptTable table;
        table.line = int(i + 1);
        const QRegularExpressionMatch m = headerLine().match(head);
        // "CREATE TABLE " is 13 characters long, so the name fills positions 13 to 16. It is taken
        // from a refused header too, because the error message needs it.
        table.name = head.mid(13, 4);
        if (!m.hasMatch())
            table.error = QStringLiteral("a definition begins with CREATE TABLE, the table name and \"(\" alone "
                                         "on its line");
        bool closed = false;
        QSet<QString> names;
        // The increment moves the index shared with the outer loop. A header met before the
        // closing ");" is therefore read as a field line and refused, which puts the definition
        // being read in error.
        while (!closed && ++i < lines.size()) {
            QString line = lines.at(i);
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (!table.error.isEmpty()) {
                // The rest of a refused definition, up to its semicolon.
                closed = trimSpaces(line).endsWith(u';');
                continue;
            }
            QString why;
            bool last = false;
            const std::optional<DbsScriptField> field = readField(line, why, last);
            // A blank line or a remark inside a definition is no field either, so it refuses the
            // whole table. The first error is kept, since later lines are merely skipped.
            if (!field) {
                table.error = QStringLiteral("line ") + QString::number(i + 1) + QStringLiteral(": ") + why;
                // The bad line may itself carry the closing semicolon. Without this test the skip
                // would run on into the next definition.
                closed = trimSpaces(line).endsWith(u';');
                continue;
            }
            // readField has put the names in upper case, so "Id" and "ID" count as the same field.
            if (names.contains(field->name)) {
                table.error = QStringLiteral("line ") + QString::number(i + 1) + QStringLiteral(": the field ")
                              + field->name + QStringLiteral(" is defined twice");
                closed = last;
                continue;
            }
            names.insert(field->name);
            table.fields.append(*field);
            closed = last;
        }
        // Reached with closed still false when the text ran out. An earlier error is more precise
        // and is left standing.
        if (!closed && table.error.isEmpty())
            table.error = QStringLiteral("the definition has no end \");\"");
        // An entry holds either fields or an error, not both. A valid one has at least one field,
        // because ");" is accepted only at the end of a field line.
        if (!table.error.isEmpty())
            table.fields.clear();
        entries.append(table);
    }
    return entries;
}

// Looks at the start of the type alone, so the size does not matter: "VARCHAR2(40)" gives 12. The
// comparison is case-sensitive and expects the parser's upper-case form.
int DbsTypeCode(const QString &type)
{
    if (type.startsWith(QStringLiteral("VARCHAR2")))
        return 12;
    if (type.startsWith(QStringLiteral("NUMBER")))
        return 3;
    if (type.startsWith(QStringLiteral("LONG")) || type.startsWith(QStringLiteral("CLOB")))
        return -1;
    if (type.startsWith(QStringLiteral("DATE")))
        return 9;
    return 0;
}

// Going from type to code and back does not restore each type: CLOB has code -1 and comes back as
// LONG.
QString DbsTypeName(int code)
{
    switch (code) {
    case 12:
        return QStringLiteral("VARCHAR2");
    case 3:
        return QStringLiteral("NUMBER");
    case -1:
        return QStringLiteral("LONG");
    case 9:
        return QStringLiteral("DATE");
    default:
        return QStringLiteral("UNKNOWN(") + QString::number(code) + QStringLiteral(")");
    }
}

// A known precision is written together with its scale, even when that is 0. A script's
// "NUMBER(10)" thus differs from the column's "NUMBER(10,0)" as text, and CompareFieldType has to
// compare the numbers.
QString DbsColumnType::text() const
{
    const QString name = DbsTypeName(kind);
    if (kind == 3)
        return precision ? name + QStringLiteral("(") + QString::number(*precision) + QStringLiteral(",")
                               + QString::number(scale) + QStringLiteral(")")
                         : name;
    if (kind == 12 && length)
        return name + QStringLiteral("(") + QString::number(*length) + QStringLiteral(")");
    return name;
}

DbsColumnType DbsColumnTypeOf(const QString &declaredType, const std::optional<qint64> &length,
                              const std::optional<qint64> &precision, const std::optional<qint64> &scale)
{
    DbsColumnType column;
    const QString type = declaredType.trimmed().toUpper();
    // The size written in a declared type such as VARCHAR(40) or NUMERIC(14,4).
    static const QRegularExpression sized(QStringLiteral("^([A-Z0-9 ]+?)\\s*\\(\\s*([0-9]+)\\s*(?:,\\s*([0-9]+)\\s*)?\\)$"));
    const QRegularExpressionMatch m = sized.match(type);
    const QString base = m.hasMatch() ? m.captured(1) : type;
    std::optional<qint64> len = length;
    std::optional<qint64> prec = precision;
    std::optional<qint64> sc = scale;
    // A size written in the type text wins over the values passed in. The first number is stored
    // both as length and as precision; the base type decides below which one is used.
    // "VARCHAR(40)" sets both to 40 and keeps the length.
    if (m.hasMatch()) {
        len = m.captured(2).toLongLong();
        prec = m.captured(2).toLongLong();
        sc = m.captured(3).isEmpty() ? 0 : m.captured(3).toLongLong();
    }
    static const QSet<QString> texts = {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"),
                                        QStringLiteral("CHARACTER VARYING"), QStringLiteral("CHARACTER"),
                                        QStringLiteral("CHAR"), QStringLiteral("NVARCHAR2")};
    static const QSet<QString> numbers = {QStringLiteral("NUMBER"), QStringLiteral("NUMERIC"),
                                          QStringLiteral("DECIMAL")};
    // A base name found in none of these branches leaves kind at 0. No parsed script type has that
    // code, so CompareFieldType calls such a column Invalid.
    if (texts.contains(base)) {
        column.kind = 12;
        column.length = len;
    } else if (numbers.contains(base)) {
        column.kind = 3;
        column.precision = prec;
        // A number without a precision is unbounded, and a scale alone would mean nothing, so it
        // is set to 0.
        column.scale = prec ? sc.value_or(0) : 0;
    } else if (base == QStringLiteral("INTEGER") || base == QStringLiteral("INT")) {
        // Both backends keep ten digits (and more) in an integer column.
        column.kind = 3;
        // The precision passed in is ignored, because PostgreSQL reports that of an integer column
        // in binary digits (32), while script types count decimal ones.
        column.precision = 10;
    } else if (base == QStringLiteral("SMALLINT")) {
        column.kind = 3;
        column.precision = 5;
    } else if (base == QStringLiteral("BIGINT")) {
        column.kind = 3;
        // The scale stays 0 for the integer types, so a script's NUMBER(10,2) is Insufficient
        // against BIGINT although 10 is less than 19.
        column.precision = 19;
    } else if (base == QStringLiteral("TEXT") || base == QStringLiteral("CLOB") || base == QStringLiteral("LONG")) {
        column.kind = -1;
    } else if (base == QStringLiteral("DATE") || base.startsWith(QStringLiteral("TIMESTAMP"))) {
        column.kind = 9;
    }
    return column;
}

// Checks the kind first, then equal text, then the sizes. A column larger than the script asks for
// is accepted. The error text ends in " for " and the caller completes it with the field's name
// and type.
DbsFieldVerdict CompareFieldType(const DbsColumnType &column, const QString &scriptType, QString &errorText)
{
    const int kind = DbsTypeCode(scriptType);
    const QString named = column.text() + QStringLiteral(" for ");
    if (kind != column.kind) {
        errorText = QStringLiteral("Invalid FieldType definition ") + named;
        return DbsFieldVerdict::Invalid;
    }
    // Dates and long texts carry no size to compare, so the same kind is enough for them.
    if (kind == 9 || kind == -1 || scriptType == column.text())
        return DbsFieldVerdict::Accepted;
    static const QRegularExpression size(QStringLiteral("\\(([0-9]+)(?:,([0-9]+))?\\)"));
    const QRegularExpressionMatch m = size.match(scriptType);
    // Set before the sizes are compared, so the text can be filled even when the verdict is
    // Accepted. Callers must go by the verdict.
    errorText = QStringLiteral("Insufficient FieldType definition ") + named;
    if (!m.hasMatch())
        return DbsFieldVerdict::Insufficient;
    if (kind == 3) {
        // NUMBER(10) is NUMBER(10,0).
        if (!column.precision)
            return DbsFieldVerdict::Accepted;
        const qint64 precision = m.captured(1).toLongLong();
        const qint64 scale = m.captured(2).isEmpty() ? 0 : m.captured(2).toLongLong();
        // Precision and scale must each fit. Against a column NUMBER(12,2), NUMBER(10,2) is
        // accepted, and NUMBER(10,4) is Insufficient because 4 is greater than 2.
        return precision > *column.precision || scale > column.scale ? DbsFieldVerdict::Insufficient
                                                                      : DbsFieldVerdict::Accepted;
    }
    // A text column without a stated length has no limit to exceed.
    if (!column.length)
        return DbsFieldVerdict::Accepted;
    return m.captured(1).toLongLong() > *column.length ? DbsFieldVerdict::Insufficient : DbsFieldVerdict::Accepted;
}

// The types chosen here read back through DbsColumnTypeOf as the same kind and size, so a column
// made by the check is accepted on the next run. NUMBER(10) becomes NUMERIC(10,0), which reads as
// kind 3, precision 10, scale 0.
QString DbsBackendType(const QString &scriptType)
{
    if (scriptType.startsWith(QStringLiteral("VARCHAR2")))
        return QStringLiteral("VARCHAR") + scriptType.mid(8);
    if (scriptType.startsWith(QStringLiteral("NUMBER"))) {
        QString size = scriptType.mid(6);
        // The text is now just the bracketed size, and the scale goes in before the closing
        // bracket: "(10)" becomes "(10,0)". This needs the brackets that the parser's grammar
        // demands of a NUMBER.
        if (!size.contains(u','))
            size.insert(size.size() - 1, QStringLiteral(",0"));
        return QStringLiteral("NUMERIC") + size;
    }
    if (scriptType == QStringLiteral("DATE"))
        return QStringLiteral("TIMESTAMP");
    return QStringLiteral("TEXT");
}

// Keeps a reference to the database, which must outlive this object.
DbsTableCheck::DbsTableCheck(PmsDatabase &db) : m_db(db) {}

const QList<DbsTableCheck::FixedIndex> &DbsTableCheck::FixedIndexes()
{
    // Built on first use and shared by all callers; the names are plain literals, so the pointers
    // stay valid.
    static const QList<FixedIndex> indexes = {
        {"IHST_DATE", "IHST", "IHST_DATE"},           {"IHST_POST_ID", "IHST", "IHST_POST_ID"},
        {"IHST_DEST_ID", "IHST", "IHST_DEST_ID"},     {"IHST_EXT_NUM", "IHST", "IHST_EXT_NUM"},
        {"IHST_CHECK_NUM", "IHST", "IHST_CHECK_NUM"}, {"IHST_ZDCO_ID", "IHST", "IHST_ZDCO_ID"},
        {"IRMS_EXT_NUM", "IRMS", "IRMS_EXT_NUM"},     {"IRMS_DEST_ID", "IRMS", "IRMS_DEST_ID"},
    };
    return indexes;
}

// A table IHST with ID NUMBER(10) NOT NULL and NOTE VARCHAR2(40) gives "CREATE TABLE IHST (ID
// NUMERIC(10,0) NOT NULL, NOTE VARCHAR(40))". The names are unquoted, which PostgreSQL folds to
// lower case; the catalogue queries compare in upper case for that reason.
QString DbsTableCheck::CreateTableSql(const DbsScriptTable &table) const
{
    QStringList fields;
    for (const DbsScriptField &f : table.fields)
        fields.append(f.name + u' ' + DbsBackendType(f.type) + (f.notNull ? QStringLiteral(" NOT NULL") : QString()));
    return QStringLiteral("CREATE TABLE ") + table.name + QStringLiteral(" (") + fields.join(QStringLiteral(", "))
           + u')';
}

QString DbsTableCheck::AddColumnSql(const QString &table, const DbsScriptField &field) const
{
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + field.name + u' '
           + DbsBackendType(field.type) + (field.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"));
}

// Changes the type and leaves the column's null rule as it is. This is PostgreSQL syntax;
// checkTable turns away SQLite columns before it gets here.
QString DbsTableCheck::ModifyColumnSql(const QString &table, const DbsScriptField &field) const
{
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + field.name
           + QStringLiteral(" TYPE ") + DbsBackendType(field.type);
}

int DbsTableCheck::CheckQorTables(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The answer does not matter here, since without a text there is nothing left to continue
        // with.
        failure(path, file.errorString());
        return 0;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    return CheckScript(text, path);
}

int DbsTableCheck::CheckScript(const QString &text, const QString &source)
{
    m_count = 0;
    m_caption.clear();
    const QList<DbsScriptTable> entries = ParseTableScript(text);
    // Counts definitions that parsed, whatever their check brings. It tells a script with no
    // usable definition, which gets its own message, from one whose tables were merely missing.
    int valid = 0;
    for (const DbsScriptTable &table : entries) {
        Step step = Step::Go;
        if (!table.error.isEmpty()) {
            step = failure(source + QStringLiteral(":") + QString::number(table.line),
                           QStringLiteral("definition of ") + table.name + QStringLiteral(" skipped: ") + table.error);
        } else {
            ++valid;
            step = checkTable(table);
        }
        // Leaving here also skips the index check. The count returned covers the tables reached so
        // far.
        if (step == Step::End)
            return m_count;
    }
    if (valid == 0) {
        ask(QStringLiteral("Error in QOR5 TableDefinition file: no valid table definitions found in \"") + source
                + QStringLiteral("\""),
            BoxOk);
        return m_count;
    }
    // Runs after the tables, so that a table added in this run can get its indexes too. It is the
    // last step, and its result has nothing left to stop.
    checkIndexes();
    return m_count;
}

// Cancel ends the run and any other answer skips the item at hand. Callers test for End alone, so
// Skip reaches them as permission to go on.
DbsTableCheck::Step DbsTableCheck::failure(const QString &source, const QString &description)
{
    const int answer = ask(QStringLiteral("Error in \"QOR5DbsConfForm/CheckQorTables/") + source
                               + QStringLiteral("\" (") + description + u')',
                           BoxOkCancel);
    return answer == UserPrompt::Cancel ? Step::End : Step::Skip;
}

// False means that the query failed. A missing table is a success with an empty list, and
// checkTable relies on the difference to choose between an error and the offer to add the table.
bool DbsTableCheck::readColumns(const QString &table, QList<QPair<QString, DbsColumnType>> &columns)
{
    columns.clear();
    SqlResult result;
    const QList<SqlParam> name = {{QStringLiteral("TableName"), Variant(table)}};
    if (m_db.backend() == SqlBackend::Postgres) {
        // The order of the selected columns is fixed by the reading loop below: name, type,
        // length, precision, scale. Restricting the type to BASE TABLE keeps a view of the same
        // name from passing as the table.
        if (!m_db.run(QStringLiteral("SELECT UPPER(c.column_name) COLUMN_NAME, UPPER(c.data_type) DATA_TYPE,"
                                     " c.character_maximum_length CHAR_LENGTH, c.numeric_precision DATA_PRECISION,"
                                     " c.numeric_scale DATA_SCALE FROM information_schema.columns c,"
                                     " information_schema.tables t WHERE t.table_schema = c.table_schema"
                                     " AND t.table_name = c.table_name AND t.table_type = 'BASE TABLE'"
                                     " AND c.table_schema = ANY (current_schemas(false))"
                                     " AND UPPER(c.table_name) = :TableName ORDER BY c.ordinal_position"),
                      name, result))
            return false;
    } else if (!m_db.run(QStringLiteral("SELECT UPPER(p.name) COLUMN_NAME, p.type DATA_TYPE FROM sqlite_master m,"
                                        " pragma_table_info(m.name) p WHERE m.type = 'table'"
                                        " AND UPPER(m.name) = :TableName ORDER BY p.cid"),
                         name, result)) {
        return false;
    }
    // Null stays absent, which later means "no limit", and must not turn into 0, which would make
    // any script size too large.
    const auto number = [](const Variant &v) -> std::optional<qint64> {
        if (v.isNull())
            return std::nullopt;
        return RoundToInteger<qint64>(v.numericForm().value_or(0)).value_or(0);
    };
    // The SQLite query delivers two columns only; there the sizes come from the declared type
    // text, which DbsColumnTypeOf takes apart.
    for (const QList<Variant> &row : result.rows)
        columns.append({row.value(0).toString(),
                        DbsColumnTypeOf(row.value(1).toString(), number(row.value(2)), number(row.value(3)),
                                        number(row.value(4)))});
    return true;
}

// For single statements that need no transaction around them. The error is fetched at once, before
// another call to the database can replace it.
DbsTableCheck::Step DbsTableCheck::runDdl(const QString &sql, const QString &source)
{
    SqlResult result;
    m_statements.append(sql);
    if (m_db.run(sql, result))
        return Step::Go;
    return failure(source, m_db.lastError());
}

DbsTableCheck::Step DbsTableCheck::checkTable(const DbsScriptTable &table)
{
    QList<QPair<QString, DbsColumnType>> columns;
    if (!readColumns(table.name, columns))
        return failure(table.name, m_db.lastError());
    if (columns.isEmpty())
        return addTable(table);
    // Counted once the table is known to exist and before its fields are looked at, so a table
    // whose check the user cancels is included. Tables added by addTable are not.
    ++m_count;
    for (const DbsScriptField &field : table.fields) {
        // Points into the list read above, which must not change while the fields are gone
        // through.
        const DbsColumnType *column = nullptr;
        for (const auto &c : columns) {
            // Both names are in upper case, the column's by the query and the field's by the
            // parser, so a plain comparison is enough.
            if (c.first == field.name) {
                column = &c.second;
                break;
            }
        }
        const QString source = table.name + u'.' + field.name;
        if (!column) {
            const QString sql = AddColumnSql(table.name, field);
            const int answer = ask(QStringLiteral("DataTable definition Error: Field ") + field.name
                                       + QStringLiteral(" not found in ") + table.name + Crlf
                                       + QStringLiteral("Would you like to modify this table?") + Crlf + Crlf + sql,
                                   BoxYesNoCancel);
            if (answer == UserPrompt::Cancel)
                return Step::End;
            // No leaves the field as it is and moves on to the next one, as does a failed
            // statement whose error box was not cancelled.
            if (answer == UserPrompt::Yes && runDdl(sql, source) == Step::End)
                return Step::End;
            continue;
        }
        QString error;
        if (CompareFieldType(*column, field.type, error) == DbsFieldVerdict::Accepted)
            continue;
        // Completes the message, for example: Insufficient FieldType definition NUMBER(10,0) for
        // PRICE="NUMBER(12,2)".
        error += field.name + QStringLiteral("=\"") + field.type + u'"';
        if (m_db.backend() == SqlBackend::Sqlite) {
            // SQLite keeps a column's declared type for good: changing it
            // would mean copying the table, which the check does not do.
            const int answer =
                ask(QStringLiteral("DataTable definition Error: ") + error + Crlf
                        + QStringLiteral("The field cannot be modified: the SQLite database cannot change the type of "
                                         "an existing column."),
                    BoxOkCancel);
            if (answer == UserPrompt::Cancel)
                return Step::End;
            continue;
        }
        const QString sql = ModifyColumnSql(table.name, field);
        const int answer = ask(QStringLiteral("DataTable definition Error: ") + error + Crlf
                                   + QStringLiteral("Would you like to modify this field?") + Crlf + Crlf + sql,
                               BoxYesNoCancel);
        if (answer == UserPrompt::Cancel)
            return Step::End;
        if (answer == UserPrompt::Yes && modifyColumn(table.name, field, sql, source) == Step::End)
            return Step::End;
    }
    // Set when the last field has been dealt with. A cancelled check or an added table leaves the
    // earlier caption in place.
    m_caption = QStringLiteral(" --> TableCheck(") + QString::number(m_count) + QStringLiteral(") \"") + table.name
                + QStringLiteral("\" done");
    return Step::Go;
}

DbsTableCheck::Step DbsTableCheck::modifyColumn(const QString &table, const DbsScriptField &field, const QString &sql,
                                                const QString &source)
{
    // PostgreSQL changes no column that a view reads: the views that read
    // it are dropped and created again from their own definitions around
    // the change, all in one transaction.
    if (!m_db.begin())
        return failure(source, m_db.lastError());
    SqlResult views;
    // Follows the dependency from the column to the view's rewrite rule and on to the view. The
    // definitions are fetched now because they can no longer be read once the views are dropped.
    // Each row holds schema, view name and definition.
    bool ok = m_db.runNative(
        QStringLiteral("SELECT DISTINCT n.nspname, v.relname, pg_get_viewdef(v.oid) FROM pg_depend d"
                       " JOIN pg_rewrite r ON r.oid = d.objid JOIN pg_class v ON v.oid = r.ev_class AND v.relkind = 'v'"
                       " JOIN pg_namespace n ON n.oid = v.relnamespace JOIN pg_class t ON t.oid = d.refobjid"
                       " JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid"
                       " WHERE t.relkind = 'r' AND t.relnamespace IN (SELECT oid FROM pg_namespace"
                       " WHERE nspname = ANY (current_schemas(false))) AND UPPER(t.relname) = :TableName"
                       " AND UPPER(a.attname) = :ColumnName AND v.oid <> t.oid"),
        {{QStringLiteral("TableName"), Variant(table)}, {QStringLiteral("ColumnName"), Variant(field.name)}}, views);
    // View names come from the catalogue in their exact case and so need quotes; a quote inside a
    // name is doubled, a"b becoming "a""b".
    const auto quoted = [](const QString &name) {
        return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    };
    for (qsizetype i = 0; ok && i < views.rows.size(); ++i) {
        SqlResult dropped;
        // Without CASCADE, PostgreSQL refuses to drop a view that another object still needs. Then
        // ok turns false, the remaining steps are passed over and the transaction is rolled back.
        ok = m_db.runNative(QStringLiteral("DROP VIEW ") + quoted(views.rows[i].value(0).toString()) + u'.'
                                + quoted(views.rows[i].value(1).toString()),
                            {}, dropped);
    }
    SqlResult altered;
    if (ok) {
        // Only the column change enters the list of statements; the dropping and recreating of
        // views around it is not recorded.
        m_statements.append(sql);
        ok = m_db.run(sql, altered);
    }
    for (qsizetype i = 0; ok && i < views.rows.size(); ++i) {
        QString definition = views.rows[i].value(2).toString().trimmed();
        // PostgreSQL ends the definition with a semicolon, which is taken off before the text goes
        // into the new statement.
        if (definition.endsWith(u';'))
            definition.chop(1);
        SqlResult created;
        ok = m_db.runNative(QStringLiteral("CREATE VIEW ") + quoted(views.rows[i].value(0).toString()) + u'.'
                                + quoted(views.rows[i].value(1).toString()) + QStringLiteral(" AS ") + definition,
                            {}, created);
    }
    // The commit is tried only when each step before it succeeded.
    if (!ok || !m_db.commit()) {
        // Copied before the rollback, which is a database call of its own and could replace the
        // message.
        const QString why = m_db.lastError();
        m_db.rollBack();
        return failure(source, why);
    }
    return Step::Go;
}

DbsTableCheck::Step DbsTableCheck::addTable(const DbsScriptTable &table)
{
    const QString sql = CreateTableSql(table);
    const int answer = ask(QStringLiteral("DataTable definition Error: Table ") + table.name
                               + QStringLiteral(" not found in DataBase") + Crlf
                               + QStringLiteral("Would you like to add this table?") + Crlf + Crlf + sql,
                           BoxYesNoCancel);
    if (answer != UserPrompt::Yes)
        return Step::Go;
    // The table and the start of its numbers come together or not at all.
    if (!m_db.begin())
        return failure(table.name, m_db.lastError());
    SqlResult seq;
    const QList<SqlParam> name = {{QStringLiteral("TableName"), Variant(table.name)}};
    // Asks whether ISEQ already has a row for this table. An existing row is kept, so its
    // numbering continues instead of starting again at 1000.
    bool ok = m_db.run(QStringLiteral("SELECT COUNT(*) RESULT FROM ISEQ WHERE UPPER(ISEQ_TABLE) = :TableName"), name,
                       seq);
    if (ok && !seq.rows.isEmpty() && seq.rows[0].value(0).numericForm().value_or(0) == 0) {
        SqlResult written;
        // A readable note for the list of statements, not the SQL that runs; the start value is
        // really written by the INSERT below.
        m_statements.append(QStringLiteral("SEQUENCE ") + table.name + QStringLiteral(" START WITH 1000"));
        ok = m_db.run(QStringLiteral("INSERT INTO ISEQ (ISEQ_TABLE, ISEQ_NEXT) VALUES (:TableName, 1000)"), name,
                      written);
    }
    SqlResult created;
    if (ok) {
        m_statements.append(sql);
        ok = m_db.run(sql, created);
    }
    // A failure at any point, the commit included, also takes back the ISEQ row, so no start
    // number stays behind for a table that was not created.
    if (!ok || !m_db.commit()) {
        const QString why = m_db.lastError();
        m_db.rollBack();
        return failure(table.name, why);
    }
    return Step::Go;
}

// Looks up each fixed index by name and creates the missing ones without asking first. They still
// appear in the list of statements, because runDdl records them.
DbsTableCheck::Step DbsTableCheck::checkIndexes()
{
    for (const FixedIndex &index : FixedIndexes()) {
        const QString indexName = QLatin1String(index.name);
        SqlResult found;
        const QList<SqlParam> name = {{QStringLiteral("IndexName"), Variant(indexName)}};
        const bool ok =
            m_db.backend() == SqlBackend::Postgres
                ? m_db.run(QStringLiteral("SELECT UPPER(tablename) NAME FROM pg_indexes"
                                          " WHERE schemaname = ANY (current_schemas(false))"
                                          " AND UPPER(indexname) = :IndexName"),
                           name, found)
                : m_db.run(QStringLiteral("SELECT UPPER(tbl_name) NAME FROM sqlite_master WHERE type = 'index'"
                                          " AND UPPER(name) = :IndexName"),
                           name, found);
        if (!ok) {
            if (failure(indexName, m_db.lastError()) == Step::End)
                return Step::End;
            // A failed lookup says nothing about whether the index exists, so no creation is tried
            // and the next index follows.
            continue;
        }
        // A row with a table name proves that the index exists. Which table or column it covers is
        // not compared.
        if (!found.rows.isEmpty() && !found.rows[0].value(0).isNull())
            continue;
        // Builds, for example, "CREATE INDEX IHST_DATE ON IHST(IHST_DATE)". When it fails, the
        // user decides in the error box whether the remaining indexes are still tried.
        if (runDdl(QStringLiteral("CREATE INDEX ") + indexName + QStringLiteral(" ON ") + QLatin1String(index.table)
                       + u'(' + QLatin1String(index.column) + u')',
                   indexName)
            == Step::End)
            return Step::End;
    }
    return Step::Go;
}

} // namespace qor
