// Department-code selection for posting lines.
#include "server/CommDbsClass.h"
#include "server/SvrDepartmentCodes.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrRows.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

// Picks the IDCO row that gives a posting line its department code, account code and multiplier,
// and turns the itemized amounts of a posting into split lines. GetIdco reads the interface's
// rows, drops those that contradict the posting, sorts the more specific ones to the front and
// walks them with a cursor. The letters in msIdcoSelect steer both the filter and the sort, so the
// two must be changed together. Results go into the caller's split, whose existing lines are kept
// and extended. CheckIDCO stands apart: it checks the configured codes and only reports.
const QStringList IdcoColumns
    = {QStringLiteral("IDCO_ID"),       QStringLiteral("IDCO_MULTI"),    QStringLiteral("IDCO_SUB_TTL"),
       QStringLiteral("IDCO_ZDCO_ID"),  QStringLiteral("IDCO_PSAC_ID"),  QStringLiteral("IDCO_POST_TYPE"),
       QStringLiteral("IDCO_EXT_TYPE"), QStringLiteral("IDCO_SAL_OUTL"), QStringLiteral("IDCO_SERV_TIME"),
       QStringLiteral("IDCO_DIAL_NUM"), QStringLiteral("IDCO_ROUTE"),    QStringLiteral("IDCO_CALL_TYPE"),
       QStringLiteral("IDCO_USER_ID"),  QStringLiteral("IDCO_WS_NUM"),   QStringLiteral("IDCO_VIP")};

// The selectors that compare a column with a value of the posting, in the
// order they decide.
struct EqualSelector
{
    // Active when this letter occurs in msIdcoSelect; otherwise a row that fills the column is
    // dropped.
    QChar letter;
    const char *column;
    const char *attribute; // nullptr: a field of the split
};
// The array order is the sort priority in GetIdco, so moving an entry changes which row wins. The
// D selector has no entry because it compares a prefix; it is handled right after T, and removing
// T's entry would remove D as well.
const EqualSelector Selectors[] = {
    {u'O', "IDCO_SAL_OUTL", "SalesOutlet"},
    {u'T', "IDCO_SERV_TIME", "ServingTime"},
    {u'R', "IDCO_ROUTE", "PostRoute"},
    {u'K', "IDCO_CALL_TYPE", "PostCalltype"},
    {u'U', "IDCO_USER_ID", "UserID"},
    {u'W', "IDCO_WS_NUM", "WSNum"},
    {u'V', "IDCO_VIP", nullptr},
};

Variant col(const SvrRow &row, const char *name)
{
    return row.value(QString::fromLatin1(name));
}

bool open(const Variant &v)
{
    return !HasValue(v);
}

// An open column accepts whatever the posting holds; a filled one is compared as text, so 5 and 05
// differ.
bool equalOrOpen(const Variant &column, const Variant &value)
{
    return open(column) || column.toString() == value.toString();
}

// Sort key that puts numbered rows first, then the row for the whole kind, then open ones: S7
// gives 07, S12 gives 12, S gives 98 and an empty column 99. The padding makes the text comparison
// follow the numbers.
QString subTotalKey(const Variant &subTtl)
{
    if (open(subTtl))
        return QStringLiteral("99");
    const QString text = subTtl.toString();
    if (text.size() == 1)
        return QStringLiteral("98");
    return text.mid(1, 2).rightJustified(2, u'0');
}

// A missing multiplier counts as 1, while a stored 0 is kept and makes the amount 0.
double multiOf(const Variant &multi)
{
    return HasNumber(multi, true) ? multi.doubleValue() : 1.0;
}

// Prefix of the numbered attributes, so S with item 3 reads Subtotal3. X has no array, since
// GetIdco takes its one amount from Tip.
QString arrayOf(const QString &kind)
{
    if (kind == QLatin1String("S"))
        return QStringLiteral("Subtotal");
    if (kind == QLatin1String("T"))
        return QStringLiteral("Tax");
    if (kind == QLatin1String("D"))
        return QStringLiteral("Discount");
    if (kind == QLatin1String("C"))
        return QStringLiteral("ServiceCharge");
    return QString();
}

double leadingNumber(const Variant &value)
{
    return LeadingNumber(value.toString());
}

} // namespace

