// A sweep of edge numbers through the interface server's table rows, on
// the embedded database and the virtual clock. Each entry takes a table's
// columns from the database's own schema and fills them, texts among them,
// with each edge value (the ends of 16, 32 and 64 bits and the numbers just
// beyond them, 0 and -1, numbers that are not whole, numbers far beyond, an
// exponent text and the ends of the currency range): all together in one
// run, but for the key and the interface's number, which stay so that the
// row is still found, and the columns that decide whether the handler
// finds the row, which take the values in runs of their own. The handler
// then runs as the link runs it (the wake timer by the clock turned past
// its minute, the guest and posting handlers by a workstation's or a
// device's action, the interface's switches by a link start); the posting
// lookups' entries call the lookups directly. Each run is checked for the
// outcome the handler's rules fix for its value (the row a result lands
// in, a record sent once, a counter risen by 1, a posting booked to the
// destination it names or refused with an error, an item's balance from
// its own bill, the interface the rights come from); where they fix none,
// for what they do fix (answered once), and the sanitizer build turns
// anything undefined into a failed entry. The swept tables, with the
// sources whose reads each entry runs, and every other table the server
// reads with its reason are named in RowNumbers.h, whose lists are held
// against the sources and, after each entry, against the reads its runs
// reached (RowReadRecorder.h).
//
// Not reached here: the payment gateway and the VXA posting link read no
// table rows (their records and attributes go through the driver sweep and
// their own tests); a remote check-out reads the bill items as the bill
// request does, behind a schema the device declares itself; the account
// side of the post list and of a request's credit limit; PostgreSQL keeps
// each column to its declared type, so the values beyond a column's width
// never reach a handler there.
#include "server/SvrGuestSyncRig.h"
#include "server/SvrLookupRig.h"
#include "server/sweep/RowNumbers.h"
#include "server/sweep/RowReadRecorder.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/ValueTests.h"
#include "server/SvrCommandCheck.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrKeyCoders.h"
#include "server/SvrPostSplit.h"
#include "server/SvrRounding.h"
#include "server/SvrTariffs.h"
#include "server/SvrViewSql.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace qor;
using namespace qor::test;

namespace {

// The entry and the value it runs, on the error stream before each run: a
// sanitizer that halts the program leaves them as the last lines.
void Announce(const char *entry, const QString &column, const QString &value)
{
    std::fprintf(stderr, "row sweep: %s %s = %s\n", entry, qPrintable(column), qPrintable(value));
    std::fflush(stderr);
}

// The entry under way as the lists of RowNumbers.h name it (Suite.Test).
QString EntryName()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(info->test_suite_name()).section(u'/', -1) + u'.'
           + QString::fromLatin1(info->name()).section(u'/', 0, 0);
}

// Runs one handler step; an error it raises is its own answer.
template <typename F> void Tolerant(F &&step)
{
    try {
        step();
    } catch (const RaisedError &) {
    }
}

// The columns of a table or a view as the embedded database declares
// them, and whether each belongs to the primary key.
QList<std::pair<QString, bool>> ColumnsOf(CommDbsClass &comm, const QString &table)
{
    QList<std::pair<QString, bool>> columns;
    if (!comm.Query(QStringLiteral("SELECT name V, pk K FROM pragma_table_info('%1')").arg(table)))
        return columns;
    do {
        columns.append({comm.ReadField(Variant(QStringLiteral("V"))).toString(),
                        comm.ReadField(Variant(QStringLiteral("K"))).integerValue() > 0});
    } while (comm.NextRec());
    return columns;
}

// How an entry fills a table. Every column takes each edge value, all
// together in one run, but for the primary key and the interface's number,
// which stay as they stand so that the row is still found, the columns
// `held` beside them, and those that decide whether the handler finds the
// row (`alone`), each of which takes the values in runs of its own.
struct Fill
{
    QStringList alone = {};
    QStringList held = {};
    // False where the entry sweeps its `alone` columns only.
    bool together = true;
};

struct FillPlan
{
    QStringList together;
    QStringList alone;
};

// The runs of a plan: its columns together at each edge value, then each
// column that decides whether the row is found on its own.
template <typename RunAt> void EachRun(const FillPlan &plan, const QString &table, RunAt &&runAt)
{
    for (const QString &edge : RowEdgeValues())
        if (!plan.together.isEmpty())
            runAt(plan.together, table + QStringLiteral(".*"), edge);
    for (const QString &column : plan.alone)
        for (const QString &edge : RowEdgeValues())
            runAt(QStringList{column}, table + u'.' + column, edge);
}

FillPlan PlanOf(CommDbsClass &comm, const QString &table, const Fill &fill)
{
    FillPlan plan;
    const QString interfaceNumber = table + QStringLiteral("_ICFG_ID");
    for (const auto &[column, key] : ColumnsOf(comm, table)) {
        if (fill.alone.contains(column, Qt::CaseInsensitive))
            plan.alone.append(column);
        else if (fill.together && !key && column.compare(interfaceNumber, Qt::CaseInsensitive) != 0
                 && !fill.held.contains(column, Qt::CaseInsensitive))
            plan.together.append(column);
    }
    EXPECT_EQ(plan.alone.size(), fill.alone.size()) << table.toStdString() << " lacks a column the entry names";
    return plan;
}

// The edge values of the write-back entries: those of every entry, and the
// numbers a write-back misses when it goes through a double or a fixed
// count of decimals (a whole number beyond 2^53, a fraction of seven
// digits).
const QStringList &WriteBackEdgeValues()
{
    static const QStringList values
        = RowEdgeValues() + QStringList{QStringLiteral("9007199254740993"), QStringLiteral("0.1234567")};
    return values;
}

// "A = v, B = v" for the SET of an update.
QString Assignments(const QStringList &columns, const QString &value)
{
    QStringList sets;
    for (const QString &column : columns)
        sets.append(u'"' + column + QStringLiteral("\" = ") + value);
    return sets.join(QStringLiteral(", "));
}

