// The PMS database transport.
#include "server/CommDbsClass.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "actions/CardDataCrypt.h"
#include "core/CryptMethods.h"
#include "core/FileVersion.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/DriverHost.h"
#include "server/CommDbsGlobalClass.h"
#include "server/DbsGlobalStatus.h"
#include "server/DbsTexts.h"
#include "server/DbsResultSet.h"
#include "server/DbsServer.h"
#include "server/SqlNumber.h"
#include "server/PmsComponentVersions.h"
#include "server/PmsMisc.h"
#include "server/PmsPostings.h"
#include "server/PmsQorAction.h"

#include <charconv>

namespace qor {

namespace {

// ProgIds and InfoKeys run in step: entry i of one belongs to entry i of the other. initSteps
// walks both with a fixed bound of 5 and prints the versions by position, so a new or moved entry
// must be changed in both lists, in that loop and in its message text.
const char *const ProgIds[] = {"MorvaneQorAction.MorQorAction", "MorvaneDatabase.MorDatabase",
                               "MorvanePostings.MorPostings", "MorvaneGlobalStatus.mGlobalStatus",
                               "morvaneMisc.MMisc"};
// GetHotelName and allowSteps later read two of these keys, MorQorActionInfo and
// MorGlobalStatusInfo, to decide by version what the PMS side can do.
const char *const InfoKeys[] = {"MorQorActionInfo", "MorDatabaseInfo", "MorPostingsInfo", "MorGlobalStatusInfo",
                                "MorMiscInfo"};

QString typeName(const QObject *object)
{
    return DbsTypeName(object);
}

QString quoted(const QString &text)
{
    return DbsQuoted(text);
}

// Parameters whose values the monitor never shows: card data and secrets.
bool isSecretParam(const QString &name)
{
    const QString upper = name.toUpper();
    for (const QString &field : CardFieldNames()) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Card field names must match as a whole, while these four fragments count anywhere in the
    // name: "PmsUserPwd" becomes "PMSUSERPWD" and hits PWD. A name such as "Shipping" is hidden
    // too, because it contains PIN.
    return upper.contains(QStringLiteral("PWD")) || upper.contains(QStringLiteral("PASSWORD"))
           || upper.contains(QStringLiteral("PIN")) || upper.contains(QStringLiteral("TRACK"));
}

// A bound double as the shortest text that names it exactly (a bound
// value goes in as the double itself, never as a literal).
QString doubleText(double value)
{
    // The shortest round-trip form of a double takes at most 24 characters, so 32 are enough and
    // the error code needs no check. to_chars writes no terminating zero, which is why the length
    // is passed on explicitly.
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, end.ptr - text);
}

// The bound values of a statement for the monitor, one line each; a
// number as it goes to the database, to its last digit.
QString paramLines(const Variant &params)
{
    // The first element of params holds the names and the second the values, matched by index.
    // Anything that is not an array of at least two lists gives no lines.
    QString lines;
    if (!params.isArray() || params.elements().size() < 2)
        return lines;
    const QList<Variant> &names = params.elements()[0].elements();
    const QList<Variant> &values = params.elements()[1].elements();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).toString();
        // value(i) yields a default Variant when the list of values is shorter than the list of
        // names, where at(i) would be out of range.
        const Variant value = values.value(i);
        const QString shown = isSecretParam(name)                     ? QStringLiteral("****")
                              : value.kind() == Variant::Kind::Double ? doubleText(value.doubleValue())
                                                                      : value.toString();
        lines += QStringLiteral("\r\nSetParam: ") + name + u'=' + quoted(shown);
    }
    return lines;
}

// Supplies the type shown behind a value in ReadField's monitor line, which tells an empty text
// from Null or Empty. Kinds without a case of their own appear as "Variant".
QString valueTypeName(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
        return QStringLiteral("Empty");
    case Variant::Kind::Null:
        return QStringLiteral("Null");
    case Variant::Kind::Boolean:
        return QStringLiteral("Boolean");
    case Variant::Kind::Integer:
        return QStringLiteral("Long");
    case Variant::Kind::Double:
        return QStringLiteral("Double");
    case Variant::Kind::Currency:
        return QStringLiteral("Currency");
    case Variant::Kind::Decimal:
        return QStringLiteral("Decimal");
    case Variant::Kind::Date:
        return QStringLiteral("Date");
    case Variant::Kind::Text:
        return QStringLiteral("String");
    default:
        return QStringLiteral("Variant");
    }
}

} // namespace

CommDbsClass::CommDbsClass(QObject *parent) : CommMainClass(parent) {}

CommDbsClass::~CommDbsClass() = default;

void CommDbsClass::show(qint32 type, const QString &text) const
{
    // State() and SetCommState() are const but must still reach the non-const monitor hook, hence
    // the cast.
    const_cast<CommDbsClass *>(this)->OnMonDisplay(type, Variant(text));
}

