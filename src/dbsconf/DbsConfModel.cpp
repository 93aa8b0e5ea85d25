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

namespace qor {

using namespace dbsconfmodel;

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

// ---- Rows and tables ----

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