class ServerRowSweep : public GuestSyncTest
{
protected:
    void SetUp() override
    {
        GuestSyncTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        recorder = std::make_unique<RowReadRecorder>();
        devices.onRecord = [this](const QString &xml) {
            const QString action = xml.mid(1, xml.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1) - 1);
            ++seen[action];
            records.push_back(xml);
            if (action == QLatin1String("PostList") && xml.contains(QStringLiteral("<PostListItem"))) {
                ++listed;
                // An item without a bill's sum keeps the balance 0.
                const QString balance = AttrOf(xml, QStringLiteral("BalanceAmount"));
                if (!balance.isEmpty() && balance != QLatin1String("0"))
                    ++balanced;
            }
            if (action == QLatin1String("PostAnswer")
                && AttrOf(xml, QStringLiteral("AnswerStat")) == QLatin1String("OK"))
                ++booked;
        };
    }

    // The reads the entry's runs reached, held against the lists of
    // RowNumbers.h once the entry has run.
    void TearDown() override
    {
        if (recorder && !IsSkipped())
            recorder->check(EntryName());
        recorder.reset();
        GuestSyncTest::TearDown();
    }
    std::unique_ptr<RowReadRecorder> recorder;

    // Whether the sweep reached the handlers that send these records up.
    void expectSent(const QStringList &actions)
    {
        for (const QString &action : actions)
            EXPECT_GT(seen.value(action), 0) << action.toStdString() << " never went to the devices" << reports();
    }

    void switchesRun();

    // The interface's reservation view made anew, the columns named
    // holding the value given.
    void reservationsWith(const QStringList &columns, const QString &value)
    {
        QStringList select;
        for (const auto &[name, standing] : ReservationColumns())
            select.append((columns.contains(name) ? value : standing) + u' ' + name);
        exec(QStringLiteral("DROP VIEW Y6_QOR_RES_1"));
        exec(QStringLiteral("CREATE VIEW Y6_QOR_RES_1 AS SELECT ") + select.join(QStringLiteral(", "))
             + QStringLiteral(" FROM YHOT"));
    }

    // The interface is found when it is active, and its link runs only
    // with a valid exchange and check-in mode: each on its own.
    static Fill IcfgFill()
    {
        return {{QStringLiteral("ICFG_ACTIVE"), QStringLiteral("ICFG_XCED_ID"), QStringLiteral("ICFG_CMD_CHK")}};
    }
    // The link runs only with valid call-accounting and retry settings.
    static Fill IdrvFill() { return {{QStringLiteral("IDRV_CAS"), QStringLiteral("IDRV_WAK_RETNUM")}}; }
    // The room is found by its extension (held), its key, its direction
    // and its destination.
    static Fill RoomFill()
    {
        return {{QStringLiteral("IRMS_ID"), QStringLiteral("IRMS_IO"), QStringLiteral("IRMS_DEST_TYPE"),
                 QStringLiteral("IRMS_DEST_ID")},
                {QStringLiteral("IRMS_EXT_NUM")}};
    }
    // The guest is found by its key, its room, its reservation, its guest
    // number and whether it is checked in.
    static Fill GuestFill()
    {
        return {{QStringLiteral("IGST_ID"), QStringLiteral("IGST_IRMS_ID"), QStringLiteral("IGST_YRES_ID"),
                 QStringLiteral("IGST_XCMS_ID"), QStringLiteral("IGST_CHKIN")}};
    }

    // Post lists that went up with an item, those whose item carried the
    // balance of its bill, postings answered "OK".
    int listed = 0;
    int balanced = 0;
    int booked = 0;

    QHash<QString, int> seen;
    // Every record that went up, in order.
    std::vector<QString> records;
    std::string reports() const { return devices.dump(); }

    // The table's columns at each edge value, as `fill` divides them, in
    // the rows `where` picks; `run` then drives the handler. The table is
    // put back as it stood before each value and after the last.
    void sweep(const char *entry, const QString &table, const QString &where, const Fill &fill,
               const std::function<void()> &run)
    {
        const FillPlan plan = PlanOf(comm, table, fill);
        ASSERT_FALSE(plan.together.isEmpty() && plan.alone.isEmpty()) << table.toStdString() << " has no columns";
        exec(QStringLiteral("DROP TABLE IF EXISTS SWEEP_KEEP"));
        exec(QStringLiteral("CREATE TABLE SWEEP_KEEP AS SELECT * FROM ") + table);
        const auto restore = [&] {
            exec(QStringLiteral("DELETE FROM ") + table);
            exec(QStringLiteral("INSERT INTO %1 SELECT * FROM SWEEP_KEEP").arg(table));
        };
        const auto runAt = [&](const QStringList &columns, const QString &label, const QString &edge) {
            Announce(entry, label, edge);
            SCOPED_TRACE((label + QStringLiteral(" = ") + edge).toStdString());
            runAlone = columns == plan.together ? QString() : columns.first();
            runEdge = edge;
            restore();
            prepare();
            // A row's key takes whole numbers only; a value it refuses is
            // no row to run, and every 64-bit whole number is one.
            qint32 result = 0;
            if (!comm.Send(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, Assignments(columns, edge), where),
                           result)) {
                bool whole = false;
                edge.toLongLong(&whole);
                EXPECT_FALSE(whole) << "the table refused a whole number";
                return;
            }
            recorder->hold({fill.together ? table : table + u'.' + columns.first()});
            run();
            recorder->release();
        };
        EachRun(plan, table, runAt);
        restore();
        prepare();
        exec(QStringLiteral("DROP TABLE SWEEP_KEEP"));
    }

    // The rooms as they stand, kept for the entries that change a room's
    // key beside the rows that refer to it, and put back before each run.
    void keepRooms()
    {
        exec(QStringLiteral("DROP TABLE IF EXISTS SWEEP_ROOMS"));
        exec(QStringLiteral("CREATE TABLE SWEEP_ROOMS AS SELECT * FROM IRMS"));
    }
    void restoreRooms()
    {
        exec(QStringLiteral("DELETE FROM IRMS"));
        exec(QStringLiteral("INSERT INTO IRMS SELECT * FROM SWEEP_ROOMS"));
    }

    // The run under way: the column that takes the value on its own (none
    // when the table's columns take it together), and the value.
    QString runAlone;
    QString runEdge;

    // The value of a number the statement reads (column V), as a number.
    double number(const QString &sql) { return value(sql).toDouble(); }

    // The rows every entry starts from: one pending wake-up call of room
    // 101 and its guest.
    virtual void prepare()
    {
        exec(QStringLiteral("DELETE FROM IWKC"));
        exec(QStringLiteral("DELETE FROM IGST"));
        exec(
            QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID, IGST_YRES_ID, IGST_XCMS_ID, IGST_GN,"
                           " IGST_CHKIN, IGST_SWAP_NUM) VALUES (60, 1, 1, 5001, 77, 'Smith', 1, '0')"));
        // Due at the wake timer's next minute, whatever the clock shows.
        callStart = loop.now().addSecs(callLead);
        callStart = callStart.addMSecs(-callStart.time().msec());
        exec(
            QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY, IWKC_GRP_ID)"
                           " VALUES (1, 1, 1, %1, 0, NULL)")
                .arg(SvrHandlerContext::dateTime(callStart)));
    }
    QDateTime callStart;
    // How far ahead of the clock the call is due.
    qint64 callLead = 30;

    // The device's result "NG" for the stored call at its start.
    void resultForTheCall()
    {
        fromDevice(
            QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" Date=\"%1\" "
                           "Time=\"%2\" AnswerStat=\"NG\"/>")
                .arg(callStart.toString(QStringLiteral("yyMMdd")), callStart.toString(QStringLiteral("HHmmss"))));
    }

    // The link starts anew (the interface's settings are read again) and
    // the wake timer's minute passes.
    void restartAndTick()
    {
        goAlive();
        loop.advance(61000);
    }

    void checkIn(const QString &swap)
    {
        fromWorkstation(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"5001\" "
                                       "DefRef0=\"77\" GuestName=\"Smith\" GuestShareflag=\"Y\" SwapFlag=\"%1\"/>")
                            .arg(swap));
    }

    // One posting by the device, answered once: booked ("OK", every line
    // it adds to YPST to the destination `destination` picks, a condition
    // on YPST_DEST_TYPE and YPST_DEST_ID; a posting whose lines come to
    // nothing may add none), or refused (another answer, no line, and a
    // numbered error). Whether it was booked.
    // `bookable` false: the destination has no whole-number value in 64
    // bits, and the posting is refused.
    bool postedOnce(const QString &attributes, const QString &destination, bool bookable = true)
    {
        const size_t mark = records.size();
        const size_t errors = devices.errors.size();
        const int lines = value(QStringLiteral("SELECT COUNT(*) V FROM YPST")).toInt();
        posting(attributes);
        loop.advance(100);
        QStringList answers;
        for (size_t i = mark; i < records.size(); ++i)
            if (records[i].startsWith(QStringLiteral("<PostAnswer")))
                answers.append(AttrOf(records[i], QStringLiteral("AnswerStat")));
        EXPECT_EQ(answers.size(), 1) << "the posting was answered " << answers.size() << " times\n" << reports();
        const int added = value(QStringLiteral("SELECT COUNT(*) V FROM YPST")).toInt() - lines;
        if (answers.value(0) == QLatin1String("OK")) {
            EXPECT_TRUE(bookable) << "booked to a destination beyond 64 bits: "
                                  << value(QStringLiteral("SELECT GROUP_CONCAT(YPST_DEST_TYPE || '/' || YPST_DEST_ID, "
                                                          "' ') V FROM (SELECT * FROM YPST ORDER BY rowid DESC LIMIT %1)")
                                               .arg(added))
                                         .toStdString();
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM (SELECT * FROM YPST ORDER BY rowid DESC LIMIT %1) "
                                           "WHERE NOT (%2)")
                                .arg(added)
                                .arg(destination)),
                      QStringLiteral("0"))
                << "a line went to another destination than " << destination.toStdString() << ": "
                << value(QStringLiteral("SELECT GROUP_CONCAT(YPST_DEST_TYPE || '/' || YPST_DEST_ID, ' ') V FROM (SELECT "
                                        "* FROM YPST ORDER BY rowid DESC LIMIT %1)")
                             .arg(added))
                       .toStdString();
            return true;
        }
        EXPECT_EQ(added, 0) << "a refused posting booked lines";
        EXPECT_GT(devices.errors.size(), errors) << "the posting was refused without an error\n" << reports();
        return false;
    }

    void posting(const QString &attributes)
    {
        fromDevice(QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" WSNum=\"1\" PostType=\"C\" ")
                   + attributes + QStringLiteral("/>"));
    }

    // A post list of room 101's guests for a resynchronisation (their
    // guest rows count on), then a posting and a posting request by its
    // first item, the request checked against the item's credit limit.
    void postListAndItems()
    {
        const size_t mark = records.size();
        const size_t errors = devices.errors.size();
        fromDevice(QStringLiteral("<PostInquiry xmlns=\"x-schema:PostInquirySchema_I\" WSNum=\"1\" "
                                  "PostInformation=\"101\" RequestType=\"64\" MaximumGuestsNum=\"3\"/>"));
        expectListBalances(mark, errors);
        // The posting by the list's first item: answered once, booked or
        // refused with an error.
        postedOnce(QStringLiteral("PostListItemNum=\"1\" TotalAmount=\"1234\""), QStringLiteral("1 = 1"));
        fromDevice(QStringLiteral("<PostRequest xmlns=\"x-schema:PostRequestSchema_I\" WSNum=\"1\" "
                                  "PostListItemNum=\"1\" TotalAmount=\"1234\"/>"));
        loop.advance(100);
    }

    // The inquiry's answer since the mark: one record, and in a post list
    // each item with DestType 0 and a whole-number GuestNum carrying the
    // sum of its own reservation's bill items as its balance (0 without
    // any), the first item of a reservation alone; an item of another
    // destination type has none. How an item whose GuestNum is no number
    // enters the bill's statement is left open, and so is its balance.
    void expectListBalances(size_t mark, size_t errors)
    {
        int lists = 0;
        static const QRegularExpression item(QStringLiteral("<PostListItem\\b[^>]*>"));
        for (size_t i = mark; i < records.size(); ++i) {
            if (!records[i].startsWith(QStringLiteral("<PostList")))
                continue;
            ++lists;
            QSet<QString> taken;
            for (auto it = item.globalMatch(records[i]); it.hasNext();) {
                const QString xml = it.next().captured(0);
                const QString guest = AttrOf(xml, QStringLiteral("GuestNum"));
                // An item whose schema shows no DestType is one of the
                // reservation view's guests, a reservation.
                QString type = AttrOf(xml, QStringLiteral("DestType"));
                if (type.isEmpty())
                    type = QStringLiteral("0");
                QString balance = AttrOf(xml, QStringLiteral("BalanceAmount"));
                if (balance.isEmpty())
                    balance = QStringLiteral("0");
                bool whole = false;
                guest.toLongLong(&whole);
                if (type != QLatin1String("0") || !whole || taken.contains(guest)) {
                    if (type != QLatin1String("0") && type != QLatin1String("1") && type != QLatin1String("2"))
                        EXPECT_EQ(balance.toDouble(), 0.0) << xml.toStdString();
                    continue;
                }
                taken.insert(guest);
                const double sum = number(
                    QStringLiteral("SELECT IFNULL(SUM(ITEMAMOUNT), 0) V FROM Y6_QOR_GETBILLITEMYRES WHERE RESERVATION_ID = %1")
                        .arg(guest));
                EXPECT_NEAR(balance.toDouble(), sum, std::abs(sum) * 1e-12) << xml.toStdString();
            }
        }
        EXPECT_TRUE(records.size() - mark == 1 || (records.size() == mark && devices.errors.size() > errors))
            << "the inquiry was answered by " << records.size() - mark << " records (" << lists
            << " post lists), and refused with no error\n"
            << reports();
    }

    void deviceRequests()
    {
        fromDevice(
            QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" Date=\"261219\" "
                           "Time=\"060100\" AnswerStat=\"OK\"/>"));
        fromDevice(QStringLiteral("<PostInquiry xmlns=\"x-schema:PostInquirySchema_I\" WSNum=\"1\" "
                                  "PostInformation=\"101\" RequestType=\"64\" MaximumGuestsNum=\"3\"/>"));
        fromDevice(QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" WSNum=\"1\" RoomNum=\"101\" "
                                  "PostType=\"C\" TotalAmount=\"1234\"/>"));
        fromDevice(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" Date=\"261219\" Time=\"060000\" "
                                  "RequestType=\"264\"/>"));
        loop.advance(100);
    }
};

