// The database configuration editor without a window.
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

namespace {

// Message box styles: buttons and the warning icon.
constexpr int BoxOk = 0;
constexpr int BoxYesNoCancel = 3;
constexpr int BoxYesNo = 4;
constexpr int BoxWarning = 48;

const QString Root = QStringLiteral("ICFG");

struct NodeText
{
    const char *key;
    const char *text;
    const char *tag;
};

// The fixed nodes below the root: key, text, and the table or condition.
const NodeText Nodes[] = {
    {"ILAN", "ILAN Setup", "ILAN"},
    {"IRMS", "IRMS Setup", "IRMS"},
    {"Y6_QOR_YRMS_ID", "YRMS Import", "Y6_QOR_YRMS_ID"},
    {"Y6_QOR_ZFAC_ID", "ZFAC Import", "Y6_QOR_ZFAC_ID"},
    {"IRMS_D", "IRMS DuplChk", "IRMS"},
    {"IDRV", "IDRV Setup", "IDRV"},
    {"ISUP", "ISUP Setup", "ISUP"},
    {"IPOL", "IPOL Setup", "IPOL"},
    {"IERR", "IERR Setup", "IERR"},
    {"IPRN", "IPRN Setup", "IPRN"},
    {"IDMP", "IDMP Setup", "IDMP"},
    {"IDLR", "IDLR Setup", "IDLR"},
    {"IDRF", "IDRF Setup", "IDRF"},
    {"IDRF_C", "IDRF Check", "IDRF"},
    {"IACC", "IACC Setup", "IACC"},
    {"IDCO", "IDCO Setup", "IDCO"},
    {"IDCO_A", "AutoBalance", "IDCO_POST_TYPE LIKE 'A%'"},
    {"ICTT", "ICTT Setup", "ICTT"},
    {"ICTS", "ICTS Setup", "ICTS"},
    {"ICTD", "ICTD Setup", "ICTD"},
    {"ICTS_D", "ICTS DuplChk", "ICTS"},
    {"IRND", "IRND Setup", "IRND"},
};

const NodeText *findNode(const QString &key)
{
    for (const NodeText &n : Nodes) {
        if (key == QLatin1String(n.key))
            return &n;
    }
    return nullptr;
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]{0,29}$"));
    return plain.match(name).hasMatch();
}

bool isBracketed(const QString &text)
{
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

std::optional<qint64> numberOf(const Variant &value)
{
    if (!HasNumber(value, true))
        return std::nullopt;
    const std::optional<double> n = value.numericForm();
    if (!n)
        return std::nullopt;
    return qint64(*n);
}

} // namespace

const QString DbsConfModel::SortTip = QStringLiteral("Click in column header to sort");
const QString DbsConfModel::NoSortTip = QStringLiteral("Sort by column header not possible");
const QString DbsConfModel::RangeTip
    = QStringLiteral("Select Range via \"SHIFT + UP/DOWN\" or \"CTRL + LeftClick in HeaderRow\"");

PmsDatabaseSettings DbsConfConnection::settings() const
{
    PmsDatabaseSettings s = PmsDatabaseSettings::forAlias(alias);
    const QString driver = odbcDriverName.toUpper();
    if (driver == QStringLiteral("QPSQL") || driver.contains(QStringLiteral("POSTGRES")))
        s.driver = QStringLiteral("QPSQL");
    else if (driver == QStringLiteral("QSQLITE") || driver.contains(QStringLiteral("SQLITE")))
        s.driver = QStringLiteral("QSQLITE");
    return s;
}

DbsConfModel::DbsConfModel() : m_grid(m_db)
{
    moXmlIn.Init(QStringLiteral("N"), true);
    moXmlOut.Init(QStringLiteral("N"), true);
    m_tree.addNode(QString(), Root, QStringLiteral("ICFG Setup"), Root);
    m_tree.select(Root);
    m_grid.setCellEditor([this](int row, int column, const Variant &value) { return EditCell(row, column, value); });
}

DbsConfModel::~DbsConfModel() = default;

// ---- Opening and connecting ----

bool DbsConfModel::ParseViewText(const QString &text, QString &table, qint64 &icfgId)
{
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return false;
    bool ok = false;
    const qint64 id = text.mid(open + 1, close - open - 1).trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    icfgId = id;
    table = text;
    table.remove(QLatin1Char('(') + QString::number(id) + QLatin1Char(')'));
    return true;
}

bool DbsConfModel::ReadConnection(const QString &connectionPath, DbsConfConnection &connection, QString &why)
{
    try {
        connection.user = ReadConf(connectionPath, QStringLiteral("User"));
        connection.password = DecryptText(ReadConf(connectionPath, QStringLiteral("Pwd")), GetDefCryptParam());
        connection.alias = ReadConf(connectionPath, QStringLiteral("Alias"));
        connection.odbcDriverName = ReadConf(connectionPath, QStringLiteral("OdbcDriverName"), true);
        connection.hotelId = ReadConf(connectionPath, QStringLiteral("VpdHotelId"), true);
    } catch (const RaisedError &error) {
        why = error.description();
        return false;
    }
    return true;
}

bool DbsConfModel::Init(const QString &connectionPath, const QString &itemText)
{
    QString rest = connectionPath;
    rest.remove(GetGeneralPath() + QStringLiteral("/GlobalDbsConnect"));
    bool ok = false;
    const qint64 number = rest.toLongLong(&ok);
    if (ok)
        m_connNum = number;
    QString table;
    qint64 icfgId = 0;
    if (!ParseViewText(itemText, table, icfgId)) {
        warn(QStringLiteral("Invalid view \"") + itemText
             + QStringLiteral("\": expected a table and its ICFG_ID, as ICFG(0)"));
        return false;
    }
    DbsConfConnection connection;
    QString why;
    if (!ReadConnection(connectionPath, connection, why)) {
        warn(why);
        return false;
    }
    return Connect(connection, table, icfgId);
}

bool DbsConfModel::Connect(const DbsConfConnection &connection, const QString &table, qint64 icfgId)
{
    m_db.close();
    // The message names the user and the alias only; the password is used
    // for the login and kept nowhere.
    if (!m_db.open(connection.settings(), connection.user, connection.password)) {
        QString reason = m_db.lastError();
        if (!connection.password.isEmpty())
            reason.replace(connection.password, QStringLiteral("***"));
        warn(QStringLiteral("No connection to the database \"") + connection.alias + QStringLiteral("\" as \"")
             + connection.user + QStringLiteral("\": ") + reason);
        return false;
    }
    if (HasValue(Variant(connection.hotelId))) {
        SqlResult result;
        if (!run(QStringLiteral("BEGIN SEC_CTX.SET_HOTEL_ID(:HotelId); END;"),
                 {{QStringLiteral("HotelId"), Variant(connection.hotelId)}}, result)) {
            warn(QStringLiteral("The hotel context could not be set: ") + m_db.lastError());
            m_db.close();
            return false;
        }
    }
    msTable = table;
    mlIcfgId = icfgId;
    OpenTableView(msTable, mlIcfgId);
    return true;
}

QString DbsConfModel::ReturnText() const
{
    return msTable + QLatin1Char('(') + QString::number(mlIcfgId) + QLatin1Char(')');
}

void DbsConfModel::Unload()
{
    msTable = Root;
    mlIcfgId = 0;
}

void DbsConfModel::setShowMin(bool on)
{
    m_showMin = on;
    OpenTableView(msTable, mlIcfgId);
}

// ---- Small helpers ----

bool DbsConfModel::run(const QString &sql, const QList<SqlParam> &params, SqlResult &result)
{
    m_statements.append(sql);
    return m_db.run(sql, params, result);
}

void DbsConfModel::runOrThrow(const QString &sql, const QList<SqlParam> &params, SqlResult &result)
{
    if (!run(sql, params, result))
        throw DbsConfError{m_db.lastError()};
}

void DbsConfModel::warn(const QString &text) const
{
    UserPrompt::current().messageBox(text, BoxOk | BoxWarning, QStringLiteral("Qor5"));
}

int DbsConfModel::ask(const QString &text, int style) const
{
    return UserPrompt::current().messageBox(text, style | BoxWarning, QStringLiteral("Qor5"));
}

void DbsConfModel::setBaseCaption(const QString &caption)
{
    msCaption = caption;
    m_windowCaption = caption;
}

QString DbsConfModel::nodeTag(const QString &key) const
{
    const DbsConfNode *node = m_tree.node(key);
    return node ? node->tag : QString();
}

QString DbsConfModel::currentText(const QString &column) const
{
    return m_grid.currentValue(column).toString();
}

std::optional<qint64> DbsConfModel::currentNumber(const QString &column, bool mustBeShown) const
{
    if (m_grid.columnIndex(column) < 0 || (mustBeShown && m_grid.columnHidden(column)))
        return std::nullopt;
    return numberOf(m_grid.currentValue(column));
}

void DbsConfModel::writeCurrentCell(const QString &column, const Variant &value)
{
    const int at = m_grid.columnIndex(column);
    if (at < 0 || m_grid.currentRow() < 0)
        return;
    m_grid.setPending(m_grid.currentRow(), at, value);
    if (!m_grid.writeRow())
        throw DbsConfError{m_grid.lastError()};
}

bool DbsConfModel::schemaDeclares(XmlDocClass &doc, const QString &schema, const QString &attr) const
{
    return doc.GetSchemaNum(schema) >= 0 && SchemaHasAttr(doc, schema, attr);
}

bool DbsConfModel::anySchemaDeclares(XmlDocClass &doc, const QString &a, const QString &b) const
{
    for (qint32 i = 0; i < doc.SchemaItemNum(); ++i) {
        const QString name = doc.GetSchemaName(i);
        if (SchemaHasAttr(doc, name, a) && SchemaHasAttr(doc, name, b))
            return true;
    }
    return false;
}

void DbsConfModel::addNode(const QString &parent, const QString &key)
{
    const NodeText *n = findNode(key);
    if (n)
        m_tree.addNode(parent, key, QLatin1String(n->text), QLatin1String(n->tag));
}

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
            throw DbsConfError{m_db.lastError()};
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

// ---- The tree ----

