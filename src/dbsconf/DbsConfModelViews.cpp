// The database configuration editor's table views: which rows of which table a node shows, and their sorting.
#include "dbsconf/DbsConfModel.h"

#include "actions/AnswerStatus.h"
#include "actions/BuiltInSchemas.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/CollectionRoutines.h"
#include "core/CryptMethods.h"
#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfModelInternal.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "dbsconf/DbsTableCheck.h"
#include "dbsconf/IdcoCloner.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "server/PmsMisc.h"
#include "server/SvrIdrfSql.h"
#include "xml/XmlConfigModule.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

namespace qor {

using namespace dbsconfmodel;

// ---- Table views ----

void DbsConfModel::OpenTableView(const QString &table, qint64 icfgId)
{
    setBaseCaption(msCaption);
    clearSelection();
    m_allowUpdate = true;
    m_allowAddNew = false;
    m_gridTag = QStringLiteral("Updatable");
    m_toolTip = SortTip;
    mbNoHeadSort = false;
    const QString id = QString::number(icfgId);
    const QString key = table + id;
    const auto is = [&](const char *name) { return key == QLatin1String(name) + id; };
    bool opened = true;
    try {
        if (key == QStringLiteral("ICFG0")) {
            bindView(
                QStringLiteral("SELECT ICFG_FKT_LOGO, ICFG_TYPE, ICFG_ID, ICFG_HOTEL_ID, ICFG_ZCAS_ID, ICFG_ACTIVE,"
                               " ICFG_ZDCO_ID, ICFG_LONGDESC, ICFG_CMD_NA FROM ICFG"),
                true, Defaults::IfEmpty, table, icfgId);
        } else if (is("ICFG")) {
            bindView(
                QStringLiteral("SELECT ICFG_ID, ICFG_ZCAS_ID, ICFG_XCED_ID, ICFG_ZDCO_ID, ICFG_CMD_CHK, ICFG_CMD_RM,"
                               " ICFG_CMD_MSG, ICFG_CMD_WAK, ICFG_CMD_VN, ICFG_CMD_CC, ICFG_CMD_KEY, ICFG_CMD_NA,"
                               " ICFG_CMD_BIL, ICFG_DLS_TYP, ICFG_DLS_ICFG_ID, ICFG_ZERO_CRGE, ICFG_INT_SPLT,"
                               " ICFG_FKT_LOGO, ICFG_LONGDESC FROM ICFG WHERE ICFG_ID=")
                    + id,
                true, Defaults::IfEmpty, table, icfgId);
        } else if (is("ILAN")) {
            bindView(QStringLiteral("SELECT * FROM ILAN"), true, Defaults::IfEmpty, table, icfgId);
        } else if (is("IRMS")) {
            m_toolTip = RangeTip;
            bindView(QStringLiteral("SELECT * FROM IRMS WHERE IRMS_ICFG_ID=") + id, true, Defaults::IfEmpty, table,
                     icfgId);
        } else if (is("IRMS_D") || is("ICTS_D")) {
            m_toolTip = RangeTip;
            openDuplicates(DbsBaseTable(table), icfgId);
        } else if (is("Y6_QOR_YRMS_ID")) {
            m_toolTip = RangeTip;
            m_allowUpdate = false;
            bindView(QStringLiteral("SELECT DEST_DESCRIPTION ROOM_NUM, DEST_ID, 0 DEST_TYPE,"
                                    " 'Room '||DEST_DESCRIPTION DESCRIPTION FROM Y6_QOR_YRMS_ID"),
                     false, Defaults::None, table, icfgId);
        } else if (is("Y6_QOR_ZFAC_ID")) {
            m_toolTip = RangeTip;
            m_allowUpdate = false;
            bindView(QStringLiteral("SELECT DISTINCT DEST_DESCRIPTION ROOM_NUM, DEST_DESCRIPTION DEST_ID, 2 DEST_TYPE,"
                                    " DEST_LONGDESC DESCRIPTION, STATUS FROM Y6_QOR_ZFAC_ID WHERE AUTONUMBER=0"),
                     false, Defaults::None, table, icfgId);
        } else if (is("IDRV")) {
            bindView(QStringLiteral("SELECT  IDRV_ID, IDRV_ICFG_ID, IDRV_FEATURES, IDRV_IHST, IDRV_IDCO_SELECT,"
                                    " IDRV_POST_TYPE, IDRV_ACCT_TYPE, IDRV_NO_POST, IDRV_AN_PREF, IDRV_CREDLMT,"
                                    " IDRV_VM_NOTIFY, IDRV_VCKO, IDRV_VIP_CT, IDRV_TR2_NUM, IDRV_CAS, IDRV_WAK_RETNUM,"
                                    " IDRV_WAK_RETTIME, IDRV_DIAL_MSK, IDRV_IRND_TYPE, IDRV_YRES_PRFX, IDRV_YMES_PRFX"
                                    " FROM IDRV WHERE IDRV_ICFG_ID=")
                         + id,
                     true, Defaults::IfEmpty, table, icfgId);
        } else if (is("IERR")) {
            bindView(QStringLiteral("SELECT IERR_ID, IERR_ICFG_ID, IERR_ACT_TYPE, IERR_ANS_STAT, IERR_REQ_TYPE,"
                                    " IERR_TXT_DEF, IERR_LONGDESC FROM IERR WHERE IERR_ICFG_ID=")
                         + id,
                     true, Defaults::IfEmpty, table, icfgId);
        } else if (is("ISUP") || is("IPRN") || is("IDMP") || is("IDLR") || is("IDRF") || is("ICTD") || is("IRND")) {
            bindView(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + table
                         + QStringLiteral("_ICFG_ID=") + id,
                     true, Defaults::IfEmpty, table, icfgId);
        } else if (table.startsWith(QStringLiteral("IDRF_ID ")) && table.size() > 8 && table[8].isDigit()) {
            openIdrfRecord(nodeTag(table), icfgId);
        } else if (is("IDRF_C")) {
            openIdrfCheck(icfgId);
        } else if (is("IACC")) {
            bindView(QStringLiteral("SELECT IACC_ID, IACC_ICFG_ID, IACC_PAY_METH, IACC_DEST_TYPE, IACC_IDCO_POST_TYPE,"
                                    " IACC_SAL_OUTL, IACC_DEST_ID, IACC_LONGDESC FROM IACC WHERE IACC_ICFG_ID=")
                         + id,
                     true, Defaults::IfEmpty, table, icfgId);
        } else if (is("IDCO")) {
            bindView(
                QStringLiteral("SELECT IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_MULTI, IDCO_LONGDESC FROM IDCO"
                               " WHERE IDCO_ICFG_ID=")
                    + id
                    + QStringLiteral(" AND IDCO_POST_TYPE IS NULL AND IDCO_EXT_TYPE IS NULL AND IDCO_SUB_TTL IS NULL"
                                     " AND IDCO_SAL_OUTL IS NULL AND IDCO_SERV_TIME IS NULL AND IDCO_DIAL_NUM IS NULL"
                                     " AND IDCO_ROUTE IS NULL AND IDCO_CALL_TYPE IS NULL AND IDCO_USER_ID IS NULL"
                                     " AND IDCO_WS_NUM IS NULL AND IDCO_VIP IS NULL"),
                true, Defaults::IfEmpty, table, icfgId);
        } else if (is("IDCO_A")) {
            bindView(
                QStringLiteral("SELECT IDCO_ID, IDCO_ICFG_ID, IDCO_POST_TYPE, IDCO_ZDCO_ID, IDCO_MULTI, IDCO_LONGDESC"
                               " FROM IDCO WHERE IDCO_ICFG_ID=")
                    + id + QStringLiteral(" AND IDCO_POST_TYPE LIKE 'A%'"),
                true, Defaults::None, table, icfgId);
            openAutoBalance(icfgId);
        } else if (isIdcoSelectorKey(table)) {
            // The account column only under the external posting types.
            bindView(QStringLiteral("SELECT IDCO_ID, IDCO_ICFG_ID, IDCO_POST_TYPE, IDCO_EXT_TYPE, IDCO_SUB_TTL,"
                                    " IDCO_SAL_OUTL, IDCO_SERV_TIME, IDCO_DIAL_NUM, IDCO_ROUTE, IDCO_CALL_TYPE,"
                                    " IDCO_USER_ID, IDCO_WS_NUM, IDCO_VIP")
                         + (table.startsWith(QStringLiteral("IDCO_P=E")) ? QStringLiteral(", IDCO_PSAC_ID")
                                                                          : QString())
                         + QStringLiteral(", IDCO_ZDCO_ID, IDCO_MULTI, IDCO_LONGDESC FROM IDCO WHERE IDCO_ICFG_ID=")
                         + id + QStringLiteral(" AND ") + DbsSelectorColumns::NodeWhere(table, msIdcoSelect),
                     true, Defaults::IfEmpty, table, icfgId);
        } else if (is("ICTT") || is("IPOL")) {
            bindView(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + table
                         + QStringLiteral("_ICFG_ID=") + id,
                     true, Defaults::Always, table, icfgId);
        } else if (is("ICTS")) {
            QString sql = QStringLiteral("SELECT * FROM ICTS WHERE ICTS_ICFG_ID=") + id;
            if (mlCasMode == 0)
                sql += QStringLiteral(" AND (ICTS_CAS_TYPE = 0 OR ICTS_CAS_TYPE IS NULL)");
            else
                m_toolTip = RangeTip;
            bindView(sql, true, Defaults::IfEmpty, table, icfgId);
        } else {
            opened = false;
        }
        if (opened) {
            if (m_toolTip == SortTip && mbNoHeadSort)
                m_toolTip = NoSortTip
                            + (table == QStringLiteral("IDRF_C")
                                   ? QStringLiteral(" (ORDER condition already defined in IDRF)")
                                   : QString());
            if (m_grid.hasResult()) {
                markSortColumns();
                RefreshNodeView(table, icfgId);
            } else {
                // The grid shows the failing statement as its only value.
                const QString failed = m_grid.sql();
                const QString reason = m_grid.lastError();
                m_allowUpdate = false;
                m_grid.setUpdatable(false);
                m_grid.open(ErrorViewSql(failed, icfgId));
                warn(reason);
            }
        }
    } catch (const DbsConfError &error) {
        const DbsConfNode *node = m_tree.node(m_tree.selected());
        warn(QStringLiteral("Error in \"") + (node ? node->text : table) + QStringLiteral("\" (") + error.text
             + QLatin1Char(')'));
    }
    emit changed();
}

void DbsConfModel::bindView(QString sql, bool sorted, Defaults defaults, const QString &table, qint64 icfgId)
{
    if (sorted) {
        QString column;
        sql = DbsToggleColumnSort(sql, column, table);
    }
    m_grid.setTarget(DbsBaseTable(table), DbsIdColumn(table));
    m_grid.setUpdatable(m_allowUpdate && m_gridTag == QStringLiteral("Updatable"));
    if (!m_grid.open(sql))
        return;
    if (table == QStringLiteral("IRMS") && m_grid.columnIndex(QStringLiteral("IRMS_ICFG_ID")) >= 0)
        m_grid.setColumnHidden(QStringLiteral("IRMS_ICFG_ID"), false);
    if ((defaults == Defaults::IfEmpty && m_grid.rows() == 0) || defaults == Defaults::Always) {
        SetNewRowDefaults(table, icfgId);
        if (defaults == Defaults::Always)
            m_grid.refresh();
    }
}

void DbsConfModel::openDuplicates(const QString &table, qint64 icfgId)
{
    SqlResult ids;
    runOrThrow(DuplicateIdsSql(table, icfgId, mbVipCt), {}, ids);
    QStringList list;
    for (const QList<Variant> &row : ids.rows)
        list.append(row.value(0).toString());
    bindView(DuplicateViewSql(table, list), false, Defaults::None, table, icfgId);
}

void DbsConfModel::openIdrfRecord(const QString &tag, qint64 icfgId)
{
    static const QRegularExpression idTag(QStringLiteral("^IDRF_ID=(\\d+)$"));
    const QRegularExpressionMatch m = idTag.match(tag);
    if (!m.hasMatch())
        throw DbsConfError{QStringLiteral("No IDRF row for the node")};
    const QList<SqlParam> params = {{QStringLiteral("IcfgId"), Variant(icfgId)},
                                    {QStringLiteral("IdrfId"), Variant(m.captured(1).toLongLong())}};
    SqlResult row;
    runOrThrow(QStringLiteral("SELECT IDRF_CONDITION FROM IDRF WHERE IDRF_ICFG_ID=:IcfgId AND IDRF_ID=:IdrfId"), params,
               row);
    const IdrfCondParts parts = ParseIdrfCondition(row.rows.isEmpty() ? QString() : row.rows[0].value(0).toString());
    const int sep = parts.alias.indexOf(QLatin1Char('_'));
    const QString action = sep < 0 ? QString() : parts.alias.left(sep);
    const QString attribute = sep < 0 ? parts.alias : parts.alias.mid(sep + 1);
    mbNoHeadSort = true;
    m_gridTag = QStringLiteral("NotUpdatable");
    bindView(
        QStringLiteral("SELECT IDRF_ID, ") + SqlTextLiteral(action) + QStringLiteral(" IDRF_ALIAS_ACTION, ")
            + SqlTextLiteral(attribute) + QStringLiteral(" IDRF_ALIAS_ATTR, ") + SqlTextLiteral(parts.expression)
            + QStringLiteral(" IDRF_ALIAS_CONDITION, ") + SqlTextLiteral(parts.clause)
            + QStringLiteral(" IDRF_WHERE_CONDITION, IDRF_VIEW_NAME IDRF_VIEW_NAME_TMP FROM IDRF WHERE IDRF_ICFG_ID=")
            + QString::number(icfgId) + QStringLiteral(" AND IDRF_ID=") + m.captured(1),
        false, Defaults::None, QStringLiteral("IDRF_ID"), icfgId);
}

void DbsConfModel::openIdrfCheck(qint64 icfgId)
{
    static const QString search = QStringLiteral("Y6_QOR_RESERVATIONSEARCH");
    const QList<SqlParam> id = {{QStringLiteral("IcfgId"), Variant(icfgId)}};
    QList<IdrfViewDef> defs = {{search, QStringLiteral("Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER DefRef0"), {}, {}}};
    SqlResult track;
    runOrThrow(QStringLiteral("SELECT IDRV_TR2_NUM FROM IDRV WHERE IDRV_ICFG_ID=:IcfgId"), id, track);
    const qint64 trackNum = track.rows.isEmpty() ? 0 : numberOf(track.rows[0].value(0)).value_or(0);
    if ((trackNum & 4) == 4)
        defs.append(
            {QStringLiteral("Y6_QOR_CARD"),
             QStringLiteral("ICRD_TRACK2 WHERE Y6_QOR_CARD.YRES_ID(+)=RESERVATIONNUMBER AND "
                            "Y6_QOR_CARD.XCMS_ID(+)=GUESTNUMBER AND ICRD_ACTIVE(+)=1 AND ICRD_ANSWERSTAT(+)='OK'"),
             {},
             {}});
    SqlResult rows;
    runOrThrow(QStringLiteral("SELECT * FROM IDRF WHERE IDRF.IDRF_ICFG_ID = :IcfgId"), id, rows);
    if (rows.rows.isEmpty())
        return;
    m_allowUpdate = false;
    const int idColumn = int(rows.columns.indexOf(QStringLiteral("IDRF_ID")));
    const int viewColumn = int(rows.columns.indexOf(QStringLiteral("IDRF_VIEW_NAME")));
    const int condColumn = int(rows.columns.indexOf(QStringLiteral("IDRF_CONDITION")));
    for (const QList<Variant> &row : rows.rows) {
        const QString condition = row.value(condColumn).toString();
        if (condition.contains(QStringLiteral("DefRef0")))
            throw DbsConfError{QStringLiteral("IDRF_ID=") + row.value(idColumn).toString()
                               + QStringLiteral(" \"DefRef0\" definition not allowed in IDRF_CONDITION")};
        if (condition.toUpper().contains(QStringLiteral("ORDER BY")))
            mbNoHeadSort = true;
        defs.append({row.value(viewColumn).toString(), condition, {}, {}});
    }
    QString sql;
    try {
        sql = QStringLiteral("SELECT DISTINCT ") + SvrIdrfSql::GetIdrfSql(defs, search);
    } catch (const RaisedError &error) {
        throw DbsConfError{error.description()};
    }
    QElapsedTimer timer;
    timer.start();
    bindView(QStringLiteral("SELECT * FROM ") + search, false, Defaults::None, QStringLiteral("IDRF_C"), icfgId);
    const qint64 plain = timer.nsecsElapsed();
    timer.restart();
    bindView(sql, false, Defaults::None, QStringLiteral("IDRF_C"), icfgId);
    const qint64 combined = timer.nsecsElapsed();
    if (!m_grid.hasResult())
        return;
    // The combined search against the plain view, as a whole percentage.
    if (plain <= 0) {
        m_windowCaption = msCaption + QStringLiteral(" -->too fast to compare with ") + search;
        return;
    }
    const double r = double(combined - plain) / double(plain);
    m_windowCaption = msCaption + QStringLiteral(" -->") + QString::number(qRound64(r * 100)) + QLatin1Char('%')
                      + (r > 0 ? QStringLiteral(" slower then ") : QStringLiteral(" faster then ")) + search;
}

void DbsConfModel::openAutoBalance(qint64 icfgId)
{
    SqlResult accounts;
    runOrThrow(QStringLiteral("SELECT IACC_IDCO_POST_TYPE, IACC_LONGDESC FROM IACC WHERE IACC_ICFG_ID=:IcfgId"
                              " AND NOT IACC_IDCO_POST_TYPE IS NULL"),
               {{QStringLiteral("IcfgId"), Variant(icfgId)}}, accounts);
    const int typeColumn = m_grid.columnIndex(QStringLiteral("IDCO_POST_TYPE"));
    for (const QList<Variant> &account : accounts.rows) {
        const QString type = QStringLiteral("A") + account.value(0).toString();
        bool present = false;
        for (int row = 0; row < m_grid.rows() && !present; ++row)
            present = m_grid.value(row, typeColumn).toString() == type;
        if (present)
            continue;
        const std::optional<qint64> id = GetNextTableId(QStringLiteral("IDCO"));
        if (!id)
            throw DbsConfError{QStringLiteral("No new IDCO_ID: ") + m_nextIdError};
        SqlResult written;
        runOrThrow(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_MULTI, IDCO_ZDCO_ID, IDCO_LONGDESC,"
                                  " IDCO_POST_TYPE) VALUES (:Id, :IcfgId, 1, -1, :LongDesc, :PostType)"),
                   {{QStringLiteral("Id"), Variant(*id)},
                    {QStringLiteral("IcfgId"), Variant(icfgId)},
                    {QStringLiteral("LongDesc"), account.value(1)},
                    {QStringLiteral("PostType"), Variant(type)}},
                   written);
        m_grid.refresh();
    }
}