// The wake timer's check of the stored calls, with the retry settings and
// the wake-up mode read at the link start, and the device's results.
TEST_P(ServerRowSweep, WakeupCheckAndResults)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixTi|WakFixRy' WHERE IDRV_ICFG_ID = 1"));
    const auto run = [this] {
        restartAndTick();
        deviceRequests();
        loop.advance(60000);
    };
    sweep("wake-up", QStringLiteral("IDRV"), QStringLiteral("IDRV_ICFG_ID = 1"), IdrvFill(), run);
    sweep("wake-up", QStringLiteral("ICFG"), QStringLiteral("ICFG_ID = 1"), IcfgFill(), run);
    // The call's own numbers, with the largest retry settings beside them;
    // the device's result for the call itself finds it, with "WakFixRy"
    // also when its retry says it is finished. A lead of a minute: wake-up
    // mode 1 would keep the offset the last link start left.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = 2147483647, IDRV_WAK_RETTIME = 2147483647 WHERE "
                        "IDRV_ICFG_ID = 1"));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = -60 WHERE ICFG_ID = 1"));
    goAlive();
    // The device's "NG" for the call at its start lands in the call read,
    // with its retry less 1, and no row is added: with "WakFixTi" and the
    // widest retry window the stored call of room 101 is found whatever
    // its start, result and retry ("WakFixRy"), so it lands there in every
    // run but those where the call's room took the value, where it lands
    // in a row of its own with retry -1 and the stored call stays as it
    // was; with its start alone at a value no window reaches, in one of
    // the two. The retry less 1 is checked where the retry is a whole
    // number; at the smallest retry of its width (32 bits, or 64 beyond
    // them) a finished call stays as it is.
    const auto rows = [this] { return value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")).toInt(); };
    const auto stored = [this] {
        return value(QStringLiteral("SELECT IFNULL(IWKC_RESULT, '-') || '/' || IFNULL(IWKC_RETRY, 'NULL') V FROM IWKC "
                                    "WHERE rowid = (SELECT MIN(rowid) FROM IWKC)"));
    };
    const auto own = [this] {
        return value(QStringLiteral("SELECT IWKC_RESULT || '/' || IWKC_RETRY V FROM IWKC WHERE rowid <> (SELECT "
                                    "MIN(rowid) FROM IWKC)"));
    };
    // The call is found by its key, its room, its start and its state.
    sweep("wake-up", QStringLiteral("IWKC"), QStringLiteral("IWKC_ID = 1"),
          {{QStringLiteral("IWKC_ID"), QStringLiteral("IWKC_IRMS_ID"), QStringLiteral("IWKC_START"),
            QStringLiteral("IWKC_RESULT"), QStringLiteral("IWKC_RETRY")}},
          [&] {
              loop.advance(60000);
              ASSERT_EQ(rows(), 1) << "the wake timer added a row";
              bool whole = false;
              const qint64 r = value(QStringLiteral("SELECT IWKC_RETRY V FROM IWKC")).toLongLong(&whole);
              const QString before = stored();
              resultForTheCall();
              const bool inOwn = rows() == 2 && own() == QLatin1String("NG/-1") && stored() == before;
              const bool inCall = rows() == 1 && stored().startsWith(QStringLiteral("NG/"));
              if (runAlone == QLatin1String("IWKC_IRMS_ID")) {
                  EXPECT_TRUE(inOwn) << "the result for another room's call: " << stored().toStdString() << "\n"
                                     << reports();
              } else if (runAlone == QLatin1String("IWKC_START")) {
                  EXPECT_TRUE(inOwn || inCall) << stored().toStdString() << "\n" << reports();
              } else {
                  EXPECT_TRUE(inCall) << "the result missed the call read: " << stored().toStdString() << "\n"
                                      << reports();
              }
              const bool smallest = r == std::numeric_limits<qint32>::min() || r == std::numeric_limits<qint64>::min();
              if (inCall && whole)
                  EXPECT_EQ(stored(), QStringLiteral("NG/") + QString::number(smallest ? r : r - 1));
              deviceRequests();
          });
    // The room's numbers at an edge (its wake-up right among them, which
    // decides whether the device may set a call): the rules fix no outcome
    // for them here beyond the call's own, so each run is checked for the
    // result recorded once at most, in the room's call or in a row of its
    // own, never in two rows.
    sweep("wake-up", QStringLiteral("IRMS"), QStringLiteral("IRMS_EXT_NUM = '101'"), RoomFill(), [&] {
        loop.advance(60000);
        resultForTheCall();
        EXPECT_LE(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_RESULT = 'NG'")).toInt(), 1) << reports();
        EXPECT_LE(rows(), 2) << reports();
    });
    expectSent({QStringLiteral("WakeupSet")});
}

// The room's key, changed in the room, its guest and its call alike.
QStringList RoomKeyTargets()
{
    return {QStringLiteral("IRMS.IRMS_ID"), QStringLiteral("IWKC.IWKC_IRMS_ID"), QStringLiteral("IGST.IGST_IRMS_ID")};
}

// The wake-up call's write-back at each edge value of its stored numbers,
// with one attempt and no retry (retry count 0, interval 600 s): a due call
// without result is sent once at the first tick and its own row becomes
// "SV" with its retry 0; the second tick, inside its window, sends and
// writes nothing; the device's "NG" for it then lands in that row with
// retry -1, and no row is added. Filled this way: the numbers the check
// carries and writes by (the group, the language, the texts and dates),
// all together; the call's key alone; the room's key in the room, the
// guest and the call alike. A call that already holds a device's answer
// at its edge value is not sent again while retry 0 waits for its window.
TEST_P(ServerRowSweep, WakeupWriteBack)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = 0, IDRV_WAK_RETTIME = 600, IDRV_FEATURES = NULL WHERE "
                        "IDRV_ICFG_ID = 1"));
    goAlive();
    callLead = -1;
    const auto wakeups = [this] { return seen.value(QStringLiteral("WakeupSet")); };
    const auto calls = [this] { return value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")).toInt(); };
    const auto state = [this] {
        return value(
            QStringLiteral("SELECT IFNULL(IWKC_RESULT, '') || '/' || IFNULL(IWKC_RETRY, 'NULL') V FROM IWKC"));
    };
    // `answered`: the call's result already holds the edge value.
    const auto check = [&](const QString &label, bool answered) {
        SCOPED_TRACE(label.toStdString());
        const QString before = state();
        int sent = wakeups();
        loop.advance(60000);
        EXPECT_EQ(wakeups() - sent, answered ? 0 : 1) << "first tick\n" << reports();
        EXPECT_EQ(calls(), 1) << "a row was added by the check";
        EXPECT_EQ(state(), answered ? before : QStringLiteral("SV/0")) << "the row read is not the row written";
        sent = wakeups();
        loop.advance(60000);
        EXPECT_EQ(wakeups(), sent) << "the call went again inside its window\n" << reports();
        resultForTheCall();
        EXPECT_EQ(calls(), 1) << "the device's result for the call took a row of its own";
        EXPECT_EQ(state(), QStringLiteral("NG/-1")) << "the device's result missed the call";
    };
    const FillPlan plan
        = PlanOf(comm, QStringLiteral("IWKC"), {{QStringLiteral("IWKC_ID"), QStringLiteral("IWKC_IRMS_ID"),
                                                 QStringLiteral("IWKC_START"), QStringLiteral("IWKC_RESULT"),
                                                 QStringLiteral("IWKC_RETRY")}});
    keepRooms();
    for (const QString &edge : WriteBackEdgeValues()) {
        bool whole = false;
        edge.toLongLong(&whole);
        const auto run = [&](const QString &label, const QStringList &sets, bool answered) {
            Announce("wake-up write-back", label, edge);
            restoreRooms();
            prepare();
            for (const QString &sql : sets)
                exec(sql);
            recorder->hold(label == QLatin1String("IRMS.IRMS_ID") ? RoomKeyTargets() : QStringList{QStringLiteral("IWKC")});
            check(label + QStringLiteral(" = ") + edge, answered);
            recorder->release();
        };
        run(QStringLiteral("IWKC.*"), {QStringLiteral("UPDATE IWKC SET ") + Assignments(plan.together, edge)}, false);
        run(QStringLiteral("IWKC.IWKC_RESULT"), {QStringLiteral("UPDATE IWKC SET IWKC_RESULT = ") + edge}, true);
        // The keys take whole numbers only.
        if (!whole)
            continue;
        run(QStringLiteral("IWKC.IWKC_ID"), {QStringLiteral("UPDATE IWKC SET IWKC_ID = ") + edge}, false);
        run(QStringLiteral("IRMS.IRMS_ID"),
            {QStringLiteral("UPDATE IRMS SET IRMS_ID = %1 WHERE IRMS_ID = 1").arg(edge),
             QStringLiteral("UPDATE IWKC SET IWKC_IRMS_ID = ") + edge,
             QStringLiteral("UPDATE IGST SET IGST_IRMS_ID = ") + edge},
            false);
    }
    restoreRooms();
    callLead = 30;
}