void DbsConfModel::UpdateConfTree(const QString &table, qint64 icfgId)
{
    const QString key = table + QString::number(icfgId);
    const QString I = QString::number(mlIcfgId);
    const auto rule = [&](bool holds, const QString &parent, const QString &node) {
        if (holds)
            addNode(parent, node);
        else
            m_tree.removeNode(node);
    };
    if (key == QStringLiteral("ICFG0")) {
        m_tree.addNode(QString(), Root, QStringLiteral("ICFG Setup"), Root);
        for (const char *n : {"ILAN", "IRMS", "IDRV"}) {
            const NodeText *t = findNode(QLatin1String(n));
            m_tree.addNode(Root, QLatin1String(n), QLatin1String(t->text), QLatin1String(t->tag),
                           DbsConfTree::FolderLocked);
        }
    } else if (key == QStringLiteral("ICFG") + I || key == QStringLiteral("ILAN") + I) {
        addNode(Root, QStringLiteral("ILAN"));
        addNode(Root, QStringLiteral("IRMS"));
        addNode(QStringLiteral("IRMS"), QStringLiteral("Y6_QOR_YRMS_ID"));
        addNode(QStringLiteral("IRMS"), QStringLiteral("Y6_QOR_ZFAC_ID"));
        addNode(QStringLiteral("IRMS"), QStringLiteral("IRMS_D"));
        addNode(Root, QStringLiteral("IDRV"));
        rule(moXmlIn.GetSchemaNum(QStringLiteral("PostSimpleSchema_I")) >= 0
                 || moXmlIn.GetSchemaNum(QStringLiteral("PostRequestSchema_I")) >= 0,
             Root, QStringLiteral("ISUP"));
        if (key == QStringLiteral("ICFG") + I) {
            bool equipment = false;
            for (const char *s : {"GuestInSchema_O", "GuestOutSchema_O", "GuestdataChangeSchema_O"})
                equipment = equipment || schemaDeclares(moXmlOut, QLatin1String(s), QStringLiteral("EquipmentStatus"));
            rule(equipment && currentNumber(QStringLiteral("ICFG_CMD_VN"), false).value_or(0) > 0, Root,
                 QStringLiteral("IPOL"));
            mbIntSplit
                = mbCallCharges && numberOf(m_grid.currentValue(QStringLiteral("ICFG_INT_SPLT"))).value_or(0) != 0;
        }
        rule(anySchemaDeclares(moXmlOut, QStringLiteral("AnswerStat"), QStringLiteral("ClearText"))
                 || anySchemaDeclares(moXmlIn, QStringLiteral("AnswerStat"), QStringLiteral("ClearText")),
             Root, QStringLiteral("IERR"));
        rule(anySchemaDeclares(moXmlIn, QStringLiteral("PrinterPort"), QStringLiteral("ClearText")), Root,
             QStringLiteral("IPRN"));
        rule(anySchemaDeclares(moXmlOut, QStringLiteral("KeyCoder"), QStringLiteral("WSNum")), Root,
             QStringLiteral("IDMP"));
        rule(schemaDeclares(moXmlOut, QStringLiteral("KeyRequestSchema_O"), QStringLiteral("KeyOptions")), Root,
             QStringLiteral("IDLR"));
        addNode(Root, QStringLiteral("IDRF"));
    } else if (key == QStringLiteral("IDRV") + I || key == QStringLiteral("ISUP") + I) {
        if (table == QStringLiteral("IDRV")) {
            mlAcctType = currentNumber(QStringLiteral("IDRV_ACCT_TYPE"), true).value_or(0);
            msIdcoSelect = m_grid.columnIndex(QStringLiteral("IDRV_IDCO_SELECT")) >= 0
                                   && !m_grid.columnHidden(QStringLiteral("IDRV_IDCO_SELECT"))
                                   && HasValue(m_grid.currentValue(QStringLiteral("IDRV_IDCO_SELECT")))
                               ? currentText(QStringLiteral("IDRV_IDCO_SELECT"))
                               : QString();
            mlCasMode = currentNumber(QStringLiteral("IDRV_CAS"), true).value_or(0);
            mbVipCt = numberOf(m_grid.currentValue(QStringLiteral("IDRV_VIP_CT"))).value_or(0) != 0;
            mlIrndType = currentNumber(QStringLiteral("IDRV_IRND_TYPE"), true).value_or(0);
        }
        const QString idrv = QStringLiteral("IDRV");
        if (mlAcctType < 1) {
            m_tree.removeNode(QStringLiteral("IACC"));
            rule(!msIdcoSelect.isEmpty(), idrv, QStringLiteral("IDCO"));
        } else {
            addNode(idrv, QStringLiteral("IACC"));
            if (msIdcoSelect.isEmpty())
                m_tree.removeNode(QStringLiteral("IDCO"));
        }
        const bool dialled
            = schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("DialedDigits"))
              || schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), QStringLiteral("DialedDigits"));
        const bool pulses
            = schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), QStringLiteral("MeterPulse"))
              || schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("MeterPulse"));
        rule((mlCasMode > 0 && dialled) || pulses, idrv, QStringLiteral("ICTT"));
        rule(mlIrndType > 0, idrv, QStringLiteral("IRND"));
    } else if (key == QStringLiteral("IACC") + I) {
        rule(!msIdcoSelect.isEmpty(), QStringLiteral("IDRV"), QStringLiteral("IDCO"));
    } else if (key == QStringLiteral("IDCO") + I) {
        addNode(QStringLiteral("IDRV"), QStringLiteral("IDCO"));
        rule(mlAcctType == 2, QStringLiteral("IDCO"), QStringLiteral("IDCO_A"));
        fillIdcoNode(QStringLiteral("IDCO"));
    } else if (isIdcoSelectorKey(table) && m_tree.contains(table)) {
        m_tree.removeChildren(table);
        fillIdcoNode(table);
    } else if (key == QStringLiteral("ICTT") + I) {
        addNode(QStringLiteral("ICTT"), QStringLiteral("ICTS"));
        addNode(QStringLiteral("ICTT"), QStringLiteral("ICTD"));
        if (mlCasMode == 2)
            addNode(QStringLiteral("ICTS"), QStringLiteral("ICTS_D"));
    } else if (key == QStringLiteral("IDRF") + I) {
        m_tree.removeChildren(QStringLiteral("IDRF"));
        if (m_grid.rows() > 0)
            addNode(QStringLiteral("IDRF"), QStringLiteral("IDRF_C"));
        const int idColumn = m_grid.columnIndex(QStringLiteral("IDRF_ID"));
        const int condColumn = m_grid.columnIndex(QStringLiteral("IDRF_CONDITION"));
        for (int row = 0; row < m_grid.rows(); ++row) {
            const QString id = m_grid.value(row, idColumn).toString();
            const QString condition = m_grid.value(row, condColumn).toString();
            const IdrfCondParts parts = ParseIdrfCondition(condition);
            if (parts.splitManually)
                warn(QStringLiteral("The IDRF record where:\r\nIDRF_CONDITION='") + condition
                     + QStringLiteral("'\r\nmust be split manually"));
            else if (!parts.valid)
                warn(QStringLiteral("Invalid IDRF definition in\r\nIDRF_VIEW_NAME=\"")
                     + m_grid.value(row, QStringLiteral("IDRF_VIEW_NAME")).toString()
                     + QStringLiteral("\"\r\nIDRF_CONDITION=\"") + condition
                     + QStringLiteral("\"\r\nThis issue needs to be fixed manually in the database.\r\n"));
            m_tree.addNode(QStringLiteral("IDRF"), QStringLiteral("IDRF_ID ") + id,
                           QStringLiteral("IDRF ") + parts.alias, QStringLiteral("IDRF_ID=") + id,
                           parts.valid ? DbsConfTree::FolderClosed : DbsConfTree::FolderLocked);
        }
    }
}

void DbsConfModel::NodeClick(const QString &key)
{
    const DbsConfNode *node = m_tree.node(key);
    if (!node || node->image == DbsConfTree::FolderLocked)
        return;
    // The unwritten change of the current row goes first; when the
    // database refuses it the view stays open with the change.
    if (m_grid.rowChanged() && !m_grid.writeRow()) {
        warn(QStringLiteral("The change of the current row was not written: ") + m_grid.lastError());
        return;
    }
    const QString parent = node->parent;
    for (const QString &child : node->children)
        m_tree.setExpanded(child, false);
    if (!parent.isEmpty()) {
        for (const QString &sibling : m_tree.children(parent)) {
            if (sibling != key)
                m_tree.setExpanded(sibling, false);
        }
    }
    node = m_tree.node(key);
    QString open = key;
    if (!node->expanded && node->children.isEmpty()) {
        m_tree.setExpanded(key, true);
    } else if (node->expanded && node->children.isEmpty()) {
        m_tree.setExpanded(key, false);
        open = parent.isEmpty() ? key : parent;
    }
    msTable = open;
    m_tree.select(msTable);
    OpenTableView(msTable, mlIcfgId);
}

void DbsConfModel::Expand(const QString &key)
{
    if (key != Root) {
        msTable = key;
        OpenTableView(msTable, mlIcfgId);
        return;
    }
    if (m_grid.rowChanged() && !m_grid.writeRow()) {
        warn(QStringLiteral("The change of the current row was not written: ") + m_grid.lastError());
        m_tree.setExpanded(Root, false);
        return;
    }
    QStringList types;
    if (!FktLogoListExists())
        InitFktLogoList();
    GetFktLogoList(QStringLiteral("QOR"), types);
    const QString fktLogo = currentText(QStringLiteral("ICFG_FKT_LOGO"));
    msCurFktLogo = types.contains(fktLogo) ? fktLogo : QString();
    if (msCurFktLogo.isEmpty() || m_grid.columnIndex(QStringLiteral("ICFG_ID")) < 0) {
        warn(QStringLiteral("Please select a valid FktLogo in ICFG_FKT_LOGO"));
        m_tree.setExpanded(Root, false);
        return;
    }
    m_tree.setExpanded(Root, true);
    msTable = Root;
    mlIcfgId = numberOf(m_grid.currentValue(QStringLiteral("ICFG_ID"))).value_or(0);
    msIcfgDesc = currentText(QStringLiteral("ICFG_LONGDESC"));
    CheckLinkSchemas(mlIcfgId, msCurFktLogo);
    setBaseCaption(QStringLiteral("Qor5 Database Configuration for ") + msIcfgDesc + QStringLiteral(" (")
                   + QString::number(mlIcfgId) + QLatin1Char(')'));
    m_tree.select(Root);
    OpenTableView(msTable, mlIcfgId);
}

void DbsConfModel::Collapse(const QString &key)
{
    if (key != Root)
        return;
    m_tree.setExpanded(Root, false);
    msTable = Root;
    mlIcfgId = 0;
    m_tree.select(Root);
    OpenTableView(msTable, mlIcfgId);
}