// Passes the error to OnError first and then recomputes the state through State(). Any report can
// therefore lower miCommState and trigger ChangeCommState, so fields that State() reads must be up
// to date before calling this.
void CommDbsClass::report(qint32 number, const QString &source, const QString &description, const QString &action,
                          qint32 msgBox) const
{
    const_cast<CommDbsClass *>(this)->OnError(number, source, description, action, msgBox);
    // Every report refreshes the shown state; a failing refresh reports in
    // turn, which must not start another refresh.
    if (m_refreshing)
        return;
    m_refreshing = true;
    State();
    m_refreshing = false;
}

QString CommDbsClass::morErr() const
{
    return moGlobalDbs ? moGlobalDbs->GetMorErr() : QString();
}

// Throws in every case, so the code after an "if (...) dbFailure(...)" runs just when the call
// succeeded. Callers also come here with a null source when the object itself is absent.
void CommDbsClass::dbFailure(const QObject *source) const
{
    throw RaisedError(DataBase_Global, typeName(source), morErr());
}

// Shows the state on each call, but calls ChangeCommState just for a real change other than a
// switch between CommOff and CommAsyn, in either direction.
void CommDbsClass::SetCommState(qint16 state) const
{
    show(MonCommState, QString::number(state));
    const qint16 old = miCommState;
    // Stored before ChangeCommState is called, so that code reached from there already finds the
    // new state.
    miCommState = state;
    const bool offAsyn = (old == CommOff && state == CommAsyn) || (old == CommAsyn && state == CommOff);
    if (state != old && !offAsyn)
        const_cast<CommDbsClass *>(this)->ChangeCommState(state);
}

// Yields the state without regard to miAllowState, and without storing or announcing it. CommSync
// needs a live connection and all three PMS objects, which exist after allowSteps has created
// them; a failing connection check throws.
qint16 CommDbsClass::GetDbsState() const
{
    if (!moDbsServer)
        return CommOff;
    bool connected = false;
    if (moDbsServer->IsConnected(connected) != 0)
        dbFailure(moDbsServer);
    if (!connected)
        return CommOff;
    if (!moMisc || !moPostings || !moQorAction)
        return CommOff;
    return CommSync;
}

// Takes the lower of the measured state and miAllowState, so a working connection does not count
// as up until CommAllow has permitted it. The result is stored through SetCommState, which makes
// this more than a plain getter.
qint16 CommDbsClass::State() const
{
    qint16 result = CommOff;
    try {
        if (moDbsServer) {
            result = GetDbsState();
            // This shows the measured state; SetCommState below shows the one left after the cap,
            // so the monitor can receive two different values from one call.
            show(MonCommState, QString::number(result));
        }
    } catch (const RaisedError &error) {
        result = CommOff;
        // Inside the refresh of an error report the failure is the one just
        // reported: shown once, not again.
        if (!m_refreshing)
            report(error.number(), QStringLiteral("CommDbsClass/State/") + error.source(), error.description());
    }
    result = std::min(result, miAllowState);
    SetCommState(result);
    // Keeps the highest state reached since initSteps. CommAllow and allowSteps choose the msgBox
    // argument of their reports by whether it has left 0.
    if (result > mlMaxState)
        mlMaxState = result;
    return result;
}