// Check-in, room move and check-out of a guest who does not share, with
// the room's key at each whole edge value in the room, its guest and its
// call alike: the check-in leaves the one row of the guest, checked in, in
// that room; the move takes the guest's row and the call without result to
// room 103 beside it; the check-out marks the row checked out there. Each record goes
// to the devices once.
TEST_P(ServerRowSweep, GuestChangesOnTheRoomKey)
{
    goAlive();
    keepRooms();
    const auto sent = [this](const char *action) { return seen.value(QLatin1String(action)); };
    const auto guests = [this](const QString &room, int in) {
        return value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_ICFG_ID = 1 AND IGST_YRES_ID = 5001 AND "
                                    "IGST_CHKIN = %1 AND IGST_IRMS_ID IN (SELECT IRMS_ID FROM IRMS WHERE "
                                    "IRMS_ICFG_ID = 1 AND IRMS_EXT_NUM = '%2')")
                         .arg(in)
                         .arg(room))
            .toInt();
    };
    const auto inRoom = [this](const QString &room) {
        return value(QStringLiteral("SELECT COUNT(*) V FROM IGST WHERE IGST_IRMS_ID IN (SELECT IRMS_ID FROM IRMS "
                                    "WHERE IRMS_ICFG_ID = 1 AND IRMS_EXT_NUM = '%1')")
                         .arg(room))
            .toInt();
    };
    for (const QString &edge : WriteBackEdgeValues()) {
        bool whole = false;
        edge.toLongLong(&whole);
        if (!whole)
            continue;
        Announce("guest room key", QStringLiteral("IRMS.IRMS_ID"), edge);
        SCOPED_TRACE(("IRMS.IRMS_ID = " + edge).toStdString());
        restoreRooms();
        prepare();
        exec(QStringLiteral("UPDATE IRMS SET IRMS_ID = %1 WHERE IRMS_ID = 1").arg(edge));
        exec(QStringLiteral("UPDATE IWKC SET IWKC_IRMS_ID = ") + edge);
        exec(QStringLiteral("UPDATE IGST SET IGST_IRMS_ID = ") + edge);
        recorder->hold(RoomKeyTargets());
        const int in = sent("GuestIn"), change = sent("GuestdataChange"), out = sent("GuestOut");
        fromWorkstation(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"5001\" "
                                       "DefRef0=\"77\" GuestName=\"Smith\" GuestShareflag=\"N\" SwapFlag=\"N\"/>"));
        EXPECT_EQ(sent("GuestIn"), in + 1) << reports();
        EXPECT_EQ(guests(QStringLiteral("101"), 1), 1) << "the guest's row is not in its room";
        EXPECT_EQ(inRoom(QStringLiteral("101")), 1) << "the room keeps a row of the guest before";
        fromWorkstation(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"103\" "
                                       "RoomOldNum=\"101\" GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"Smith\" "
                                       "GuestShareflag=\"N\"/>"));
        EXPECT_EQ(sent("GuestdataChange"), change + 1) << reports();
        EXPECT_EQ(guests(QStringLiteral("103"), 1), 1) << "the guest's row did not move";
        EXPECT_EQ(inRoom(QStringLiteral("101")), 0) << "the old room keeps the guest's row";
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC, IGST WHERE IGST_YRES_ID = 5001 AND IWKC_IRMS_ID = "
                                       "IGST_IRMS_ID AND IGST_IRMS_ID IN (SELECT IRMS_ID FROM IRMS WHERE "
                                       "IRMS_EXT_NUM = '103')")),
                  QStringLiteral("1"))
            << "the call did not follow the guest";
        fromWorkstation(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"103\" GuestNum=\"5001\" "
                                       "GuestShareflag=\"N\"/>"));
        EXPECT_EQ(sent("GuestOut"), out + 1) << reports();
        EXPECT_EQ(guests(QStringLiteral("103"), 0), 1) << "the guest's row was not checked out";
        recorder->release();
    }
    restoreRooms();
}

// Check-in (with SwapFlag "Y"), room move and check-out with the guest
// table's and the room table's numbers at their edges. Per run each of
// the three records goes to the devices once, or is refused with a
// numbered error, never twice; a check-in into room 101 while its
// direction is neither 0 nor 2 (only those rooms are taken) goes to no
// device. The check-in's row counts on from the counter of the guest's row
// in the room (the row of its profile 77) plus 1, or 1 when there is no
// such row or it holds no counter; the counter is taken by its whole part
// toward zero and stops at 2147483647 (docs/design.md).
TEST_P(ServerRowSweep, GuestChanges)
{
    goAlive();
    const auto run = [this] {
        const QString rooms = QStringLiteral("SELECT IRMS_ID FROM IRMS WHERE IRMS_ICFG_ID = 1 AND IRMS_EXT_NUM = '101' "
                                             "AND IRMS_IO IN (0, 2)");
        const QString previous
            = value(QStringLiteral("SELECT IFNULL(MIN(IGST_SWAP_NUM), '') V FROM IGST WHERE IGST_ICFG_ID = 1 AND "
                                   "IGST_XCMS_ID = 77 AND IGST_IRMS_ID IN (%1)")
                        .arg(rooms));
        exec(QStringLiteral("DROP TABLE IF EXISTS SWEEP_GUESTS"));
        exec(QStringLiteral("CREATE TABLE SWEEP_GUESTS AS SELECT IGST_ID FROM IGST"));
        const auto once = [this](const char *action, const std::function<void()> &send, bool goes = true) {
            const int before = seen.value(QLatin1String(action));
            const size_t errors = devices.errors.size();
            send();
            const int went = seen.value(QLatin1String(action)) - before;
            if (goes)
                EXPECT_TRUE(went == 1 || (went == 0 && devices.errors.size() > errors))
                    << action << " went " << went << " times\n" << reports();
            else
                EXPECT_EQ(went, 0) << action << " went to the devices for a room not towards them";
            return went == 1;
        };
        const bool taken = runAlone != QLatin1String("IRMS_IO") || runEdge == QLatin1String("0");
        const bool in = once("GuestIn", [this] { checkIn(QStringLiteral("Y")); }, taken);
        const double counter = previous.isEmpty() ? 0 : std::trunc(previous.toDouble());
        const qint64 held = qint64(std::clamp(counter, -2147483648.0, 2147483647.0));
        if (in)
            EXPECT_EQ(value(QStringLiteral("SELECT IGST_SWAP_NUM V FROM IGST t WHERE NOT EXISTS (SELECT 1 FROM "
                                           "SWEEP_GUESTS b WHERE b.IGST_ID IS t.IGST_ID)")),
                      QString::number(std::min<qint64>(held + 1, 2147483647)))
                << "the counter before was " << previous.toStdString() << "\n" << reports();
        once("GuestdataChange", [this] {
            fromWorkstation(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"103\" "
                                           "RoomOldNum=\"101\" GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"Smith\" "
                                           "GuestShareflag=\"Y\"/>"));
        });
        once("GuestOut", [this] {
            fromWorkstation(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"103\" "
                                           "GuestNum=\"5001\" GuestShareflag=\"Y\"/>"));
        });
        exec(QStringLiteral("DROP TABLE SWEEP_GUESTS"));
    };
    sweep("guest", QStringLiteral("IGST"), QStringLiteral("IGST_ID = 60"), GuestFill(), run);
    sweep("guest", QStringLiteral("IRMS"), QStringLiteral("IRMS_ID = 1"), RoomFill(), run);
    expectSent({QStringLiteral("GuestIn"), QStringLiteral("GuestdataChange"), QStringLiteral("GuestOut")});
}

// The device's requests (post inquiry, postings, resync and the wake-up
// results) on the guest table's numbers, with the guest of room 101 in the
// PMS's reservations. Per run: the post list goes up once, and the swap
// counter of each row of the interface that an item names (its GuestNum,
// its GuestName as the row name's beginning, and its formatted name and
// profile where the published check-in schema has them) rises by 1, every
// other row's stays; the posting is answered once, booked or refused with an
// error; the resynchronisation goes out between one DataresyncStart and
// one DataresyncEnd. Of a counter that is no whole number of 64 bits, or
// whose next has no place in them, the rule fixes only that it "rises by
// 1": such a row is checked for nothing more.
TEST_P(ServerRowSweep, DeviceRequestsOnTheGuestTable)
{
    goAliveWithReservations();
    const auto counters = [this] {
        QHash<QString, QString> of;
        if (comm.Query(QStringLiteral("SELECT IFNULL(IGST_ID, 'NULL') || '#' || rowid K, IFNULL(IGST_SWAP_NUM, '') V "
                                      "FROM IGST")))
            do
                of.insert(comm.ReadField(Variant(QStringLiteral("K"))).toString(),
                          comm.ReadField(Variant(QStringLiteral("V"))).toString());
            while (comm.NextRec());
        return of;
    };
    sweep("requests", QStringLiteral("IGST"), QStringLiteral("IGST_ID = 60"), GuestFill(), [&] {
        fromDevice(
            QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" Date=\"261219\" "
                           "Time=\"060100\" AnswerStat=\"OK\"/>"));
        const QHash<QString, QString> before = counters();
        // The rows the items will name, by the reservation view's guest.
        const size_t mark = records.size();
        fromDevice(QStringLiteral("<PostInquiry xmlns=\"x-schema:PostInquirySchema_I\" WSNum=\"1\" "
                                  "PostInformation=\"101\" RequestType=\"64\" MaximumGuestsNum=\"3\"/>"));
        loop.advance(100);
        QStringList conditions;
        QString listXml;
        int lists = 0;
        static const QRegularExpression item(QStringLiteral("<PostListItem\\b[^>]*>"));
        for (size_t i = mark; i < records.size(); ++i) {
            if (!records[i].startsWith(QStringLiteral("<PostList")))
                continue;
            ++lists;
            for (auto it = item.globalMatch(records[i]); it.hasNext();) {
                const QString xml = it.next().captured(0);
                // The item's condition: its reservation, its name as the
                // row name's beginning, and its formatted name and profile
                // where the published check-in schema carries them.
                const auto published = [this](const char *attribute) {
                    return driver.XmlIn()
                           && SchemaHasAttr(*driver.XmlIn(), QStringLiteral("GuestInSchema_O"),
                                            QLatin1String(attribute));
                };
                QString condition = QStringLiteral("IGST_YRES_ID = '%1'").arg(AttrOf(xml, QStringLiteral("GuestNum")));
                const QString name = AttrOf(xml, QStringLiteral("GuestName"));
                if (!name.isEmpty())
                    condition += QStringLiteral(" AND IGST_GN LIKE '%1%'").arg(name);
                const QString formatted = AttrOf(xml, QStringLiteral("GuestFormattedname"));
                if (published("GuestFormattedname") && !formatted.isEmpty())
                    condition += QStringLiteral(" AND IGST_GN_FRM LIKE '%1%'").arg(formatted);
                const QString profile = AttrOf(xml, QStringLiteral("DefRef0"));
                if (published("DefRef0") && !profile.isEmpty())
                    condition += QStringLiteral(" AND IGST_XCMS_ID = '%1'").arg(profile);
                conditions.append(u'(' + condition + u')');
                listXml += xml;
            }
        }
        EXPECT_EQ(lists, 1) << reports();
        QSet<QString> named;
        if (!conditions.isEmpty()
            && comm.Query(QStringLiteral("SELECT IFNULL(IGST_ID, 'NULL') || '#' || rowid K FROM IGST WHERE "
                                         "IGST_ICFG_ID = 1 AND (%1)")
                              .arg(conditions.join(QStringLiteral(" OR ")))))
            do
                named.insert(comm.ReadField(Variant(QStringLiteral("K"))).toString());
            while (comm.NextRec());
        named.remove(QString());
        const QHash<QString, QString> after = counters();
        for (auto it = before.begin(); it != before.end(); ++it) {
            SCOPED_TRACE(("row " + it.key() + ", counter " + it.value()).toStdString());
            bool whole = it.value().isEmpty();
            const qint64 counter = whole ? 0 : it.value().toLongLong(&whole);
            if (!named.contains(it.key()))
                EXPECT_EQ(after.value(it.key()), it.value()) << "a row no item names changed its counter";
            else if (whole && counter < std::numeric_limits<qint64>::max())
                EXPECT_EQ(after.value(it.key()), QString::number(counter + 1)) << listXml.toStdString() << reports();
        }
        postedOnce(QStringLiteral("RoomNum=\"101\" TotalAmount=\"1234\""), QStringLiteral("YPST_DEST_TYPE = 0"));
        const int starts = seen.value(QStringLiteral("DataresyncStart"));
        const int ends = seen.value(QStringLiteral("DataresyncEnd"));
        fromDevice(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" Date=\"261219\" Time=\"060000\" "
                                  "RequestType=\"264\"/>"));
        loop.advance(100);
        EXPECT_EQ(seen.value(QStringLiteral("DataresyncStart")), starts + 1) << reports();
        EXPECT_EQ(seen.value(QStringLiteral("DataresyncEnd")), ends + 1) << reports();
    });
    expectSent({QStringLiteral("DataresyncStart"), QStringLiteral("GuestIn"), QStringLiteral("PostAnswer")});
    EXPECT_GT(listed, 0) << "no post list went up with an item\n" << reports();
}