void DbsConfModel::CheckLinkSchemas(qint64 icfgId, const QString &fktLogo)
{
    constexpr int BoxInformation = 64;
    const QString q = QStringLiteral("\"");
    const QString crlf = QStringLiteral("\r\n");
    moXmlIn.Init(QStringLiteral("N"), true);
    moXmlOut.Init(QStringLiteral("N"), true);
    msLogicSchemas.clear();
    mbCallCharges = false;
    mbIntSplit = false;
    const QList<SqlParam> id = {{QStringLiteral("IcfgId"), Variant(icfgId)}};
    static const QString addedMarker = QStringLiteral("<!--SchemaAddByQorLogic-->");
    SqlResult link;
    run(QStringLiteral(
            "SELECT ISCH_DATA, ISCH_NAME FROM ISCH WHERE ISCH_NAME='LinkDescription' AND ISCH_ICFG_ID=:IcfgId"),
        id, link);
    const QString linkText = link.rows.isEmpty() ? QString() : link.rows[0].value(0).toString();
    QString linkFktLogo;
    if (!linkText.isEmpty()) {
        try {
            moXmlIn.LoadXml(linkText);
            moXmlIn.SelectRootElement();
            linkFktLogo = moXmlIn.GetAttrNameVal(QStringLiteral("FktLogo")).toString();
        } catch (const RaisedError &) {
            linkFktLogo.clear();
        }
    }
    int object = 0;
    const QString confFktLogo = NextConfFktLogo(object);
    if (!linkFktLogo.isEmpty() && linkFktLogo == fktLogo) {
        if (confFktLogo != fktLogo)
            UserPrompt::current().messageBox(
                QStringLiteral("Note: the selected ICFG_FKT_LOGO=") + q + fktLogo + q
                    + QStringLiteral(" does not matching with the ConfigXml/FktLogo=") + q + confFktLogo + q
                    + QStringLiteral(".") + crlf
                    + QStringLiteral("QOR5 will create a valid configuration setup based on the "
                                     "selected ICFG_FKT_LOGO=")
                    + q + fktLogo + q + QStringLiteral("."),
                BoxOk | BoxInformation, QStringLiteral("Qor5"));
        const QString family = moXmlIn.GetAttrNameVal(QStringLiteral("InterfaceFamily")).toString();
        if (!family.isEmpty())
            msCurFamily = family;
        SqlResult rows;
        run(QStringLiteral("SELECT ISCH_DATA, ISCH_NAME FROM ISCH WHERE ISCH_ICFG_ID=:IcfgId"), id, rows);
        for (const QList<Variant> &row : rows.rows) {
            QString data = row.value(0).toString();
            const QString name = row.value(1).toString();
            if (data.startsWith(addedMarker)) {
                msLogicSchemas += (msLogicSchemas.isEmpty() ? QString() : QStringLiteral("|")) + name;
                data = data.mid(addedMarker.size()).trimmed();
            }
            if (name.endsWith(QStringLiteral("_O")))
                moXmlOut.AddSchemaCache(data);
            else if (name.endsWith(QStringLiteral("_I")))
                moXmlIn.AddSchemaCache(data);
        }
    } else {
        const QString note = QStringLiteral("Note: the selected ICFG_FKT_LOGO=") + q + fktLogo + q
                             + QStringLiteral(" does not match with the LinkDescription in ISCH_DATA=")
                             + (linkFktLogo.isEmpty() ? QStringLiteral("<Empty>") : q + linkFktLogo + q);
        SqlResult type;
        run(QStringLiteral("SELECT ICFG_TYPE FROM ICFG WHERE ICFG_ID=:IcfgId"), id, type);
        msCurFamily = type.rows.isEmpty() ? QString() : type.rows[0].value(0).toString();
        const bool pmsLink = fktLogo.startsWith(QStringLiteral("KOVA")) || fktLogo.startsWith(QStringLiteral("XML"));
        // A driver of the type gives its schemas. The editor has no running
        // driver of its own, so a driver object of the type stands in for the
        // configured one.
        std::unique_ptr<ParseMainClass> driver;
        const auto makeDriver = [&] {
            try {
                ObjPropertyCol col;
                SetColItem(col, Variant(fktLogo), QStringLiteral("FktLogo"));
                QString errDesc;
                DefParseObject(driver, col, nullptr, errDesc, false);
            } catch (const RaisedError &error) {
                warn(QStringLiteral("No schemas of the type ") + fktLogo + QStringLiteral(": ") + error.description());
            }
        };
        if (confFktLogo != fktLogo) {
            if (!pmsLink) {
                UserPrompt::current().messageBox(
                    note + crlf + QStringLiteral("and with the selected FktLogo in ConfigXml/FktLogo=") + q
                        + confFktLogo + q + crlf + QStringLiteral("Please change the ICFG_FKT_LOGO-->") + q
                        + confFktLogo + q + QStringLiteral(" or ConfigXml/FktLogo-->") + q + fktLogo + q + crlf
                        + QStringLiteral("Currently the default Schema definition for FktLogo=") + q + fktLogo + q
                        + QStringLiteral(" will be used."),
                    BoxOk | BoxWarning, QStringLiteral("Qor5"));
                makeDriver();
            }
        } else {
            UserPrompt::current().messageBox(
                note + QStringLiteral(".") + crlf
                    + QStringLiteral("QOR5 will create a valid default configuration setup based on the selected "
                                     "ICFG_FKT_LOGO=")
                    + q + fktLogo + q + QStringLiteral("."),
                BoxOk | BoxInformation, QStringLiteral("Qor5"));
            makeDriver();
        }
        if (pmsLink) {
            // A PMS link type has schemas only when its parser reads them
            // inline from the object's own schema definition; otherwise the
            // full built-in set serves.
            const QString objectName = QStringLiteral("QOR") + QString::number(object);
            QString inLine;
            bool defined = false;
            try {
                inLine = ReadConf(GetParsePath(objectName), QStringLiteral("InLineSchema"), true);
                defined = ConfExist(GetObjPath(objectName) + QStringLiteral("/XmlSchemaDef/Schema"),
                                    QStringLiteral("name"));
            } catch (const RaisedError &) {
                defined = false;
            }
            if (inLine == QStringLiteral("Y") && driver && defined) {
                driver->SetSchemaCache(&moXmlOut, &moXmlIn);
            } else {
                const QString head = note + QStringLiteral(".") + crlf
                                     + QStringLiteral("QOR5 can not create an optimized configuration setup for ") + q
                                     + fktLogo + q + QStringLiteral(" without a valid schema definition.") + crlf;
                const QString hint
                    = inLine == QStringLiteral("Y")
                          ? QStringLiteral("Please use the same FktLogo in ConfigXml and ICFG-Setup.")
                          : QStringLiteral("Using the option ") + q + QStringLiteral("Application Layer/") + confFktLogo
                                + QStringLiteral("/GetInLineSchema") + q + QStringLiteral(" in QOR")
                                + QString::number(object) + QStringLiteral(" parser configuration could help.");
                UserPrompt::current().messageBox(
                    head + hint + crlf + QStringLiteral("Currently the default (full)ServSchema definition will be used."),
                    BoxOk | BoxWarning, QStringLiteral("Qor5"));
                SetStdSchemaCache(moXmlOut, moXmlIn);
            }
        } else if (driver) {
            driver->SetSchemaCache(&moXmlOut, &moXmlIn);
        }
    }

    // The codes the department-code columns offer.
    const auto posting = [&](const QString &attr) {
        return schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), attr)
               || schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), attr);
    };
    m_selectorCodes.clear();
    m_itemizerCodes.clear();
    if (posting(QStringLiteral("PostType")))
        m_selectorCodes.append(QStringLiteral("P"));
    if (moXmlIn.GetSchemaNum(QStringLiteral("PostSimpleSchema_I")) >= 0
        || moXmlIn.GetSchemaNum(QStringLiteral("PostRequestSchema_I")) >= 0)
        m_selectorCodes.append(QStringLiteral("E"));
    bool itemizer = false;
    for (const char *a : {"Subtotal", "ServiceCharge", "Tax", "Discount", "Tip"})
        itemizer = itemizer || posting(QLatin1String(a));
    const auto numbered = [&](const char *attr, const char *code, bool test) {
        for (int n = 1; n <= 63; ++n) {
            if (!test || posting(QLatin1String(attr) + QString::number(n)))
                m_itemizerCodes.append(QLatin1String(code) + QString::number(n));
        }
    };
    if (itemizer) {
        m_selectorCodes.append(QStringLiteral("I"));
        m_itemizerCodes.append(QStringLiteral("DF"));
        numbered("Subtotal", "S", true);
        numbered("ServiceCharge", "C", true);
        if (!m_itemizerCodes.last().startsWith(QLatin1Char('C')) && posting(QStringLiteral("ServiceCharge0")))
            m_itemizerCodes.append(QStringLiteral("C0"));
        numbered("Tax", "T", true);
        numbered("Discount", "D", true);
        if (posting(QStringLiteral("Tip")))
            m_itemizerCodes.append(QStringLiteral("X1"));
    } else if (posting(QStringLiteral("DialedDigits")) || posting(QStringLiteral("MeterPulse"))) {
        mbCallCharges = true;
        m_itemizerCodes.append(QStringLiteral("DF"));
        for (const char *code : {"S", "C", "T", "D"})
            numbered("", code, false);
    }
    struct Selector
    {
        const char *attr;
        const char *code;
    };
    for (const Selector &sel :
         {Selector{"SalesOutlet", "O"}, Selector{"ServingTime", "T"}, Selector{"DialedDigits", "D"},
          Selector{"PostRoute", "R"}, Selector{"PostCalltype", "K"}, Selector{"UserID", "U"}, Selector{"WSNum", "W"}}) {
        if (posting(QLatin1String(sel.attr)))
            m_selectorCodes.append(QLatin1String(sel.code));
    }
    if (schemaDeclares(moXmlOut, QStringLiteral("GuestInSchema_O"), QStringLiteral("GuestVip"))
        || schemaDeclares(moXmlOut, QStringLiteral("GuestdataChangeSchema_O"), QStringLiteral("GuestVip")))
        m_selectorCodes.append(QStringLiteral("V"));
    if (mbCallCharges)
        m_selectorCodes.append(QStringLiteral("I"));
}

// ---- Sorting and refresh ----

