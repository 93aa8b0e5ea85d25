// A sweep of edge numbers through the interface server's incoming records,
// on the embedded database and the virtual clock. Every action the server
// takes in is sent the way the link sends it: the device side's actions
// through the server's dispatch (as the controller hands them over), the
// workstations' requests through the workstation channel of a logged-in
// workstation (the actions the server hands on to the PMS's component are
// reached through those). The record types and their attributes come from
// the action type library, so a new action or attribute is swept as well;
// each number attribute takes each edge value in a run of its own, the
// others staying at ordinary values so that the record reaches deep. Each
// run is checked three ways: its outcome (answered once, or refused with a
// numbered error), its time (a watchdog ends the program, naming the
// record, when a run takes more than a second of real time), and the rows
// it writes (the database's tables are compared before and after it: only
// the tables the action writes may change, and a row it writes is of the
// record's room and guest).
#include "server/SvrGuestSyncRig.h"
#include "server/sweep/IncomingRecords.h"
#include "server/sweep/RowNumbers.h"
#include "server/sweep/RunWatchdog.h"

#include "actions/ActionNames.h"
#include "core/Rounding.h"
#include "server/SvrHandlerContext.h"

#include <cmath>
#include <cstdio>

using namespace qor;
using namespace qor::test;

namespace {

// One table's rows as texts, sorted.
struct TableRows
{
    QStringList columns;
    QStringList rows;
};
using Snapshot = QMap<QString, TableRows>;

// The values each number takes: those of the row sweep, as texts, and the
// number texts at the ends of an exponent and of a double's range.
const QStringList &IncomingEdgeValues()
{
    static const QStringList values = [] {
        QStringList all;
        for (QString edge : RowEdgeValues()) {
            if (edge.startsWith(u'\'') && edge.endsWith(u'\''))
                edge = edge.mid(1, edge.size() - 2);
            all.append(edge);
        }
        for (const char *text : {"1e9223372036854775807", "1e-9223372036854775808", "1.5e-9223372036854775808",
                                 "1e99999999999999999999", "0e9223372036854775807", "9e18", "1e19", "-1e-400"})
            if (!all.contains(QLatin1String(text)))
                all.append(QLatin1String(text));
        return all;
    }();
    return values;
}

// The tables an action writes, by its side and name; every other table
// stays as it is. A posting books into the interface's history and the
// PMS's postings (with their id counters); a guest change writes the guest
// rows and the room's states and takes the room's calls along, a room
// equipment change of a workstation the room's states; the wake-up actions write the
// calls; the room equipment, the room assignments and the guest messages
// go to the PMS's tables of them; the night audit purges the history, the
// calls and the key cards.
QStringList TablesWritten(const IncomingAction &action)
{
    struct Writes
    {
        bool fromDevice;
        const char *name;
        QStringList tables;
    };
    static const QList<Writes> writes = {
        {true, "PostSimple", {QStringLiteral("IHST"), QStringLiteral("YPST"), QStringLiteral("ISEQ")}},
        {true, "PostRequest", {QStringLiteral("IHST"), QStringLiteral("YPST"), QStringLiteral("ISEQ")}},
        {true, "WakeupSet", {QStringLiteral("IWKC"), QStringLiteral("ISEQ")}},
        {true, "WakeupClear", {QStringLiteral("IWKC"), QStringLiteral("ISEQ")}},
        {true, "WakeupResult", {QStringLiteral("IWKC"), QStringLiteral("ISEQ")}},
        {true, "RoomEquipment", {QStringLiteral("YEQP")}},
        {true, "RoomAssignment", {QStringLiteral("YRMA"), QStringLiteral("ISEQ")}},
        {true, "GuestMess", {QStringLiteral("YMES"), QStringLiteral("ISEQ")}},
        {true, "GuestMessDelete", {QStringLiteral("YMES")}},
        {true, "GuestMessRequest", {QStringLiteral("YMES")}},
        {false, "GuestIn", {QStringLiteral("IGST"), QStringLiteral("IRMS"), QStringLiteral("IWKC"), QStringLiteral("ISEQ")}},
        {false, "GuestOut", {QStringLiteral("IGST"), QStringLiteral("IWKC")}},
        {false, "GuestdataChange", {QStringLiteral("IGST"), QStringLiteral("IRMS"), QStringLiteral("IWKC"), QStringLiteral("ISEQ")}},
        {false, "RoomEquipment", {QStringLiteral("IRMS")}},
        {false, "NightauditStart", {QStringLiteral("IHST"), QStringLiteral("IWKC"), QStringLiteral("ICRD")}},
    };
    for (const Writes &w : writes)
        if (w.fromDevice == action.fromDevice && action.name == QLatin1String(w.name))
            return w.tables;
    return {};
}

// The whole number a number text stands for, when it is one of 64 bits.
std::optional<qint64> WholeOf(const QString &text)
{
    bool ok = false;
    const qint64 plain = text.toLongLong(&ok);
    if (ok)
        return plain;
    static const QRegularExpression exponent(QStringLiteral("^(-?[0-9]+)e([0-9]{1,2})$"));
    const QRegularExpressionMatch m = exponent.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    qint64 value = m.captured(1).toLongLong(&ok);
    for (int i = 0; ok && i < m.captured(2).toInt(); ++i)
        ok = !qMulOverflow(value, qint64(10), &value);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// What answers a device's request: the answer its exchange names, but
// where the handler's rules name others. A post inquiry is answered "with
// a PostList, whose PostListItems describe the matching guests or accounts,
// or, when nothing is found or the inquiry says too little, with a
// PostAnswer that carries only an answer status". A resynchronisation
// whose flags (its RequestType as a 32-bit whole number) hold 1024 is a
// "table update only: ... nothing goes to the devices".
struct Answers
{
    QStringList names;
    bool updateOnly = false;
};

Answers AnswersOf(const IncomingAction &action, const QString &reply, const QString &attribute, const QString &edge)
{
    Answers answers{{reply}};
    if (action.fromDevice && action.name == QLatin1String("PostInquiry"))
        answers.names.append(QStringLiteral("PostAnswer"));
    if (action.fromDevice && action.name == QLatin1String("DataResync")
        && attribute == QLatin1String("RequestType")) {
        bool ok = false;
        const double flags = edge.toDouble(&ok);
        const std::optional<qint32> word = ok ? RoundToInteger<qint32>(flags) : std::nullopt;
        answers.updateOnly = word && (*word & 1024);
    }
    return answers;
}

// The guest's profile number as the record holds it. DefRef0 is an
// integer attribute: "a numeric value ... is first converted to a 32-bit
// integer by rounding half to even; a value that is not numeric is stored
// unchanged". For a number beyond 32 bits no stored form is fixed.
struct Profile
{
    bool present = false;
    bool fixed = true;
    QString text;
};

Profile ProfileOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    bool numeric = false;
    const double value = text.toDouble(&numeric);
    if (!numeric)
        return {true, !QRegularExpression(QStringLiteral("^[-+.0-9eE]+$")).match(text).hasMatch(), text};
    const double whole = std::nearbyint(value);
    if (!std::isfinite(whole) || whole < -2147483648.0 || whole > 2147483647.0)
        return {true, false, text};
    return {true, true, QString::number(qint64(whole))};
}

// The workstation's request of that name, or nullptr.
const IncomingAction *RequestOf(const QString &name)
{
    for (const IncomingAction &action : IncomingActions())
        if (!action.fromDevice && action.name == name)
            return &action;
    return nullptr;
}

// What one run sent out: the action names that went up to the devices and
// back to the workstation, and the numbered errors it reported.
struct RunOutcome
{
    QStringList up;
    QStringList ws;
    QStringList errors;
    int numbered = 0;
};

QString NameOf(const QString &xml)
{
    return xml.mid(1, xml.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1) - 1);
}