// The records of one resynchronisation that went to the devices: by
// action, the room numbers they name.
struct ResyncSent
{
    QHash<QString, QStringList> rooms;
    std::vector<QString> guestIns;
    // The errors the run reported.
    size_t errors = 0;
    int of(const char *action, const char *room) const
    {
        return int(rooms.value(QLatin1String(action)).count(QLatin1String(room)));
    }
};

// The resynchronisation's query, its rows and the room rights on the
// reservation view's, the room table's and the guest table's numbers. Each
// run asks for check-ins and check-outs (the guest table's form as well
// for its own sweep) and goes out between one DataresyncStart and one
// DataresyncEnd; room 101 is checked in once with its reservation in house
// and its primary guest (or its check-in is refused with an error where
// its schema or the guest table holds no such number), and goes out as
// empty once with any other status
// (none of the edge values is the in-house 1) or without its primary
// guest. The room's rights at an edge value are none of the rights codes
// 0, 1, 2 and 5 and set nothing, but 0, which leaves them empty too.
TEST_P(ServerRowSweep, Resynchronisation)
{
    goAliveWithReservations();
    int runs = 0;
    const auto resync = [&](int requestType) {
        const size_t mark = records.size();
        const size_t errors = devices.errors.size();
        fromDevice(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" Date=\"261219\" "
                                  "Time=\"060000\" RequestType=\"%1\"/>")
                       .arg(requestType));
        loop.advance(100);
        ResyncSent sent;
        sent.errors = devices.errors.size() - errors;
        for (size_t i = mark; i < records.size(); ++i) {
            const QString &xml = records[i];
            const QString action = xml.mid(1, xml.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1) - 1);
            sent.rooms[action].append(AttrOf(xml, QStringLiteral("RoomNum")));
            if (action == QLatin1String("GuestIn") && AttrOf(xml, QStringLiteral("RoomNum")) == QLatin1String("101"))
                sent.guestIns.push_back(xml);
        }
        EXPECT_EQ(sent.rooms.value(QStringLiteral("DataresyncStart")).size(), 1) << reports();
        EXPECT_EQ(sent.rooms.value(QStringLiteral("DataresyncEnd")).size(), 1) << reports();
        ++runs;
        return sent;
    };
    // In house (status 1 and primary guest): checked in once, or the
    // check-in refused with an error (a number its schema or the guest
    // table does not hold); never out. Otherwise out once.
    const auto inHouse = [this](const ResyncSent &sent, bool in) {
        if (in && sent.of("GuestIn", "101") == 0)
            EXPECT_GT(sent.errors, 0) << "the check-in went neither out nor was refused\n" << reports();
        else
            EXPECT_EQ(sent.of("GuestIn", "101"), in ? 1 : 0) << reports();
        EXPECT_EQ(sent.of("GuestOut", "101"), in ? 0 : 1) << reports();
    };
    // The reservation view's numbers: together but for the room number
    // the rows are joined by and the status and the primary guest that
    // pick them, each of which on its own.
    QStringList together;
    for (const auto &[name, standing] : ReservationColumns())
        if (name != QLatin1String("ROOMNUMBER") && name != QLatin1String("GUESTRESSTATUS")
            && name != QLatin1String("PRIMARY_GUEST"))
            together.append(name);
    for (const QStringList &columns :
         {together, QStringList{QStringLiteral("GUESTRESSTATUS")}, QStringList{QStringLiteral("PRIMARY_GUEST")}}) {
        for (const QString &edge : RowEdgeValues()) {
            const QString label
                = QStringLiteral("Y6_QOR_RES_1.") + (columns.size() > 1 ? QStringLiteral("*") : columns.first());
            Announce("resync", label, edge);
            SCOPED_TRACE((label + QStringLiteral(" = ") + edge).toStdString());
            prepare();
            reservationsWith(columns, edge);
            recorder->hold({QStringLiteral("Y6_QOR_RES_1")});
            inHouse(resync(8 + 256), columns == together);
            recorder->release();
        }
    }
    replaceReservations();
    // The room's numbers, its extension's type among those that pick it.
    Fill rooms = RoomFill();
    rooms.alone.append(QStringLiteral("IRMS_EXT_TYPE"));
    sweep("resync", QStringLiteral("IRMS"), QStringLiteral("IRMS_ID = 1"), rooms, [&] {
        const ResyncSent sent = resync(8 + 256);
        if (!runAlone.isEmpty())
            return;
        inHouse(sent, true);
        for (const QString &xml : sent.guestIns)
            for (const char *right : {"ClassofService", "MinibarRights", "VideoRight", "Tvright", "DoNotdisturb"})
                EXPECT_EQ(AttrOf(xml, QLatin1String(right)), QString()) << right << " " << xml.toStdString();
    });
    // The guest table's numbers, read in its own form: together, and on
    // their own those that find the guest's row, its check-in among them.
    sweep("resync", QStringLiteral("IGST"), QStringLiteral("IGST_ID = 60"), GuestFill(), [&] {
        const ResyncSent sent = resync(128 + 8 + 256);
        if (runAlone.isEmpty())
            inHouse(sent, true);
        else if (runAlone == QLatin1String("IGST_CHKIN"))
            inHouse(sent, false);
    });
    EXPECT_GT(runs, 0);
}

// The source of the room rights at LinkAlive: the active interface whose
// rooms with a free right (5) have the highest sum of the four rights'
// maxima, counted where they have a value, and a score above 0. Interface
// 2 scores 6 (5 and 1) beside room 101 of interface 1, whose free class of
// service stands and whose four rights take the edge value together: the
// rights come from interface 1 where four times the value is above 6, from
// interface 2 otherwise. Run as the link start runs it, and with the
// interface's own row at its edges beside.
TEST_P(ServerRowSweep, RoomRightsSource)
{
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_ACTIVE) VALUES (2, 1)"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE, "
                        "IRMS_AL_COS, IRMS_AL_MR, IRMS_AL_ML) VALUES (50, 2, '801', 0, 101, 0, 5, 5, 1)"));
    exec(QStringLiteral("UPDATE IRMS SET IRMS_AL_COS = 5, IRMS_AL_ML = 5, IRMS_AL_MR = 5, IRMS_AL_TV = 5, "
                        "IRMS_AL_VR = 5 WHERE IRMS_ID = 1"));
    const auto source = [this] {
        return SvrCommandCheck::GetRoomRightSource(comm, 1, driver.xmlBusiIn());
    };
    const auto atLinkAlive = [this] {
        goAlive();
        return driver.lookupContext().rightsIcfgId;
    };
    goAlive();
    driver.xmlBusiIn().AddSchemaCache(QStringLiteral(
        "<Schema name=\"PostListSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\"><ElementType name=\"PostList\" "
        "model=\"closed\"><AttributeType name=\"Tvright\"/><attribute type=\"Tvright\"/></ElementType></Schema>"));
    ASSERT_EQ(source(), 1);
    Fill rights = RoomFill();
    rights.held.append(QStringLiteral("IRMS_AL_COS"));
    sweep("room rights", QStringLiteral("IRMS"), QStringLiteral("IRMS_ID = 1"), rights, [&] {
        if (!runAlone.isEmpty()) {
            Tolerant([&] { source(); });
            return;
        }
        const double maximum
            = runEdge.startsWith(u'\'') ? QString(runEdge).remove(u'\'').toDouble() : runEdge.toDouble();
        const qint32 expected = 4 * maximum > 6 ? 1 : 2;
        EXPECT_EQ(source(), expected);
        EXPECT_EQ(atLinkAlive(), expected) << reports();
    });
    // The interface's row at its edges, its rooms' rights as they stand.
    sweep("room rights", QStringLiteral("ICFG"), QStringLiteral("ICFG_ID = 1"), IcfgFill(), [&] {
        if (runAlone.isEmpty())
            EXPECT_EQ(source(), 1);
        else
            Tolerant([&] { source(); });
    });
}