void DbsConfModel::SortByColumnHeader(int column)
{
    if (mbNoHeadSort || msTable == QStringLiteral("IRMS_D"))
        return;
    QString name = m_grid.columns().value(column);
    if (name.isEmpty())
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

// ---- Editing ----

bool DbsConfModel::EditCell(int row, int column, const Variant &value)
{
    if (row < 0 || row >= m_grid.rows() || column < 0 || column >= m_grid.columns().size())
        return false;
    if (!m_allowUpdate)
        return false;
    m_grid.setCurrentRow(row);
    const Variant old = m_grid.storedValue(row, column);
    m_grid.setPending(row, column, value);
    bool cancel = false;
    try {
        ApplyCellRules(column, old, cancel);
    } catch (const DbsConfError &error) {
        // A rule that failed writes nothing.
        m_grid.dropChange();
        warn(error.text);
        return false;
    }
    if (cancel)
        return false;
    if (!m_grid.writeRow()) {
        warn(QStringLiteral("The change was not written: ") + m_grid.lastError());
        return false;
    }
    emit changed();
    return true;
}

void DbsConfModel::ApplyCellRules(int column, const Variant &oldValue, bool &cancel)
{
    const QString name = m_grid.columns().value(column);
    const int row = m_grid.currentRow();
    const Variant newValue = m_grid.value(row, column);
    const QString prefix = name.left(4);
    const auto set = [&](const QString &target, const Variant &value) {
        const int at = m_grid.columnIndex(target);
        if (at < 0)
            throw DbsConfError{QStringLiteral("The view has no column ") + target};
        m_grid.setPending(row, at, value);
    };
    if (!HasValue(newValue) && m_grid.updatable())
        return; // stored as NULL
    if (msTable.startsWith(QStringLiteral("IDCO")) && msTable != QStringLiteral("IDCO_A") && !cancel
        && name == QStringLiteral("IDCO_ZDCO_ID")) {
        const QString desc = currentText(QStringLiteral("IDCO_LONGDESC"));
        if (!isBracketed(desc))
            return;
        const QString generated = IdcoDepartmentDescription();
        if (generated != desc)
            set(QStringLiteral("IDCO_LONGDESC"), Variant(generated));
        return;
    }
    if (name == QStringLiteral("ICTS_CAS_PRFX") && (HasValue(oldValue) || HasValue(newValue))) {
        set(QStringLiteral("ICTS_CAS_DIAL"), Variant(MoveDialPrefix(currentText(QStringLiteral("ICTS_CAS_DIAL")),
                                                                    oldValue.toString(), newValue.toString())));
        return;
    }
    if ((name == QStringLiteral("ICTD_DAY") || name == QStringLiteral("ICTD_DATE")
         || name == QStringLiteral("ICTD_TIME"))
        && HasValue(newValue)) {
        const std::optional<QString> fixed
            = FixIctdRange(name, newValue.toString(), oldValue.toString(), m_openListColumn);
        if (!fixed)
            throw DbsConfError{QStringLiteral("The range \"") + newValue.toString() + QStringLiteral("\" of ") + name
                               + QStringLiteral(" holds a bound that is no time")};
        if (*fixed != newValue.toString())
            set(name, Variant(*fixed));
        return;
    }
    if ((!m_grid.updatable() || m_gridTag == QStringLiteral("NotUpdatable"))
        && msTable != QStringLiteral("Y6_QOR_ZFAC_ID") && msTable != QStringLiteral("Y6_QOR_YRMS_ID")) {
        QString statement;
        QList<SqlParam> params;
        if (oldValue.toString() != newValue.toString()) {
            const Variant id = m_grid.storedValue(row, m_grid.columnIndex(prefix + QStringLiteral("_ID")));
            static const QStringList parts
                = {QStringLiteral("IDRF_ALIAS_ACTION"), QStringLiteral("IDRF_ALIAS_ATTR"),
                   QStringLiteral("IDRF_ALIAS_CONDITION"), QStringLiteral("IDRF_WHERE_CONDITION")};
            if (parts.contains(name)) {
                const QString aliasCondition = currentText(QStringLiteral("IDRF_ALIAS_CONDITION"));
                if (aliasCondition.isEmpty()) {
                    m_grid.dropChange();
                    cancel = true;
                    return;
                }
                const QString action = currentText(QStringLiteral("IDRF_ALIAS_ACTION"));
                const QString attribute = currentText(QStringLiteral("IDRF_ALIAS_ATTR"));
                const QString condition = JoinIdrfCondition(action, attribute, aliasCondition,
                                                            currentText(QStringLiteral("IDRF_WHERE_CONDITION")));
                m_tree.setText(m_tree.selected(), QStringLiteral("IDRF ")
                                                      + (action.isEmpty() ? QString() : action + QLatin1Char('_'))
                                                      + attribute);
                statement = QStringLiteral("UPDATE IDRF SET IDRF_CONDITION = :Condition WHERE IDRF_ID = :Id");
                params = {{QStringLiteral("Condition"), Variant(condition)}, {QStringLiteral("Id"), id}};
            }
        }
        m_grid.dropChange();
        if (!statement.isEmpty()) {
            SqlResult result;
            runOrThrow(statement, params, result);
        }
        cancel = true;
        if (m_viewScheduler)
            m_viewScheduler([this, table = msTable, icfgId = mlIcfgId] { OpenTableView(table, icfgId); });
        else
            OpenTableView(msTable, mlIcfgId);
    }
}

// ---- Keys of the grid ----

bool DbsConfModel::isRangeView() const
{
    return msTable == QStringLiteral("IRMS") || msTable == QStringLiteral("Y6_QOR_YRMS_ID")
           || msTable == QStringLiteral("Y6_QOR_ZFAC_ID") || (msTable == QStringLiteral("ICTS") && mlCasMode == 2);
}

void DbsConfModel::clearSelection()
{
    m_selection.clear();
    mlSelOffset = 0;
}

bool DbsConfModel::IsIdcoNextRowView(const QString &table)
{
    return table == QStringLiteral("IDCO_I")
           || (table.size() >= 7 && table.startsWith(QStringLiteral("IDCO_")) && table.endsWith(QStringLiteral("_I")));
}

DbsConfModel::GridKeyStep DbsConfModel::GridKey(int key, bool shift)
{
    const int current = m_grid.currentRow();
    if (shift && (key == KeyDown || key == KeyUp) && isRangeView()) {
        // Positions count from 1; the offset is the moving end's distance
        // from the current row.
        const int position = current + 1;
        if (key == KeyDown) {
            if (mlSelOffset < 0) {
                if (!m_selection.isEmpty())
                    m_selection.removeLast();
            } else if (position + mlSelOffset <= m_grid.rows()) {
                m_selection.append(current + mlSelOffset);
            }
            ++mlSelOffset;
        } else {
            if (mlSelOffset > 0) {
                if (!m_selection.isEmpty())
                    m_selection.removeLast();
            } else if (position + mlSelOffset > 0) {
                m_selection.append(current + mlSelOffset);
            }
            --mlSelOffset;
        }
        return GridKeyStep::Range;
    }
    // The next row, the deletion and the range keep the range's offset.
    const bool onLastRow = m_grid.rows() > 0 && current == m_grid.rows() - 1;
    if (key == KeyDown && onLastRow && m_tree.children(m_tree.selected()).isEmpty() && IsIdcoNextRowView(msTable))
        return GridKeyStep::NextIdcoRow;
    if (key == KeyDown && onLastRow && mlCasMode == 2 && msTable == QStringLiteral("ICTS"))
        return GridKeyStep::NextIctsRow;
    if (key == KeyDelete && !m_selection.isEmpty())
        return GridKeyStep::DeleteRows;
    mlSelOffset = 0;
    return key == KeyEnter ? GridKeyStep::Enter : GridKeyStep::Grid;
}

// ---- Rows and tables ----

bool DbsConfModel::isIdcoSelectorKey(const QString &key)
{
    return key.size() > 5 && key.startsWith(QStringLiteral("IDCO_")) && key != QStringLiteral("IDCO_A")
           && DbsSelectorColumns::ByLetter(key.mid(5));
}

void DbsConfModel::fillIdcoNode(const QString &nodeKey)
{
    // The values of the node's selector in the rows the grid shows.
    QStringList values;
    const QStringList segments = DbsSelectorColumns::Segments(msTable);
    const QString column = segments.isEmpty() ? QString() : DbsSelectorColumns::Column(segments.last());
    const int at = column.isEmpty() ? -1 : m_grid.columnIndex(column);
    for (int row = 0; at >= 0 && row < m_grid.rows(); ++row)
        values.append(m_grid.value(row, at).toString());
    for (const DbsSelectorColumns::Node &child :
         DbsSelectorColumns::Children(msTable, nodeKey, msIdcoSelect, values))
        m_tree.addNode(nodeKey, child.key, child.text, child.where);
}

bool DbsConfModel::CloneIdcoNode(const QString &sourceKey, const QString &label)
{
    QString value;
    QString why;
    const std::optional<QString> target = IdcoCloner::TargetKey(sourceKey, label, value, why);
    QStringList inUse;
    if (target && m_tree.contains(*target))
        inUse.append(*target);
    IdcoCloner cloner(m_db);
    const IdcoCloner::Result result = cloner.Clone(mlIcfgId, sourceKey, label, inUse);
    if (!result.ok) {
        warn(result.invalidName ? result.error
                                : QStringLiteral("Error in \"") + label + QStringLiteral("\" (") + result.error
                                      + u')');
        return false;
    }
    QString source = sourceKey;
    source.remove(QStringLiteral("_Clone"));
    const DbsConfNode *node = m_tree.node(source);
    const QString parent = node ? node->parent : QStringLiteral("IDCO");
    m_tree.addNode(parent, result.key, label, DbsSelectorColumns::NodeWhere(result.key, msIdcoSelect));
    m_tree.select(result.key);
    msTable = result.key;
    OpenTableView(msTable, mlIcfgId);
    return true;
}

int DbsConfModel::CheckTables(const QString &path)
{
    int count = 0;
    if (!path.isEmpty()) {
        DbsTableCheck check(m_db);
        count = check.CheckQorTables(path);
        m_statements.append(check.statements());
    }
    OpenTableView(msTable, mlIcfgId);
    m_windowCaption =
        msCaption + QStringLiteral(" --> TableCheck done, ") + QString::number(count) + QStringLiteral(" tables are checked");
    emit changed();
    return count;
}

std::optional<qint64> DbsConfModel::GetNextTableId(const QString &table)
{
    if (!isPlainName(table))
        return std::nullopt;
    if (table == Root) {
        SqlResult highest;
        if (!run(QStringLiteral("SELECT MAX(ICFG_ID) M FROM ICFG"), {}, highest))
            return std::nullopt;
        const Variant top = highest.rows.isEmpty() ? Variant() : highest.rows[0].value(0);
        return numberOf(top).value_or(0) + 1;
    }
    // One more than every id of the table and every number handed out
    // before, so that a number is never handed out twice.
    Variant id;
    m_statements.append(QStringLiteral("NEXT ID ") + table);
    if (PmsMisc::NextId(m_db, table, id) != 0)
        return std::nullopt;
    return numberOf(id);
}

bool DbsConfModel::AddDefaultRow(const QList<Variant> &values)
{
    m_allowAddNew = true;
    m_grid.appendNewRow(values);
    const bool written = m_grid.writeRow();
    if (!written) {
        warn(QStringLiteral("The proposed row was not written: ") + m_grid.lastError());
        m_grid.dropChange();
    }
    m_allowAddNew = false;
    if (written)
        m_grid.refresh();
    return written;
}

void DbsConfModel::SetNewRowDefaults(const QString &table, qint64 icfgId)
{
    const QString key = table + QString::number(icfgId);
    const QString I = QString::number(mlIcfgId);
    QHash<QString, Variant> values;
    const auto newId = [&](const QString &t) {
        const std::optional<qint64> id = GetNextTableId(t);
        if (!id)
            throw DbsConfError{m_db.lastError()};
        return Variant(*id);
    };
    const auto idColumns = [&](const QString &t) {
        values.insert(t + QStringLiteral("_ID"), newId(t));
        values.insert(t + QStringLiteral("_ICFG_ID"), Variant(icfgId));
    };
    const auto propose = [&]() {
        mvRowDefaults = QList<Variant>(m_grid.columns().size());
        for (int i = 0; i < m_grid.columns().size(); ++i)
            mvRowDefaults[i] = values.value(m_grid.columns()[i]);
        AddDefaultRow(mvRowDefaults);
    };
    static const QStringList simple
        = {QStringLiteral("ILAN"), QStringLiteral("IRMS"), QStringLiteral("IDRV"), QStringLiteral("ISUP"),
           QStringLiteral("IERR"), QStringLiteral("IPRN"), QStringLiteral("IDMP"), QStringLiteral("IDLR"),
           QStringLiteral("IDRF"), QStringLiteral("IACC"), QStringLiteral("IDCO"), QStringLiteral("ICTS"),
           QStringLiteral("ICTD"), QStringLiteral("IRND")};
    // Tables with built-in sets take a set instead of one proposed row.
    static const QStringList withSets = {Root, QStringLiteral("IDRV"), QStringLiteral("IERR"), QStringLiteral("IDRF")};
    if (withSets.contains(table) && (key == QStringLiteral("ICFG0") || key == table + I)) {
        bool found = false;
        int sets = 1;
        CreateDefaultRows(false, table, 1, false, found, sets);
        if (found && sets <= 1) {
            CreateDefaultRows(true, table, 1, false, found, sets);
            return;
        }
        if (found) {
            emit defaultSetsOffered(table, DefaultSetCaptions(table));
            return;
        }
    }
    if (key == QStringLiteral("ICFG0")) {
        const qint64 server = ServerQorNum();
        // An interface id of 0 stands for no interface: without a server
        // on this connection the new interface takes the next free id.
        values.insert(QStringLiteral("ICFG_ID"), server != 0 ? Variant(server) : newId(Root));
        int object = 0;
        values.insert(QStringLiteral("ICFG_FKT_LOGO"), Variant(NextConfFktLogo(object)));
        values.insert(QStringLiteral("ICFG_LONGDESC"), Variant(QStringLiteral("New Interface")));
        values.insert(QStringLiteral("ICFG_HOTEL_ID"), Variant(1));
        values.insert(QStringLiteral("ICFG_ZCAS_ID"), Variant(0));
        values.insert(QStringLiteral("ICFG_ACTIVE"), Variant(1));
        values.insert(QStringLiteral("ICFG_TYPE"), Variant(QStringLiteral("PB")));
        values.insert(QStringLiteral("ICFG_ZDCO_ID"), Variant(0));
        values.insert(QStringLiteral("ICFG_CMD_NA"), Variant(1));
        propose();
        return;
    }
    if (simple.contains(table) && key == table + I) {
        if (table == QStringLiteral("IRMS")) {
            const Variant id = newId(table);
            values.insert(QStringLiteral("IRMS_ID"), id);
            values.insert(QStringLiteral("IRMS_DEST_ID"), id);
            values.insert(QStringLiteral("IRMS_ICFG_ID"), Variant(icfgId));
            values.insert(QStringLiteral("IRMS_IO"), Variant(0));
            values.insert(QStringLiteral("IRMS_DEST_TYPE"), Variant(-1));
            values.insert(QStringLiteral("IRMS_SHORTDESC"), Variant(QStringLiteral("999")));
            values.insert(QStringLiteral("IRMS_EXT_NUM"), Variant(QStringLiteral("999")));
            values.insert(QStringLiteral("IRMS_EXT_TYPE"), Variant(QStringLiteral("H")));
            for (const char *c : {"IRMS_ST_COS", "IRMS_AL_COS", "IRMS_ST_ML", "IRMS_AL_ML", "IRMS_ST_MR", "IRMS_AL_MR",
                                  "IRMS_ST_DND", "IRMS_AL_DND", "IRMS_ST_VR", "IRMS_AL_VR", "IRMS_ST_TV", "IRMS_AL_TV",
                                  "IRMS_ST_GR", "IRMS_AL_GR", "IRMS_ST_WWW", "IRMS_AL_WWW", "IRMS_AL_WAK"})
                values.insert(QLatin1String(c), Variant(0));
            propose();
            return;
        }
        idColumns(table);
        if (table == QStringLiteral("ILAN")) {
            values.insert(QStringLiteral("ILAN_QOR"), Variant(LangNumToCode(0)));
            values.insert(QStringLiteral("ILAN_LONGDESC"), Variant(QStringLiteral("Default")));
        } else if (table == QStringLiteral("IDRV")) {
            values.insert(QStringLiteral("IDRV_IHST"), Variant(1));
        } else if (table == QStringLiteral("ISUP")) {
            const auto declared = [&](const char *attr) {
                return schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), QLatin1String(attr))
                       || schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), QLatin1String(attr));
            };
            if (declared("DialedDigits")) {
                values.insert(QStringLiteral("ISUP_FIELD"), Variant(QStringLiteral("TEL")));
                values.insert(QStringLiteral("ISUP_TYPE"),
                              Variant(QString::fromLatin1(declared("MeterPulse") ? "T" : "C")));
                values.insert(QStringLiteral("ISUP_ATTR_0"), Variant(QStringLiteral("DialedDigits")));
            } else {
                values.insert(QStringLiteral("ISUP_FIELD"), Variant(QStringLiteral("SUP")));
                const char *type = declared("TotalAmount")      ? "C"
                                   : declared("MeterPulse")     ? "T"
                                   : declared("MinibarArticle") ? "M"
                                                                : "E";
                values.insert(QStringLiteral("ISUP_TYPE"), Variant(QString::fromLatin1(type)));
                for (const char *attr : {"CrossReference1", "CrossReference2", "CheckNum", "MinibarArticle", "UserID",
                                         "WSNum", "RoomNum", "PaymentMethod", "Track2"}) {
                    if (declared(attr)) {
                        values.insert(QStringLiteral("ISUP_ATTR_0"), Variant(QString::fromLatin1(attr)));
                        break;
                    }
                }
            }
        } else if (table == QStringLiteral("IPRN")) {
            values.insert(QStringLiteral("IPRN_FRM"), Variant(112));
            values.insert(QStringLiteral("IPRN_SIZE"), Variant(0));
        } else if (table == QStringLiteral("IDMP")) {
            values.insert(QStringLiteral("IDMP_DLS_ID"), Variant(QStringLiteral("1")));
            values.insert(QStringLiteral("IDMP_LONGDESC"), Variant(QStringLiteral("Default encoder")));
        } else if (table == QStringLiteral("IDLR")) {
            values.insert(QStringLiteral("IDLR_XPDA_QOR_CODE"), Variant(-1));
            values.insert(QStringLiteral("IDLR_KEY_CODE_POS"), Variant(20));
            values.insert(QStringLiteral("IDLR_KEY_CODE_VAL"), Variant(QStringLiteral("1")));
            values.insert(QStringLiteral("IDLR_LONGDESC"), Variant(QStringLiteral("added by QOR5 config")));
        } else if (table == QStringLiteral("IDRF")) {
            const bool allGuests = msCurFamily == QStringLiteral("DL") || msCurFamily == QStringLiteral("PO");
            values.insert(QStringLiteral("IDRF_VIEW_NAME"), Variant(QStringLiteral("Y6_QOR_RESERVATIONSEARCH")));
            values.insert(
                QStringLiteral("IDRF_CONDITION"),
                Variant(QStringLiteral("LASTNAME||', '||FIRSTNAME||' '||TITLE GuestFormattedname")
                        + (allGuests ? QString() : QStringLiteral(" WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"))));
            values.insert(QStringLiteral("IDRF_LONGDESC"),
                          Variant(allGuests ? QStringLiteral("GuestFormattedname (show all MultiGuests)")
                                            : QStringLiteral("GuestFormattedname (filter all MultiGuests)")));
        } else if (table == QStringLiteral("IACC")) {
            values.insert(QStringLiteral("IACC_PAY_METH"), Variant(QStringLiteral("ROOM")));
            values.insert(QStringLiteral("IACC_LONGDESC"), Variant(QStringLiteral("Room Posting")));
            values.insert(QStringLiteral("IACC_DEST_TYPE"), Variant(0));
        } else if (table == QStringLiteral("IDCO")) {
            idcoDefaults(table, values);
        } else if (table == QStringLiteral("ICTS")) {
            SqlResult tariff;
            runOrThrow(QStringLiteral("SELECT ICTT_ID FROM ICTT WHERE ICTT_ICFG_ID=:IcfgId"),
                       {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, tariff);
            values.insert(QStringLiteral("ICTS_ICTT_ID"),
                          tariff.rows.isEmpty() ? newId(QStringLiteral("ICTT")) : tariff.rows[0].value(0));
            if (mlCasMode == 2) {
                values.insert(QStringLiteral("ICTS_LONGDESC"), Variant(QStringLiteral("Unknown area code")));
                values.insert(QStringLiteral("ICTS_CAS_TYPE"), Variant(4));
                values.insert(QStringLiteral("ICTS_CAS_TIME"), Variant(60));
            } else {
                values.insert(QStringLiteral("ICTS_LONGDESC"), Variant(QStringLiteral("added by QOR5 Config")));
                values.insert(QStringLiteral("ICTS_CAS_TYPE"), Variant(0));
            }
        } else if (table == QStringLiteral("ICTD")) {
            values.insert(QStringLiteral("ICTD_DISC"), Variant(100));
            values.insert(QStringLiteral("ICTD_LONGDESC"), Variant(QStringLiteral("added by QOR5 Config (inactive)")));
        } else if (table == QStringLiteral("IRND")) {
            values.insert(QStringLiteral("IRND_DIGITS"), Variant(2));
            values.insert(QStringLiteral("IRND_PRECISION"), Variant(1));
            values.insert(QStringLiteral("IRND_LONGDESC"), Variant(QStringLiteral("added by QOR5 Config")));
        } else if (table == QStringLiteral("IERR")) {
            values.insert(QStringLiteral("IERR_ANS_STAT"), Variant(QStringLiteral("OK")));
            values.insert(QStringLiteral("IERR_TXT_DEF"), Variant(QStringLiteral("Command or request successful")));
            values.insert(QStringLiteral("IERR_LONGDESC"), Variant(QStringLiteral("AS=OK/Act=Default/RT=Default")));
        }
        propose();
        return;
    }
    // A selector node of the posting-code tree: its keys sort between
    // IDCO_B and IDCO_Z (IDCO_A, the auto-balancing folder, before them).
    if (key >= QStringLiteral("IDCO_B") && key <= QStringLiteral("IDCO_Z")) {
        values.insert(QStringLiteral("IDCO_ID"), newId(QStringLiteral("IDCO")));
        values.insert(QStringLiteral("IDCO_ICFG_ID"), Variant(mlIcfgId));
        idcoDefaults(table, values);
        if (m_grid.columnIndex(QStringLiteral("IDCO_PSAC_ID")) >= 0) {
            SqlResult account;
            runOrThrow(QStringLiteral("SELECT PSAC_ID FROM Y6_QOR_PSAC_ID"), {}, account);
            values.insert(QStringLiteral("IDCO_PSAC_ID"),
                          account.rows.isEmpty() ? Variant(QStringLiteral("-1")) : account.rows[0].value(0));
        }
        for (const DbsSelectorColumns::Selector &s : DbsSelectorColumns::Selectors()) {
            const QString value = DbsSelectorColumns::KeyColumnValue(table, s.column);
            values.insert(s.column, value.isEmpty() ? Variant() : Variant(value));
        }
        propose();
        return;
    }
    if (key == QStringLiteral("ICTT") + I) {
        QString sql
            = QStringLiteral("SELECT ICTS_ICTT_ID, ICTT_ID, ICTS_LONGDESC FROM ICTS, ICTT WHERE ICTS_ICFG_ID=:IcfgId"
                             " AND ICTT_ID(+)=ICTS_ICTT_ID AND ICTS_PCAS_PRICE IS NULL");
        if (mlCasMode == 0)
            sql += QStringLiteral(" AND (ICTS_CAS_TYPE = 0 OR ICTS_CAS_TYPE IS NULL)");
        SqlResult missing;
        runOrThrow(sql, {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, missing);
        QList<QPair<Variant, QString>> proposals;
        QStringList seen;
        for (const QList<Variant> &row : missing.rows) {
            if (HasValue(row.value(1)) || seen.contains(row.value(0).toString()))
                continue;
            seen.append(row.value(0).toString());
            QString desc = row.value(2).toString();
            desc.remove(QLatin1Char(','));
            proposals.append({row.value(0), desc.isEmpty() ? QStringLiteral("added by QOR5 Config") : desc});
        }
        if (missing.rows.isEmpty()) {
            SqlResult tariffs;
            runOrThrow(QStringLiteral("SELECT * FROM ICTT WHERE ICTT_ICFG_ID=:IcfgId"),
                       {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, tariffs);
            if (tariffs.rows.isEmpty())
                proposals.append({newId(QStringLiteral("ICTT")), QStringLiteral("added by QOR5 Config")});
        }
        for (const auto &[id, desc] : proposals) {
            values.clear();
            values.insert(QStringLiteral("ICTT_ID"), id);
            values.insert(QStringLiteral("ICTT_ICFG_ID"), Variant(icfgId));
            values.insert(QStringLiteral("ICTT_UNIT_0"), Variant(-1));
            values.insert(QStringLiteral("ICTT_PRICE_0"), Variant(40));
            values.insert(QStringLiteral("ICTT_LONGDESC"), Variant(desc));
            propose();
        }
        return;
    }
    if (key == QStringLiteral("IPOL") + I) {
        SqlResult types;
        runOrThrow(
            QStringLiteral("SELECT DISTINCT IRMS_EXT_TYPE , IPOL_EXT_TYPE FROM IRMS, IPOL WHERE IRMS_ICFG_ID=:IcfgId"
                           " AND IPOL_EXT_TYPE(+) = IRMS_EXT_TYPE AND IPOL_ICFG_ID(+) = IRMS_ICFG_ID AND"
                           " (IRMS_IO=2 OR IRMS_IO=0) AND IRMS_EXT_TYPE NOT LIKE'H%'"),
            {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, types);
        for (const QList<Variant> &row : types.rows) {
            if (HasValue(row.value(1)))
                continue;
            values.clear();
            values.insert(QStringLiteral("IPOL_ID"), newId(QStringLiteral("IPOL")));
            values.insert(QStringLiteral("IPOL_ICFG_ID"), Variant(icfgId));
            values.insert(QStringLiteral("IPOL_EXT_TYPE"), row.value(0));
            values.insert(QStringLiteral("IPOL_LONGDESC"), Variant(QStringLiteral("added by QOR5 Config")));
            propose();
        }
    }
}

void DbsConfModel::idcoDefaults(const QString &table, QHash<QString, Variant> &values)
{
    // The department of the interface, when it is an active one.
    SqlResult zdco;
    runOrThrow(QStringLiteral("SELECT ICFG_ZDCO_ID, ZDCO_LONGDESC FROM ICFG, Y6_QOR_ZDCO_ID WHERE ZDCO_ACTIVE=1"
                              " AND ZDCO_ID=ICFG_ZDCO_ID AND ICFG_ID=:IcfgId"),
               {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, zdco);
    values.insert(QStringLiteral("IDCO_MULTI"), Variant(1));
    if (zdco.rows.isEmpty()) {
        values.insert(QStringLiteral("IDCO_ZDCO_ID"), Variant(QStringLiteral("-1")));
        values.insert(QStringLiteral("IDCO_LONGDESC"),
                      Variant(DbsSelectorColumns::DepartmentDescription(table, std::nullopt)));
        return;
    }
    values.insert(QStringLiteral("IDCO_ZDCO_ID"), zdco.rows[0].value(0));
    // The code is a department's, so its description is the department's,
    // also under the external posting types.
    values.insert(QStringLiteral("IDCO_LONGDESC"),
                  Variant(DbsSelectorColumns::DepartmentDescription(table, zdco.rows[0].value(1).toString())));
}

QString DbsConfModel::IdcoDepartmentDescription(std::optional<qint64> code)
{
    QString kind = QStringLiteral("ZDCO");
    if (!code) {
        const Variant account = m_grid.currentValue(QStringLiteral("IDCO_PSAC_ID"));
        if (msTable.startsWith(QStringLiteral("IDCO_P=E")) && HasValue(account))
            kind = QStringLiteral("PSAC");
        const Variant current = m_grid.currentValue(QStringLiteral("IDCO_") + kind + QStringLiteral("_ID"));
        const std::optional<double> number = current.numericForm();
        if (!HasValue(current) || !number)
            throw DbsConfError{QStringLiteral("The row holds no department code in IDCO_") + kind
                               + QStringLiteral("_ID")};
        code = qint64(*number);
    }
    SqlResult text;
    runOrThrow(QStringLiteral("SELECT ") + kind + QStringLiteral("_LONGDESC FROM Y6_QOR_") + kind
                   + QStringLiteral("_ID WHERE ") + kind + QStringLiteral("_ID=:Code"),
               {{QStringLiteral("Code"), Variant(*code)}}, text);
    std::optional<QString> found;
    if (!text.rows.isEmpty())
        found = text.rows[0].value(0).toString();
    return DbsSelectorColumns::DepartmentDescription(msTable, found);
}

namespace {

bool isPayTv(const QString &f)
{
    static const QStringList types
        = {QStringLiteral("CBC"),    QStringLiteral("LDG_EMO"), QStringLiteral("LDG_GVU"), QStringLiteral("GAS"),
           QStringLiteral("GSV"),    QStringLiteral("TGL_ITV"), QStringLiteral("LDG_KCI"), QStringLiteral("GAS_LMC"),
           QStringLiteral("LDG"),    QStringLiteral("TGL_LOV"), QStringLiteral("MNE"),     QStringLiteral("TGL_MDS"),
           QStringLiteral("MOV"),    QStringLiteral("OCV_NSH"), QStringLiteral("OCV"),     QStringLiteral("TGL_OTT"),
           QStringLiteral("PPV"),    QStringLiteral("TGL_OTR"), QStringLiteral("TGL_SPD"), QStringLiteral("TGL"),
           QStringLiteral("GAS_VIS")};
    return types.contains(f);
}

// View name, description and condition of the IDRF rows a type needs.
struct IdrfRow
{
    const char *view;
    const char *desc;
    const char *condition;
};

const IdrfRow A44Rows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "GuestFormattedname",
        "LASTNAME||' '||FIRSTNAME||' '||TITLE GuestFormattedname WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"}};
const IdrfRow PayTvRows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "PostListItem.GuestFormattedname",
        "LASTNAME||', '||FIRSTNAME||' '||TITLE GuestFormattedname WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"},
       {"IGST", "WelcomeDisplayFlag",
        "IGST_SWAP_NUM DefRef1 WHERE IGST.IGST_YRES_ID(+)=Y6_QOR_RESERVATIONSEARCH.RESERVATIONNUMBER AND "
        "IGST.IGST_ICFG_ID(+)=&ICFG_ID"}};
