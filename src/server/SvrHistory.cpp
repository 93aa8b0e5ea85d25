// Languages, call history and the packing of the interface's tables.
#include "server/SvrHistory.h"

#include "core/CheckedArithmetic.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SqlParamList.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrRows.h"
#include "server/SvrSupplements.h"

namespace qor {

namespace {

// Maps PMS languages to the interface's own codes, books posting lines as rows of IHST, and
// deletes old rows from IHST, IWKC and ICRD. Statements are confined to one interface by the
// number in the SvrLookupContext. WriteIhst works on a record and a split that belong together and
// leaves its defaults in both, so code that runs after it sees them. The three pack methods get
// their date from CutOff, send their deletes and report the outcome on the monitor.
constexpr qint32 ParamInteger = 3;
constexpr qint32 ParamText = 5;

// Only success or failure is passed on; the value that Send puts into result is dropped.
bool send(CommMainClass &comm, const QString &sql)
{
    qint32 result = 0;
    return comm.Send(sql, result);
}

void showPack(const SvrLookupContext &ctx, const char *name, bool ok)
{
    ctx.driver.OnMonDisplay(6, QStringLiteral("ParseSvrClass/%1=%2")
                                   .arg(QLatin1String(name), ok ? QStringLiteral("True") : QStringLiteral("False")));
}

// One delete of the interface's rows dated before the cut-off ('%1' in the
// statement, the interface %2); a cut-off off the calendar sends nothing
// and counts as done.
bool packBefore(const SvrLookupContext &ctx, const char *name, const QString &statement, const QString &cutOff)
{
    // arg() fills the lowest marker first, so the date has to go in before the interface number.
    const bool ok = cutOff.isEmpty() || send(ctx.comm, statement.arg(cutOff).arg(ctx.qorNum));
    showPack(ctx, name, ok);
    return ok;
}

// Returns a reference into the list, so a default assigned through it stays in the split. A line
// outside the list raises error 9 instead of reaching past its end.
Variant &lineOf(QList<Variant> &list, qint32 line)
{
    if (line < 0 || line >= list.size())
        throw RaisedError(9, QStringLiteral("WriteIhst"), QStringLiteral("Subscript out of range"));
    return list[line];
}

} // namespace

// A missing PMS language has a query of its own, because in SQL a comparison with NULL matches no
// row and IS NULL is needed. A failed query, no row and a blank code all end in defaultLanguage.
QString SvrHistory::GetQorLanguage(const SvrLookupContext &ctx, const Variant &pmsLanguage,
                                   const QString &defaultLanguage)
{
    bool ran = false;
    if (HasValue(pmsLanguage))
        ran = ctx.comm.Query(
            QStringLiteral("SELECT * FROM ILAN WHERE ILAN.ILAN_PMS = :PmsLang AND ILAN_ICFG_ID = %1").arg(ctx.qorNum),
            SetQuery, 0, AddSqlParam(QStringLiteral("PmsLang"), Variant(pmsLanguage.toString()), ParamText));
    else
        ran = ctx.comm.Query(
            QStringLiteral("SELECT * FROM ILAN WHERE ILAN.ILAN_PMS IS NULL AND ILAN_ICFG_ID = %1").arg(ctx.qorNum));
    const QString candidate
        = ran ? ctx.comm.ReadField(Variant(QStringLiteral("ILAN_QOR"))).toString().trimmed() : QString();
    return candidate.isEmpty() ? defaultLanguage : candidate;
}

// With the history off nothing is touched, neither the record nor the split. Otherwise the
// defaults are filled in first and then bound. A line outside ZdcoId or LineAmount raises only
// after GetNextId has been called and the subtotal set.
bool SvrHistory::WriteIhst(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split, qint32 line)
{
    if (!ctx.config.mbFillIhst)
        return true;
    Variant id;
    ctx.comm.GetNextId(QStringLiteral("IHST"), id);
    const QString postType = split.SplitPostType.toString();
    // Type M has no dialled number, so the column carries the article instead: Article 12 with
    // MinibarArtNum 5 gives "Article:12*5".
    const QString dialled = postType == QLatin1String("M")
                                ? QStringLiteral("Article:") + split.Article.toString() + u'*'
                                      + PostAttr(rec, QStringLiteral("MinibarArtNum")).toString()
                                : PostAttr(rec, QStringLiteral("DialedDigits")).toString();
    const QString length = SvrSupplements::FormattedDuration(PostAttr(rec, QStringLiteral("Duration")).toString());
    // The subtotal is only given its default in the record; the amount booked below comes from
    // LineAmount.
    const QString subtotal = QStringLiteral("Subtotal%1").arg(line);
    if (!HasValue(PostAttr(rec, subtotal)))
        SetPostAttr(rec, subtotal, Variant(qint32(0)));
    Variant &zdco = lineOf(split.ZdcoId, line);
    if (!HasValue(zdco))
        zdco = Variant(qint32(-1));
    Variant &amount = lineOf(split.LineAmount, line);
    if (!HasValue(amount))
        amount = Variant(qint32(0));
    // PostId is one value for the whole split, not one per line, so a -1 set here also holds for
    // its other lines.
    if (!HasValue(split.PostId))
        split.PostId = Variant(qint32(-1));
    if (!HasValue(PostAttr(rec, QStringLiteral("MeterPulse"))))
        SetPostAttr(rec, QStringLiteral("MeterPulse"), Variant(qint32(0)));
    // HideMode may be shorter than the other lists, and a line without an entry gets 0. A negative
    // line has already raised in lineOf, so only the upper end is tested.
    const qint16 hide = line < split.HideMode.size() ? split.HideMode.at(line) : 0;

    const auto text = [&rec](const char *name) { return Variant(PostAttr(rec, QString::fromLatin1(name)).toString()); };
    Variant params;
    // Each call hands the list so far to AddSqlParam and keeps the one returned. The name must
    // match a placeholder in the INSERT below.
    const auto add = [&params](const char *name, const Variant &value, qint32 type) {
        params = AddSqlParam(QString::fromLatin1(name), value, type, params);
    };
    add("Id", id, ParamInteger);
    // A destination that is no number is stored as null, not as 0, which would read as an id.
    add("DestId", HasNumber(split.DestId) ? Variant(split.DestId.integerValue()) : Variant::null(), ParamInteger);
    add("DestType", HasNumber(split.DestType, true) ? Variant(split.DestType.integerValue()) : Variant::null(),
        ParamInteger);
    add("ExtNum", text("RoomNum"), ParamText);
    add("CallDate", split.CallDateTime.isEmpty() ? Variant::null() : split.CallDateTime, ParamText);
    add("Length", Variant(length), ParamText);
    add("DialNum", Variant(dialled), ParamText);
    add("Charge", amount, ParamText);
    // A MeterPulse with text that is no number is booked as 0 units; the default above covers only
    // a missing one.
    add("Units", Variant(PostAttr(rec, QStringLiteral("MeterPulse")).numericForm().value_or(0)), ParamInteger);
    add("ZdcoId", zdco, ParamInteger);
    add("PostId", split.PostId, ParamInteger);
    add("AnswStat", Variant(split.SplitAnswerStat.toString()), ParamText);
    add("ExtType", Variant(split.ExtType.toString()), ParamText);
    // Keeps both the type the record came with and the type of this split, joined as "A->B".
    add("TypeInfo", Variant(PostAttr(rec, QStringLiteral("PostType")).toString() + QStringLiteral("->") + postType),
        ParamText);
    add("Trunk", text("PostRoute"), ParamText);
    // Cut to 60 characters, the only text here that is limited before it is bound.
    add("SupplDef", Variant(split.SupplementDef.toString().left(60)), ParamText);
    add("CheckNum", text("CheckNum"), ParamText);
    add("CasInfo", Variant(split.CasInfo.toString()), ParamText);
    add("Invisible", Variant(qint32(hide)), ParamInteger);
    return ExecuteBound(ctx.comm,
                        QStringLiteral("INSERT INTO IHST (IHST_ID, IHST_ICFG_ID, IHST_DEST_ID, IHST_DEST_TYPE, "
                                       "IHST_EXT_NUM, IHST_DATE, IHST_LENGTH, IHST_DIAL_NUM, IHST_CHARGE, IHST_UNITS, "
                                       "IHST_ZDCO_ID, IHST_POST_ID, IHST_ANSW_STAT, IHST_EXT_TYPE, IHST_TYPE_INFO, "
                                       "IHST_TRUNK, IHST_SUPPL_DEF, IHST_CHECK_NUM, IHST_DATE_POST, IHST_CAS_INFO, "
                                       "IHST_PMS_INVISIBLE) VALUES (:Id, %1, :DestId, :DestType, :ExtNum, :CallDate, "
                                       ":Length, :DialNum, :Charge, :Units, :ZdcoId, :PostId, :AnswStat, :ExtType, "
                                       ":TypeInfo, :Trunk, :SupplDef, :CheckNum, SYSDATE, :CasInfo, :Invisible)")
                            .arg(ctx.qorNum),
                        params);
}

// An invalid today, the default argument of the pack methods, stands for the date of the program's
// clock.
QString SvrHistory::CutOff(const QDate &today, qint32 days)
{
    const QDate day = today.isValid() ? today : EventLoop::current().now().date();
    // The days come from the driver options, -2147483648 among them, whose
    // negation has no place in 32 bits.
    const std::optional<qint64> back = CheckedNegate<qint64>(days);
    const QDate cutOff = back ? day.addDays(*back) : QDate();
    // The year must fit the four digits of the YYYY mask in the delete statements. The empty
    // result tells the pack methods to send nothing.
    if (!cutOff.isValid() || cutOff.year() < 100 || cutOff.year() > 9999)
        return QString();
    return cutOff.toString(QStringLiteral("MM.dd.yyyy"));
}

// The comparison is strict, so rows dated on the cut-off day itself stay.
bool SvrHistory::PackIHST(const SvrLookupContext &ctx, qint32 days, const QDate &today)
{
    return packBefore(ctx, "PackIHST",
                      QStringLiteral("DELETE FROM IHST WHERE IHST.IHST_DATE < TO_Date('%1', 'MM.DD.YYYY') "
                                     "AND IHST.IHST_ICFG_ID = %2"),
                      CutOff(today, days));
}

// Rows with IWKC_RETRY above 0 stay, however old they are.
bool SvrHistory::PackIWKC(const SvrLookupContext &ctx, qint32 days, const QDate &today)
{
    return packBefore(ctx, "PackIWKC",
                      QStringLiteral("DELETE FROM IWKC WHERE IWKC_START < TO_Date('%1', 'MM.DD.YYYY') AND "
                                     "IWKC_ICFG_ID = %2 AND IWKC_RETRY <= 0"),
                      CutOff(today, days));
}

// Needs two deletes and so does not go through packBefore, but treats an empty cut-off the same
// way: reported as True and nothing sent.
bool SvrHistory::PackICRD(const SvrLookupContext &ctx, qint32 days, const QDate &today)
{
    const QString cutOff = CutOff(today, days);
    if (cutOff.isEmpty()) {
        showPack(ctx, "PackICRD", true);
        return true;
    }
    const QString head
        = QStringLiteral("DELETE FROM ICRD WHERE ICRD_DATE<TO_Date('%1', 'MM.DD.YYYY') AND ICRD_ICFG_ID=%2")
              .arg(cutOff)
              .arg(ctx.qorNum);
    // Old rows that are inactive or were not answered OK go without a look at the reservation.
    const bool first = send(ctx.comm, head + QStringLiteral(" AND (ICRD_ACTIVE=0 OR ICRD_ANSWERSTAT<>'OK')"));
    // Active rows answered OK go only when their reservation has status 0 or is not in the view at
    // all. This delete is sent even if the first one failed, and the result is true only if both
    // succeeded.
    const bool second = send(ctx.comm, head
                                           + QStringLiteral(" AND ICRD_ACTIVE=1 AND ICRD_ANSWERSTAT='OK' AND (EXISTS "
                                                            "(SELECT 1 FROM Y6_QOR_RESERVATIONSEARCH WHERE "
                                                            "GUESTRESSTATUS=0 AND ICRD_YRES_ID=RESERVATIONNUMBER) OR "
                                                            "NOT EXISTS (SELECT 1 FROM Y6_QOR_RESERVATIONSEARCH WHERE "
                                                            "ICRD_YRES_ID=RESERVATIONNUMBER))"));
    showPack(ctx, "PackICRD", first && second);
    return first && second;
}

} // namespace qor