// The post list's items: each number of the reservation view the list is
// read from, and the bill items behind each item's balance and the rest of
// its credit limit, then postings by the item.
TEST_P(ServerRowSweep, PostListItems)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_CREDLMT = 1 WHERE IDRV_ICFG_ID = 1"));
    goAliveWithReservations();
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ROOMNUMBER, ITEMAMOUNT, POS_CHECKNR)"
                        " VALUES (5001, '101', 12.5, 'sweep')"));
    // The view's columns as the interface's view gives them: all at each
    // edge but the room number the search asks by, and on its own the
    // status, by which the search picks the guests in house.
    QStringList together;
    for (const auto &[name, standing] : ReservationColumns())
        if (name != QLatin1String("ROOMNUMBER") && name != QLatin1String("GUESTRESSTATUS"))
            together.append(name);
    const int before = listed;
    for (const QStringList &columns : {together, QStringList{QStringLiteral("GUESTRESSTATUS")}}) {
        for (const QString &edge : RowEdgeValues()) {
            const QString label
                = QStringLiteral("Y6_QOR_RES_1.") + (columns.size() > 1 ? QStringLiteral("*") : columns.first());
            Announce("post list", label, edge);
            SCOPED_TRACE((label + QStringLiteral(" = ") + edge).toStdString());
            prepare();
            reservationsWith(columns, edge);
            recorder->hold({QStringLiteral("Y6_QOR_RES_1")});
            postListAndItems();
            recorder->release();
        }
        if (columns == together) {
            EXPECT_GT(listed, before) << "no post list went up with an item\n" << reports();
        }
    }
    replaceReservations();
    // The bill's items: the sum of their amounts is the item's balance.
    const int balancedBefore = balanced;
    sweep("post list", QStringLiteral("Y6_QOR_GETBILLITEMYRES"), QStringLiteral("POS_CHECKNR = 'sweep'"),
          {{QStringLiteral("RESERVATION_ID"), QStringLiteral("ROOMNUMBER")}, {QStringLiteral("POS_CHECKNR")}},
          [this] { postListAndItems(); });
    EXPECT_GT(balanced, balancedBefore) << "no post list item carried its bill's balance\n" << reports();
    expectSent({QStringLiteral("PostList"), QStringLiteral("PostAnswer")});
    EXPECT_GT(booked, 0) << "no posting by an item was booked\n" << reports();
}

// The tables a posting reads beside the guest's: the department codes
// (IDCO) whose factor multiplies its lines and items, and the accounts
// (IACC) a payment method books to.
TEST_P(ServerRowSweep, PostingTables)
{
    // Lines split by their items; accounts by payment method, and none
    // that books to accounts receivable (a posting without a payment
    // method would then be refused).
    exec(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'I', IDRV_ACCT_TYPE = 1 WHERE IDRV_ICFG_ID = 1"));
    exec(QStringLiteral("DELETE FROM IACC"));
    exec(QStringLiteral("INSERT INTO IACC (IACC_ID, IACC_ICFG_ID, IACC_DEST_TYPE, IACC_DEST_ID, IACC_PAY_METH)"
                        " VALUES (2, 1, 1, 10, 'HA')"));
    exec(QStringLiteral("DELETE FROM IDCO"));
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_PSAC_ID, IDCO_MULTI)"
                        " VALUES (1, 1, 100, 5, 1.5)"));
    goAliveWithReservations();
    // Each run's postings, each booked to the room's own destination or
    // to the account its payment method names, or refused with an error;
    // the inquiry by the payment method answered once.
    const auto run = [this] {
        postedOnce(QStringLiteral("RoomNum=\"101\" TotalAmount=\"1234\" Subtotal1=\"1000\" Subtotal2=\"334\" "
                                  "Discount1=\"100\""),
                   QStringLiteral("YPST_DEST_TYPE = 0 AND YPST_DEST_ID = (SELECT IRMS_DEST_ID FROM IRMS WHERE IRMS_ICFG_ID = 1 AND IRMS_EXT_NUM = '101')"));
        // The account's destination id as the row holds it: a whole number
        // of 64 bits is booked to as it stands, never another; one beyond
        // them is refused; of a fraction the rule's "whole-number value"
        // is a rounding it does not name, and any destination is taken.
        const QString kind = value(QStringLiteral("SELECT typeof(IACC_DEST_ID) V FROM IACC WHERE IACC_ID = 2"));
        // A number the database holds as a double is beyond 64 bits from
        // 2^63 up and below -2^63 (which itself is the smallest integer).
        const bool beyond
            = value(QStringLiteral("SELECT CAST(IACC_DEST_ID AS REAL) >= 9223372036854775808.0 OR "
                                   "CAST(IACC_DEST_ID AS REAL) < -9223372036854775808.0 V FROM IACC WHERE IACC_ID = 2"))
              == QLatin1String("1");
        postedOnce(QStringLiteral("PaymentMethod=\"HA\" TotalAmount=\"1234\""),
                   kind == QLatin1String("integer")
                       ? QStringLiteral("YPST_DEST_ID = (SELECT IACC_DEST_ID FROM IACC WHERE IACC_ID = 2)")
                       : QStringLiteral("1 = 1"),
                   kind == QLatin1String("integer") || !beyond);
        const size_t mark = records.size();
        fromDevice(QStringLiteral("<PostInquiry xmlns=\"x-schema:PostInquirySchema_I\" WSNum=\"1\" "
                                  "PaymentMethod=\"HA\" RequestType=\"1\"/>"));
        loop.advance(100);
        EXPECT_EQ(records.size() - mark, 1u) << "the inquiry was not answered once\n" << reports();
    };
    // Lines booked to the room under the department code's own posting
    // account: the code's row was chosen, and its factor applied.
    const auto ledger = [this] {
        return value(QStringLiteral("SELECT COUNT(*) V FROM YPST WHERE YPST_DEST_TYPE = 0 AND YPST_PSAC_ID = 5"))
            .toInt();
    };
    const auto toAccount
        = [this] { return value(QStringLiteral("SELECT COUNT(*) V FROM YPST WHERE YPST_DEST_TYPE = 1")).toInt(); };
    const int roomLines = ledger();
    // A code is chosen by its kind of line and its posting's attributes;
    // its posting account, on its own, shows that it was.
    QStringList selectors;
    for (const char *column :
         {"IDCO_POST_TYPE", "IDCO_SUB_TTL", "IDCO_EXT_TYPE", "IDCO_SAL_OUTL", "IDCO_SERV_TIME", "IDCO_DIAL_NUM",
          "IDCO_ROUTE", "IDCO_CALL_TYPE", "IDCO_USER_ID", "IDCO_WS_NUM", "IDCO_VIP", "IDCO_PSAC_ID"})
        selectors.append(QLatin1String(column));
    sweep("postings", QStringLiteral("IDCO"), QStringLiteral("IDCO_ID = 1"), {selectors}, run);
    EXPECT_GT(ledger(), roomLines) << "no posting to the room was booked\n" << reports();
    const int accountLines = toAccount();
    sweep("postings", QStringLiteral("IACC"), QStringLiteral("IACC_ID = 2"),
          {{QStringLiteral("IACC_PAY_METH"), QStringLiteral("IACC_DEST_TYPE")}}, run);
    EXPECT_GT(toAccount(), accountLines) << "no posting to the account was booked\n" << reports();
}

// The id counters of ISEQ, through a check-in (its guest row) and a
// posting (its ledger line): a counter moves on with each id it gives, and
// one at its end gives none, so it never turns back to ids given before.
TEST_P(ServerRowSweep, IdCounters)
{
    goAliveWithReservations();
    exec(QStringLiteral("DELETE FROM ISEQ WHERE ISEQ_TABLE IN ('IGST', 'YPST')"));
    exec(QStringLiteral("INSERT INTO ISEQ (ISEQ_TABLE, ISEQ_NEXT) VALUES ('IGST', 100)"));
    exec(QStringLiteral("INSERT INTO ISEQ (ISEQ_TABLE, ISEQ_NEXT) VALUES ('YPST', 100)"));
    const QStringList tables = {QStringLiteral("IGST"), QStringLiteral("YPST")};
    QHash<QString, int> moved;
    sweep("ids", QStringLiteral("ISEQ"), QStringLiteral("ISEQ_TABLE IN ('IGST', 'YPST')"), {}, [&] {
        QHash<QString, double> before;
        for (const QString &table : tables)
            before[table] = number(QStringLiteral("SELECT ISEQ_NEXT V FROM ISEQ WHERE ISEQ_TABLE = '%1'").arg(table));
        checkIn(QStringLiteral("N"));
        posting(QStringLiteral("RoomNum=\"101\" TotalAmount=\"1234\""));
        loop.advance(100);
        for (const QString &table : tables) {
            const double after
                = number(QStringLiteral("SELECT ISEQ_NEXT V FROM ISEQ WHERE ISEQ_TABLE = '%1'").arg(table));
            EXPECT_GE(after, before[table]) << table.toStdString() << "'s counter went back\n" << reports();
            if (after > before[table])
                ++moved[table];
        }
    });
    for (const QString &table : tables)
        EXPECT_GT(moved[table], 0) << table.toStdString() << " never took a new id\n" << reports();
    expectSent({QStringLiteral("GuestIn"), QStringLiteral("PostAnswer")});
}

// A workstation's key request and the lock side's answer, on the stored
// cards' numbers: the new card's row counts on from them.
TEST_P(ServerRowSweep, KeyCards)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_TR2_NUM = 1 WHERE IDRV_ICFG_ID = 1"));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_KEY = 1 WHERE ICFG_ID = 1"));
    goAlive();
    fromWorkstation(QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"060000\" WSNum=\"1\" DefRef3=\"13.14.0\"/>"));
    // Workstation 1's encoder E1.
    exec(
        QStringLiteral("INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID, IDMP_PMS_WS, IDMP_DLS_ID) VALUES (90, 1, '1', 'E1')"));
    exec(QStringLiteral("DELETE FROM ICRD"));
    exec(QStringLiteral(
        "INSERT INTO ICRD (ICRD_ID, ICRD_ICFG_ID, ICRD_ACTIVE, ICRD_YRES_ID, ICRD_XCMS_ID, ICRD_DEST_TYPE,"
        " ICRD_DEST_ID, ICRD_SEQ_NUM, ICRD_WSNUM) VALUES (40, 1, 1, 5001, 77, 0, 101, 1, '1')"));
    // The stored cards are those of the room and the guest still active.
    sweep("keys", QStringLiteral("ICRD"), QStringLiteral("ICRD_ID = 40"),
          {{QStringLiteral("ICRD_ACTIVE"), QStringLiteral("ICRD_YRES_ID"), QStringLiteral("ICRD_DEST_TYPE"),
            QStringLiteral("ICRD_DEST_ID")}},
          [this] {
              exec(QStringLiteral("DELETE FROM ICRD WHERE ICRD_ID <> 40"));
              ActionValue key = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
              for (const auto &[name, v] :
                   {std::pair{"RoomNum", "101"}, std::pair{"GuestNum", "5001"}, std::pair{"KeyType", "N"},
                    std::pair{"KeyCount", "1"}, std::pair{"WSNum", "1"}, std::pair{"UserID", "anna"}})
                  PutAttr(key, name, Variant(QString::fromLatin1(v)));
              // The stored card the sequence counts on from: active, of
              // the room's destination and of the request's guest.
              const bool counted
                  = value(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ID = 40 AND ICRD_ACTIVE = 1 AND "
                                         "ICRD_DEST_TYPE = 0 AND ICRD_DEST_ID = (SELECT IRMS_DEST_ID FROM IRMS WHERE "
                                         "IRMS_ID = 1) AND ICRD_YRES_ID = 5001 AND ICRD_SEQ_NUM IS NOT NULL"))
                    == QLatin1String("1");
              const QString highest = value(QStringLiteral("SELECT ICRD_SEQ_NUM V FROM ICRD WHERE ICRD_ID = 40"));
              const int requests = seen.value(QStringLiteral("KeyRequest"));
              qint32 at = 0;
              driver.MsqRead(key, at);
              EXPECT_EQ(seen.value(QStringLiteral("KeyRequest")), requests + 1) << reports();
              fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" "
                                        "KeyCoder=\"E1\" WSNum=\"1\"/>"));
              // One card asked for, one stored: its sequence number the
              // last three digits of the highest stored one plus 1 (999
              // gives 0), or 0 without one. Of a highest number that is
              // no whole number from 0 on, whose "last three digits" the
              // rule does not name, only the card itself is checked.
              EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ID <> 40")), QStringLiteral("1"))
                  << reports();
              bool whole = false;
              const qint64 last = highest.toLongLong(&whole);
              if (!counted || (whole && last >= 0))
                  EXPECT_EQ(value(QStringLiteral("SELECT ICRD_SEQ_NUM V FROM ICRD WHERE ICRD_ID <> 40")),
                            QString::number(counted ? (last % 1000 + 1) % 1000 : 0))
                      << "the highest stored number was " << highest.toStdString();
          });
    expectSent({QStringLiteral("KeyRequest")});
}