void CommDbsClass::initSteps(ObjPropertyCol &poComm)
{
    const QString objName = poComm.value(QStringLiteral("ObjName")).toString();
    m_commPath = GetCommPath(objName);
    // A Param setting that gives no 32-bit integer becomes -1. The same number selects the shared
    // connection here and the settings path for the hotel id further down.
    const qint32 param = RoundToInteger<qint32>(Variant(ReadConf(m_commPath, QStringLiteral("Param")))).value_or(-1);
    moGlobalDbs = GlobalDbsList::instance().DbsConnect(param);
    moDbsServer = moGlobalDbs->DbsServer_();
    moGlobalStatus = moGlobalDbs->DbsGlobalState();
    // With CommOff as the allowed state, a CommAllow(CommOff) straight after Init returns at once,
    // and State() stays capped until another state is allowed.
    miCommState = miAllowState = CommOff;
    mlMaxState = CommOff;
    // One empty slot makes index 0 valid, so the SetQuery on slot 0 below is not turned into an
    // AddQuery.
    m_slots = {nullptr};
    // An unreadable number becomes 0; allowSteps looks up the interface's user record with it.
    mlQorNum = RoundToInteger<qint32>(
                   Variant(ReadConf(GetParsePath(objName) + QStringLiteral("/SERV"), QStringLiteral("QorNum"))))
                   .value_or(0);
    // Exactly "Y" turns the mode on; "y" or a missing setting leaves it off. The flag reaches
    // moGlobalStatus in allowSteps.
    mvDbsDebugMode = ReadConf(m_commPath + QStringLiteral("/DBS"), QStringLiteral("DbsDebugMode")) == u'Y';
    QStringList versions;
    for (int i = 0; i < 5; ++i) {
        versions.append(GetComDllVersion(QString::fromLatin1(ProgIds[i])));
        poComm.set(QString::fromLatin1(InfoKeys[i]), Variant(versions.last()));
    }
    show(MonMessLvl2, (mvDbsDebugMode ? QStringLiteral("(DebugMode)") : QString()) +
                          QStringLiteral("Init CommDbsClass [MorvaneQorAction V") + versions[0] +
                          QStringLiteral(" / MorvaneDatabase V") + versions[1] + QStringLiteral(" / MorvanePostings V") +
                          versions[2] + QStringLiteral(" / MorvaneGlobalStatus V") + versions[3] +
                          QStringLiteral(" / MorvaneMisc V") + versions[4] + QStringLiteral("] -->done"));
    // Must be set before GetHotelName runs, which reads the version through m_col. It is a pointer
    // to the caller's object, so poComm has to stay alive as long as this object uses it.
    m_col = &poComm;
    // Without a synchronous shared connection there is nothing to query. Init still returns true,
    // but IsVpd and PmsHotelId are not set.
    if (moGlobalDbs->State() != CommSync)
        return;

    const QString globalPath = GetGlobalDbsPath(param);
    Query(QStringLiteral("SELECT SYS_CONTEXT('HT_CTX', 'HOTEL_ID') SYS_IS_VPD FROM DUAL"), SetQuery, 0);
    // A session whose HT_CTX context carries a hotel id is treated as VPD, which means the
    // database limits the rows to one hotel.
    const bool isVpd = HasValue(ReadField(Variant(QStringLiteral("SYS_IS_VPD")), 0));
    poComm.set(QStringLiteral("IsVpd"), Variant(isVpd));
    if (isVpd) {
        const QString hotelId = ReadConf(globalPath, QStringLiteral("VpdHotelId"));
        poComm.set(QStringLiteral("VpdHotelId"), Variant(hotelId));
        // The hotel id goes to the database as the kept write parameter,
        // bound to the block's placeholder, never pasted into its text.
        qint32 result = 0x80;
        // Bit 0x80 makes Send keep the text in mvSendParam without running anything. The next
        // Send, with result 0, binds it and drops it after a successful execute, so no other write
        // may come between the two.
        Send(hotelId, result, QString());
        result = 0;
        Send(QStringLiteral("BEGIN SEC_CTX.SET_HOTEL_ID(:Param); END;"), result, QString());
    } else if (!ReadConf(globalPath, QStringLiteral("VpdHotelId"), true).isEmpty()) {
        // A hotel id left in the settings has no use without VPD and is blanked.
        WriteConf(globalPath, QStringLiteral("VpdHotelId"), true, QString());
    }
    Variant hotel;
    // GetHotelName returns without a report when the component version is too low, so this error
    // is then the one message the user gets.
    if (GetHotelName(hotel) != 0)
        throw RaisedError(DataBase_Global, QStringLiteral("GetHotelName"),
                          QStringLiteral("Function GetHotelName failed --> check the database connection"));
    if (!isVpd) {
        show(MonMessLvl2, QStringLiteral("Connect CommDbsClass to Hotel ") + quoted(hotel.toString()));
    } else if (HasValue(hotel)) {
        show(MonMessLvl2, QStringLiteral("Connect CommDbsClass to Hotel(VPD) ") + quoted(hotel.toString()));
    } else {
        // Under VPD a missing hotel means that the configured id matches none. It is removed from
        // both poComm and the settings before the error is raised, so that the rejected id is not
        // used again.
        poComm.set(QStringLiteral("VpdHotelId"), Variant(QString()));
        WriteConf(globalPath, QStringLiteral("VpdHotelId"), true, QString());
        throw RaisedError(Config_InvValue, QStringLiteral("GetHotelName"),
                          QStringLiteral("Invalid \"VpdHotelId\" definition in ") + quoted(globalPath));
    }
    poComm.set(QStringLiteral("PmsHotelId"), hotel);
}

// Turns a RaisedError from initSteps into a report and false; whatever was assigned before the
// failing step stays set. True does not mean connected: the PMS objects and the login follow in
// CommAllow.
bool CommDbsClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        initSteps(poComm);
        return true;
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CommDbsClass/Init/") + error.source(), error.description(),
               QStringLiteral("Init unsuccessful!"), 53);
        return false;
    }
}

qint32 CommDbsClass::GetHotelName(Variant &hotel)
{
    const QString version = m_col ? m_col->value(QStringLiteral("MorQorActionInfo")).toString() : QString();
    if (CompareVersion(version, QStringLiteral("8.5.0.0")) < 0)
        return DataBase_Global;
    Variant name, u1, u2, u3, u4;
    if (moGlobalStatus && moGlobalStatus->Hotel(hotel, name, u1, u2, u3, u4) == 0)
        return 0;
    report(DataBase_Global, QStringLiteral("CommDbsClass/GetHotelName/") + typeName(moGlobalStatus), morErr());
    return DataBase_Global;
}