bool SvrDepartmentCodes::IsPostableAmount(const SvrLookupContext &ctx, const Variant &amount)
{
    return HasNumber(amount, ctx.config.mvZeroCrge.integerValue() == 1);
}

// Both checks share one try block, so an error raised by the first query also skips the second.
// Only the current row of each result is read, so one bad code is reported per query even when
// several exist.
void SvrDepartmentCodes::CheckIDCO(const SvrLookupContext &ctx)
{
    const QString source = QStringLiteral("ParseSvrClass/CheckIDCO");
    const QString n = QString::number(ctx.qorNum);
    try {
        if (ctx.comm.Query(QStringLiteral("SELECT ICFG.*, ZDCO_ID FROM ICFG, Y6_QOR_ZDCO_ID WHERE ICFG_ID=%1 AND "
                                          "ICFG_ZDCO_ID=ZDCO_ID(+) AND  (ZDCO_ID IS NULL OR ZDCO_ACTIVE=0) ORDER BY "
                                          "ZDCO_ID")
                               .arg(n))
            && HasQueryRows(ctx.comm)) {
            const Variant code = ctx.comm.ReadField(Variant(QStringLiteral("ICFG_ZDCO_ID")));
            // The outer join also returns a row that has no code at all; that one is not reported.
            if (HasValue(code))
                ctx.driver.OnError(DataBase_NotFoundFatal, source,
                                   QStringLiteral("Found invalid ICFG_ZDCO_ID=\"%1\"").arg(code.toString()),
                                   QStringLiteral("Please check the ICFG configuration!"), 0);
        }
        if (ctx.comm.Query(QStringLiteral("SELECT IDCO.*, ZDCO_ID FROM IDCO, Y6_QOR_ZDCO_ID WHERE IDCO_ICFG_ID=%1 AND "
                                          "IDCO_ZDCO_ID=ZDCO_ID(+) AND  (ZDCO_ID IS NULL OR ZDCO_ACTIVE=0) ORDER BY "
                                          "ZDCO_ID")
                               .arg(n))
            && HasQueryRows(ctx.comm)) {
            const Variant code = ctx.comm.ReadField(Variant(QStringLiteral("IDCO_ZDCO_ID")));
            if (HasValue(code)) {
                // Only the filled selector columns are listed, which is enough to find the row in
                // the configuration.
                QStringList list;
                for (const char *column :
                     {"IDCO_POST_TYPE", "IDCO_EXT_TYPE", "IDCO_SUB_TTL", "IDCO_SAL_OUTL", "IDCO_SERV_TIME",
                      "IDCO_DIAL_NUM", "IDCO_ROUTE", "IDCO_USER_ID", "IDCO_WS_NUM", "IDCO_VIP"}) {
                    const Variant value = ctx.comm.ReadField(Variant(QString::fromLatin1(column)));
                    if (HasValue(value))
                        list.append(QString::fromLatin1(column) + u'=' + value.toString());
                }
                ctx.driver.OnError(DataBase_NotFoundFatal, source,
                                   QStringLiteral("Found invalid IDCO_ZDCO_ID=\"%1\"/").arg(code.toString())
                                       + list.join(u'/'),
                                   QStringLiteral("Please check the IDCO configuration!"), 0);
            }
        }
    } catch (const RaisedError &error) {
        ctx.driver.OnError(error.number(), source + u'/' + error.source(), error.description(), QString(), 0);
    }
}