// The interface's switches and settings, read at each link start, then a
// minute of the wake timer, a check-in and the device's requests.
void ServerRowSweep::switchesRun()
{
    restartAndTick();
    checkIn(QStringLiteral("Y"));
    deviceRequests();
}

// Where the switches that decide whether the link runs and whether it
// checks guests in stand as they are, the check-in goes to the devices
// once in every run, and so it does with ICFG_CMD_CHK on its own at every
// whole value but 0.
TEST_P(ServerRowSweep, InterfaceSwitchesOfIcfg)
{
    const auto run = [this] {
        const int in = seen.value(QStringLiteral("GuestIn"));
        switchesRun();
        const int went = seen.value(QStringLiteral("GuestIn")) - in;
        if (runAlone.isEmpty())
            EXPECT_EQ(went, 1) << reports();
        bool whole = false;
        const qint64 chk = runEdge.toLongLong(&whole);
        if (runAlone == QLatin1String("ICFG_CMD_CHK") && whole && chk != 0)
            EXPECT_EQ(went, 1) << reports();
    };
    sweep("switches", QStringLiteral("ICFG"), QStringLiteral("ICFG_ID = 1"), IcfgFill(), run);
    expectSent({QStringLiteral("GuestIn"), QStringLiteral("WakeupSet")});
}

TEST_P(ServerRowSweep, InterfaceSwitchesOfIdrv)
{
    const auto run = [this] {
        const int in = seen.value(QStringLiteral("GuestIn"));
        switchesRun();
        if (runAlone.isEmpty())
            EXPECT_EQ(seen.value(QStringLiteral("GuestIn")), in + 1) << reports();
    };
    sweep("switches", QStringLiteral("IDRV"), QStringLiteral("IDRV_ICFG_ID = 1"), IdrvFill(), run);
    expectSent({QStringLiteral("GuestIn"), QStringLiteral("WakeupSet")});
}

// A call posted by extension with its dialled digits, under the
// extension's own mask: every run books the call and records its ten
// digits, the last ones masked by "X", as many as the mask gives (rounded
// to a whole number, all of them for a mask beyond their count, none for a
// mask of 0 or below).
TEST_P(ServerRowSweep, DialledDigits)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_IHST = 90 WHERE IDRV_ICFG_ID = 1"));
    goAliveWithReservations();
    const QString dialled = QStringLiteral("0049301234");
    QString edge;
    int recorded = 0;
    sweep("dialled", QStringLiteral("IRMS"), QStringLiteral("IRMS_ID = 1"),
          Fill{{QStringLiteral("IRMS_DIAL_MSK")}, {}, false}, [&] {
              edge = value(QStringLiteral("SELECT IRMS_DIAL_MSK V FROM IRMS WHERE IRMS_ID = 1"));
              const double mask = std::nearbyint(edge.toDouble());
              const qsizetype masked = mask <= 0 ? 0 : mask >= dialled.size() ? dialled.size() : qsizetype(mask);
              const QString expected = dialled.left(dialled.size() - masked) + QString(masked, u'X');
              exec(QStringLiteral("DELETE FROM IHST"));
              posting(QStringLiteral("RoomNum=\"101\" RequestType=\"16\" TotalAmount=\"120\" DialedDigits=\"%1\"")
                          .arg(dialled));
              loop.advance(100);
              const QString digits = value(QStringLiteral("SELECT IHST_DIAL_NUM V FROM IHST"));
              EXPECT_EQ(digits, expected) << "mask " << edge.toStdString();
              recorded += digits.isEmpty() ? 0 : 1;
          });
    EXPECT_EQ(recorded, RowEdgeValues().size()) << "a call's dialled digits were not recorded\n" << reports();
}

// A minibar posting's article number is the interface's prefix followed
// by the device's article, as one whole number: one beyond 64 bits refuses
// the posting with the overflow error, where an article 0 would be booked.
TEST_P(ServerRowSweep, MinibarArticleNumbers)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_POST_TYPE = 'M' WHERE IDRV_ICFG_ID = 1"));
    goAliveWithReservations();
    const struct
    {
        const char *prefix;
        const char *article;
        const char *booked;
    } cases[] = {
        {"12", "34", "1234"},
        {"", "9223372036854775807", "9223372036854775807"},
        {"9", "223372036854775808", nullptr},
        {"99999999999999999999", "1", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " " + c.article);
        exec(QStringLiteral("UPDATE IDRV SET IDRV_AN_PREF = '%1' WHERE IDRV_ICFG_ID = 1").arg(QLatin1String(c.prefix)));
        exec(QStringLiteral("DELETE FROM YPST"));
        const size_t mark = devices.errors.size();
        fromDevice(QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" WSNum=\"1\" PostType=\"M\" "
                                  "RoomNum=\"101\" MinibarArticle=\"%1\" MinibarArtNum=\"1\"/>")
                       .arg(QLatin1String(c.article)));
        loop.advance(100);
        const QString article = value(QStringLiteral("SELECT MAX(YPST_ARTICLE) V FROM YPST"));
        bool overflow = false;
        for (size_t i = mark; i < devices.errors.size(); ++i)
            overflow = overflow || devices.errors[i].number == 6;
        if (c.booked) {
            EXPECT_EQ(article, QLatin1String(c.booked)) << reports();
            EXPECT_FALSE(overflow);
        } else {
            EXPECT_EQ(article, QString()) << "an article was booked";
            EXPECT_TRUE(overflow) << "no overflow was reported\n" << reports();
        }
    }
}

// A minibar posting with the interface's IDRV row at every edge value,
// which the posting reads for the article's prefix: the article is the
// whole number the prefix and the device's article "34" make together, as
// the row holds the prefix; a posting whose joined text is no whole number
// of 64 bits is refused with an error, and nothing is booked for it.
TEST_P(ServerRowSweep, MinibarPostingOnIdrv)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_POST_TYPE = 'M' WHERE IDRV_ICFG_ID = 1"));
    goAliveWithReservations();
    int booked = 0;
    Fill fill = IdrvFill();
    fill.held.append(QStringLiteral("IDRV_POST_TYPE"));
    sweep("minibar", QStringLiteral("IDRV"), QStringLiteral("IDRV_ICFG_ID = 1"), fill, [&] {
        exec(QStringLiteral("DELETE FROM YPST"));
        const QString prefix = value(QStringLiteral("SELECT IDRV_AN_PREF V FROM IDRV WHERE IDRV_ICFG_ID = 1"));
        const size_t mark = devices.errors.size();
        fromDevice(QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" WSNum=\"1\" PostType=\"M\" "
                                  "RoomNum=\"101\" MinibarArticle=\"34\" MinibarArtNum=\"1\"/>"));
        loop.advance(100);
        const QString article = value(QStringLiteral("SELECT MAX(YPST_ARTICLE) V FROM YPST"));
        const QString joined = prefix + QStringLiteral("34");
        bool whole = false;
        const qint64 expected = joined.toLongLong(&whole);
        if (whole && QRegularExpression(QStringLiteral("^[+-]?[0-9]+$")).match(joined).hasMatch()) {
            EXPECT_EQ(article, QString::number(expected)) << "prefix " << prefix.toStdString() << "\n" << reports();
            ++booked;
        } else {
            EXPECT_EQ(article, QString()) << "prefix " << prefix.toStdString() << ": an article was booked";
            EXPECT_GT(devices.errors.size(), mark) << "prefix " << prefix.toStdString() << " was not refused";
        }
    });
    EXPECT_GT(booked, 0) << "no minibar article was ever booked\n" << reports();
}

// A device's bill request with its items (bill mode 9: items by their
// check, those flagged 0 left out) on the bill items' numbers: every run
// answers with the bill's balance.
TEST_P(ServerRowSweep, BillRequests)
{
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_BIL = 9 WHERE ICFG_ID = 1"));
    goAliveWithReservations();
    exec(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ROOMNUMBER, ITEMAMOUNT, ITEMDISPLAYFLAG,"
                        " POS_CHECKNR) VALUES (5001, '101', 12.5, 1, 'sweep'), (5001, '101', 2.5, 1, NULL)"));
    int runs = 0;
    sweep("bill", QStringLiteral("Y6_QOR_GETBILLITEMYRES"), QStringLiteral("POS_CHECKNR = 'sweep'"),
          {{QStringLiteral("RESERVATION_ID"), QStringLiteral("ITEMDISPLAYFLAG")}, {QStringLiteral("POS_CHECKNR")}},
          [&] {
              ++runs;
              fromDevice(
                  QStringLiteral("<GuestBillRequest xmlns=\"x-schema:GuestBillRequestSchema_I\" GuestNum=\"5001\"/>"));
              loop.advance(100);
          });
    EXPECT_EQ(seen.value(QStringLiteral("GuestBillBalance")), runs) << "a bill request went unanswered\n" << reports();
}