// CommOff takes everything down; any higher state builds the PMS objects, looks up the interface's
// user and logs it in. CommSync is set as the very last step. Several conditions return early
// without an exception, and CommAllow then still returns true although the link is not up.
void CommDbsClass::allowSteps(qint16 state)
{
    if (state == CommOff) {
        // A login name with a value stands for a login to undo, so the logout comes before the
        // name is cleared.
        if (HasValue(mvLoginName) && moGlobalStatus)
            moGlobalStatus->LogOut();
        mvLoginName = Variant();
        // SubQuery empties a slot but keeps the list's length, so the loop bound holds. The list
        // then shrinks back to its single empty slot.
        for (qint32 i = 0; i < m_slots.size(); ++i)
            Query(QString(), SubQuery, i);
        m_slots = {nullptr};
        delete moMisc;
        // The null pointers make GetDbsState answer CommOff and let the next CommAllow create new
        // objects.
        moMisc = nullptr;
        delete moPostings;
        moPostings = nullptr;
        delete moQorAction;
        moQorAction = nullptr;
        SetCommState(CommOff);
        return;
    }
    if (state < CommOff || !moGlobalDbs || moGlobalDbs->State() == CommOff)
        return;
    // Existing objects are kept and initialised again below, so repeated calls do not create
    // duplicates.
    if (!moPostings)
        moPostings = new PmsPostings(this);
    if (!moQorAction)
        moQorAction = new PmsQorAction(this);
    if (!moMisc)
        moMisc = new PmsMisc(this);
    delete m_slots[0];
    m_slots[0] = new DbsResultSet(this);
    if (!moGlobalStatus || moGlobalStatus->Debug(mvDbsDebugMode) != 0)
        dbFailure(moGlobalStatus);
    if (moPostings->Init(moGlobalStatus) != 0)
        dbFailure(moPostings);
    if (moQorAction->Init(moGlobalStatus) != 0)
        dbFailure(moQorAction);
    if (moMisc->Init(moDbsServer, moGlobalStatus) != 0)
        dbFailure(moMisc);
    // GetDbsState is used here and not State(), which would store and announce CommSync before the
    // user is logged in.
    if (GetDbsState() != CommSync)
        return;

    if (!Query(QStringLiteral("SELECT ICFG_XCED_ID FROM ICFG WHERE ICFG_ID=") + QString::number(mlQorNum), SetQuery, 0))
        return;
    mvXcedId = ReadField(Variant(QStringLiteral("ICFG_XCED_ID")), 0);
    // The user's number as it stands: 1.25 names no user, never the user 1
    // that rounding would log in.
    const std::optional<QString> xcedId = HasNumber(mvXcedId) ? SqlNumberText(mvXcedId) : std::nullopt;
    if (!xcedId)
        return;
    if (!Query(QStringLiteral("SELECT XCED_LOGINNAME FROM XCED WHERE XCED_ID=") + *xcedId, SetQuery, 0))
        return;
    // The name is found in two steps: mlQorNum selects the ICFG row, whose ICFG_XCED_ID selects
    // the XCED row. Without a login name the method ends here and the state is not raised.
    mvLoginName = ReadField(Variant(QStringLiteral("XCED_LOGINNAME")), 0);
    if (!HasValue(mvLoginName))
        return;
    const QString dbsPath = m_commPath + QStringLiteral("/DBS");
    QString password;
    const QString statusType = typeName(moGlobalStatus);
    if (CompareVersion(m_col->value(QStringLiteral("MorGlobalStatusInfo")).toString(), QStringLiteral("8.11.0.0")) >= 0) {
        // A protected setting: a plain value is written back protected, and
        // an editor on show lists the node anew.
        const bool plain = !IsCrypted(Variant(ReadConf(dbsPath, QStringLiteral("PmsUserPwd"), true)));
        // The test for a plain value has to come before this read, which writes it back protected;
        // afterwards the setting would look as if it had been protected from the start.
        password = ReadConfProtected(dbsPath, QStringLiteral("PmsUserPwd"));
        if (plain && !password.isEmpty())
            if (DriverHost *host = DriverHostOf(m_col))
                host->RefreshConfNode(dbsPath);
        if (moGlobalStatus->setFlag(QStringLiteral("InterfaceUserLogIn"), 1) != 0)
            throw RaisedError(DataBase_Global, statusType + QStringLiteral(".setFlag"), morErr());
        // Starts at 1 because 0 means accepted: a call that leaves the value untouched counts as a
        // rejection.
        qint32 result = 1;
        if (moGlobalStatus->isValidUserNPassord(mvLoginName.toString(), password, result) != 0)
            throw RaisedError(DataBase_Global, statusType + QStringLiteral(".isValidUserNPassord"), morErr());
        if (result != 0) {
            // Nobody is logged in, so the name is cleared; otherwise a later CommAllow(CommOff)
            // would call LogOut.
            mvLoginName = Variant();
            moGlobalStatus->setFlag(QStringLiteral("InterfaceUserLogIn"), 0);
            // Off again, so that the next CommAllow(Sync) tries the corrected
            // password.
            miAllowState = CommOff;
            // report() calls State(), which caps by miAllowState, so the reset above must come
            // first for CommOff to be the state shown.
            report(Config_InvValue,
                   QStringLiteral("CommDbsClass/CommAllow/") + statusType + QStringLiteral(".isValidUserNPassord"),
                   QStringLiteral("Invalid \"PmsUserPwd\" value in: ") + quoted(GetConfFileName()) +
                       QStringLiteral(" XmlPath:<") + dbsPath + u'>',
                   QStringLiteral("CommAllow:") + quoted(CommStateToStr(Variant(state))) +
                       QStringLiteral(" unsuccessful!"),
                   mlMaxState != 0 ? 53 : -1);
            // The user corrects the password in the editor; the next
            // CommAllow(Sync) tries it.
            if (DriverHost *host = DriverHostOf(m_col))
                host->OpenConfNode(dbsPath, Config_InvValue, QStringLiteral("Invalid \"PmsUserPwd\" value"), true);
            // A rejected password was already reported and raises no exception, so CommAllow
            // returns true here; callers have to look at the state.
            return;
        }
    }
    if (moGlobalStatus->setUser(mvLoginName.toString(), password) != 0)
        throw RaisedError(DataBase_Global, statusType + QStringLiteral(".setUser"), morErr());
    SetCommState(CommSync);
}

