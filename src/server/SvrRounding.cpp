// Rounding of posting amounts and the room table check.
#include "core/Rounding.h"
#include "server/CommDbsClass.h"
#include "server/SvrRounding.h"

#include "core/CheckedArithmetic.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SqlParamList.h"
#include "server/SvrInterfaceConfig.h"

#include <cmath>

namespace qor {

namespace {

constexpr qint32 ParamText = 5;
constexpr double Scale = 10000.0; // currency values carry four decimal places

Variant field(CommMainClass &comm, const char *name)
{
    return comm.ReadField(Variant(QString::fromLatin1(name)));
}

} // namespace

// Works on the absolute amount as a whole number of ten-thousandths, finds the multiples of the
// step on either side, picks one by type and puts the sign back. For a negative amount type 1
// therefore moves toward zero and type 2 away from it. With -2.35, precision 0.1, no digits and
// type 4: x is 23500, w is 1000, the neighbours are 23000 and 24000 at equal distance, and the
// result is -2.4.
double SvrRounding::RoundAmount(double amount, qint32 type, const Variant &digits, const Variant &precision)
{
    if (type == 0)
        return amount;
    // Without a number, digits count as 0 and precision as 1, so a row with neither rounds to
    // whole units.
    const qint64 d = HasNumber(digits, true) ? digits.integerValue() : 0;
    const double p = HasNumber(precision, true) ? precision.doubleValue() : 1.0;
    // The cap of 12 keeps the power of ten below well inside qint64. Writing the test as !(p > 0)
    // also turns away a NaN, which p <= 0 would let through.
    if (d < 0 || d > 12 || !(p > 0))
        return amount;
    // Fixed point in ten-thousandths, so a step and an amount compare
    // exactly.
    // An amount or a step beyond the fixed point's range stays as it is.
    const std::optional<qint64> amountFixed = RoundToInteger<qint64>(std::fabs(amount) * Scale);
    const std::optional<qint64> precisionFixed = RoundToInteger<qint64>(p * Scale);
    qint64 places = 1;
    for (qint64 i = 0; i < d; ++i)
        places *= 10;
    // The limit is divided by places before the step is multiplied out, so the product for w can't
    // overflow. Digits 2 with precision 5 give places 100 and w 5000000, which is a step of 500.
    if (!amountFixed || !precisionFixed || *precisionFixed > std::numeric_limits<qint64>::max() / 2 / places)
        return amount;
    const qint64 x = *amountFixed;
    const qint64 w = *precisionFixed * places;
    // A very small positive precision can become zero in ten-thousandths; returning here keeps the
    // division below from dividing by zero.
    if (w <= 0)
        return amount;
    const qint64 k = x / w;
    const qint64 s = k * w;
    // An exact multiple has to leave before the choice below, because type 2 would otherwise push
    // it up by a whole step.
    if (x == s)
        return amount;
    // The multiple above may lie beyond the fixed point's range; the
    // distances to both multiples never do.
    const std::optional<qint64> t = CheckedMultiply<qint64>(k + 1, w);
    const qint64 below = x - s;
    const qint64 above = w - below;
    // Only a tie reaches the tests for types 3 and 5. With a step of 1, 2.5 becomes 2 under type
    // 3, 3 under type 4 and 2 under type 5, while 3.5 becomes 4 under type 5 because k is the odd
    // 3. A type with no branch of its own settles ties upward like type 4.
    bool up = false;
    if (type == 1)
        up = false;
    else if (type == 2)
        up = true;
    else if (above != below)
        up = above < below;
    else if (type == 3)
        up = false;
    else if (type == 5)
        up = k % 2 != 0;
    else
        up = true;
    // An amount whose rounding leaves the range stays as it is.
    if (up && !t)
        return amount;
    const double result = double(up ? *t : s) / Scale;
    return amount >= 0 ? result : -result;
}

// The rounding type comes from the interface configuration, while digits and precision come from
// the first row the query returns. The ordering of that query is thus what makes the choice
// between rows.
void SvrRounding::GetIrnd(const SvrLookupContext &ctx, const ActionValue &rec, SvrPostSplit &split)
{
    const qint32 type = ctx.config.mlIrndType;
    if (type == 0 || split.LineAmount.isEmpty())
        return;
    const Variant extType = split.ExtType;
    const Variant postType = PostAttr(rec, QStringLiteral("PostType"));
    // Only the interface number is written into the SQL text; the extension and posting types are
    // bound as parameters.
    QString sql = QStringLiteral("SELECT * FROM IRND WHERE IRND_ICFG_ID = %1").arg(ctx.qorNum);
    QString order;
    Variant params;
    // A row naming the value sorts before an open one on every backend.
    if (HasValue(extType)) {
        sql += QStringLiteral(" AND (IRND_EXT_TYPE = :ExtType OR IRND_EXT_TYPE IS NULL)");
        // The extension type is sorted first and so outweighs the posting type. For A and B the
        // order is rows with A and B, A and open, open and B, then both open. If a value is
        // missing, its condition and its sort key are both left out.
        order += QStringLiteral("CASE WHEN IRND_EXT_TYPE IS NULL THEN 1 ELSE 0 END, IRND_EXT_TYPE, ");
        params = AddSqlParam(QStringLiteral("ExtType"), Variant(extType.toString()), ParamText, params);
    }
    if (HasValue(postType)) {
        sql += QStringLiteral(" AND (IRND_POST_TYPE = :PostType OR IRND_POST_TYPE IS NULL)");
        order += QStringLiteral("CASE WHEN IRND_POST_TYPE IS NULL THEN 1 ELSE 0 END, IRND_POST_TYPE, ");
        params = AddSqlParam(QStringLiteral("PostType"), Variant(postType.toString()), ParamText, params);
    }
    // The id comes last so that rows alike in both types still give the same choice on each run.
    sql += QStringLiteral(" ORDER BY ") + order + QStringLiteral("IRND_ID");
    ctx.comm.Query(sql, SetQuery, 0, params);
    if (!HasValue(field(ctx.comm, "IRND_ID"))) {
        ctx.driver.OnError(DataBase_NotFound, QStringLiteral("GetIrnd"),
                           QStringLiteral("Invalid rounding definition in IRND for:\"%1\"").arg(sql),
                           QStringLiteral("Rounding not possible!"), -1);
        return;
    }
    // A line without a numeric amount stays untouched; the test comes before the optional is
    // dereferenced below.
    const Variant amount = split.LineAmount.at(0);
    if (!HasNumber(amount, true))
        return;
    split.LineAmount[0] = Variant(
        RoundAmount(*amount.numericForm(), type, field(ctx.comm, "IRND_DIGITS"), field(ctx.comm, "IRND_PRECISION")));
}

// Runs one query for duplicates and one for each destination type. Each query reports its first
// row at most, so further bad rows show up only once that one is corrected. A query that returns
// false ends the check, and a RaisedError is reported here rather than passed on.
void SvrRounding::CheckIRMS(const SvrLookupContext &ctx)
{
    const QString source = QStringLiteral("ParseSvrClass/CheckIRMS");
    const QString action = QStringLiteral("Please check the IRMS configuration!");
    const QString n = QString::number(ctx.qorNum);
    try {
        // The table is joined with itself to find two different ids with the same extension and
        // the same IRMS_IO. Rows that share an extension but differ in IRMS_IO are no duplicates.
        if (!ctx.comm.Query(QStringLiteral("SELECT A.IRMS_ID FROM IRMS A, IRMS B WHERE A.IRMS_ICFG_ID = %1 AND "
                                           "B.IRMS_ICFG_ID = %1 AND A.IRMS_ID <> B.IRMS_ID AND A.IRMS_EXT_NUM = "
                                           "B.IRMS_EXT_NUM AND A.IRMS_IO = B.IRMS_IO ORDER BY A.IRMS_EXT_NUM")
                                .arg(n)))
            return;
        if (HasQueryRows(ctx.comm) && HasValue(field(ctx.comm, "IRMS_ID")))
            ctx.driver.OnError(DataBase_NotFoundFatal, source, QStringLiteral("Found duplicates in IRMS"), action, -1);
        // The (+) is Oracle's outer join: a room row without a partner gets a null destination,
        // and the IS NULL condition keeps just those. Types 0 and 1 compare the destination id
        // itself, type 2 compares it as text with the description.
        const struct
        {
            qint32 type;
            QString sql;
        } checks[] = {
            {0, QStringLiteral("SELECT IRMS.* FROM IRMS, Y6_QOR_YRMS_ID WHERE IRMS_ICFG_ID=%1 AND IRMS_DEST_TYPE=0 AND "
                               "IRMS_DEST_ID=DEST_ID(+) AND DEST_ID IS NULL ORDER BY DEST_ID")},
            {1, QStringLiteral("SELECT IRMS.* FROM IRMS, Y6_QOR_ZFAC_ID WHERE IRMS_ICFG_ID=%1 AND IRMS_DEST_TYPE=1 AND "
                               "IRMS_DEST_ID=DEST_ID(+) AND DEST_ID IS NULL ORDER BY DEST_ID")},
            {2, QStringLiteral("SELECT IRMS.* FROM IRMS, Y6_QOR_ZFAC_ID WHERE IRMS_ICFG_ID=%1 AND IRMS_DEST_TYPE=2 AND "
                               "TO_CHAR(IRMS_DEST_ID)=DEST_DESCRIPTION(+) AND DEST_DESCRIPTION IS NULL ORDER BY "
                               "DEST_ID")},
        };
        for (const auto &check : checks) {
            if (!ctx.comm.Query(check.sql.arg(n)))
                return;
            if (!HasQueryRows(ctx.comm))
                continue;
            const Variant destId = field(ctx.comm, "IRMS_DEST_ID");
            if (HasValue(destId))
                ctx.driver.OnError(DataBase_NotFoundFatal, source,
                                   QStringLiteral("Found invalid IRMS definition: IRMS_DEST_TYPE=\"%1\"/IRMS_DEST_ID="
                                                  "\"%2\"/IRMS_EXT_NUM=\"%3\". ")
                                       .arg(check.type)
                                       .arg(destId.toString(), field(ctx.comm, "IRMS_EXT_NUM").toString()),
                                   action, -1);
        }
    } catch (const RaisedError &error) {
        ctx.driver.OnError(error.number(), source + u'/' + error.source(), error.description(), QString(), -1);
    }
}

} // namespace qor