INSTANTIATE_TEST_SUITE_P(Embedded, ServerRowSweep, testing::Values(SqlBackend::Sqlite), BackendNamer());

// The posting rules on their own tables: rounding by IRND and the tariffs
// of ICTS and ICTT, each on a posting of an ordinary amount. Each entry
// counts the runs that reached the arithmetic it sweeps, so a lookup that
// gave up before it would fail the entry outside the sanitizer pass too.
class PostingRowSweep : public SvrLookupTest
{
protected:
    void SetUp() override
    {
        SvrLookupTest::SetUp();
        recorder = std::make_unique<RowReadRecorder>();
    }
    void TearDown() override
    {
        if (recorder && !IsSkipped())
            recorder->check(EntryName());
        recorder.reset();
        SvrLookupTest::TearDown();
    }
    std::unique_ptr<RowReadRecorder> recorder;

    // The table's columns at each edge value, as `fill` divides them, in
    // the rows that `rows` inserts; `run` then drives the lookup.
    void sweep(const char *entry, const QString &table, const QString &rows, const Fill &fill,
               const std::function<void()> &run)
    {
        const FillPlan plan = PlanOf(comm, table, fill);
        const auto runAt = [&](const QStringList &columns, const QString &label, const QString &edge) {
            Announce(entry, label, edge);
            SCOPED_TRACE((label + QStringLiteral(" = ") + edge).toStdString());
            selecting = columns != plan.together;
            exec(QStringLiteral("DELETE FROM ") + table);
            exec(rows);
            exec(QStringLiteral("UPDATE %1 SET %2").arg(table, Assignments(columns, edge)));
            recorder->hold({table});
            run();
            recorder->release();
        };
        EachRun(plan, table, runAt);
        selecting = false;
    }
    // Whether the run's row is one a column deciding whether it is found
    // may have hidden.
    bool selecting = false;

    // Whether the lookup reported a definition it did not find since the
    // mark: it then gave up before its arithmetic.
    bool notFoundSince(size_t mark) const
    {
        for (size_t i = mark; i < events.errors.size(); ++i)
            if (events.errors[i].number == DataBase_NotFound)
                return true;
        return false;
    }

    static ActionValue posting(const char *amount)
    {
        ActionValue rec = GlobalAction(QStringLiteral("Qor_In_Action_PostSimple"));
        PutAttr(rec, "PostType", Variant(QStringLiteral("C")));
        PutAttr(rec, "TotalAmount", Variant(QString::fromLatin1(amount)));
        PutAttr(rec, "MeterPulse", Variant(qint32(10)));
        PutAttr(rec, "DialedDigits", Variant(QStringLiteral("00493012")));
        PutAttr(rec, "Duration", Variant(QStringLiteral("000071")));
        return rec;
    }
};

TEST_P(PostingRowSweep, Rounding)
{
    for (qint32 type = 1; type <= 5; ++type) {
        config.mlIrndType = type;
        int rounded = 0;
        // A rounding row is chosen by the posting's type and extension.
        sweep("rounding", QStringLiteral("IRND"),
              QStringLiteral(
                  "INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_DIGITS, IRND_PRECISION) VALUES (1, 1, 0, 4e14)"),
              {{QStringLiteral("IRND_EXT_TYPE"), QStringLiteral("IRND_POST_TYPE")}}, [&] {
                  for (const char *amount : {"1234", "9e14", "-9e14", "922337203685477"}) {
                      SvrPostSplit split;
                      split.addLine(Variant(QString::fromLatin1(amount)), Variant());
                      ActionValue rec = posting(amount);
                      const size_t mark = events.errors.size();
                      Tolerant([&] { SvrRounding::GetIrnd(ctx(), rec, split); });
                      // Every run finds its rounding row and rounds with it
                      // but where a column that chooses it took the value.
                      EXPECT_TRUE(selecting || !notFoundSince(mark)) << "rounding row of " << amount << " not found";
                      if (split.LineAmount.at(0).doubleValue() != QString::fromLatin1(amount).toDouble())
                          ++rounded;
                  }
              });
        EXPECT_GT(rounded, 0) << "type " << type << ": no amount was ever rounded";
    }
}

TEST_P(PostingRowSweep, Tariffs)
{
    config.miCasType = 2;
    // The tariff's internal split of the amount into the itemizers.
    config.mvIntSplt = Variant(qint32(1));
    config.msIdcoSelect = QStringLiteral("I");
    int shared = 0;
    // Runs in which a plain tariff was found, a call-accounting row gave
    // the call its units, and a tariff priced them.
    int plain = 0;
    int units = 0;
    int priced = 0;
    const auto run = [&] {
        SvrPostSplit split;
        split.ExtType = Variant(QStringLiteral("R"));
        split.IcttId = Variant(qint32(7));
        split.addLine(Variant(qint32(0)), Variant());
        ActionValue rec = posting("1234");
        Tolerant([&] { plain += SvrTariffs::GetIcts(ctx(), rec, split) ? 1 : 0; });
        PutAttr(rec, "MeterPulse", Variant());
        Tolerant([&] {
            if (SvrTariffs::GetIctsCas(ctx(), rec, split)
                && HasNumber(PostAttr(rec, QStringLiteral("MeterPulse")), true))
                ++units;
        });
        split.IcttId = Variant(qint32(7));
        PutAttr(rec, "MeterPulse", Variant(qint32(10)));
        PutAttr(rec, "TotalAmount", Variant());
        Tolerant([&] {
            if (SvrTariffs::GetIctt(ctx(), rec, split) && HasNumber(PostAttr(rec, QStringLiteral("TotalAmount")), true))
                ++priced;
        });
        split.LineAmount[0] = Variant(qint32(1234));
        Tolerant([&] {
            if (HasValue(split.IntSplit) && SvrTariffs::GetIntSplt(ctx(), rec, split))
                ++shared;
        });
    };
    exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0) VALUES (7, 1, -1, 100)"));
    // A call-accounting row and a plain one beside it.
    // A tariff row is chosen by its tariff, the call's extension type,
    // the guest's VIP code, the call-accounting type and the call's trunk,
    // number and prefix.
    sweep("tariffs", QStringLiteral("ICTS"),
          QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_CAS_TYPE, ICTS_CAS_TIME, "
                         "ICTS_CAS_GRACE) VALUES (1, 1, 7, 4, 60, 10), (2, 1, 7, NULL, NULL, NULL)"),
          {{QStringLiteral("ICTS_ICTT_ID"), QStringLiteral("ICTS_EXT_TYPE"), QStringLiteral("ICTS_VIP"),
            QStringLiteral("ICTS_CAS_TYPE"), QStringLiteral("ICTS_CAS_TRUNK"), QStringLiteral("ICTS_CAS_DIAL"),
            QStringLiteral("ICTS_CAS_PRFX")}},
          run);
    EXPECT_GT(plain, 0) << "no plain tariff was ever found";
    EXPECT_GT(units, 0) << "no call was ever given its units";
    priced = 0;
    sweep("tariffs", QStringLiteral("ICTT"),
          QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0, ICTT_UNIT_1) VALUES "
                         "(7, 1, 3, 100, -1)"),
          {}, run);
    EXPECT_GT(priced, 0) << "no call was ever priced";
    // The split's shares at the edges, beside an ordinary one.
    shared = 0;
    for (const QString &edge : RowEdgeValues()) {
        QString share = edge;
        share.remove(u'\'');
        Announce("tariffs", QStringLiteral("ICTT.ICTT_INT_SPLT"), share);
        SCOPED_TRACE(share.toStdString());
        exec(QStringLiteral("DELETE FROM ICTT"));
        exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0, ICTT_INT_SPLT) VALUES "
                            "(7, 1, -1, 100, 'C1:%1|D0:5')")
                 .arg(share));
        recorder->hold({QStringLiteral("ICTT")});
        run();
        recorder->release();
    }
    EXPECT_GT(shared, 0) << "no amount was ever split";
}

// A call's discount by ICTD through its view: the share of the amount and
// the days of its window (a weekday range, or every day without one).
TEST_P(PostingRowSweep, Discounts)
{
    ASSERT_EQ(SvrViewSql::SendViews(comm, {SvrViewSql::GetDiscViewSql()}), 0);
    int found = 0;
    // A discount row is chosen by its tariff and its window's date, days
    // and times.
    sweep("discounts", QStringLiteral("ICTD"),
          QStringLiteral("INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_DISC, ICTD_DAY) VALUES "
                         "(1, 1, 7, 50, NULL)"),
          {{QStringLiteral("ICTD_ICTT_ID"), QStringLiteral("ICTD_DATE"), QStringLiteral("ICTD_DAY"),
            QStringLiteral("ICTD_TIME")}},
          [&] {
              SvrPostSplit split;
              split.IcttId = Variant(qint32(7));
              split.CallDateTime = Variant::fromDateTime(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
              ActionValue rec = posting("1234");
              Tolerant([&] { found += SvrTariffs::GetIctd(ctx(), rec, split) ? 1 : 0; });
          });
    EXPECT_GT(found, 0) << "no call's discount was ever found";
}

// A key request's options by IDLR: the position of each option in the
// key's options and the priority among the rows of one position.
TEST_P(PostingRowSweep, KeyOptions)
{
    int set = 0;
    // An option's rows are chosen by its code.
    sweep("key options", QStringLiteral("IDLR"),
          QStringLiteral("INSERT INTO IDLR (IDLR_ID, IDLR_ICFG_ID, IDLR_XPDA_QOR_CODE, IDLR_KEY_CODE_POS, "
                         "IDLR_KEY_CODE_VAL, IDLR_PRIORITY) VALUES (1, 1, '3', 2, 'A', 1), (2, 1, '3', 2, 'B', 0)"),
          {{QStringLiteral("IDLR_XPDA_QOR_CODE"), QStringLiteral("IDLR_KEY_CODE_VAL")}}, [&] {
              ActionValue rec = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
              PutAttr(rec, "KeyOptions", Variant(QStringLiteral("3")));
              Tolerant([&] { set += SvrKeyCoders::GetIDLR(ctx(), rec) ? 1 : 0; });
          });
    EXPECT_GT(set, 0) << "no key's options were ever set";
}

INSTANTIATE_TEST_SUITE_P(Embedded, PostingRowSweep, testing::Values(SqlBackend::Sqlite), BackendNamer());

} // namespace
