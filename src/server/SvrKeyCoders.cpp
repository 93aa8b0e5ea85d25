// Key-coder and key-option lookups of the interface server over IDMP and
// IDLR.
#include "server/SvrKeyCoders.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SqlParamList.h"

#include <QMap>

namespace qor {

namespace {

constexpr qint32 ParamText = 5;

Variant field(CommMainClass &comm, const char *name)
{
    return comm.ReadField(Variant(QString::fromLatin1(name)));
}

Variant attr(const ActionValue &rec, const char *name)
{
    return GetActionAttr(rec, Variant(QString::fromLatin1(name)));
}

void setAttr(ActionValue &rec, const char *name, Variant value)
{
    SetActionAttr(rec, Variant(QString::fromLatin1(name)), value);
}

struct IdlrFailure
{};

} // namespace

bool SvrKeyCoders::GetIDMP(const SvrLookupContext &ctx, ActionValue &rec)
{
    const QString schema = rec.isRecord() ? GetRecSchemaName(rec.record()) : QString();
    const bool towardsCoder = schema.endsWith(QLatin1String("_O"));
    const bool fromCoder = schema.endsWith(QLatin1String("_I"));
    if (!towardsCoder && !fromCoder)
        return false;
    const Variant wsNum = attr(rec, "WSNum");
    const Variant keyCoder = attr(rec, "KeyCoder");
    QString sql = QStringLiteral("SELECT * FROM IDMP WHERE IDMP_ICFG_ID = %1").arg(ctx.qorNum);
    Variant params;
    if (towardsCoder) {
        sql += QStringLiteral(" AND (UPPER(IDMP_PMS_WS) = UPPER(:WSNum) OR IDMP_PMS_WS IS NULL)");
        params = AddSqlParam(QStringLiteral("WSNum"), Variant(wsNum.toString()), ParamText);
    } else {
        sql += QStringLiteral(" AND UPPER(IDMP_DLS_ID) = UPPER(:KeyCoder)");
        params = AddSqlParam(QStringLiteral("KeyCoder"), Variant(keyCoder.toString()), ParamText);
    }
    // The workstation's own row before the default row on every backend.
    sql += QStringLiteral(" ORDER BY CASE WHEN IDMP_PMS_WS IS NULL THEN 1 ELSE 0 END, IDMP_PMS_WS, IDMP_ID");
    const bool ran = ctx.comm.Query(sql, SetQuery, 0, params);
    const bool found = ran && HasValue(field(ctx.comm, "IDMP_ID"));
    if (towardsCoder) {
        if (!found)
            throw RaisedError(
                DataBase_NotFound, QStringLiteral("GetIDMP"),
                QStringLiteral("Invalid IDMP configuration, IDMP_PMS_WS=\"%1\" not found.").arg(wsNum.toString()));
        setAttr(rec, "KeyCoder", field(ctx.comm, "IDMP_DLS_ID"));
        return true;
    }
    if (!found)
        throw RaisedError(
            DataBase_NotFound, QStringLiteral("GetIDMP"),
            QStringLiteral("Invalid IDMP configuration, IDMP_DLS_ID=\"%1\" not found.").arg(keyCoder.toString()));
    setAttr(rec, "WSNum", field(ctx.comm, "IDMP_PMS_WS"));
    return true;
}

qint32 SvrKeyCoders::GetNextIdlrCode(QString &codes)
{
    QString code;
    const qsizetype bar = codes.indexOf(u'|');
    if (bar >= 0) {
        code = codes.left(bar);
        codes.remove(0, bar + 1);
    } else {
        code = codes;
        codes.clear();
    }
    bool ok = false;
    const qint32 value = code.trimmed().toInt(&ok);
    if (!ok)
        throw RaisedError(DataBase_InvValue, QStringLiteral("GetNextIdlrCode"),
                          QStringLiteral("Key option code \"%1\" is no number").arg(code));
    return value;
}

bool SvrKeyCoders::GetIDLR(const SvrLookupContext &ctx, ActionValue &rec)
{
    const Variant given = attr(rec, "KeyOptions");
    if (!HasValue(given))
        return false;
    QString codes = given.toString();
    QString options(KeyOptionsLength, u' ');
    setAttr(rec, "KeyOptions", Variant(options));
    QMap<qint32, qint64> priorities;
    try {
        while (!codes.isEmpty()) {
            const qint32 code = GetNextIdlrCode(codes);
            // Rows by falling position, then by falling priority, a row
            // without priority first as the PMS database orders them.
            const Variant params = AddSqlParam(QStringLiteral("QorCode"), Variant(QString::number(code)), ParamText);
            if (!ctx.comm.Query(QStringLiteral("SELECT * FROM IDLR WHERE IDLR_ICFG_ID = %1 AND IDLR_XPDA_QOR_CODE = "
                                               ":QorCode ORDER BY CASE WHEN IDLR_KEY_CODE_POS IS NULL THEN 0 ELSE 1 "
                                               "END, IDLR_KEY_CODE_POS DESC, CASE WHEN IDLR_PRIORITY IS NULL THEN 0 "
                                               "ELSE 1 END, IDLR_PRIORITY DESC, IDLR_ID")
                                    .arg(ctx.qorNum),
                                SetQuery, 0, params))
                throw IdlrFailure{};
            do {
                const Variant value = field(ctx.comm, "IDLR_KEY_CODE_VAL");
                const Variant position = field(ctx.comm, "IDLR_KEY_CODE_POS");
                const Variant priority = field(ctx.comm, "IDLR_PRIORITY");
                if (!HasNumber(position))
                    throw IdlrFailure{};
                const qint64 p = position.integerValue();
                const qint64 n = options.size();
                if (p < 1 || p > KeyOptionsLength || p > n)
                    throw IdlrFailure{};
                const qint64 q = HasNumber(priority) ? priority.integerValue() : 0;
                if (!HasValue(value))
                    continue;
                if (priorities.value(qint32(p), 0) < q || options.at(n - p) == u' ') {
                    options = options.left(n - p) + value.toString() + options.mid(n - p + 1);
                    priorities.insert(qint32(p), q);
                    setAttr(rec, "KeyOptions", Variant(options));
                }
            } while (ctx.comm.NextRec());
        }
    } catch (const IdlrFailure &) {
        ctx.driver.OnError(DataBase_NotFound, QStringLiteral("GetIDLR"), QStringLiteral("Invalid IDLR configuration"),
                           QStringLiteral("Cannot set KeyOptions!"), 0);
        return false;
    } catch (const RaisedError &) {
        ctx.driver.OnError(DataBase_NotFound, QStringLiteral("GetIDLR"), QStringLiteral("Invalid IDLR configuration"),
                           QStringLiteral("Cannot set KeyOptions!"), 0);
        return false;
    }
    return true;
}

} // namespace qor