const IdrfRow Vc3Rows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "GuestFormattedname (show all MultiGuests)",
        "LASTNAME||', '||FIRSTNAME||' '||TITLE GuestFormattedname"},
       {"Y6_QOR_RESERVATIONSEARCH", "Standard FO Track2=HotelId[1]/RoomNum[7]/ResNum[8]",
        "DECODE(ROOMNUMBER,NULL,NULL,'1'|| SUBSTR(LPAD(ROOMNUMBER,7,'0'),-7,7)|| "
        "SUBSTR(LPAD(RESERVATIONNUMBER,8,'0'),-8,8)) "
        "KeyRequest_Track2"},
       {"Y6_QOR_RESERVATIONSEARCH", "VC3 Tr1=VC3-Id[10]/Res#[10]/Dep[YYMMDD]/Adu/Kid/RN[6]/VC3-Acc[2]",
        "DECODE(ROOMNUMBER,NULL,NULL,'0000000001'|| SUBSTR(LPAD(RESERVATIONNUMBER,10,'0'),-10,10)|| "
        "TO_CHAR(DEPARTUREDATE,'yymmdd')|| SUBSTR(ADULTS,-1,1)|| SUBSTR(KIDS,-1,1)|| "
        "SUBSTR(LPAD(ROOMNUMBER,6,'0'),-6,6)|| "
        "'01') KeyRequest_Track1"}};