void DbsConfModel::prepareColumns()
{
    // The columns of record numbers, keys and technical data: hidden in the
    // reduced view.
    static const QSet<QString> identifiers = {QStringLiteral("ILAN_ID"),        QStringLiteral("IRMS_ID"),
                                              QStringLiteral("IRMS_ICFG_ID"),   QStringLiteral("IRMS_ST_COS"),
                                              QStringLiteral("IRMS_ST_ML"),     QStringLiteral("IRMS_ST_DND"),
                                              QStringLiteral("IRMS_ST_MR"),     QStringLiteral("IRMS_ST_TV"),
                                              QStringLiteral("IRMS_ST_VR"),     QStringLiteral("IRMS_ST_GR"),
                                              QStringLiteral("IRMS_ST_WWW"),    QStringLiteral("IRMS_ST_RS"),
                                              QStringLiteral("IDRV_ID"),        QStringLiteral("IDRV_ICFG_ID"),
                                              QStringLiteral("IACC_ID"),        QStringLiteral("IACC_ICFG_ID"),
                                              QStringLiteral("IDCO_ID"),        QStringLiteral("IDCO_ICFG_ID"),
                                              QStringLiteral("ISUP_ID"),        QStringLiteral("ISUP_ICFG_ID"),
                                              QStringLiteral("IERR_ID"),        QStringLiteral("IERR_ICFG_ID"),
                                              QStringLiteral("IPRN_ID"),        QStringLiteral("IPRN_ICFG_ID"),
                                              QStringLiteral("IPRN_DATA"),      QStringLiteral("IDMP_ID"),
                                              QStringLiteral("IDMP_ICFG_ID"),   QStringLiteral("IDLR_ID"),
                                              QStringLiteral("IDLR_ICFG_ID"),   QStringLiteral("IDRF_ID"),
                                              QStringLiteral("IDRF_ICFG_ID"),   QStringLiteral("IDRF_AUTH"),
                                              QStringLiteral("IDRF_USER_INFO"), QStringLiteral("IDRF_VIEW_NAME_TMP"),
                                              QStringLiteral("ICTS_ID"),        QStringLiteral("ICTS_ICFG_ID"),
                                              QStringLiteral("ICTT_ID"),        QStringLiteral("ICTT_ICFG_ID"),
                                              QStringLiteral("ICTD_ID"),        QStringLiteral("ICTD_ICFG_ID"),
                                              QStringLiteral("IRND_ID"),        QStringLiteral("IRND_ICFG_ID"),
                                              QStringLiteral("IPOL_ID"),        QStringLiteral("IPOL_ICFG_ID")};
    for (const QString &column : m_grid.columns()) {
        bool hidden = m_showMin && identifiers.contains(column);
        if (msTable == Root && mlIcfgId == 0 && column == QStringLiteral("ICFG_CMD_NA"))
            hidden = true;
        m_grid.setColumnHidden(column, hidden);
    }
}

