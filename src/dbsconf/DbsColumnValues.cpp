// The column set-up and value lists of the interface tables.
#include "dbsconf/DbsColumnValues.h"

#include "actions/ActionNames.h"
#include "actions/AnswerStatus.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "dbsconf/DbsAccountValues.h"
#include "dbsconf/DbsActionRefs.h"
#include "dbsconf/DbsChargeValues.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsDriverValues.h"
#include "dbsconf/DbsIcfgValues.h"
#include "dbsconf/DbsPrinterValues.h"
#include "dbsconf/DbsTariffValues.h"
#include "dbsconf/DbsValueItem.h"
#include "definitions/GuestLanguageCodes.h"

#include <QDate>
#include <QSet>

namespace qor {

namespace {

using LookupError = DbsColumnValues::LookupError;

// Plain string order decides, with both ends included, so longer names fall in or out by their
// first differing character. IRMS_AL_DDI would lie between IRMS_AL_A and IRMS_AL_Z, while
// IRMS_AL_Z1 sorts behind the upper end and is out. Upper-case names are expected, since
// lower-case letters sort after Z.
bool inRange(const QString &column, const char *from, const char *to)
{
    return column >= QLatin1String(from) && column <= QLatin1String(to);
}

// Membership here wins over every rule: setUp() returns before it asks rule(), so such a column
// gets no button, and pick() refuses it without an error. A rule may still read one through
// cell(), as the IDRF rules do with IDRF_VIEW_NAME_TMP.
const QSet<QString> &identifierColumns()
{
    // Built once, on the first call, and shared from then on, so the lookup costs one hash probe
    // per column.
    static const QSet<QString> columns = {
        QStringLiteral("ILAN_ID"),         QStringLiteral("IRMS_ID"),           QStringLiteral("IRMS_ICFG_ID"),
        QStringLiteral("IRMS_ST_COS"),     QStringLiteral("IRMS_ST_ML"),        QStringLiteral("IRMS_ST_DND"),
        QStringLiteral("IRMS_ST_MR"),      QStringLiteral("IRMS_ST_TV"),        QStringLiteral("IRMS_ST_VR"),
        QStringLiteral("IRMS_ST_GR"),      QStringLiteral("IRMS_ST_WWW"),       QStringLiteral("IRMS_ST_RS"),
        QStringLiteral("IDRV_ID"),         QStringLiteral("IDRV_ICFG_ID"),      QStringLiteral("IACC_ID"),
        QStringLiteral("IACC_ICFG_ID"),    QStringLiteral("IDCO_ID"),           QStringLiteral("IDCO_ICFG_ID"),
        QStringLiteral("ISUP_ID"),         QStringLiteral("ISUP_ICFG_ID"),      QStringLiteral("IERR_ID"),
        QStringLiteral("IERR_ICFG_ID"),    QStringLiteral("IPRN_ID"),           QStringLiteral("IPRN_ICFG_ID"),
        QStringLiteral("IPRN_DATA"),       QStringLiteral("IDMP_ID"),           QStringLiteral("IDMP_ICFG_ID"),
        QStringLiteral("IDLR_ID"),         QStringLiteral("IDLR_ICFG_ID"),      QStringLiteral("IDRF_ID"),
        QStringLiteral("IDRF_ICFG_ID"),    QStringLiteral("IDRF_AUTH"),         QStringLiteral("IDRF_USER_INFO"),
        QStringLiteral("IDRF_VIEW_NAME_TMP"), QStringLiteral("ICTS_ID"),        QStringLiteral("ICTS_ICFG_ID"),
        QStringLiteral("ICTT_ID"),         QStringLiteral("ICTT_ICFG_ID"),      QStringLiteral("ICTD_ID"),
        QStringLiteral("ICTD_ICFG_ID"),    QStringLiteral("IRND_ID"),           QStringLiteral("IRND_ICFG_ID"),
        QStringLiteral("IPOL_ID"),         QStringLiteral("IPOL_ICFG_ID"),
    };
    return columns;
}

// The actions whose schemas in the cache carry both attributes.
QStringList actionsWith(const XmlDocClass &cache, const QString &a, const QString &b)
{
    // Both attributes must sit in the same schema; one in each of two schemas does not count. The
    // cut of 8 characters drops the suffix Schema_I or Schema_O, so PostAnswerSchema_O (18
    // characters) gives PostAnswer. A schema name without such a suffix would lose part of its own
    // text.
    QStringList actions;
    for (qint32 i = 0; i < cache.SchemaItemNum(); ++i) {
        const QString schema = cache.GetSchemaName(i);
        if (SchemaHasAttr(cache, schema, a) && SchemaHasAttr(cache, schema, b))
            actions.append(schema.left(schema.size() - 8));
    }
    return actions;
}

bool schemaCarries(const XmlDocClass &cache, const QString &attr)
{
    // The search ends at the first schema that has the attribute, and an empty cache gives false.
    for (qint32 i = 0; i < cache.SchemaItemNum(); ++i)
        if (SchemaHasAttr(cache, cache.GetSchemaName(i), attr))
            return true;
    return false;
}

// A width in twips as whole pixels of the grid.
int pixels(double twips, double unitsPerTwip)
{
    // A product for which the rounding yields no int counts as a width of 0, so the sums built on
    // it stay usable. At 0.1 units per twip, 320 twips become 32.
    return RoundToIntegerWithin<int>(twips * unitsPerTwip).value_or(0);
}

} // namespace

// The text goes in unchanged. Rules use this for text values and leave the quotes off for plain
// numbers, so an item reads either label = "R" or label = 0.
QString DbsColumnValues::Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The comparison takes the whole item, label and value, and is case-sensitive. The first one stays
// where it is, so the order in which callers add their sources decides the order of the list.
void DbsColumnValues::AddItemIfMissing(QStringList &items, const QString &item)
{
    if (!items.contains(item))
        items.append(item);
}

qint64 DbsColumnValues::NumberOr(const QString &text, qint64 otherwise)
{
    return DbsValueItem::wholeNumber(text).value_or(otherwise);
}

// The name is given without the colon that marks it in the SQL text, where it stands as :Icfg.
QList<SqlParam> DbsColumnValues::interfaceParam() const
{
    return {{QStringLiteral("Icfg"), Variant(m_model.icfgId())}};
}

bool DbsColumnValues::isIdentifierColumn(const QString &column)
{
    return identifierColumns().contains(column);
}

// The thrown LookupError is caught in setUp(), which keeps the set-up reached so far, and in
// pick(), which turns it into lastError(). Code that calls this from elsewhere has to catch it
// itself.
QString DbsColumnValues::cell(const QString &column) const
{
    const DbsGridModel &grid = m_model.grid();
    if (grid.columnIndex(column) < 0)
        throw LookupError{QStringLiteral("The view has no column ") + column};
    return grid.currentValue(column).toString();
}

// The value is put into the grid as a pending one for the current row; no SQL is run here. Having
// no current row is refused with the same error as a missing column.
void DbsColumnValues::setCell(const QString &column, const Variant &value)
{
    DbsGridModel &grid = m_model.grid();
    const int at = grid.columnIndex(column);
    if (at < 0 || grid.currentRow() < 0)
        throw LookupError{QStringLiteral("The view has no column ") + column};
    grid.setPending(grid.currentRow(), at, value);
}

// The measure and scale are those of the latest setUp() call. The -1 is harmless where the result
// is merged by std::max, because Setup::wantedWidth starts at -1 too.
int DbsColumnValues::widthOf(const QString &text, int marginTwips) const
{
    if (!m_textWidth)
        return -1;
    return m_textWidth(text) + pixels(marginTwips, m_unitsPerTwip);
}

// IRMS_IO=0 stands for both directions, so those rows count in either query. The two filters
// differ for a type such as H1: input keeps it, since it is not equal to H, while output drops it
// by the pattern. A row with a NULL type passes neither, as the comparison is then not true.
QStringList DbsColumnValues::extensionTypes(bool output)
{
    // Input rows leave out the type H itself; output rows (the DID pools)
    // every type of the house.
    const QString sql = output ? QStringLiteral("SELECT DISTINCT IRMS_EXT_TYPE FROM IRMS WHERE IRMS_ICFG_ID=:Icfg AND "
                                                "(IRMS_IO=2 OR IRMS_IO=0) AND IRMS_EXT_TYPE NOT LIKE 'H%'")
                               : QStringLiteral("SELECT DISTINCT IRMS_EXT_TYPE FROM IRMS WHERE IRMS_ICFG_ID=:Icfg AND "
                                                "(IRMS_IO=1 OR IRMS_IO=0) AND IRMS_EXT_TYPE<>'H'");
    QStringList types;
    // The loop binds to the rows member of the returned temporary, which keeps the whole result
    // alive until the loop ends. Putting a further function call between the lookup and the loop
    // could lose that. The query has no ORDER BY, so callers cannot count on the order of the
    // types.
    for (const QList<Variant> &row : lookup(sql, {{QStringLiteral("Icfg"), Variant(m_model.icfgId())}}).rows)
        types.append(row.value(0).toString());
    return types;
}

// Only a refused statement throws. A query that finds nothing returns normally with empty rows,
// and each caller decides whether that means no list or a default.
SqlResult DbsColumnValues::lookup(const QString &sql, const QList<SqlParam> &params)
{
    SqlResult result;
    if (!m_model.database().run(sql, params, result))
        throw LookupError{m_model.database().lastError()};
    return result;
}

DbsColumnValues::Setup DbsColumnValues::setUp(const QString &column,
                                              const std::function<int(const QString &)> &textWidth,
                                              double unitsPerTwip) const
{
    Setup setup;
    const DbsGridModel &grid = m_model.grid();
    const int margin = pixels(100, unitsPerTwip);
    // The method is const for its callers, but rule() is not, and the measure has to be stored
    // before rule() runs because widthOf() and viewDefinitionRule() read it from the members. It
    // outlives the call, so a later pick() still measures with it. A call without a measure
    // replaces the stored one with an empty function.
    auto *self = const_cast<DbsColumnValues *>(this);
    self->m_textWidth = textWidth;
    self->m_unitsPerTwip = unitsPerTwip;
    // Column names start with a four-letter table prefix and an underscore, so ILAN_LONGDESC cut
    // at 5 leaves LONGDESC. All rows of the grid are measured, not only the current one, and the
    // widest text plus the margin wins. A column that the grid does not have measures nothing.
    if (column.mid(5) == QStringLiteral("LONGDESC") && textWidth) {
        const int at = grid.columnIndex(column);
        for (int row = 0; row < grid.rows() && at >= 0; ++row)
            setup.wantedWidth = std::max(setup.wantedWidth, textWidth(grid.value(row, at).toString()) + margin);
    }
    if (isIdentifierColumn(column)) {
        setup.hidden = m_model.showMin();
        return setup;
    }
    // rule() needs somewhere to put a list; in this mode anything left in it is dropped.
    std::optional<PickList> none;
    try {
        self->rule(column, false, setup, none);
    } catch (const LookupError &) {
        // A lookup of the set-up that fails leaves the column as the rule
        // had it set so far.
    } catch (const RaisedError &) {
    }
    return setup;
}

std::optional<DbsColumnValues::PickList> DbsColumnValues::pick(const QString &column)
{
    // Cleared first so that the caller can tell two empty results apart: no list with an empty
    // lastError() means the column offers nothing, no list with a text means that reading its
    // values failed.
    m_error.clear();
    if (isIdentifierColumn(column))
        return std::nullopt;
    // The rules fill both results in one pass, so a pick needs a Setup to write to, which is then
    // thrown away.
    Setup setup;
    std::optional<PickList> list;
    try {
        rule(column, true, setup, list);
    } catch (const LookupError &error) {
        // The message is copied because the exception object ends with this handler.
        m_error = error.text;
        return std::nullopt;
    } catch (const RaisedError &error) {
        // A schema document that fails opens nothing either.
        m_error = error.description();
        return std::nullopt;
    }
    // May still be empty although a rule claimed the column, for instance for ILAN_PMS when there
    // is no active language.
    return list;
}

// Each rule set returns true once it claims the column, and the next one is asked only after a
// false. The ICFG and IDRV ranges are final: their result is returned as it is, so such a column
// never reaches a later set. Neither setUp() nor pick() looks at the returned value; they read
// setup and list instead.
bool DbsColumnValues::rule(const QString &column, bool pickMode, Setup &setup, std::optional<PickList> &list)
{
    // The interface configuration and the driver rows have rules of their own.
    if (inRange(column, "ICFG_0000", "ICFG_ZZZZ"))
        return DbsIcfgValues::apply(*this, column, pickMode, setup, list);
    if (languageAndRoomRule(column, pickMode, setup, list))
        return true;
    if (inRange(column, "IDRV_0000", "IDRV_ZZZZ"))
        return DbsDriverValues::apply(*this, column, pickMode, setup, list);
    if (supplementAndAnswerRule(column, pickMode, setup, list))
        return true;
    if (DbsPrinterValues::apply(*this, column, pickMode, setup, list))
        return true;
    // Asked ahead of the account, tariff and charge rules, so the IDRF columns it names are
    // settled here.
    if (viewDefinitionRule(column, pickMode, setup, list))
        return true;
    if (DbsAccountValues::apply(*this, column, pickMode, setup, list))
        return true;
    if (DbsTariffValues::apply(*this, column, pickMode, setup, list))
        return true;
    if (DbsChargeValues::apply(*this, column, pickMode, setup, list))
        return true;
    return false;
}

bool DbsColumnValues::languageAndRoomRule(const QString &column, bool pickMode, Setup &setup,
                                          std::optional<PickList> &list)
{
    static const QSet<QString> named = {
        QStringLiteral("ILAN_PMS"),       QStringLiteral("ILAN_QOR"),       QStringLiteral("ILAN_LONGDESC"),
        QStringLiteral("IRMS_IO"),        QStringLiteral("IRMS_DEST_TYPE"), QStringLiteral("IRMS_DEST_ID"),
        QStringLiteral("IRMS_EXT_TYPE"),  QStringLiteral("IRMS_DIAL_MSK"),
    };
    // The rights form a family of columns matched by range, which is why they are missing from the
    // set of names above.
    const bool rights = inRange(column, "IRMS_AL_A", "IRMS_AL_Z");
    if (!named.contains(column) && !rights)
        return false;
    // Set before the mode is checked, as a set-up needs nothing more. The queries and cell reads
    // below happen only for a pressed button, so setting up these columns never touches the
    // database.
    setup.button = true;
    if (!pickMode)
        return true;
    PickList pick;
    QStringList &items = pick.items;
    // In SQL a NULL compared with <>1 is not true, so the second half is needed for languages
    // whose flag was never filled. The parentheses matter as well: the ILAN_LONGDESC query adds an
    // AND, which would otherwise bind to the IS NULL half alone.
    const QString activeLanguage = QStringLiteral("(WLAN_INACTIVE<>1 OR WLAN_INACTIVE IS NULL)");
    if (column == QStringLiteral("ILAN_PMS")) {
        items.append(QStringLiteral("Default Language = \"\""));
        const SqlResult rows = lookup(QStringLiteral("SELECT WLAN_SHORTDESC, WLAN_LONGDESC FROM WLAN WHERE ")
                                      + activeLanguage + QStringLiteral(" ORDER BY WLAN_ID"));
        // Leaving before list is assigned also drops the default item added above, so the button
        // opens nothing and lastError() stays empty.
        if (rows.rows.isEmpty())
            return true; // no language: no list
        for (const QList<Variant> &row : rows.rows)
            items.append(row.value(1).toString() + QStringLiteral(" = ") + Quoted(row.value(0).toString()));
    } else if (column == QStringLiteral("ILAN_QOR")) {
        for (const QString &code : GetLangCodeList())
            items.append(LangCodeToName(code) + QStringLiteral(" = ") + Quoted(code));
    } else if (column == QStringLiteral("ILAN_LONGDESC")) {
        // The single item follows from the ILAN_PMS cell of the same row, which therefore has to
        // be filled first. If no active language has that short name, the text Default is offered;
        // if several have it, the lowest WLAN_ID wins.
        const SqlResult rows = lookup(QStringLiteral("SELECT WLAN_LONGDESC FROM WLAN WHERE ") + activeLanguage
                                          + QStringLiteral(" AND WLAN_SHORTDESC=:Short ORDER BY WLAN_ID"),
                                      {{QStringLiteral("Short"), Variant(cell(QStringLiteral("ILAN_PMS")))}});
        items.append(QStringLiteral("PMS lang. = ")
                     + Quoted(rows.rows.isEmpty() ? QStringLiteral("Default") : rows.rows[0].value(0).toString()));
    } else if (column == QStringLiteral("IRMS_IO")) {
        items << QStringLiteral("Input & Output = 0") << QStringLiteral("Input only = 1")
              << QStringLiteral("Output only = 2");
    } else if (column == QStringLiteral("IRMS_DEST_TYPE")) {
        // The number chosen here decides what the IRMS_DEST_ID list offers for the same row, so a
        // value added here needs a branch there.
        items << QStringLiteral("DestType IRMS(not defined in PMS) = -1")
              << QStringLiteral("DestType YRMS(PMS guest room) = 0")
              << QStringLiteral("DestType ZFAC(PMS FA via descr.) = 2")
              << QStringLiteral("DestType ZFAC(PMS FA_ID, don't use) = 1");
    } else if (column == QStringLiteral("IRMS_DEST_ID")) {
        // The type of the same row selects the source of the ids. A cell that is no number, or a
        // number other than -1, 0, 1 and 2, matches no branch, and the list then opens without
        // items; a source query without rows gives no list at all.
        const auto type = DbsValueItem::number(cell(QStringLiteral("IRMS_DEST_TYPE")));
        if (type && *type == -1) {
            items.append(QStringLiteral("DestId is even IRMS_ID = ") + cell(QStringLiteral("IRMS_ID")));
        } else if (type && *type == 0) {
            const SqlResult rows = lookup(
                QStringLiteral("SELECT DEST_ID, DEST_DESCRIPTION FROM Y6_QOR_YRMS_ID ORDER BY DEST_DESCRIPTION"));
            if (rows.rows.isEmpty())
                return true;
            for (const QList<Variant> &row : rows.rows)
                items.append(QStringLiteral("RoomNum ") + row.value(1).toString() + QStringLiteral(" = ")
                             + Quoted(row.value(0).toString()));
        } else if (type && (*type == 1 || *type == 2)) {
            // Both queries put the value to store in the first column and the label in the second,
            // so one loop serves both. For type 2 the description is selected under the name
            // DEST_ID and becomes the stored value, with DISTINCT merging equal rows; for type 1
            // it is the real DEST_ID.
            const SqlResult rows = lookup(
                *type == 2 ? QStringLiteral("SELECT DISTINCT DEST_DESCRIPTION DEST_ID, DEST_LONGDESC, DEST_DESCRIPTION "
                                           "FROM Y6_QOR_ZFAC_ID")
                          : QStringLiteral("SELECT DEST_ID, DEST_LONGDESC, DEST_DESCRIPTION FROM Y6_QOR_ZFAC_ID "
                                           "WHERE DEST_TYPE=1"));
            if (rows.rows.isEmpty())
                return true;
            for (const QList<Variant> &row : rows.rows)
                items.append(row.value(1).toString() + QStringLiteral(" = ") + Quoted(row.value(0).toString()));
        }
    } else if (column == QStringLiteral("IRMS_EXT_TYPE")) {
        pick.picker = Picker::Multi;
        // extensionTypes() relies on the letter H chosen here to tell house rows from the others.
        items << QStringLiteral(" BaseType: Guest = \"R\"") << QStringLiteral(" BaseType: Banquet/Booth = \"B\"")
              << QStringLiteral(" BaseType: House = \"H\"");
        for (int digit = 1; digit <= 4; ++digit)
            items.append(QStringLiteral(" ExtType: Extension = ") + Quoted(QString::number(digit)));
    } else if (rights) {
        items << QStringLiteral("Always switchable = 5") << QStringLiteral("Not switchable = 0")
              << QStringLiteral("Always OFF = 2") << QStringLiteral("Always ON = 1");
    } else if (column == QStringLiteral("IRMS_DIAL_MSK")) {
        items << QStringLiteral("Don't Mask = \"\"") << QStringLiteral("Mask one digit = \"1\"")
              << QStringLiteral("Mask two digits = \"2\"") << QStringLiteral("Mask three digits = \"3\"")
              << QStringLiteral("Mask four digits = \"4\"");
    }
    // The only place where the list is handed over, so a thrown lookup or an early return above
    // never leaves a half-filled list behind.
    list = pick;
    return true;
}

bool DbsColumnValues::supplementAndAnswerRule(const QString &column, bool pickMode, Setup &setup,
                                              std::optional<PickList> &list)
{
    static const QSet<QString> named = {
        QStringLiteral("ISUP_FIELD"),    QStringLiteral("ISUP_TYPE"),     QStringLiteral("IERR_ACT_TYPE"),
        QStringLiteral("IERR_REQ_TYPE"), QStringLiteral("IERR_ANS_STAT"), QStringLiteral("IERR_TXT_DEF"),
    };
    // Covers ISUP_ATTR_0 to ISUP_ATTR_4, which share one list.
    const bool attr = inRange(column, "ISUP_ATTR_0", "ISUP_ATTR_4");
    if (!named.contains(column) && !attr)
        return false;
    setup.button = true;
    if (!pickMode)
        return true;
    // The schema caches are fetched only for a pick. If one raises a RaisedError, pick() reports
    // its description and opens no list, while the button of the column stays.
    XmlDocClass &in = m_model.xmlIn();
    XmlDocClass &out = m_model.xmlOut();
    PickList pick;
    QStringList &items = pick.items;
    const QString attribute = QStringLiteral("Attribute = ");
    if (column == QStringLiteral("ISUP_FIELD")) {
        items << QStringLiteral("Supplement \"Phone No.\" info = \"TEL\"")
              << QStringLiteral("Supplement \"Comment\" info = \"SUP\"")
              << QStringLiteral("Supplement not active = \"OFF\"");
    } else if (column == QStringLiteral("ISUP_TYPE")) {
        items << QStringLiteral("PostType(TotalAmount) = \"C\"") << QStringLiteral("PostType(MeterPulse) = \"T\"")
              << QStringLiteral("PostType(Minibar) = \"M\"") << QStringLiteral("PostType(AreaAccess) = \"E\"");
    } else if (attr) {
        items.append(QStringLiteral("Unused = \"\""));
        QStringList names;
        // The second schema is tried only when the first yields no attributes by its return value,
        // so the two are alternatives and not merged. If both fail, the list holds just the unused
        // entry.
        if (!DbsActionRefs::SchemaAttributes(in, QStringLiteral("PostRequestSchema_I"), names))
            DbsActionRefs::SchemaAttributes(in, QStringLiteral("PostSimpleSchema_I"), names);
        // Numbered amounts are kept out of the supplement choices. The match is by string order:
        // Tax1 and also Tax10 lie between Tax1 and Tax9, whereas a plain Tax sorts before them and
        // stays on offer.
        const auto itemised = [](const QString &name) {
            return inRange(name, "Subtotal1", "Subtotal9") || inRange(name, "ServiceCharge1", "ServiceCharge9")
                   || inRange(name, "Tax1", "Tax9") || inRange(name, "Discount1", "Discount9");
        };
        for (const QString &name : names) {
            if (itemised(name))
                continue;
            items.append(QStringLiteral("Suppl. info = ") + Quoted(name));
            // The formatted form is offered as an extra item right behind the attribute it belongs
            // to, and only if the schema has Duration.
            if (name == QStringLiteral("Duration"))
                items.append(QStringLiteral("Suppl. info = \"Formatted_Duration\""));
        }
    } else if (column == QStringLiteral("IERR_ACT_TYPE")) {
        items.append(QStringLiteral("Default for all = \"\""));
        const QString answer = QStringLiteral("AnswerStat");
        const QString text = QStringLiteral("ClearText");
        for (const QString &action : actionsWith(out, answer, text))
            items.append(QStringLiteral("ActType = ") + Quoted(action));
        // Incoming actions are added after the outgoing ones and only if missing, so an action
        // that answers in both directions is listed once.
        for (const QString &action : actionsWith(in, answer, text))
            AddItemIfMissing(items, QStringLiteral("ActType = ") + Quoted(action));
    } else if (column == QStringLiteral("IERR_REQ_TYPE")) {
        pick.picker = Picker::Multi;
        const QString action = cell(QStringLiteral("IERR_ACT_TYPE"));
        const QString shown = action.isEmpty() ? QStringLiteral("DefaultAction") : action;
        items.append(shown + QStringLiteral(".RequestType(Default) = \"\""));
        // Runs through 0 and then the single bits 1, 2, 4 up to 4096, 14 values in all. Doubling 0
        // would stay at 0 and never end the loop, hence the separate step to 1.
        for (qint32 flag = 0; flag <= 4096; flag = flag == 0 ? 1 : flag * 2) {
            Variant names{QString()};
            GetActionFlagNames(names, flag, Variant(action));
            QString n = names.toString();
            // A combined name longer than 64 characters is cut to 64 plus three dots. This
            // shortens the label only; the value is the flag number. Flags without a name get no
            // item.
            if (n.size() > 64)
                n = n.left(64) + QStringLiteral("...");
            if (!n.isEmpty())
                items.append(shown + QStringLiteral(".RequestType(") + n + QStringLiteral(") = ")
                             + QString::number(flag));
        }
    } else if (column == QStringLiteral("IERR_ANS_STAT")) {
        // One item for each status from 0 to 21. The cell receives the text that AnswerStatusToStr
        // gives for the number, not the label.
        for (qint32 n = 0; n <= 21; ++n)
            items.append(GetAnswerStatusText(n, 0) + QStringLiteral(" = ") + Quoted(AnswerStatusToStr(n)));
    } else if (column == QStringLiteral("IERR_TXT_DEF")) {
        pick.picker = Picker::Multi;
        const QString placeholder = QStringLiteral("FreeText = \"\"...\"\"");
        // The names and free texts the cell already holds.
        const QString definition = cell(column);
        QString name;
        QString freeText;
        // Ends the run of characters collected as a name. It becomes an item only if some outgoing
        // or incoming schema has such an attribute; otherwise it is dropped. The name is cleared
        // either way, so that the next run starts fresh.
        const auto addKnown = [&] {
            if (!name.isEmpty() && (schemaCarries(out, name) || schemaCarries(in, name)))
                AddItemIfMissing(items, attribute + Quoted(name));
            name.clear();
        };
        // Quotes switch between names and free texts, and a non-empty freeText means that the scan
        // is inside quotes. For GuestName"Hi" the first quote closes the name and starts the text,
        // H and i are added, and the second quote yields FreeText = ""Hi"". A text whose closing
        // quote is missing yields no item.
        for (qsizetype i = 0; i < definition.size(); ++i) {
            const QChar c = definition[i];
            if (c == QLatin1Char('"') && freeText.isEmpty()) {
                addKnown();
                freeText = QStringLiteral("FreeText = \"\"");
            } else if (c == QLatin1Char('"')) {
                freeText += QStringLiteral("\"\"");
                // A text of exactly three dots equals the placeholder, which is added at the end
                // of the list anyway.
                if (freeText != placeholder)
                    items.append(freeText);
                freeText.clear();
            } else if (!freeText.isEmpty()) {
                freeText += c;
            } else {
                name += c;
                // A name at the very end has no quote after it to close it, so the last character
                // does so.
                if (i == definition.size() - 1)
                    addKnown();
            }
        }
        // The attributes of the row's action.
        const QString action = cell(QStringLiteral("IERR_ACT_TYPE"));
        const auto addSchema = [&](XmlDocClass &cache, const QString &schema) {
            DbsActionRefs::AddSchemaAttrItems(cache, schema, items);
        };
        // Without an action the row is a default for all of them, so the attributes of each schema
        // in both caches are offered. With one, its outgoing schema is preferred, and the incoming
        // schema is used only if there is no outgoing one.
        if (action.isEmpty()) {
            for (qint32 i = 0; i < out.SchemaItemNum(); ++i)
                addSchema(out, out.GetSchemaName(i));
            for (qint32 i = 0; i < in.SchemaItemNum(); ++i)
                addSchema(in, in.GetSchemaName(i));
        } else if (!out.GetSchemaNameXml(action + QStringLiteral("Schema_O")).isEmpty()) {
            addSchema(out, action + QStringLiteral("Schema_O"));
            // For PostAnswer the attributes of the inquiry are offered too, provided that the
            // incoming cache holds that schema.
            if (action == QStringLiteral("PostAnswer") && in.GetSchemaNum(QStringLiteral("PostInquirySchema_I")) >= 0)
                addSchema(in, QStringLiteral("PostInquirySchema_I"));
        } else if (in.GetSchemaNum(action + QStringLiteral("Schema_I")) >= 0) {
            addSchema(in, action + QStringLiteral("Schema_I"));
        }
        items.append(QStringLiteral("add ") + placeholder);
    }
    list = pick;
    return true;
}

QList<QStringList> DbsColumnValues::viewColumns(const QString &view)
{
    // Each returned entry has exactly three parts, which the callers index as c[0] view, c[1]
    // column and c[2] type. If the view is the reservation search itself, both halves of the OR
    // match the same rows, and each still comes once.
    const QString search = QStringLiteral("Y6_QOR_RESERVATIONSEARCH");
    const SqlResult rows = lookup(QStringLiteral("SELECT TNAME, CNAME, COLTYPE FROM COL C WHERE TNAME=:View"
                                                 " OR TNAME=:Search ORDER BY TNAME, CNAME"),
                                  {{QStringLiteral("View"), Variant(view)}, {QStringLiteral("Search"), Variant(search)}});
    QList<QStringList> out;
    for (const QList<Variant> &row : rows.rows)
        out.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return out;
}

bool DbsColumnValues::viewDefinitionRule(const QString &column, bool pickMode, Setup &setup,
                                         std::optional<PickList> &list)
{
    const bool condition = column == QStringLiteral("IDRF_CONDITION");
    const bool alias = column == QStringLiteral("IDRF_ALIAS_CONDITION");
    const bool where = column == QStringLiteral("IDRF_WHERE_CONDITION");
    const bool viewName = column == QStringLiteral("IDRF_VIEW_NAME");
    const bool aliasParts = column == QStringLiteral("IDRF_ALIAS_ACTION") || column == QStringLiteral("IDRF_ALIAS_ATTR");
    if (!condition && !alias && !where && !viewName && !aliasParts)
        return false;
    // The column as wide as its current text, a condition at most half the
    // screen wide.
    setup.button = !condition;
    // Button and wrap are set before the cell is read below. If the view lacks the column, cell()
    // throws, and setUp() keeps these two settings.
    setup.wrap = condition || alias || where;
    if (m_textWidth) {
        int w = m_textWidth(cell(column)) + pixels(320, m_unitsPerTwip);
        // Only the wrapping columns are capped, and a limit of 0 means none was set. With a limit
        // of 640, a text of 900 plus a margin of 32 gives 640 instead of 932.
        if (setup.wrap && m_maxColumnWidth > 0)
            w = std::min(w, m_maxColumnWidth);
        setup.wantedWidth = std::max(setup.wantedWidth, w);
    }
    // IDRF_CONDITION is claimed here but has neither a button nor a list, so a pick of it ends
    // without an error.
    if (!pickMode || condition)
        return true;
    PickList pick;
    QStringList &items = pick.items;
    const QString search = QStringLiteral("Y6_QOR_RESERVATIONSEARCH");
    XmlDocClass &in = m_model.xmlIn();
    XmlDocClass &out = m_model.xmlOut();
    if (column == QStringLiteral("IDRF_ALIAS_ACTION")) {
        // The actions that carry reference fields, outgoing first; one
        // offered by both directions stands once, where it came first.
        items.append(QStringLiteral("Default Action = \"\""));
        for (const QString &action : DbsActionRefs::DeclaredElements(out, true))
            if (!DbsActionRefs::RefFields(action + QStringLiteral("Schema_O")).isEmpty())
                items.append(QStringLiteral("Action = ") + Quoted(action));
        for (const QString &action : DbsActionRefs::DeclaredElements(in, true))
            if (!DbsActionRefs::RefFields(action + QStringLiteral("Schema_I")).isEmpty())
                AddItemIfMissing(items, QStringLiteral("Action = ") + Quoted(action));
    } else if (column == QStringLiteral("IDRF_ALIAS_ATTR")) {
        // The list depends on the action in the same row. An empty one stands for the default
        // action and brings in the reference attributes of all declared elements, outgoing before
        // incoming.
        const QString action = cell(QStringLiteral("IDRF_ALIAS_ACTION"));
        if (!action.isEmpty()) {
            DbsActionRefs::AddRefAttrItems(in, out, action, QStringLiteral("O"), items);
            DbsActionRefs::AddRefAttrItems(in, out, action, QStringLiteral("I"), items);
        } else {
            for (const QString &name : DbsActionRefs::DeclaredElements(out, false))
                DbsActionRefs::AddRefAttrItems(in, out, name, QStringLiteral("O"), items);
            for (const QString &name : DbsActionRefs::DeclaredElements(in, false))
                DbsActionRefs::AddRefAttrItems(in, out, name, QStringLiteral("I"), items);
        }
    } else if (viewName) {
        for (const char *name : {"Y6_QOR_RESERVATIONSEARCH", "Y6_QOR_PROFILESEARCH", "Y6_QOR_LOCATOR",
                                 "Y6_REP_GUEST_RECOGNITION", "Y6_QOR_YRES_PACKAGES", "Y6_QOR_BILLINGWINDOWINFO",
                                 "Y6_QOR_POLYPOINT", "Y6_QOR_BELVIRACARD", "Y6_QOR_CARD", "IGST"})
            items.append(QStringLiteral("View/TableName = ") + Quoted(QString::fromLatin1(name)));
    } else if (alias) {
        pick.picker = Picker::Multi;
        const QString value = cell(column);
        // The cell holds a concatenation, so its parts are separated by ||. From FIRST||', '||LAST
        // only the quoted middle part becomes a free text item, with its single quotes kept. Parts
        // are not trimmed, so the quotes must be their first and last characters.
        for (const QString &piece : value.split(QStringLiteral("||"))) {
            if (!value.isEmpty() && piece.startsWith(QLatin1Char('\'')) && piece.endsWith(QLatin1Char('\'')))
                items.append(QStringLiteral("FreeText = ") + Quoted(piece));
        }
        // The view comes from IDRF_VIEW_NAME_TMP, so the grid must contain that column even while
        // it is hidden; otherwise cell() throws and no list opens.
        const QString view = cell(QStringLiteral("IDRF_VIEW_NAME_TMP"));
        for (const QStringList &c : viewColumns(view)) {
            if (view != search && c[0] != view && c[0] != search)
                continue;
            // With two tables in the list, the table name goes into the label to tell equal column
            // names apart. The value is the bare column name in both cases, unlike in the where
            // list below, which qualifies it.
            if (view == search)
                items.append(QStringLiteral("Field = ") + Quoted(c[1]));
            else
                items.append(c[0] + QStringLiteral(".Field = ") + Quoted(c[1]));
        }
        // The free text to type over: one dot more than any placeholder in use.
        QString dots = QStringLiteral("...");
        // One pass in list order: if '...' and then '....' are among the items, the dots grow from
        // three to four to five, and the new entry differs from both.
        for (const QString &item : items)
            if (item == QStringLiteral("FreeText = ") + Quoted(QLatin1Char('\'') + dots + QLatin1Char('\'')))
                dots += QLatin1Char('.');
        items.append(QStringLiteral("add FreeText = ") + Quoted(QLatin1Char('\'') + dots + QLatin1Char('\'')));
    } else {
        pick.picker = Picker::Multi;
        // Everything below compares against this trimmed, upper-case copy. The trimming lets a
        // leading WHERE be found at the start of the first piece, and the items rebuilt from the
        // cell show upper-case text.
        const QString s = cell(column).trimmed().toUpper();
        QString order;
        QString waiting;
        if (!s.isEmpty()) {
            QString pieces = s;
            // The separators go in front of the keywords, so each piece keeps its own. WHERE V.A=1
            // AND V.B=2 ORDER BY V.C splits into WHERE V.A=1, then AND V.B=2, then ORDER BY V.C,
            // the last two with their leading blank. A || already in the text splits there as
            // well.
            pieces.replace(QStringLiteral(" AND "), QStringLiteral("|| AND "));
            pieces.replace(QStringLiteral(" ORDER BY "), QStringLiteral("|| ORDER BY "));
            for (const QString &q : pieces.split(QStringLiteral("||"))) {
                QString left = q;
                while (left.startsWith(QLatin1Char(' ')))
                    left.remove(0, 1);
                if (left.startsWith(QStringLiteral("ORDER BY "))) {
                    // Held back until the end, since ORDER BY has to follow all conditions,
                    // including those still to be picked.
                    order = q;
                } else if (q.startsWith(QStringLiteral("WHERE ")) || q.startsWith(QStringLiteral(" AND "))) {
                    const QString l = q.section(QLatin1Char('='), 0, 0);
                    // Remembers the column whose comparison has no right side yet. For WHERE V.A=
                    // it becomes V.A and stays; for AND V.B=2 it is V.B at first and is cleared
                    // below, where =2 becomes an item of its own. Each condition overwrites it, so
                    // in the end only the last one counts.
                    waiting = QString(l).remove(QStringLiteral("WHERE ")).trimmed().remove(QStringLiteral("AND ")).trimmed();
                    items.append(QStringLiteral("Cond. = ") + Quoted(l));
                    const QString right = q.split(QLatin1Char('=')).value(1);
                    if (!right.trimmed().isEmpty()) {
                        waiting.clear();
                        items.append(QStringLiteral("Cond. = ") + Quoted(QLatin1Char('=') + right));
                    }
                }
            }
        }
        if (!waiting.isEmpty()) {
            // Left unfinished on purpose: the column loop below completes it once it meets the
            // waiting column and knows its type. It is made current by index, so further items may
            // only be appended, never inserted before it.
            items.append(QStringLiteral("Const."));
            pick.current = int(items.size() - 1);
        }
        const QString view = cell(QStringLiteral("IDRF_VIEW_NAME_TMP"));
        for (const QStringList &c : viewColumns(view)) {
            const QString n = c[0] + QLatin1Char('.') + c[1];
            const QString type = c[2];
            // A column already used after WHERE, after AND or right of an equals sign is not
            // offered again.
            if (!s.contains(QStringLiteral("WHERE ") + n) && !s.contains(QStringLiteral("AND ") + n)
                && !s.contains(QLatin1Char('=') + n)) {
                // The form depends on what the text needs next: an empty cell starts with WHERE, a
                // comparison without a right side continues with =V.B, and a complete one goes on
                // with AND.
                if (s.isEmpty())
                    items.append(QStringLiteral("Cond. = ") + Quoted(QStringLiteral(" WHERE ") + n));
                else if (!waiting.isEmpty())
                    items.append(QStringLiteral("Cond. = ") + Quoted(QLatin1Char('=') + n));
                else
                    items.append(QStringLiteral("Cond. = ") + Quoted(QStringLiteral(" AND ") + n));
            } else if (waiting.contains(n) && pick.current >= 0) {
                // The constant that completes the comparison, typed for it.
                static const QStringList numeric = {QStringLiteral("NUMBER"), QStringLiteral("DECIMAL"),
                                                    QStringLiteral("ROWID"), QStringLiteral("FLOAT"),
                                                    QStringLiteral("DOUBLE PRECISION")};
                QString constant;
                // Numeric types, and those whose name starts with INT, get 0, a DATE gets today,
                // and the rest get a quoted text to type over. TO_DATE is written without a
                // format, so the session's date format has to accept month.day.year, for example
                // 03.05.2024 for 5 March.
                if (numeric.contains(type) || type.startsWith(QStringLiteral("INT")))
                    constant = QStringLiteral("0");
                else if (type == QStringLiteral("DATE"))
                    constant = QStringLiteral("TO_DATE('") + QDate::currentDate().toString(QStringLiteral("MM.dd.yyyy"))
                               + QStringLiteral("')");
                else
                    constant = QStringLiteral("'[ConstChar]'");
                // For a NUMBER column the entry now reads Const.(NUMBER) = "=0", so picking it
                // supplies the equals sign together with the constant.
                items[pick.current] += QStringLiteral("(") + type + QStringLiteral(") = \"=") + constant + QLatin1Char('"');
            }
        }
        if (!order.isEmpty())
            items.append(QStringLiteral("Cond. = ") + Quoted(order));
    }
    list = pick;
    return true;
}

} // namespace qor