const IdrfRow KovaTacRows[]
    = {{"Y6_QOR_RESERVATIONSEARCH", "GuestFormattedname",
        "LASTNAME GuestFormattedname WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"},
       {"Y6_QOR_RESERVATIONSEARCH", "DefRef1=GuestNumber", "GUESTNUMBER DefRef1"},
       {"Y6_QOR_PROFILESEARCH", "DefRef2=GuestZip",
        "GUEST_ZIP DefRef2 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef3=GuestCountry",
        "GUEST_COUNTRY DefRef3 Where GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef4=GuestCity",
        "GUEST_CITY DefRef4 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef5=GuestAddr1",
        "GUEST_ADDRESS1 DefRef5 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef6=GuestBirth",
        "TO_CHAR(GUEST_BIRTHDAY, 'YYMMDD') DefRef6 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_RESERVATIONSEARCH", "DefRef7=GuestTitel", "TITLE DefRef7"},
       {"Y6_QOR_PROFILESEARCH", "DefRef8=GuestPhone",
        "GUEST_PHONE DefRef8 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef9=GuestFax",
        "GUEST_FAX DefRef9 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
       {"Y6_QOR_PROFILESEARCH", "DefRef10=GuestEmail",
        "GUEST_EMAIL DefRef10 WHERE GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"}};

// The VXCPOS point-of-sale link reads its posting-list items from these.
const IdrfRow VxcposRows[] = {
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.GuestFormattedname", "LASTNAME GuestFormattedname"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "MESSAGES||'|'||'1' PostListItem_DefRef1"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record",
     "LASTNAME||', '||FIRSTNAME||' '||TITLE PostListItem_DefRef2"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "ARRIVALDATE||' / '||DEPARTUREDATE PostListItem_DefRef3"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "PAYMETHOD PostListItem_DefRef4"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record(Discount)",
     "REPLACE(REPLACE (Y6_Fnc_Xpda_Rep_Infos(Y6_QOR_RESERVATIONSEARCH.RESERVATIONNUMBER,19,1,1), ' '), ',', ',') "
     "PostListItem_DefRef35"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "ADULTS PostListItem_DefRef36"},
    {"Y6_QOR_RESERVATIONSEARCH", "Do not touch this record", "KIDS PostListItem_DefRef37"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef5", "LASTNAME||', '||FIRSTNAME||' '||TITLE PostListItem_DefRef5"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef6", "ARRIVALDATE PostListItem_DefRef6"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef7", "DEPARTUREDATE PostListItem_DefRef7"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef8", "PAYMETHOD PostListItem_DefRef8"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef9", "REMARK1 PostListItem_DefRef9"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef10",
     "LASTNAME||', '||FIRSTNAME||' '||TITLE PostListItem_DefRef10"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef15", "REMARK2 PostListItem_DefRef15"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef16", "ADULTS||' / '||KIDS PostListItem_DefRef16"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef17", "GROUPNAME PostListItem_DefRef17"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef18", "RATECODE PostListItem_DefRef18"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef19", "MESSAGES PostListItem_DefRef19"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef23", "LANGUAGE PostListItem_DefRef23"},
    {"Y6_QOR_RESERVATIONSEARCH", "PostListItem.DefRef24", "VIP PostListItem_DefRef24"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef11",
     "GUEST_ADDRESS1 PostListItem_DefRef11 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef12",
     "GUEST_ADDRESS2 PostListItem_DefRef12 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef13",
     "GUEST_ZIP||' / '||GUEST_CITY PostListItem_DefRef13 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef14",
     "GUEST_STATE PostListItem_DefRef14 WHERE Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef20",
     "GUEST_COUNTRY PostListItem_DefRef20 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef21",
     "GUEST_PHONE PostListItem_DefRef21 WHERE Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"},
    {"Y6_QOR_PROFILESEARCH", "PostListItem.DefRef22",
     "GUEST_EMAIL PostListItem_DefRef22 WHERE "
     "Y6_QOR_PROFILESEARCH.GUEST_XCMS_ID=Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER"}};