// Asking for the state already allowed does nothing and returns true. False means that a step
// raised an error, which has been reported.
bool CommDbsClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == miAllowState)
        return true;
    // Set before the steps run, because any report on the way calls State(), which uses this value
    // as its cap.
    miAllowState = piState;
    try {
        allowSteps(piState);
        return true;
    } catch (const RaisedError &error) {
        // Without this reset, a second request for the same state would stop at the comparison
        // above and never try again.
        miAllowState = CommOff;
        // 53 is passed when the link has been up before and the request was not CommOff; a first
        // failed attempt passes -1.
        const qint32 box = mlMaxState != 0 && piState != CommOff ? 53 : -1;
        report(error.number(), QStringLiteral("CommDbsClass/CommAllow/") + error.source(), error.description(),
               QStringLiteral("CommAllow:") + quoted(CommStateToStr(Variant(piState))) + QStringLiteral(" unsuccessful!"),
               box);
        return false;
    }
}

// Checks the range only: a valid index can still return null for an emptied slot, which callers
// must test.
DbsResultSet *CommDbsClass::slot(qint32 index) const
{
    if (index < 0 || index >= m_slots.size())
        throw RaisedError(DataBase_Global, typeName(m_slots.value(0)),
                          QStringLiteral("Query slot ") + QString::number(index) + QStringLiteral(" not available"));
    return m_slots.at(index);
}

// TransactionState serves as a probe of the connection: its return code counts and the state
// itself is dropped.
void CommDbsClass::checkConnection() const
{
    Variant state;
    if (!moDbsServer || moDbsServer->TransactionState(state) != 0)
        dbFailure(moDbsServer);
}

// The index must be valid, since it is used here unchecked; QueryRef makes sure of that before
// calling.
void CommDbsClass::setQuery(const QString &statement, qint32 index, const Variant &params)
{
    if (statement.isEmpty())
        throw RaisedError(DataBase_Global, QStringLiteral("SetQuery"), QStringLiteral("Query string empty"));
    checkConnection();
    DbsResultSet *set = m_slots[index];
    qint32 code = 0;
    // Parameters are bound when three lists are present: names, values and the third one
    // FieldExistInTbl also builds. With fewer, the statement is opened without them.
    if (params.isArray() && params.elements().size() >= 3)
        code = moDbsServer->OpenWithParams(statement, params.elements()[0], params.elements()[1],
                                           params.elements()[2], set);
    else
        code = moDbsServer->Open(statement, set);
    // The set is adopted and stored before the code is tested, so that it has an owner and
    // SubQuery can delete it even if opening failed.
    if (set && set->parent() != this)
        set->setParent(this);
    m_slots[index] = set;
    if (code != 0)
        dbFailure(moDbsServer);
}

// Works on copies, so the slot chosen by an AddQuery is lost to the caller. Use QueryRef where the
// slot number is needed afterwards.
bool CommDbsClass::Query(const QString &psQuery, qint32 piSetQType, qint32 piQueryIdx, const Variant &ptParamInfo)
{
    QString query = psQuery;
    Variant params = ptParamInfo;
    return QueryRef(query, piSetQType, piQueryIdx, params);
}