void SvrDepartmentCodes::GetIdco(const SvrLookupContext &ctx, const ActionValue &rec, SvrPostSplit &split,
                                 const QString &kind, const Variant &suffix)
{
    const QString &select = ctx.config.msIdcoSelect;
    const auto has = [&select](QChar letter) { return select.contains(letter); };
    const bool itemized = QStringList{QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("D"),
                                      QStringLiteral("C"), QStringLiteral("X")}
                              .contains(kind)
                          && has(u'I');
    // The item amounts of the kind; element 0 is used only for service
    // charges.
    QList<Variant> items;
    if (itemized) {
        // The tip sits at index 1 because the loops below start there and treat it as item 1.
        if (kind == QLatin1String("X")) {
            items = {Variant(), PostAttr(rec, QStringLiteral("Tip"))};
        } else {
            const QString array = arrayOf(kind);
            for (int i = 0; i < 64; ++i)
                items.append(PostAttr(rec, array + QString::number(i)));
        }
        // With no amount to book, the split is left as it is and the table is not read.
        if (std::none_of(items.begin(), items.end(), [](const Variant &v) { return HasNumber(v); }))
            return;
    }

    // The value of the P selector: a minibar posting keeps M.
    QString postValue = split.SplitPostType.toString();
    if (postValue == QLatin1String("C") && PostAttr(rec, QStringLiteral("PostType")).toString() == QLatin1String("M"))
        postValue = QStringLiteral("M");
    const QString digits = PostAttr(rec, QStringLiteral("DialedDigits")).toString();
    const auto valueOf = [&](const EqualSelector &s) {
        return s.attribute ? PostAttr(rec, QString::fromLatin1(s.attribute)) : split.GuestVip;
    };

    // What the selection was, for the report of a line left to the default.
    QString described = QStringLiteral("SELECT * FROM IDCO WHERE IDCO_ICFG_ID=%1").arg(ctx.qorNum);
    if (kind == QLatin1String("A")) {
        described += QStringLiteral(" AND IDCO_POST_TYPE='A%1'").arg(suffix.toString());
    } else {
        described += QStringLiteral(" (IDCO_SELECT=\"%1\", item=\"%2\", PostType=\"%3\", ExtType=\"%4\")")
                         .arg(select, kind, postValue, split.ExtType.toString());
    }

    QList<SvrRow> rows = FetchRows(
        ctx.comm, QStringLiteral("SELECT * FROM IDCO WHERE IDCO_ICFG_ID = %1 ORDER BY IDCO_ID").arg(ctx.qorNum),
        IdcoColumns);
    const bool byItem = kind == QLatin1String("DF") || itemized;
    // A row stays when the column of an active selector is open or fits the posting, and the
    // column of an inactive selector is open. A row written for a selector the interface does not
    // use is therefore dropped instead of matching too widely.
    rows.removeIf([&](const SvrRow &row) {
        const Variant postType = col(row, "IDCO_POST_TYPE");
        // Autobalance payments look at the post type alone: suffix 3 needs exactly A3.
        if (kind == QLatin1String("A"))
            return postType.toString() != QStringLiteral("A") + suffix.toString();
        // Post types starting with A are reserved for kind A and must not serve other lines.
        if (!open(postType) && postType.toString().startsWith(u'A'))
            return true;
        if (has(u'P') ? !equalOrOpen(postType, Variant(postValue)) : !open(postType))
            return true;
        const Variant extType = col(row, "IDCO_EXT_TYPE");
        if (has(u'E') ? !equalOrOpen(extType, split.ExtType) : !open(extType))
            return true;
        const Variant subTtl = col(row, "IDCO_SUB_TTL");
        if (kind == QLatin1String("DF")) {
            if (!equalOrOpen(subTtl, Variant(QStringLiteral("DF"))))
                return true;
        } else if (itemized) {
            // DF starts with D, so it has to be excluded here or discounts would pick up the rows
            // for posting differences.
            if (!open(subTtl) && (!subTtl.toString().startsWith(kind) || subTtl.toString() == QLatin1String("DF")))
                return true;
        } else if (!open(subTtl)) {
            return true;
        }
        for (const EqualSelector &s : Selectors) {
            const Variant column = col(row, s.column);
            if (has(s.letter) ? !equalOrOpen(column, valueOf(s)) : !open(column))
                return true;
            // The dialed number is matched by prefix: rows with 00 and with 0049 both fit the
            // digits 004930.
            if (s.letter == u'T') {
                const Variant dial = col(row, "IDCO_DIAL_NUM");
                if (has(u'D') ? (!open(dial) && !digits.startsWith(dial.toString().trimmed())) : !open(dial))
                    return true;
            }
        }
        return false;
    });
    if (kind != QLatin1String("A")) {
        // Filled columns sort before open ones, so the most specific row by selector priority
        // comes first. The sort is stable over rows fetched by IDCO_ID, hence the lowest id wins a
        // full tie.
        std::stable_sort(rows.begin(), rows.end(), [&](const SvrRow &a, const SvrRow &b) {
            if (has(u'P'))
                if (const int c = CompareNullsLast(col(a, "IDCO_POST_TYPE"), col(b, "IDCO_POST_TYPE")))
                    return c < 0;
            if (has(u'E'))
                if (const int c = CompareNullsLast(col(a, "IDCO_EXT_TYPE"), col(b, "IDCO_EXT_TYPE")))
                    return c < 0;
            if (byItem)
                if (const int c = subTotalKey(col(a, "IDCO_SUB_TTL")).compare(subTotalKey(col(b, "IDCO_SUB_TTL"))))
                    return c < 0;
            for (const EqualSelector &s : Selectors) {
                if (has(s.letter))
                    if (const int c = CompareNullsLast(col(a, s.column), col(b, s.column)))
                        return c < 0;
                if (s.letter == u'T' && has(u'D')) {
                    // The longest prefix comes first, so 0049 wins over 00; an open column has
                    // length 0 and comes last.
                    const qsizetype la = col(a, "IDCO_DIAL_NUM").toString().trimmed().size();
                    const qsizetype lb = col(b, "IDCO_DIAL_NUM").toString().trimmed().size();
                    if (la != lb)
                        return la > lb;
                }
            }
            return CompareNullsLast(col(a, "IDCO_ZDCO_ID"), col(b, "IDCO_ZDCO_ID")) < 0;
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [](const SvrRow &a, const SvrRow &b) {
            return CompareNullsLast(col(a, "IDCO_ZDCO_ID"), col(b, "IDCO_ZDCO_ID")) < 0;
        });
    }
    // Stands in once the cursor has passed the last row, so codes read as empty and the lines fall
    // to the default at the end.
    const SvrRow none;
    qsizetype cursor = 0;
    const auto current = [&]() -> const SvrRow & { return cursor < rows.size() ? rows.at(cursor) : none; };

    if (split.LineAmount.isEmpty())
        split.addLine(Variant());
    if (!itemized) {
        const SvrRow &row = current();
        split.ZdcoId[0] = col(row, "IDCO_ZDCO_ID");
        split.PsacId[0] = col(row, "IDCO_PSAC_ID");
        split.IdcoMulti[0] = col(row, "IDCO_MULTI");
        // Zero passes this test too. With a multiplier of -1 an amount of 25 becomes -25.
        if (HasNumber(split.LineAmount.at(0), true))
            split.LineAmount[0] = Variant(multiOf(col(row, "IDCO_MULTI")) * split.LineAmount.at(0).doubleValue());
    } else {
        const qsizetype last = items.size() - 1;
        QList<Variant> amounts(items.size());
        QList<Variant> zdco(items.size());
        QList<Variant> psac(items.size());
        QList<qint16> hide(items.size(), 0);
        const bool taxEx = ctx.config.mbTaxEx;
        const qint16 hideMode = qint16(ctx.config.mlPosHidSpl0);
        for (qsizetype i = 1; i <= last; ++i) {
            const SvrRow &row = current();
            if (HasValue(items.at(i))) {
                const double multi = multiOf(col(row, "IDCO_MULTI"));
                zdco[i] = col(row, "IDCO_ZDCO_ID");
                psac[i] = col(row, "IDCO_PSAC_ID");
                double amount = multi * items.at(i).numericForm().value_or(0);
                // Discounts reduce the posting, so 10 with multiplier 1 is stored as -10.
                if (kind == QLatin1String("D") && multi != 0)
                    amount = -amount;
                amounts[i] = Variant(amount);
                // Without mbTaxEx taxes are not booked separately: the emptied amount fails
                // IsPostableAmount below and gives no line.
                if (kind == QLatin1String("T") && !taxEx)
                    amounts[i] = Variant::null();
                // An item whose parts cancel out gets the configured hide mode: Subtotal3 of 10,
                // Tax3 of 0 and Discount3 of 10 give 0. Absolute values make a discount sent as
                // -10 count the same, and tax enters only with mbTaxEx.
                if ((kind == QLatin1String("S") || kind == QLatin1String("D") || kind == QLatin1String("T"))
                    && hideMode != 0 && HasNumber(amounts.at(i))) {
                    const QString n = QString::number(i);
                    const double sub = std::fabs(leadingNumber(PostAttr(rec, QStringLiteral("Subtotal") + n)));
                    const double tax = std::fabs(leadingNumber(PostAttr(rec, QStringLiteral("Tax") + n)));
                    const double disc = std::fabs(leadingNumber(PostAttr(rec, QStringLiteral("Discount") + n)));
                    if ((taxEx && sub + tax - disc == 0) || (!taxEx && sub - disc == 0))
                        hide[i] = hideMode;
                }
            }
            // A numbered row is used up by its own item, while a general row stays current for the
            // later ones. With rows S1, S2 and S, items 1 and 2 take their own rows and items 3 to
            // 63 take S. The step stands outside the value test, so an empty item uses up its row
            // too and the numbers stay aligned.
            if (col(row, "IDCO_SUB_TTL").toString() == kind + QString::number(i))
                ++cursor;
        }
        // ServiceCharge0 goes into the first slot without an amount, priced by the row the cursor
        // stopped on. If only ServiceCharge1 is filled besides it, it lands in slot 2.
        if (kind == QLatin1String("C") && HasNumber(items.at(0))) {
            const SvrRow &row = current();
            for (qsizetype j = 1; j <= last; ++j) {
                if (HasNumber(amounts.at(j)))
                    continue;
                amounts[j] = Variant(items.at(0).doubleValue() * multiOf(col(row, "IDCO_MULTI")));
                zdco[j] = col(row, "IDCO_ZDCO_ID");
                psac[j] = col(row, "IDCO_PSAC_ID");
                break;
            }
        }
        // Amounts with the same department code are added into the first of them: 10 in slot 1 and
        // 5 in slot 3 become 15 in slot 1, and slot 3 is emptied. The account code of the first
        // slot is kept. Slots without a code compare equal and merge too; hidden ones stay out.
        for (qsizetype j = 1; j <= last; ++j) {
            if (hide.at(j) != 0 || !HasNumber(amounts.at(j), true))
                continue;
            for (qsizetype k = j + 1; k <= last; ++k) {
                if (hide.at(k) != 0 || !HasValue(amounts.at(k)) || zdco.at(k).toString() != zdco.at(j).toString())
                    continue;
                amounts[j] = Variant(amounts.at(j).doubleValue() + amounts.at(k).numericForm().value_or(0));
                amounts[k] = Variant();
                zdco[k] = Variant();
            }
        }
        // The row the cursor stopped on decides: if it names a subtotal, the amounts get lines of
        // their own, unless mbPosCombSplt is set. When the rows are used up, the empty row makes
        // this false and the amounts are combined.
        const bool append = HasValue(col(current(), "IDCO_SUB_TTL")) && !ctx.config.mbPosCombSplt;
        if (!append && split.lineCount() == 1)
            split.addLine(Variant());
        for (qsizetype i = 1; i <= last; ++i) {
            // Tested after merging, so amounts that cancelled to 0 are booked only where zero
            // charges are.
            if (!IsPostableAmount(ctx, amounts.at(i)))
                continue;
            // A hidden amount gets its own line even when combining, since adding it to a visible
            // line would lose its hide mode.
            if (append || hide.at(i) != 0) {
                split.addLine(amounts.at(i), zdco.at(i), psac.at(i), hide.at(i));
                continue;
            }
            bool placed = false;
            // The first line that is empty or has the same code takes the amount: 5 added to a
            // line of 20 with that code gives 25.
            for (qsizetype l = 1; l < split.lineCount() && !placed; ++l) {
                if (!HasValue(split.LineAmount.at(l))) {
                    split.LineAmount[l] = amounts.at(i);
                    split.ZdcoId[l] = zdco.at(i);
                    split.PsacId[l] = psac.at(i);
                    split.HideMode[l] = hide.at(i);
                    placed = true;
                } else if (split.ZdcoId.at(l).toString() == zdco.at(i).toString()) {
                    split.LineAmount[l]
                        = Variant(split.LineAmount.at(l).numericForm().value_or(0) + amounts.at(i).doubleValue());
                    placed = true;
                }
            }
            if (!placed)
                split.addLine(amounts.at(i), zdco.at(i), psac.at(i), hide.at(i));
        }
    }
    // Covers lines left by earlier calls as well, and reports each line that needed the default.
    for (qsizetype l = 0; l < split.lineCount(); ++l) {
        if (HasValue(split.ZdcoId.at(l)))
            continue;
        split.ZdcoId[l] = ctx.config.mvZdcoId;
        ctx.driver.OnError(DataBase_NotFound, QStringLiteral("GetIdco"),
                           QStringLiteral("Missing department code definition in IDCO for:\"%1\"").arg(described),
                           QStringLiteral("Used default from ICFG_ZDCO_ID!"), 0);
    }
}

} // namespace qor