// The answer texts of the VXCPOS link: action, request type (0 for none),
// answer status and description, the same in every language.
const struct
{
    const char *action;
    int request;
    const char *status;
    const char *desc;
} VxcposErrors[] = {{"PostAnswer", 1, "IA", "PA/IA/ReqType=PayMeth"},
                    {"PostAnswer", 1, "NF", "PA/NF/ReqType=PayMeth"},
                    {"PostAnswer", 2, "NG", "PA/NG/ReqType=Track2"},
                    {"PostAnswer", 4, "NG", "PA/NG/ReqType=RoomNum"},
                    {"PostAnswer", 8, "NG", "PA/NG/ReqType=GuestName"},
                    {"PostAnswer", 0, "FX", "PA/FX/ReqType=NULL(default)"},
                    {"PostAnswer", 0, "CO", "PA/CO/ReqType=NULL(default)"},
                    {"PostAnswer", 1025, "CO", "PA/CO/ReqType=Voucher(keep CT)"},
                    {"PostAnswer", 1025, "NG", "PA/NG/ReqType=Voucher"},
                    {"PostAnswer", 1025, "OK", "PA/OK/ReqType=Voucher"},
                    {"PostAnswer", 0, "NG", "PA/NG/ReqType=NULL(default)"},
                    {"PostAnswer", 0, "NP", "PA/NP/ReqType=NULL(default)"},
                    {"LocatorRetrieve", 0, "NM", "LP/NM/ReqType=NULL(default)"}};

// Their text definitions, one line a language in the order of the sets.
const char *const VxcposTexts[7][13]
    = {{"\"Acc. for TM=\"PaymentMethod\" not found\"", "\"Cash & CredCard disabl.\"", "\"Card unknown\"",
        "PostInformation\" Vacant/Inv\"", "PostInformation\" not found\"", "\"Posting refused\"", "\"No Credit\"",
        "\"\"", "\"Voucher='\"PostInformation\"' not found\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Guest not found\"", "\"No Credit\"", "\"Locator not found\""},
       {"\"Konto fuer TM=\"PaymentMethod\" unbekannt\"", "\"Bar & KredKart n. aktiv\"", "\"Karte unbekannt\"",
        "PostInformation\" ungueltig\"", "PostInformation\" unbekannt\"", "\"Buchg. abgelehnt\"", "\"Kein Kredit\"",
        "\"\"", "\"Voucher='\"PostInformation\"' nicht gefunden\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Gast unbekannt\"", "\"Kein Kredit\"", "\"Locator nicht gefunden\""},
       {"\"TM=\"PaymentMethod\" non config.\"", "\"Cash/CC disabilit.\"", "\"Carta sconosciuta\"",
        "PostInformation\" Libera/Invalida\"", "PostInformation\" non trovato\"", "\"Addebito rifiutato\"",
        "\"Credito esaurito\"", "\"\"", "\"Voucher='\"PostInformation\"' non trovato\"",
        "\"Balance=\"Substr(ClearText,16)", "\"Cliente non trovato\"", "\"Rifiutato (No Post)\"",
        "\"Locator non trovato\""},
       {"\"PI de TM=\"PaymentMethod\" no config\"", "\"Efect/Tarj. deshab\"", "\"Tarjeta desconocida\"",
        "PostInformation\" Vacia/Invalida\"", "PostInformation\" no encontrada\"", "\"Cargo rechazado\"",
        "\"No tiene Credito\"", "\"\"", "\"Voucher='\"PostInformation\"' no alojado\"",
        "\"Balance=\"Substr(ClearText,16)", "\"Cliente no alojado\"", "\"No tiene Credito\"", "\"No hay Localizador\""},
       {"\"Compte Paiement=\"PaymentMethod\" non trouve\"", "\"Especes/CC non actif\"", "\"Carte Inconnue\"",
        "PostInformation\" Libre/Invalide\"", "PostInformation\" non trouve\"", "\"Transfert refuse\"",
        "\"Pas de credit\"", "\"\"", "\"Voucher='\"PostInformation\"' non trouve\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Client non trouve\"", "\"Pas de credit\"", "\"Pas de localisateur\""},
       {"\"TM=\"PaymentMethod\" Pagamento desconhe\"", "\"Pagamento desabili\"", "\"Cartao desconhecido\"",
        "PostInformation\" livre\"", "PostInformation\" desconhecido\"", "\"Debito recusado\"", "\"Sem credito\"",
        "\"\"", "\"Voucher='\"PostInformation\"' desconheci\"", "\"Balance=\"Substr(ClearText,16)",
        "\"Cliente desconheci\"", "\"Sem credito\"", "\"Localizador desconhe\""},
       {"\"PM voor TM=\"PaymentMethod\" niet gevonden\"", "\"Kontant & Creditcard uitgeschakeld\"",
        "\"Kaart onbekend\"", "PostInformation\" Vrij/Ongeldig\"", "PostInformation\" niet gevonden\"",
        "\"Boeking geweigerd\"", "\"Geen kredit\"", "\"\"", "\"Voucher='\"PostInformation\"' niet gevonden\"",
        "\"Balance=\"Substr(ClearText,16)", "\"Gast niet gevonden\"", "\"Geen kredit\"", "\"Lokatie niet gevonden\""}};

// The answer-text language of a language set.
int setLanguage(int set)
{
    static const int languages[] = {0, 2, 3, 4, 1, 5, 6};
    return set >= 1 && set <= 7 ? languages[set - 1] : 0;
}

} // namespace

QList<DbsConfModel::DefaultStatement> DbsConfModel::defaultSet(const QString &table, const QString &f, int set,
                                                               qint64 icfgId, const QString &desc, int &sets) const
{
    QList<DefaultStatement> list;
    const Variant id(icfgId);
    sets = 1;
    if (table == Root && isPayTv(f)) {
        int object = 0;
        list.append(
            {QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_FKT_LOGO, ICFG_LONGDESC, ICFG_ACTIVE, ICFG_TYPE,"
                            " ICFG_HOTEL_ID, ICFG_ZCAS_ID, ICFG_ZDCO_ID, ICFG_CMD_NA, ICFG_CMD_CHK, ICFG_CMD_WAK,"
                            " ICFG_CMD_RM, ICFG_CMD_MSG, ICFG_CMD_BIL, ICFG_ZERO_CRGE) VALUES (:IcfgId, :FktLogo,"
                            " :LongDesc, 1, 'VI', 1, 0, 0, 1, 5, 0, 1, 3, 1, 0)"),
             {{QStringLiteral("IcfgId"), id},
              {QStringLiteral("FktLogo"), Variant(NextConfFktLogo(object))},
              {QStringLiteral("LongDesc"), Variant(desc)}}});
    } else if (table == QStringLiteral("IDRV") && isPayTv(f)) {
        const Variant zeros(QString(24, QLatin1Char('0')));
        list.append(
            {QStringLiteral("INSERT INTO IDRV (IDRV_ID, IDRV_ICFG_ID, IDRV_IHST, IDRV_VM_NOTIFY, IDRV_NO_POST,"
                            " IDRV_VCKO, IDRV_YRES_PRFX, IDRV_YMES_PRFX) VALUES (:Id, :IcfgId, 1, 1, 0, 0,"
                            " :Zeros, :Zeros2)"),
             {{QStringLiteral("IcfgId"), id}, {QStringLiteral("Zeros"), zeros}, {QStringLiteral("Zeros2"), zeros}}});
    } else if (table == QStringLiteral("IDRF")) {
        const IdrfRow *rows = nullptr;
        size_t count = 0;
        if (f == QStringLiteral("A44")) {
            rows = A44Rows;
            count = std::size(A44Rows);
        } else if (isPayTv(f)) {
            rows = PayTvRows;
            count = std::size(PayTvRows);
        } else if (f == QStringLiteral("VC3") || f == QStringLiteral("VCT")) {
            rows = Vc3Rows;
            count = std::size(Vc3Rows);
        } else if (f == QStringLiteral("KOVA_TAC")) {
            rows = KovaTacRows;
            count = std::size(KovaTacRows);
        } else if (IsVxcposType(f)) {
            rows = VxcposRows;
            count = std::size(VxcposRows);
        }
        for (size_t i = 0; i < count; ++i) {
            QString condition = QLatin1String(rows[i].condition);
            condition.replace(QStringLiteral("&ICFG_ID"), QString::number(icfgId));
            list.append({QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_LONGDESC,"
                                        " IDRF_CONDITION) VALUES (:Id, :IcfgId, :View, :LongDesc, :Condition)"),
                         {{QStringLiteral("IcfgId"), id},
                          {QStringLiteral("View"), Variant(QLatin1String(rows[i].view))},
                          {QStringLiteral("LongDesc"), Variant(QLatin1String(rows[i].desc))},
                          {QStringLiteral("Condition"), Variant(condition)}}});
        }
    } else if (table == QStringLiteral("IERR") && IsVxcposType(f)) {
        sets = 7;
        const int language = set >= 2 && set <= 7 ? set - 1 : 0;
        for (int i = 0; i < int(std::size(VxcposErrors)); ++i) {
            // The spanish set has always had its guest row before the balance row.
            const int n = language == 3 && i == 9 ? 10 : language == 3 && i == 10 ? 9 : i;
            const auto &row = VxcposErrors[n];
            list.append({QStringLiteral("INSERT INTO IERR (IERR_ID, IERR_ICFG_ID, IERR_ACT_TYPE, IERR_REQ_TYPE,"
                                        " IERR_ANS_STAT, IERR_TXT_DEF, IERR_LONGDESC) VALUES (:Id, :IcfgId, :Action,"
                                        " :Request, :Code, :Text, :LongDesc)"),
                         {{QStringLiteral("IcfgId"), id},
                          {QStringLiteral("Action"), Variant(QLatin1String(row.action))},
                          {QStringLiteral("Request"), row.request != 0 ? Variant(qint64(row.request)) : Variant()},
                          {QStringLiteral("Code"), Variant(QLatin1String(row.status))},
                          {QStringLiteral("Text"), Variant(QLatin1String(VxcposTexts[language][n]))},
                          {QStringLiteral("LongDesc"), Variant(QLatin1String(row.desc))}}});
        }
    } else if (table == QStringLiteral("IERR")) {
        sets = 7;
        for (int n = 0; n <= 21; ++n) {
            const QString code = AnswerStatusToStr(n);
            // The texts come written for a literal: their doubled
            // apostrophes stand for one.
            QString text = GetAnswerStatusText(n, setLanguage(set));
            text.replace(QStringLiteral("''"), QStringLiteral("'"));
            list.append({QStringLiteral("INSERT INTO IERR (IERR_ID, IERR_ICFG_ID, IERR_ANS_STAT, IERR_TXT_DEF,"
                                        " IERR_LONGDESC) VALUES (:Id, :IcfgId, :Code, :Text, :LongDesc)"),
                         {{QStringLiteral("IcfgId"), id},
                          {QStringLiteral("Code"), Variant(code)},
                          {QStringLiteral("Text"), Variant(QLatin1Char('"') + text + QLatin1Char('"'))},
                          {QStringLiteral("LongDesc"), Variant(code + QStringLiteral("/ReqType=NULL(default)"))}}});
        }
    }
    return list;
}

QStringList DbsConfModel::DefaultSetCaptions(const QString &table)
{
    if (table == QStringLiteral("IDRF_C"))
        return {QStringLiteral("Write \"Column ORDER\" to IDRF")};
    const QString head = QStringLiteral("Create ") + table + QStringLiteral(" defaults");
    if (table != QStringLiteral("IERR"))
        return {head};
    QStringList captions;
    for (const char *language : {"english", "german", "italian", "spanish", "french", "portuguese", "dutch"})
        captions.append(head + QStringLiteral(" (") + QLatin1String(language) + QLatin1Char(')'));
    return captions;
}