// The arguments are in and out: mode and index can change on the way. With slot 0 in use as the
// sole slot, SetQuery on index 3 becomes AddQuery and piQueryIdx returns as 1, not 3. True means
// that no step raised an error, not that there are rows.
bool CommDbsClass::QueryRef(QString &psQuery, qint32 &piSetQType, qint32 &piQueryIdx, Variant &ptParamInfo)
{
    BusyScope busy(this);
    QString text = QueryModeToStr(piSetQType) + u'(' + QString::number(piQueryIdx) + QStringLiteral("):") +
                   quoted(psQuery);
    show(MonDbAction, text + paramLines(ptParamInfo));
    // Built before mode and index can change, so an error names the request as it was made. The
    // bound values are left out of it.
    const QString byText = QStringLiteral(". By ") + QueryModeToStr(piSetQType) + u'(' + QString::number(piQueryIdx) +
                           QStringLiteral("):") + quoted(psQuery);
    try {
        if (piQueryIdx >= m_slots.size() || piQueryIdx < 0) {
            if (piSetQType == RefrQuery) {
                report(DataBase_NotFoundFatal, QStringLiteral("CommDbs/Query"),
                       QStringLiteral("RefrQuery(") + QString::number(piQueryIdx) +
                           QStringLiteral(") not possible: moQuery(") + QString::number(piQueryIdx) +
                           QStringLiteral(") not available"));
                return false;
            }
            if (piSetQType == SetQuery)
                piSetQType = AddQuery;
        }
        switch (piSetQType) {
        case SetQuery:
            // An empty statement leaves the slot as it is and still counts as success.
            if (!psQuery.isEmpty())
                setQuery(psQuery, piQueryIdx, ptParamInfo);
            break;
        case AddQuery: {
            // The first emptied slot is used again before the list grows.
            qint32 free = -1;
            for (qint32 i = 0; i < m_slots.size(); ++i) {
                if (!m_slots.at(i)) {
                    free = i;
                    break;
                }
            }
            if (free < 0) {
                m_slots.append(nullptr);
                free = qint32(m_slots.size() - 1);
            }
            // Slot and index are handed over before the statement runs. After a failed AddQuery
            // the caller therefore still holds a slot and has to give it back with SubQuery.
            m_slots[free] = new DbsResultSet(this);
            piQueryIdx = free;
            if (!psQuery.isEmpty())
                setQuery(psQuery, free, ptParamInfo);
            break;
        }
        case SubQuery:
            if (piQueryIdx >= 0 && piQueryIdx < m_slots.size()) {
                delete m_slots[piQueryIdx];
                // The entry is nulled, not removed, so that the indexes of the other slots stay
                // valid.
                m_slots[piQueryIdx] = nullptr;
            }
            break;
        case RefrQuery: {
            DbsResultSet *set = slot(piQueryIdx);
            if (!set)
                throw RaisedError(DataBase_Global, typeName(set), QStringLiteral("Query slot is empty"));
            set->Statement(psQuery);
            // The set is asked for its parameters when the caller brought none. If ptParamInfo is
            // an array afterwards, the statement needs values, and running it again without them
            // is refused.
            if (!ptParamInfo.isArray()) {
                set->ParamInfo(ptParamInfo);
                if (ptParamInfo.isArray())
                    throw RaisedError(DataBase_Global, typeName(set),
                                      QStringLiteral("ptParamInfo is necessary but was not submitted"));
            }
            setQuery(psQuery, piQueryIdx, ptParamInfo);
            break;
        }
        default:
            break;
        }
        return true;
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CommDbs/Query/") + error.source(), error.description() + byText);
        return false;
    }
}

// Returns an empty text after a reported failure, so the value alone does not tell a failed read
// from an empty field.
Variant CommDbsClass::ReadField(const Variant &psField, qint32 piQueryIdx)
{
    BusyScope busy(this);
    Variant value = QString();
    const QString field = psField.toString();
    // The observer gets the field name before the read, and so also for reads that fail.
    if (s_readObserver)
        s_readObserver(field);
    try {
        checkConnection();
        DbsResultSet *set = slot(piQueryIdx);
        if (!set || set->Field(field, value) != 0) {
            // Drops whatever Field() may have written before it failed, so that the caller gets
            // the empty text.
            value = QString();
            throw RaisedError(DataBase_Global, QStringLiteral("DbsResultSet"), morErr());
        }
        // Card data and secrets read from the database are not shown.
        const QString shown = isSecretParam(field) ? QStringLiteral("****") : value.toString();
        show(MonDbAction, QStringLiteral("ReadField: ") + field + QStringLiteral(" = ") + quoted(shown) +
                              QStringLiteral(" (") + valueTypeName(value) + u')');
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CommDbs/ReadField/") + error.source(),
               error.description() + QStringLiteral(". By read Field:") + quoted(field));
    }
    return value;
}

