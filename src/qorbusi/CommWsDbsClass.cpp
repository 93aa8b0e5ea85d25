// The workstation's PMS-database access.
#include "qorbusi/CommWsDbsClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiErrorClass.h"

namespace qor::busi {

namespace {

QString kindText(qint32 kind)
{
    switch (kind) {
    case SetQuery:
        return QStringLiteral("SetQuery");
    case AddQuery:
        return QStringLiteral("AddQuery");
    case SubQuery:
        return QStringLiteral("SubQuery");
    case RefrQuery:
        return QStringLiteral("RefrQuery");
    default:
        return QStringLiteral("UnDef");
    }
}

const QString ServerSource = QStringLiteral("DbsServer");

} // namespace

QList<BusiSqlParam> ParamsOfInfo(const Variant &ptParamInfo)
{
    QList<BusiSqlParam> params;
    if (!ptParamInfo.isArray())
        return params;
    const QList<Variant> &parts = ptParamInfo.elements();
    if (parts.size() != 3 || !parts[0].isArray() || !parts[1].isArray() || !parts[2].isArray()
        || parts[0].elements().size() != parts[1].elements().size()
        || parts[0].elements().size() != parts[2].elements().size())
        throw RaisedError(DataBase_InvValue, QStringLiteral("ParamInfo"),
                          QStringLiteral("ptParamInfo must hold three lists of equal length"));
    for (qsizetype i = 0; i < parts[0].elements().size(); ++i) {
        const QString name = parts[0].elements()[i].toString();
        if (!IsSqlIdentifier(name))
            throw RaisedError(DataBase_InvValue, QStringLiteral("ParamInfo"),
                              QStringLiteral("invalid parameter name \"%1\"").arg(name));
        params.append({name, parts[1].elements()[i], qint32(parts[2].elements()[i].integerValue())});
    }
    return params;
}

Variant InfoOfParams(const QList<BusiSqlParam> &params)
{
    if (params.isEmpty())
        return Variant();
    QList<Variant> names, values, types;
    for (const BusiSqlParam &param : params) {
        names << Variant(param.name);
        values << param.value;
        types << Variant(param.typeCode);
    }
    return Variant::array({Variant::array(names), Variant::array(values), Variant::array(types)});
}

bool CommWsDbsClass::Init(BusiDbsServer *poServer, BusiErrorClass *poError)
{
    m_server = poServer;
    m_slots.clear();
    m_slots.resize(1);
    m_slots[0].used = true;
    m_error = poError;
    return true;
}

bool CommWsDbsClass::PostSimple(Posting &p)
{
    if (!HasValue(p.zdcoId))
        p.zdcoId = Variant(QString());
    if (!HasValue(p.totalAmount))
        p.totalAmount = Variant(QString());
    p.supplementDef = Variant(p.supplementDef.toString().left(30));
    p.supplementTel = Variant(p.supplementTel.toString().left(30));
    p.answerStat = Variant();
    p.postId = Variant();
    // The component takes the telephone supplement before the definition
    // and the cashier after both.
    const QList<Variant> values
        = {p.zdcoId,     p.totalAmount, p.destId, p.destType,      p.guestNum,      p.guestName, p.dateTime,
           p.articleNum, p.article,     p.covers, p.supplementTel, p.supplementDef, p.cashier,   p.checkNum};
    const bool posted = m_server && m_server->postSimple(values, p.answerStat, p.postId);
    if (!HasValue(p.postId))
        p.postId = Variant(qint32(-1));
    if (!HasValue(p.answerStat))
        p.answerStat = Variant(QStringLiteral("UR"));
    if (posted)
        return true;
    if (m_error)
        m_error->SetError(DataBase_Global, QStringLiteral("CommDbs/PostSimple"),
                          GetMorErr()
                              + QStringLiteral(" By Posting DEST_TYPE|DEST_ID:\"%1|%2\"")
                                    .arg(p.destType.toString(), p.destId.toString()));
    p.answerStat = Variant(QStringLiteral("UR"));
    return false;
}

QString CommWsDbsClass::GetMorErr() const
{
    const QStringList e = m_server ? m_server->lastError() : QStringList();
    auto at = [&](int i) { return e.value(i); };
    return QStringLiteral("DbErrorCode:\"%1\" / DbName:\"%2\" / Description:\"%3\" /%4")
        .arg(at(0), at(1), at(2), at(3));
}

void CommWsDbsClass::componentFailure(const QString &member, const QString &action)
{
    if (m_error)
        m_error->SetError(DataBase_Global, QStringLiteral("CommDbs/") + member, GetMorErr(), action);
}

bool CommWsDbsClass::Connect()
{
    if (!m_server)
        return false;
    bool connected = false;
    if (!m_server->connectionTest(connected)) {
        componentFailure(QStringLiteral("Connect"));
        return false;
    }
    return connected;
}

bool CommWsDbsClass::Closed()
{
    for (std::size_t i = 1; i < m_slots.size(); ++i)
        m_slots[i] = Slot();
    return true;
}

BusiResultSet *CommWsDbsClass::resultSetOf(qint32 slot) const
{
    if (slot < 0 || std::size_t(slot) >= m_slots.size())
        throw RaisedError(System_SubscriptOutOfRange, QString(), QStringLiteral("Subscript out of range"));
    if (!m_slots[std::size_t(slot)].resultSet)
        throw RaisedError(System_ObjNothing, QString(), QStringLiteral("Object variable not set"));
    return m_slots[std::size_t(slot)].resultSet.get();
}

void CommWsDbsClass::openQuery(const QString &query, qint32 slot, const Variant &paramInfo)
{
    if (query.isEmpty())
        throw RaisedError(DataBase_Global, QStringLiteral("SetQuery"), QStringLiteral("Query string empty"));
    const QList<BusiSqlParam> params = ParamsOfInfo(paramInfo);
    std::unique_ptr<BusiResultSet> result;
    if (!m_server || !m_server->open(query, params, result))
        throw RaisedError(DataBase_Global, ServerSource, GetMorErr());
    m_slots[std::size_t(slot)].used = true;
    m_slots[std::size_t(slot)].resultSet = std::move(result);
}

bool CommWsDbsClass::Query(QString &psQuery, qint32 &piSetQType, qint32 &piQueryIdx, Variant &ptParamInfo)
{
    const bool beyond = piQueryIdx < 0 || std::size_t(piQueryIdx) >= m_slots.size();
    if (beyond && piSetQType == RefrQuery) {
        m_error->SetError(
            DataBase_NotFoundFatal, QStringLiteral("CommDbs/Query"),
            QStringLiteral("%1(%2) not possible: moQuery(%2) not available").arg(kindText(piSetQType)).arg(piQueryIdx));
        return false;
    }
    if (beyond && piSetQType == SetQuery)
        piSetQType = AddQuery;
    try {
        switch (piSetQType) {
        case SetQuery:
            if (!psQuery.isEmpty())
                openQuery(psQuery, piQueryIdx, ptParamInfo);
            return true;
        case AddQuery: {
            std::size_t slot = 0;
            while (slot < m_slots.size() && m_slots[slot].used)
                ++slot;
            if (slot == m_slots.size())
                m_slots.emplace_back();
            m_slots[slot].used = true;
            m_slots[slot].resultSet.reset();
            piQueryIdx = qint32(slot);
            if (!psQuery.isEmpty())
                openQuery(psQuery, piQueryIdx, ptParamInfo);
            return true;
        }
        case SubQuery:
            if (!beyond)
                m_slots[std::size_t(piQueryIdx)] = Slot();
            return true;
        case RefrQuery: {
            const BusiResultSet *stored = m_slots[std::size_t(piQueryIdx)].resultSet.get();
            if (!stored)
                throw RaisedError(DataBase_Global, ServerSource, QStringLiteral("no query stored in the slot"));
            psQuery = stored->storedQuery();
            if (!ptParamInfo.isArray()) {
                if (!stored->storedParams().isEmpty())
                    throw RaisedError(DataBase_Global, ServerSource,
                                      QStringLiteral("ptParamInfo is necessary but was not submitted"));
            }
            openQuery(psQuery, piQueryIdx, ptParamInfo);
            return true;
        }
        default:
            return true;
        }
    } catch (const RaisedError &error) {
        m_error->SetError(
            error.number(), QStringLiteral("CommDbs/Query/") + error.source(),
            error.description()
                + QStringLiteral(". By %1(%2):\"%3\"").arg(kindText(piSetQType)).arg(piQueryIdx).arg(psQuery));
        return false;
    }
}

bool CommWsDbsClass::GetNextId(const QString &psTable, Variant &piIdNum)
{
    piIdNum = Variant();
    if (!m_server || !m_server->nextId(psTable, piIdNum)) {
        componentFailure(QStringLiteral("GetNextId"));
        return false;
    }
    return true;
}

Variant CommWsDbsClass::ReadField(const Variant &psField, qint32 piQueryIdx)
{
    const QString action = QStringLiteral("by read Field:\"%1\"").arg(psField.toString());
    try {
        Variant value;
        if (!resultSetOf(piQueryIdx)->readField(psField.toString(), value)) {
            m_error->SetError(DataBase_Global, QStringLiteral("CommDbs/ReadField"),
                              QStringLiteral("no field \"%1\" in the current record").arg(psField.toString()), action);
            return Variant(QString::fromLatin1(""));
        }
        return value;
    } catch (const RaisedError &error) {
        m_error->SetError(Err_Global, QStringLiteral("CommDbs/ReadField/") + error.source(),
                          SystemErrText(error.number(), error.description()), action);
        return Variant(QString::fromLatin1(""));
    }
}

bool CommWsDbsClass::FieldExist(const Variant &psFieldInfo, qint32 piQueryIdx)
{
    try {
        if (psFieldInfo.isArray()) {
            const QList<Variant> &parts = psFieldInfo.elements();
            const QString table = parts.value(0).toString();
            const QString column = parts.value(1).toString();
            QStringList columns;
            if (!m_server || !m_server->tableColumns(table, columns)) {
                m_error->SetError(DataBase_Global, QStringLiteral("CommDbs/FieldExistInTbl/") + ServerSource,
                                  GetMorErr() + QStringLiteral(". By check Table.Field:\"%1.%2\"").arg(table, column));
                return false;
            }
            return columns.contains(column.toUpper());
        }
        const BusiResultSet *result = resultSetOf(piQueryIdx);
        const QString wanted = psFieldInfo.toString().toUpper();
        for (qint32 i = 0; i < result->fieldCount(); ++i) {
            if (result->fieldName(i).toUpper() == wanted)
                return true;
        }
        return false;
    } catch (const RaisedError &error) {
        m_error->SetError(error.number(), QStringLiteral("CommDbs/FieldExist/") + error.source(),
                          error.description() + QStringLiteral(". By check Field:\"%1\"").arg(psFieldInfo.toString()));
        return false;
    }
}

bool CommWsDbsClass::FirstRec(qint32 piQueryIdx)
{
    try {
        resultSetOf(piQueryIdx)->moveFirst();
        return true;
    } catch (const RaisedError &error) {
        m_error->SetError(Err_Global, QStringLiteral("CommDbs/FirstRec/") + error.source(),
                          SystemErrText(error.number(), error.description()));
        return false;
    }
}

bool CommWsDbsClass::NextRec(qint32 piQueryIdx)
{
    try {
        BusiResultSet *result = resultSetOf(piQueryIdx);
        result->moveNext();
        return !result->atEnd();
    } catch (const RaisedError &error) {
        m_error->SetError(Err_Global, QStringLiteral("CommDbs/NextRec/") + error.source(),
                          SystemErrText(error.number(), error.description()));
        return false;
    }
}

qint32 CommWsDbsClass::RecCount(qint32 piQueryIdx)
{
    try {
        return resultSetOf(piQueryIdx)->recordCount();
    } catch (const RaisedError &error) {
        m_error->SetError(Err_Global, QStringLiteral("CommDbs/RecCount/") + error.source(),
                          SystemErrText(error.number(), error.description()));
        return 0;
    }
}

bool CommWsDbsClass::ReadStream(Variant &pvStream, const QString &psQuery)
{
    if (psQuery.isEmpty())
        return false;
    std::unique_ptr<BusiResultSet> result;
    if (!m_server || !m_server->open(psQuery, {}, result) || result->fieldCount() < 1 || result->atEnd()) {
        componentFailure(QStringLiteral("ReadStream"), QStringLiteral("by Query:\"%1\"").arg(psQuery));
        return false;
    }
    return result->readField(result->fieldName(0), pvStream);
}

bool CommWsDbsClass::GetFieldCount(Variant &piFiledCount, qint32 piQueryIdx)
{
    piFiledCount = Variant(resultSetOf(piQueryIdx)->fieldCount());
    return true;
}

bool CommWsDbsClass::GetFieldName(const Variant &piFiledNum, Variant &pvFieldValue, qint32 piQueryIdx)
{
    pvFieldValue = Variant(resultSetOf(piQueryIdx)->fieldName(qint32(piFiledNum.integerValue())));
    return true;
}

bool CommWsDbsClass::WriteQ(const QString &psBuffer, bool pbSyncRec)
{
    if (!pbSyncRec) {
        m_queryParam = Variant(psBuffer);
        return true;
    }
    QList<BusiSqlParam> params;
    if (HasValue(m_queryParam))
        params.append({QStringLiteral("Param"), m_queryParam, 8});
    m_queryParam = Variant::null();
    return ExecuteBound(psBuffer, params);
}

bool CommWsDbsClass::ExecuteBound(const QString &psStatement, const QList<BusiSqlParam> &params)
{
    const QString action = QStringLiteral("by Query:\"%1\"").arg(psStatement);
    if (!m_server) {
        componentFailure(QStringLiteral("WriteQ"), action);
        return false;
    }
    bool ok = m_server->begin();
    if (ok) {
        ok = m_server->execute(psStatement, params) && m_server->commit();
        if (!ok)
            m_server->rollBack();
    }
    if (!ok)
        componentFailure(QStringLiteral("WriteQ"), action);
    return ok;
}

qint16 CommWsDbsClass::State()
{
    if (!m_server)
        return -2;
    bool connected = false;
    if (!m_server->connectionTest(connected)) {
        componentFailure(QStringLiteral("State"));
        return -2;
    }
    return connected ? 0 : -2;
}

} // namespace qor::busi