void DbsConfModel::markSortColumns()
{
    const QHash<QString, QChar> marks = DbsSortMarks(m_grid.sql(), mbNoHeadSort);
    for (const QString &column : m_grid.columns())
        m_grid.setCaption(column, marks.contains(column) ? column + marks.value(column) : column);
}

void DbsConfModel::RefreshNodeView(const QString &table, qint64 icfgId)
{
    const QString key = table + QString::number(icfgId);
    const QString I = QString::number(mlIcfgId);
    static const QStringList plain
        = {QStringLiteral("ICFG"), QStringLiteral("ILAN"), QStringLiteral("IRMS"), QStringLiteral("IRMS_D"),
           QStringLiteral("IDRV"), QStringLiteral("ISUP"), QStringLiteral("IERR"), QStringLiteral("IPRN"),
           QStringLiteral("IDMP"), QStringLiteral("IDLR"), QStringLiteral("IDRF"), QStringLiteral("IDRF_C"),
           QStringLiteral("IACC"), QStringLiteral("ICTS"), QStringLiteral("ICTT"), QStringLiteral("ICTD"),
           QStringLiteral("IRND"), QStringLiteral("IPOL")};
    if (key == QStringLiteral("ICFG0")) {
        const qint64 server = ServerQorNum();
        const auto findServer = [&]() {
            for (int row = 0; row < m_grid.rows(); ++row) {
                if (numberOf(m_grid.value(row, QStringLiteral("ICFG_ID"))) != server)
                    continue;
                m_grid.setCurrentRow(row);
                if (!HasValue(m_grid.value(row, QStringLiteral("ICFG_FKT_LOGO")))) {
                    int object = 0;
                    const QString fktLogo = NextConfFktLogo(object);
                    if (!fktLogo.isEmpty())
                        writeCurrentCell(QStringLiteral("ICFG_FKT_LOGO"), Variant(fktLogo));
                }
                return true;
            }
            return false;
        };
        if (server != 0 && !findServer()) {
            SetNewRowDefaults(table, mlIcfgId);
            findServer();
        }
        setBaseCaption(QStringLiteral("Qor5 Database Configuration for \"ICFG\" (select Qor & FktLogo)"));
        prepareColumns();
    } else if (plain.contains(table) && key == table + I) {
        prepareColumns();
    } else if (table.startsWith(QStringLiteral("IDRF_ID "))) {
        prepareColumns();
    } else if (key == QStringLiteral("IDCO") + I
               || (key >= QStringLiteral("IDCO_A") && key <= QStringLiteral("IDCO_Z"))) {
        prepareColumns();
        const int descColumn = m_grid.columnIndex(QStringLiteral("IDCO_LONGDESC"));
        for (int row = 0; row < m_grid.rows() && descColumn >= 0; ++row) {
            if (HasValue(m_grid.value(row, descColumn)))
                continue;
            QString source = QStringLiteral("ZDCO");
            if (msTable.startsWith(QStringLiteral("IDCO_P=E"))
                && HasValue(m_grid.value(row, QStringLiteral("IDCO_PSAC_ID"))))
                source = QStringLiteral("PSAC");
            const Variant code = m_grid.value(row, QStringLiteral("IDCO_") + source + QStringLiteral("_ID"));
            if (!HasNumber(code, true))
                continue;
            SqlResult desc;
            runOrThrow(QStringLiteral("SELECT ") + source + QStringLiteral("_LONGDESC FROM Y6_QOR_") + source
                           + QStringLiteral("_ID WHERE ") + source + QStringLiteral("_ID=:Code"),
                       {{QStringLiteral("Code"), code}}, desc);
            if (desc.rows.isEmpty())
                continue;
            m_grid.setCurrentRow(row);
            writeCurrentCell(QStringLiteral("IDCO_LONGDESC"), desc.rows[0].value(0));
        }
    }
    UpdateConfTree(table, icfgId);
}