// An array of at least two elements names a table and a column, which are looked up in the
// database and not in the slot. Anything else is a column name searched, ignoring case, in the
// open result of piQueryIdx.
bool CommDbsClass::FieldExist(const Variant &psFieldInfo, qint32 piQueryIdx)
{
    BusyScope busy(this);
    if (psFieldInfo.isArray() && psFieldInfo.elements().size() >= 2)
        return FieldExistInTbl(psFieldInfo.elements()[0].toString(), psFieldInfo.elements()[1].toString());
    const QString field = psFieldInfo.toString();
    try {
        DbsResultSet *set = slot(piQueryIdx);
        qint32 count = 0;
        if (!set || set->ColumnCount(count) != 0)
            throw RaisedError(DataBase_Global, QStringLiteral("DbsResultSet"), morErr());
        bool found = false;
        for (qint32 i = 0; i < count && !found; ++i) {
            QString name;
            set->ColumnName(i, name);
            found = name.compare(field, Qt::CaseInsensitive) == 0;
        }
        show(MonDbAction, QStringLiteral("FieldExist: ") + field + u'=' +
                              quoted(found ? QStringLiteral("True") : QStringLiteral("False")));
        return found;
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CommDbs/FieldExist/") + error.source(),
               error.description() + QStringLiteral(". By check Field:") + quoted(field));
        return false;
    }
}

// Reads the table's rows from COL, one for each column, through a temporary slot until a name
// matches. A failed statement is reported by QueryRef and gives false here.
bool CommDbsClass::FieldExistInTbl(const QString &table, const QString &column)
{
    // The table name is bound, not pasted into the statement.
    QString statement = QStringLiteral("SELECT /*+RULE*/ CNAME,COLTYPE,DECODE(SCALE,NULL,0,SCALE) SCALE FROM COL C "
                                       "WHERE TNAME=:TableName");
    qint32 type = AddQuery;
    qint32 index = 0;
    // Three lists, as setQuery needs them to bind. The table name is in upper case because Oracle
    // stores unquoted names that way.
    Variant params = Variant::array({Variant::array({Variant(QStringLiteral("TableName"))}),
                                     Variant::array({Variant(table.toUpper())}), Variant::array({Variant(8)})});
    const bool ran = QueryRef(statement, type, index, params);
    bool found = false;
    if (ran) {
        do {
            Variant name;
            DbsResultSet *set = m_slots.value(index);
            // Starts as true, so a missing set or an Eof() that fails to answer ends the loop.
            // Testing before the first read also covers a table without rows.
            bool eof = true;
            if (set)
                set->Eof(eof);
            if (eof)
                break;
            set->Field(QStringLiteral("CNAME"), name);
            found = name.toString().compare(column, Qt::CaseInsensitive) == 0;
        } while (!found && NextRec(index));
        show(MonDbAction, QStringLiteral("FieldExistInTbl: ") + table + u'.' + column + u'=' +
                              quoted(found ? QStringLiteral("True") : QStringLiteral("False")));
    }
    // The slot is given back also after a failed statement.
    Query(QString(), SubQuery, index);
    return found;
}

// False means either the end of the rows or a failure; just the failure is reported.
bool CommDbsClass::NextRec(qint32 piQueryIdx)
{
    BusyScope busy(this);
    try {
        DbsResultSet *set = slot(piQueryIdx);
        bool eof = true;
        if (!set || set->MoveNext() != 0 || set->Eof(eof) != 0)
            throw RaisedError(DataBase_Global, QStringLiteral("DbsResultSet"), morErr());
        show(MonDbAction, QStringLiteral("NextRec(") + QString::number(piQueryIdx) + u')');
        return !eof;
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CommDbs/NextRec/") + error.source(), error.description());
        return false;
    }
}

// An index out of range or an empty slot gives false without a report, unlike in NextRec.
bool CommDbsClass::FirstRec(qint32 piQueryIdx)
{
    DbsResultSet *set = m_slots.value(piQueryIdx);
    return set && set->MoveFirst() == 0;
}

// A failure shows in the return value alone. While such a transaction is open, a failing write()
// leaves the rollback to the caller.
bool CommDbsClass::BeginTrans()
{
    return moDbsServer && moDbsServer->Begin() == 0;
}

bool CommDbsClass::CommitTrans()
{
    return moDbsServer && moDbsServer->Commit() == 0;
}

bool CommDbsClass::RollBackTrans()
{
    return moDbsServer && moDbsServer->RollBack() == 0;
}

// 0 also stands for a missing slot or a failed count.
qint32 CommDbsClass::RecCount(qint32 piQueryIdx)
{
    DbsResultSet *set = m_slots.value(piQueryIdx);
    qint32 count = 0;
    return set && set->RecordCount(count) == 0 ? count : 0;
}