class IncomingRecordSweep : public GuestSyncTest
{
protected:
    void SetUp() override
    {
        GuestSyncTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The interface's features on, so that each record reaches its
        // handler's work: guest messages to and from the devices, voice
        // mail and lamps, the bill view and remote check-out, keys and
        // cards (with the lock's encoder of workstation 1), room
        // equipment, virtual numbers (mode 3, in which a device's room
        // assignment is stored).
        exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_MSG = 15, ICFG_CMD_BIL = 17, ICFG_CMD_KEY = 1, ICFG_CMD_CC = 1,"
                            " ICFG_CMD_RM = 1, ICFG_CMD_VN = 3 WHERE ICFG_ID = 1"));
        exec(QStringLiteral("INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID, IDMP_PMS_WS, IDMP_DLS_ID, IDMP_LONGDESC) VALUES"
                            " (1, 1, '1', '1', 'Lock')"));
        goAliveWithReservations();
        prepare();
        keepTables();
    }

    // The rows every run starts from: room 101's guest checked in, one
    // pending wake-up call.
    void prepare()
    {
        exec(QStringLiteral("DELETE FROM IWKC"));
        exec(QStringLiteral("DELETE FROM IGST"));
        exec(QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID, IGST_YRES_ID, IGST_XCMS_ID, IGST_GN,"
                            " IGST_CHKIN, IGST_SWAP_NUM) VALUES (60, 1, 1, 5001, 77, 'Smith', 1, '0')"));
        exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY, IWKC_GRP_ID)"
                            " VALUES (1, 1, 1, %1, 0, NULL)")
                 .arg(SvrHandlerContext::dateTime(QDateTime(QDate(2026, 12, 19), QTime(7, 0)))));
    }

    QStringList tables()
    {
        QStringList names;
        if (comm.Query(QStringLiteral("SELECT name V FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                      "'sqlite_%' AND name NOT LIKE 'SWEEP_%' ORDER BY name")))
            do
                names.append(comm.ReadField(Variant(QStringLiteral("V"))).toString());
            while (comm.NextRec());
        return names;
    }

    QStringList columnsOf(const QString &table)
    {
        QStringList columns;
        if (comm.Query(QStringLiteral("SELECT name V FROM pragma_table_info('%1') ORDER BY cid").arg(table)))
            do
                columns.append(comm.ReadField(Variant(QStringLiteral("V"))).toString());
            while (comm.NextRec());
        return columns;
    }

    // Each table's rows, every column quoted as the database holds it.
    Snapshot snapshot()
    {
        Snapshot shot;
        for (const QString &table : m_tables) {
            TableRows &rows = shot[table];
            rows.columns = m_columns.value(table);
            QStringList quoted;
            for (const QString &column : rows.columns)
                quoted.append(QStringLiteral("quote(\"%1\")").arg(column));
            if (comm.Query(QStringLiteral("SELECT %1 V FROM \"%2\" ORDER BY 1")
                               .arg(quoted.join(QStringLiteral(" || char(31) || ")), table)))
                do
                    rows.rows.append(comm.ReadField(Variant(QStringLiteral("V"))).toString());
                while (comm.NextRec());
            rows.rows.sort();
        }
        return shot;
    }

    // A copy of every table as it stands, to put back after each run.
    void keepTables()
    {
        m_tables = tables();
        for (const QString &table : m_tables) {
            m_columns.insert(table, columnsOf(table));
            exec(QStringLiteral("DROP TABLE IF EXISTS \"SWEEP_%1\"").arg(table));
            exec(QStringLiteral("CREATE TABLE \"SWEEP_%1\" AS SELECT * FROM \"%1\"").arg(table));
        }
        m_start = snapshot();
    }

    QStringList changedTables(const Snapshot &after)
    {
        QStringList changed;
        for (const QString &table : m_tables)
            if (after.value(table).rows != m_start.value(table).rows)
                changed.append(table);
        return changed;
    }
    QStringList changedTables() { return changedTables(snapshot()); }

    void restore(const QStringList &changed)
    {
        for (const QString &table : changed) {
            exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
            exec(QStringLiteral("INSERT INTO \"%1\" SELECT * FROM \"SWEEP_%1\"").arg(table));
        }
    }

    // Whether any row changed since the last call: the changes this
    // connection made and the commits of the others (the PMS's component
    // writes on a connection of its own).
    bool rowsChanged()
    {
        const QString now = value(QStringLiteral("SELECT total_changes() || '/' || (SELECT data_version FROM "
                                                 "pragma_data_version) V"));
        const bool changed = now != m_changeMark;
        m_changeMark = now;
        return changed;
    }

    // The room ids and PMS destinations of the rooms the record names.
    void roomsOf(const IncomingAction &action, const QString &attribute, const QString &edge, QStringList &ids,
                 QStringList &dests)
    {
        for (const char *name : {"RoomNum", "RoomOldNum", "PostInformation"}) {
            const QString room = attribute == QLatin1String(name) ? edge : action.ordinaryValue(QLatin1String(name));
            if (room.isEmpty())
                continue;
            if (comm.Query(QStringLiteral("SELECT IRMS_ID || '/' || IFNULL(IRMS_DEST_ID, '') V FROM IRMS WHERE "
                                          "IRMS_ICFG_ID = 1 AND IRMS_EXT_NUM = '%1'")
                               .arg(QString(room).replace(u'\'', QStringLiteral("''")))))
                do {
                    const QStringList pair = comm.ReadField(Variant(QStringLiteral("V"))).toString().split(u'/');
                    ids.append(pair.value(0));
                    dests.append(pair.value(1));
                } while (comm.NextRec());
        }
    }

    // Answered once where the exchange has an answer, or refused with a
    // numbered error; nothing sent twice.
    void checkOutcome(const IncomingAction &action, qint32 kind, const QString &reply, const Answers &answers,
                      const RunOutcome &out, const std::string &sent)
    {
        if (action.fromDevice && kind == ReqKind_DeviceRequest && !answers.updateOnly) {
            qsizetype count = 0;
            for (const QString &name : answers.names)
                count += out.up.count(name);
            EXPECT_LE(count, 1) << "answered more than once" << sent;
            EXPECT_TRUE(count == 1 || out.numbered > 0)
                << "neither answered with " << answers.names.join(QStringLiteral(" or ")).toStdString()
                << " nor refused with a numbered error" << sent;
        } else if (answers.updateOnly) {
            EXPECT_TRUE(out.up.isEmpty()) << "a table update only sent records to the devices" << sent;
        } else if (action.fromDevice && kind == ReqKind_DeviceAnswer) {
            EXPECT_LE(out.ws.size(), 1) << "the answer went to the workstation more than once" << sent;
            EXPECT_TRUE(out.ws.size() == 1 || out.numbered > 0)
                << "the answer neither went to the workstation nor was refused with a numbered error" << sent;
        } else if (action.fromDevice) {
            EXPECT_LE(out.up.size(), 1) << "records went to the devices more than once" << sent;
            EXPECT_LE(out.ws.size(), 1) << "records went to the workstation more than once" << sent;
        } else {
            const qsizetype forwarded = out.up.count(action.name);
            const qsizetype answered = out.ws.count(reply);
            EXPECT_LE(forwarded, 1) << "went to the devices more than once" << sent;
            EXPECT_LE(answered, 1) << "answered to the workstation more than once" << sent;
            if (kind == ReqKind_PmsRequest)
                EXPECT_TRUE(forwarded + answered >= 1 || out.numbered > 0)
                    << "neither carried out nor answered nor refused with a numbered error" << sent;
        }
    }

    // Only the tables the action writes changed, and each row it wrote
    // (added or changed) is of the record's room and guest.
    void checkRows(const IncomingAction &action, const QString &attribute, const QString &edge,
                   const QStringList &allowed, const std::string &sent)
    {
        const Snapshot after = snapshot();
        const QStringList changed = changedTables(after);
        QStringList ids, dests;
        roomsOf(action, attribute, edge, ids, dests);
        const QString guest = attribute == QLatin1String("GuestNum") ? edge : action.ordinaryValue(QStringLiteral("GuestNum"));
        const std::optional<qint64> guestNumber = WholeOf(guest);
        const QString profileText
            = attribute == QLatin1String("DefRef0") ? edge : action.ordinaryValue(QStringLiteral("DefRef0"));
        const Profile profile = ProfileOf(profileText);
        // A posting may also go to the destination of the guest it names.
        if (guestNumber
            && comm.Query(QStringLiteral("SELECT DEST_ID V FROM Y6_QOR_RES_1 WHERE RESERVATIONNUMBER = %1")
                              .arg(*guestNumber)))
            do
                dests.append(comm.ReadField(Variant(QStringLiteral("V"))).toString());
            while (comm.NextRec());
        for (const QString &table : changed) {
            QStringList written = after.value(table).rows;
            for (const QString &row : m_start.value(table).rows)
                written.removeOne(row);
            QStringList removed = m_start.value(table).rows;
            for (const QString &row : after.value(table).rows)
                removed.removeOne(row);
            QString listed = QStringLiteral("\nrows written: ") + written.join(QStringLiteral("; "))
                             + QStringLiteral("\nrows gone: ") + removed.join(QStringLiteral("; "));
            const std::string rows = listed.replace(QChar(31), u'|').toStdString();
            EXPECT_TRUE(allowed.contains(table))
                << table.toStdString() << " changed, a table the action does not write" << rows << sent;
            const QStringList &columns = m_columns.value(table);
            QStringList startKeys;
            for (const QString &row : m_start.value(table).rows)
                startKeys.append(row.section(QChar(31), 0, 0));
            for (const QString &row : written) {
                const QStringList cells = row.split(QChar(31));
                const auto cell = [&](const char *column) {
                    QString text = cells.value(columns.indexOf(QLatin1String(column)));
                    if (text.startsWith(u'\'') && text.endsWith(u'\''))
                        text = text.mid(1, text.size() - 2);
                    return text;
                };
                const std::string at = (u'\n' + table + QStringLiteral(" row ") + QString(row).replace(QChar(31), u'|'))
                                           .toStdString();
                if (table == QLatin1String("IGST")) {
                    EXPECT_TRUE(ids.contains(cell("IGST_IRMS_ID"))) << "a guest row of another room" << at << sent;
                    // A data change finds the guest by its profile number
                    // where the record holds one, every other change by
                    // its reservation; a new row carries both as the
                    // record holds them.
                    const bool added = !startKeys.contains(cells.value(0));
                    const bool byProfile = action.name == QLatin1String("GuestdataChange") && profile.fixed
                                           && profile.present;
                    if (profile.fixed && (byProfile || added))
                        EXPECT_EQ(cell("IGST_XCMS_ID"), profile.present ? profile.text : QStringLiteral("NULL"))
                            << "a guest row of another profile" << at << sent;
                    if (!byProfile || added)
                        EXPECT_TRUE(guestNumber && cell("IGST_YRES_ID") == QString::number(*guestNumber))
                            << "a guest row of another reservation" << at << sent;
                } else if (table == QLatin1String("IRMS")) {
                    EXPECT_TRUE(ids.contains(cell("IRMS_ID"))) << "a room row of another room" << at << sent;
                } else if (table == QLatin1String("IWKC")) {
                    EXPECT_TRUE(ids.contains(cell("IWKC_IRMS_ID"))) << "a call of another room" << at << sent;
                } else if (table == QLatin1String("IHST")) {
                    EXPECT_TRUE(cell("IHST_DEST_ID") == QLatin1String("NULL") || dests.contains(cell("IHST_DEST_ID")))
                        << "a history row of another destination" << at << sent;
                } else if (table == QLatin1String("YMES") || table == QLatin1String("YEQP")) {
                    // The PMS's messages and equipment are kept by
                    // destination type and id.
                    const QString room = cell(table == QLatin1String("YMES") ? "YMES_ROOM" : "YEQP_ROOM");
                    EXPECT_TRUE(dests.contains(room.section(u'|', -1)))
                        << "a row of another destination" << at << sent;
                } else if (table == QLatin1String("YRMA")) {
                    const QString room = attribute == QLatin1String("RoomNum")
                                             ? edge
                                             : action.ordinaryValue(QStringLiteral("RoomNum"));
                    EXPECT_TRUE(cell("YRMA_ROOM").section(u'|', -1) == room
                                || dests.contains(cell("YRMA_ROOM").section(u'|', -1)))
                        << "a room assignment of another room" << at << sent;
                } else if (table == QLatin1String("YPST")) {
                    EXPECT_TRUE(dests.contains(cell("YPST_DEST_ID"))) << "a posting to another destination" << at
                                                                       << sent;
                }
            }
        }
        restore(changed);
        rowsChanged();
    }

    void sweepActions(const std::function<bool(const IncomingAction &)> &pick);

    QStringList m_tables;
    QHash<QString, QStringList> m_columns;
    Snapshot m_start;
    QString m_changeMark;
};

void IncomingRecordSweep::sweepActions(const std::function<bool(const IncomingAction &)> &pick)
{
    RunWatchdog watchdog(std::chrono::milliseconds(1000));
    int runs = 0;
    for (const IncomingAction &action : IncomingActions()) {
        if (!pick(action))
            continue;
        const QStringList allowed = TablesWritten(action);
        for (const QString &attribute : action.numbers) {
            for (const QString &edge : IncomingEdgeValues()) {
                // The exchange as the record's own flags make it.
                QString reply;
                QString request;
                const QString flags = attribute == QLatin1String("RequestType")
                                          ? edge
                                          : action.ordinaryValue(QStringLiteral("RequestType"));
                const qint32 kind = GetActionReqType(Variant(action.type), reply, request, Variant(flags));
                if (reply.isEmpty())
                    reply = action.name;
                const std::string label = QStringLiteral("incoming sweep: %1%2.%3 = %4")
                                              .arg(action.fromDevice ? QString() : QStringLiteral("workstation "),
                                                   action.name, attribute, edge)
                                              .toStdString();
                SCOPED_TRACE(label);
                const QString xml = action.record(attribute, edge);
                watchdog.start(label + " (its request)");
                // A device's answer follows its workstation's request, so
                // that it finds the workstation that asked.
                if (const IncomingAction *asked = kind == ReqKind_DeviceAnswer ? RequestOf(request) : nullptr) {
                    fromWorkstation(asked->record());
                    loop.advance(100);
                    // What the request wrote is not the answer's.
                    if (rowsChanged())
                        restore(changedTables());
                }
                watchdog.stop();
                const size_t up = devices.up.size(), errors = devices.errors.size(), ws = msq->sent.size();
                rowsChanged();
                watchdog.start(label);
                if (action.fromDevice)
                    fromDevice(xml);
                else
                    fromWorkstation(xml);
                loop.advance(100);
                watchdog.stop();
                ++runs;

                RunOutcome out;
                for (size_t i = up; i < devices.up.size(); ++i)
                    out.up.append(NameOf(devices.up[i]));
                for (size_t i = ws; i < msq->sent.size(); ++i)
                    if (msq->sent[i].idx == 1)
                        out.ws.append(NameOf(msq->sent[i].text));
                for (size_t i = errors; i < devices.errors.size(); ++i) {
                    out.errors.append(QString::number(devices.errors[i].number) + u' ' + devices.errors[i].descr);
                    out.numbered += devices.errors[i].number != 0 ? 1 : 0;
                }
                const std::string sent = (QStringLiteral("\nsent: ") + xml + QStringLiteral("\nup: ")
                                          + out.up.join(u' ') + QStringLiteral("\nto the workstation: ")
                                          + out.ws.join(u' ') + QStringLiteral("\nerrors: ")
                                          + out.errors.join(QStringLiteral("; ")))
                                             .toStdString();
                checkOutcome(action, kind, reply, AnswersOf(action, reply, attribute, edge), out, sent);
                if (rowsChanged())
                    checkRows(action, attribute, edge, allowed, sent);
            }
        }
    }
    EXPECT_GT(runs, 0) << "no action of the entry was sent";
}

// Every action the server has a device handler for is one the sweep sends,
// but those the type library gives no schema of their own: a remote
// check-out comes behind a schema the device declares itself, and a
// DataThrough is passed by the dispatch before any handler.
TEST_P(IncomingRecordSweep, EveryDeviceHandlerIsSent)
{
    const QStringList unsent = {QStringLiteral("Qor_In_Action_GuestRemoteChko")};
    QStringList sent;
    for (const IncomingAction &action : IncomingActions())
        if (action.fromDevice)
            sent.append(action.type);
    for (const QString &name : driver.deviceHandlers().names())
        EXPECT_TRUE(sent.contains(name) || unsent.contains(name)) << name.toStdString() << " is not swept";
    for (const QString &name : unsent)
        EXPECT_FALSE(sent.contains(name)) << name.toStdString() << " now has a schema: sweep it";
}

bool CardAction(const IncomingAction &action)
{
    return action.name.startsWith(QLatin1String("Cc")) || action.name.startsWith(QLatin1String("Cp"))
           || action.name.startsWith(QLatin1String("Cancel"));
}

// The device side's postings and post inquiry.
TEST_P(IncomingRecordSweep, DevicePostings)
{
    sweepActions([](const IncomingAction &a) { return a.fromDevice && a.name.startsWith(QLatin1String("Post")); });
}

// The device side's card payments, courtesy cards and cancellations.
TEST_P(IncomingRecordSweep, DeviceCards)
{
    sweepActions([](const IncomingAction &a) { return a.fromDevice && CardAction(a); });
}

// Every other action of the device side: wake-up calls, resynchronisation,
// room equipment and assignments, bills, messages, locator, keys.
TEST_P(IncomingRecordSweep, DeviceOthers)
{
    sweepActions([](const IncomingAction &a) {
        return a.fromDevice && !a.name.startsWith(QLatin1String("Post")) && !CardAction(a);
    });
}

// The workstations' guest changes, room equipment, wake-up calls and keys.
TEST_P(IncomingRecordSweep, WorkstationGuests)
{
    sweepActions([](const IncomingAction &a) {
        return !a.fromDevice
               && (a.name.startsWith(QLatin1String("Guest")) || a.name.startsWith(QLatin1String("Room"))
                   || a.name.startsWith(QLatin1String("Wakeup")) || a.name.startsWith(QLatin1String("Key")));
    });
}

// The workstations' card requests.
TEST_P(IncomingRecordSweep, WorkstationCards)
{
    sweepActions([](const IncomingAction &a) { return !a.fromDevice && CardAction(a); });
}

// Every other record of the workstations: answers to the devices' requests,
// resynchronisation, night audit, locator.
TEST_P(IncomingRecordSweep, WorkstationOthers)
{
    sweepActions([](const IncomingAction &a) {
        return !a.fromDevice && !CardAction(a) && !a.name.startsWith(QLatin1String("Guest"))
               && !a.name.startsWith(QLatin1String("Room")) && !a.name.startsWith(QLatin1String("Wakeup"))
               && !a.name.startsWith(QLatin1String("Key"));
    });
}

INSTANTIATE_TEST_SUITE_P(Embedded, IncomingRecordSweep, testing::Values(SqlBackend::Sqlite), BackendNamer());

} // namespace