// ---- Sorting and refresh ----

void DbsConfModel::SortByColumnHeader(int column)
{
    if (mbNoHeadSort || msTable == QStringLiteral("IRMS_D"))
        return;
    QString name = m_grid.columns().value(column);
    // Long text is not sorted by.
    if (name.isEmpty() || isLongTextColumn(name))
        return;
    const QString before = m_grid.sql();
    m_grid.setSql(DbsToggleColumnSort(before, name, msTable));
    if (!m_grid.refresh()) {
        // The view keeps its order when the new one cannot be read.
        const QString reason = m_grid.lastError();
        m_grid.setSql(before);
        warn(QStringLiteral("The view could not be sorted by ") + m_grid.columns().value(column) + QStringLiteral(": ")
             + reason);
    }
    prepareColumns();
    markSortColumns();
    emit changed();
}

bool DbsConfModel::isLongTextColumn(const QString &column)
{
    QList<QPair<QString, DbsColumnType>> columns;
    if (!DbsTableCheck(m_db).readColumns(m_grid.table().toUpper(), columns))
        return false;
    for (const auto &[name, type] : columns)
        if (name == column)
            return type.kind == -1;
    return false;
}

void DbsConfModel::RefreshKeepRow()
{
    try {
        if (m_grid.updatable() && !m_grid.refresh()) {
            // The rows and the unwritten change stay as they were.
            warn(QStringLiteral("The view could not be read again: ") + m_grid.lastError());
        }
        RefreshNodeView(msTable, mlIcfgId);
        markSortColumns();
    } catch (const DbsConfError &error) {
        warn(error.text);
    }
    emit changed();
}

} // namespace qor