// Uses a slot of its own, so open queries are not disturbed, and gives it back whether or not the
// read worked. The buffer is cleared first and holds no old text after a failure.
bool CommDbsClass::ReadStream(const QString &psQuery, QString &psBuffer)
{
    QString statement = psQuery;
    qint32 type = AddQuery;
    qint32 index = 0;
    Variant params;
    psBuffer.clear();
    const bool ran = QueryRef(statement, type, index, params);
    DbsResultSet *set = ran ? m_slots.value(index) : nullptr;
    const bool read = set && set->ReadStream(psBuffer) == 0;
    Query(QString(), SubQuery, index);
    return read;
}

// With bit 0x80 in piResult the text is kept as the parameter of a later write and the database is
// not touched; otherwise it is run as a statement. psMonBuffer, if given, replaces the text on the
// monitor and in error reports.
bool CommDbsClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    const QString monText = psMonBuffer.isEmpty() ? psBuffer : psMonBuffer;
    if (piResult & 0x80) {
        mvSendParam = Variant(psBuffer);
        m_hasSendParam = true;
        show(MonDbAction, QStringLiteral("Send(SetParam):") + quoted(monText));
        OnSend(psBuffer, piResult, monText);
        return true;
    }
    show(MonDbAction, QStringLiteral("Send(WriteQuery):") + quoted(monText));
    return write(psBuffer, Variant(), piResult, monText);
}

// Its own parameters take precedence in write(), so a value kept by Send stays there for a later
// statement.
bool CommDbsClass::SendBound(const QString &psBuffer, const Variant &ptParamInfo, qint32 &piResult)
{
    BusyScope busy(this);
    show(MonDbAction, QStringLiteral("Send(WriteQuery):") + quoted(psBuffer) + paramLines(ptParamInfo));
    return write(psBuffer, ptParamInfo, piResult, psBuffer);
}

// Runs one statement between Begin and Commit. Parameters come from ptParamInfo, else from the
// value kept by Send, else none are bound. OnSend is called after success and failure alike; bit 0
// of piResult marks the failure.
bool CommDbsClass::write(const QString &psBuffer, const Variant &ptParamInfo, qint32 &piResult, const QString &monText)
{
    Variant state;
    bool haveState = false;
    try {
        if (!moDbsServer || moDbsServer->TransactionState(state) != 0)
            dbFailure(moDbsServer);
        haveState = true;
        // The transaction state is read before this call; afterwards it could no longer show
        // whether the caller had one open.
        if (moDbsServer->Begin() != 0)
            dbFailure(moDbsServer);
        if (ptParamInfo.isArray() && ptParamInfo.elements().size() >= 2) {
            if (moDbsServer->ExecuteWithParams(psBuffer, ptParamInfo.elements()[0], ptParamInfo.elements()[1]) != 0)
                dbFailure(moDbsServer);
        } else if (m_hasSendParam) {
            const qint32 code = moDbsServer->ExecuteWithValue(psBuffer, mvSendParam, 8);
            if (code != 0)
                dbFailure(moDbsServer);
            // Dropped after the execute has succeeded; if it fails, the value stays kept for the
            // next write.
            mvSendParam = Variant::null();
            m_hasSendParam = false;
        } else if (moDbsServer->Execute(psBuffer) != 0) {
            dbFailure(moDbsServer);
        }
        if (moDbsServer->Commit() != 0)
            dbFailure(moDbsServer);
    } catch (const RaisedError &error) {
        // A transaction the caller opened is the caller's to end.
        if (moDbsServer && (!haveState || !state.boolValue()))
            moDbsServer->RollBack();
        // Sets bit 0 and keeps the others, so 0 becomes 1. Success does not clear the bit, so
        // callers should start with it unset.
        piResult |= 1;
        report(error.number(), QStringLiteral("CommDbs/Send/") + error.source(),
               error.description() + QStringLiteral(". By Query:") + quoted(monText));
        OnSend(psBuffer, piResult, monText);
        return false;
    }
    OnSend(psBuffer, piResult, monText);
    return true;
}

bool CommDbsClass::GetNextId(const QString &psTable, Variant &piIdNum)
{
    BusyScope busy(this);
    // Emptied first, so that an id from an earlier call is not taken for a new one after a
    // failure.
    piIdNum = Variant();
    try {
        if (!moMisc || moMisc->NextId(psTable, piIdNum) != 0)
            dbFailure(moMisc);
        return true;
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CommDbs/GetNextId/") + error.source(),
               error.description() + QStringLiteral(". By Table:") + quoted(psTable));
        return false;
    }
}

// Links of another class have no row count to ask for and are taken to have rows. For a
// CommDbsClass, a missing slot or failed count means none.
bool HasQueryRows(CommMainClass &comm, qint32 slot)
{
    auto *dbs = qobject_cast<CommDbsClass *>(&comm);
    return !dbs || dbs->RecCount(slot) > 0;
}

} // namespace qor