bool DbsConfModel::CreateDefaultRows(bool write, const QString &table, int set, bool ask, bool &found, int &sets)
{
    if (table == QStringLiteral("IDRF_C"))
        return writeIdrfOrder(write, found);
    const qint64 icfgId = mlIcfgId != 0 ? mlIcfgId : ServerQorNum();
    int object = 0;
    const QString f = msCurFktLogo.isEmpty() ? NextConfFktLogo(object) : msCurFktLogo;
    const QString desc = msIcfgDesc.isEmpty() ? QStringLiteral("New Interface") : msIcfgDesc;
    int count = 1;
    const QList<DefaultStatement> list = defaultSet(table, f, set, icfgId, desc, count);
    found = !list.isEmpty();
    if (!found)
        return false;
    sets = count;
    if (!write)
        return false;
    if (ask
        && UserPrompt::current().messageBox(
               QStringLiteral("This will overwrite the current ") + table + QStringLiteral(" configuration for \"")
                   + desc + QLatin1Char('"'),
               1 | BoxWarning, QStringLiteral("QOR5 - Create default ") + table + QStringLiteral(" Config"))
               != UserPrompt::Ok)
        return false;
    // The old rows go and the set comes in one transaction: a statement
    // that fails leaves the table as it was.
    if (!m_db.begin()) {
        warn(QStringLiteral("The defaults could not be written: ") + m_db.lastError());
        return false;
    }
    const QString idColumn = table == Root ? QStringLiteral("ICFG_ID") : table + QStringLiteral("_ICFG_ID");
    SqlResult result;
    QString failed;
    if (!run(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + idColumn + QStringLiteral("=:IcfgId"),
             {{QStringLiteral("IcfgId"), Variant(icfgId)}}, result))
        failed = QStringLiteral("DELETE FROM ") + table;
    for (const DefaultStatement &statement : list) {
        if (!failed.isEmpty())
            break;
        QList<SqlParam> params = statement.params;
        if (statement.sql.contains(QStringLiteral(":Id,"))) {
            const std::optional<qint64> id = GetNextTableId(table);
            if (!id) {
                failed = QStringLiteral("the next ") + table + QStringLiteral(" id");
                break;
            }
            params.append({QStringLiteral("Id"), Variant(*id)});
        }
        if (!run(statement.sql, params, result))
            failed = statement.sql;
    }
    if (failed.isEmpty() && !m_db.commit())
        failed = QStringLiteral("the commit");
    if (!failed.isEmpty()) {
        const QString reason = m_db.lastError();
        m_db.rollBack();
        warn(QStringLiteral("No ") + table + QStringLiteral(" defaults were written: ") + failed
             + QStringLiteral(" failed (") + reason + QLatin1Char(')'));
        return false;
    }
    RefreshKeepRow();
    return true;
}

bool DbsConfModel::writeIdrfOrder(bool write, bool &found)
{
    // The order the check view was sorted in goes into the condition of
    // the current IDRF row, so the combined search is read in that order.
    const std::optional<QStringList> keys = DbsSortKeys(m_grid.sql(), mbNoHeadSort);
    found = keys && !keys->isEmpty() && !mbNoHeadSort;
    if (!found || !write)
        return false;
    NodeClick(QStringLiteral("IDRF"));
    if (msTable != QStringLiteral("IDRF") || m_grid.currentRow() < 0)
        return false;
    const Variant current = m_grid.currentValue(QStringLiteral("IDRF_CONDITION"));
    QString order = QStringLiteral("ORDER BY ") + keys->join(QStringLiteral(", "));
    if (HasValue(current))
        order.prepend(QLatin1Char(' '));
    try {
        writeCurrentCell(QStringLiteral("IDRF_CONDITION"),
                         Variant((HasValue(current) ? current.toString() : QString()) + order));
    } catch (const DbsConfError &error) {
        m_grid.dropChange();
        warn(QStringLiteral("The order was not written to IDRF: ") + error.text);
        return false;
    }
    RefreshKeepRow();
    return true;
}

QString DbsConfModel::RelatedTable(int index)
{
    static const char *const tables[]
        = {"ICFG", "IDRV", "IRMS", "ISUP", "IERR", "IPRN", "IDMP", "IDLR", "IDRF", "IACC",
           "IDCO", "ICTT", "ICTS", "ICTD", "IRND", "IPOL", "IACT", "ISCH", "IMSQ", "IGST"};
    return index >= 0 && index < int(std::size(tables)) ? QString::fromLatin1(tables[index]) : QString();
}

bool DbsConfModel::deleteIdcoNode()
{
    QString where;
    QString sql;
    QList<SqlParam> params = {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}};
    for (const QString &segment : DbsSelectorColumns::Segments(msTable)) {
        if (!DbsSelectorColumns::IsValueSegment(segment) || !DbsSelectorColumns::ByLetter(segment))
            continue;
        const QString value = segment.mid(2);
        where += (where.isEmpty() ? QStringLiteral("\r\n WHERE ") : QStringLiteral(" AND "))
                 + DbsSelectorColumns::Attribute(segment) + QStringLiteral("=\"") + value + u'"';
        const QString name = QStringLiteral("Sel") + QString::number(params.size());
        sql += QStringLiteral(" AND ") + DbsSelectorColumns::Column(segment) + QStringLiteral("=:") + name;
        params.append({name, Variant(value)});
    }
    if (ask(QStringLiteral("This will delete all IDCO records for \"") + msIcfgDesc + u'"' + where, 1)
        != UserPrompt::Ok)
        return false;
    SqlResult result;
    if (!run(QStringLiteral("DELETE FROM IDCO WHERE IDCO_ICFG_ID=:IcfgId") + sql, params, result)) {
        warn(QStringLiteral("Nothing was deleted: ") + m_db.lastError());
        return false;
    }
    // The selection goes up to the next value node (or the folder).
    const DbsConfNode *node = m_tree.node(msTable);
    QString up = node ? node->parent : QStringLiteral("IDCO");
    const QStringList segments = DbsSelectorColumns::Segments(up);
    if (!segments.isEmpty() && !DbsSelectorColumns::IsValueSegment(segments.last()))
        if (const DbsConfNode *level = m_tree.node(up))
            up = level->parent;
    m_tree.select(up);
    msTable = up.isEmpty() ? QStringLiteral("IDCO") : up;
    return true;
}

DbsConfModel::NodeMenuState DbsConfModel::NodeMenu()
{
    NodeMenuState state;
    const QString key = msTable + QString::number(mlIcfgId);
    if (key >= QStringLiteral("IDCO_B") && key <= QStringLiteral("IDCO_Z")) {
        // A selector node: its rows can go, and a value node can be copied.
        state.deleteEnabled = true;
        const QStringList segments = DbsSelectorColumns::Segments(msTable);
        state.cloneEnabled = !segments.isEmpty() && segments.last().contains(QLatin1Char('='));
        return state;
    }
    static const QStringList withDefaults
        = {QStringLiteral("IDRV"), QStringLiteral("IDRF"), QStringLiteral("IDRF_C"), QStringLiteral("IERR")};
    if (msTable == Root) {
        state.checkVisible = true;
        const DbsConfNode *root = m_tree.node(Root);
        state.deleteEnabled = root && root->expanded && mlIcfgId != 0;
    } else if (!withDefaults.contains(msTable)) {
        return state;
    }
    state.configureVisible = true;
    bool found = false;
    int sets = 1;
    CreateDefaultRows(false, msTable, 1, true, found, sets);
    state.configureEnabled = found;
    if (found)
        state.defaultCaptions = DefaultSetCaptions(msTable).mid(0, sets);
    return state;
}

bool DbsConfModel::DeleteNode()
{
    if (isIdcoSelectorKey(msTable) && mlIcfgId != 0)
        return deleteIdcoNode();
    if (msTable != Root || mlIcfgId == 0)
        return false;
    const int answer
        = ask(QStringLiteral("Would you like to remove all records from all related tables for \"") + msIcfgDesc
                  + QStringLiteral("\" then select \"YES\", for a selection of tables press \"NO\""),
              BoxYesNoCancel);
    if (answer != UserPrompt::Yes && answer != UserPrompt::No)
        return false;
    QStringList tables;
    for (int i = 1; i <= 19; ++i) {
        const QString t = RelatedTable(i);
        if (answer == UserPrompt::No
            && ask(QStringLiteral("Would you like to remove all records from \"") + t
                       + QStringLiteral("\" table for \"") + msIcfgDesc + QLatin1Char('"'),
                   BoxYesNo)
                   != UserPrompt::Yes)
            continue;
        tables.append(t);
    }
    if (tables.isEmpty())
        return false;
    // All tables or none: a failing statement takes back the ones before it.
    if (!m_db.begin()) {
        warn(QStringLiteral("The deletion could not start: ") + m_db.lastError());
        return false;
    }
    qint64 deleted = 0;
    for (const QString &t : tables) {
        SqlResult result;
        const QString statement
            = QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ") + t + QStringLiteral("_ICFG_ID=:IcfgId");
        if (!run(statement, {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, result)) {
            const QString reason = m_db.lastError();
            m_db.rollBack();
            warn(QStringLiteral("Nothing was deleted: \"") + statement + QStringLiteral("\" failed (") + reason
                 + QLatin1Char(')'));
            return false;
        }
        deleted += result.rowsAffected;
    }
    if (!m_db.commit()) {
        const QString reason = m_db.lastError();
        m_db.rollBack();
        warn(QStringLiteral("Nothing was deleted: ") + reason);
        return false;
    }
    Q_UNUSED(deleted);
    return true;
}

// ---- Configuration lookups ----

qint64 DbsConfModel::ServerQorNum() const
{
    try {
        for (int n = 1; n <= 256; ++n) {
            const QString object = QStringLiteral("PMS") + QString::number(n);
            const QString qorNum
                = ReadConf(GetParsePath(object) + QStringLiteral("/SERV"), QStringLiteral("QorNum"), true);
            if (!HasNumber(Variant(qorNum), true))
                continue;
            const QString comm = GetCommPath(object);
            if (ReadConf(comm, QStringLiteral("Port"), true) == QStringLiteral("GlobalDbsConnect")
                && ReadConf(comm, QStringLiteral("Param"), true) == QString::number(m_connNum))
                return qorNum.toLongLong();
        }
    } catch (const RaisedError &) {
    }
    return 0;
}

// "VXCPOS" and every code that goes on from it with a character below the
// small letters ("_" and a suffix, a capital letter).
bool DbsConfModel::IsVxcposType(const QString &fktLogo)
{
    return fktLogo >= QStringLiteral("VXCPOS") && fktLogo <= QStringLiteral("VXCPOS`");
}

QString DbsConfModel::NextConfFktLogo(int &objectNumber)
{
    try {
        while (objectNumber < 256) {
            ++objectNumber;
            const QString parse = GetParsePath(QStringLiteral("QOR") + QString::number(objectNumber));
            QString fktLogo = ReadConf(parse, QStringLiteral("FktLogo"), true);
            if (fktLogo == QStringLiteral("SIM") || fktLogo == QStringLiteral("SIM_EFT"))
                fktLogo = ReadConf(parse + QLatin1Char('/') + fktLogo, QStringLiteral("SimFktLogo"), true);
            if (!fktLogo.isEmpty())
                return fktLogo;
        }
    } catch (const RaisedError &) {
    }
    return QString();
}

} // namespace qor
