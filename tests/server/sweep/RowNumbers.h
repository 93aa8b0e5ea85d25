// The numbers that the interface server and the database editor read from
// table rows, and the edge values the row sweeps put into them. The server's
// sweep fills every column of the tables it names below (ServerSweptTables)
// at every edge value, taking the columns from the embedded database's
// schema; the list RowNumbers() names the numbers no sweep fills that way,
// each with the entry that fills it on its own or its reason; the editor's
// sweep fills the tables of EditorSweptTables() the same way. A test holds
// the list against the sources: a number read there from a table no sweep
// fills whole (or a key a sweep holds), by a name the list lacks, fails it.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qor::test {

// The edge values as SQL literals: numbers, and a text that reads as one.
// For each width the server reads a row's number with (16, 32 and 64 bits)
// its exact smallest and largest value and the one beyond each, whose
// subtraction, addition or negation has no place in the width; then 0, -1,
// numbers that are not whole (a column declared INTEGER keeps them as they
// are), whose rounding may differ from what a SQL condition compares,
// numbers far beyond, an exponent text and the ends of the currency.
inline const QStringList &RowEdgeValues()
{
    static const QStringList values = {
        QStringLiteral("32767"),
        QStringLiteral("32768"),
        QStringLiteral("-32768"),
        QStringLiteral("-32769"),
        QStringLiteral("2147483647"),
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("9223372036854775807"),
        QStringLiteral("9223372036854775808"),
        QStringLiteral("-9223372036854775808"),
        QStringLiteral("-9223372036854775809"),
        QStringLiteral("0"),
        QStringLiteral("-1"),
        QStringLiteral("-1.5"),
        QStringLiteral("-0.5"),
        QStringLiteral("-0.25"),
        QStringLiteral("0.5"),
        QStringLiteral("9e18"),
        QStringLiteral("1e19"),
        QStringLiteral("'4e7'"),
        QStringLiteral("922337203685477.5807"),
        QStringLiteral("-922337203685477.5808"),
    };
    return values;
}

struct RowNumber
{
    // "server" (src/server) or "editor" (src/dbsconf).
    const char *reader;
    // The name the code reads; nullptr for the column's own.
    const char *read;
    // TABLE.COLUMN that holds it (a view's column for the PMS's views).
    const char *column;
    // The entry that fills the column at every edge on its own
    // (suite.test), or nullptr with the reason none does.
    const char *entry;
    const char *reason;
};

inline const std::vector<RowNumber> &RowNumbers()
{
    static const char *const wakeup = "ServerRowSweep.WakeupCheckAndResults";
    static const char *const guests = "ServerRowSweep.GuestChanges";
    static const std::vector<RowNumber> numbers = {
        // The keys the sweep holds so that the rows are still found, those
        // it sweeps on their own with their entry.
        {"server", nullptr, "IWKC.IWKC_ID", wakeup, nullptr},
        {"server", nullptr, "IRMS.IRMS_ID", guests, nullptr},
        {"server", nullptr, "IGST.IGST_ID", guests, nullptr},
        {"server", nullptr, "ICFG.ICFG_ID", nullptr,
         "the interface's own key: the active interfaces come back by the ids ICFG holds, the link runs under its "
         "configured one, and the room rights come only from an interface whose id has 32 bits"},
        {"server", nullptr, "Y6_QOR_CARD.PRIMARY_GUEST", nullptr, "made 0 or 1 by the card view's own DECODE"},
        {"server", nullptr, "IACT.IACT_ID", nullptr,
         "a stored request's key, taken only when its text is a whole 64-bit number (a row whose key is none stays "
         "where it is) and written into the statements that take the row out as that number"},
        // The database editor: every column of the tables in
        // EditorSweptTables() is stored at every edge value by its row
        // sweep, but for the keys that find the row; those are typed into
        // the row at every edge value and never stored.
        {"editor", nullptr, "ICFG.ICFG_ID", nullptr,
         "the interface's own key, by which the editor finds its row and chooses the interface: typed at every edge, "
         "stored as it is"},
        {"editor", nullptr, "IRMS.IRMS_ID", nullptr,
         "the extension row's key, by which the view finds the row again: typed at every edge, stored as it is"},
        {"editor", nullptr, "IDLR.IDLR_ID", nullptr,
         "the key option row's key, by which the view finds the row again: typed at every edge, stored as it is"},
        {"editor", nullptr, "ICTS.ICTS_ID", nullptr,
         "the charge row's key, by which the view finds the row again: typed at every edge, stored as it is"},
    };
    return numbers;
}

// The tables whose every column the database editor's row sweep
// (DbsEditorRowSweep.EveryValueListOnEdgeNumbers) fills at every edge
// value on both backends, taking the columns from the database's schema (a
// value a PostgreSQL column's type refuses is skipped there); a number the editor
// reads from one of them needs no row of its own in the list.
inline const QStringList &EditorSweptTables()
{
    static const QStringList tables = {
        QStringLiteral("ICFG"), QStringLiteral("IDRV"), QStringLiteral("ILAN"), QStringLiteral("IRMS"),
        QStringLiteral("ISUP"), QStringLiteral("IERR"), QStringLiteral("IPRN"), QStringLiteral("IDMP"),
        QStringLiteral("IDLR"), QStringLiteral("IDRF"), QStringLiteral("IACC"), QStringLiteral("IDCO"),
        QStringLiteral("ICTT"), QStringLiteral("ICTD"), QStringLiteral("ICTS"), QStringLiteral("IRND"),
        QStringLiteral("IPOL"),
    };
    return tables;
}

// The tables (and the PMS's views) whose every column the server's row
// sweep fills at every edge value, but for the primary key and the
// interface's number, which it holds so that the rows are still found;
// with the entries that fill them.
struct SweptTable
{
    const char *table;
    const char *entry;
};

inline const std::vector<SweptTable> &ServerSweptTables()
{
    static const std::vector<SweptTable> tables = {
        {"IDRV", "ServerRowSweep.InterfaceSwitchesOfIdrv"},
        {"ICFG", "ServerRowSweep.InterfaceSwitchesOfIcfg"},
        {"IWKC", "ServerRowSweep.WakeupCheckAndResults"},
        {"IRMS", "ServerRowSweep.GuestChanges"},
        {"IGST", "ServerRowSweep.DeviceRequestsOnTheGuestTable"},
        {"Y6_QOR_RES_1", "ServerRowSweep.PostListItems"},
        {"Y6_QOR_GETBILLITEMYRES", "ServerRowSweep.BillRequests"},
        {"IDCO", "ServerRowSweep.PostingTables"},
        {"IACC", "ServerRowSweep.PostingTables"},
        {"ISEQ", "ServerRowSweep.IdCounters"},
        {"ICRD", "ServerRowSweep.KeyCards"},
        {"IRND", "PostingRowSweep.Rounding"},
        {"ICTS", "PostingRowSweep.Tariffs"},
        {"ICTT", "PostingRowSweep.Tariffs"},
        {"ICTD", "PostingRowSweep.Discounts"},
        {"IDLR", "PostingRowSweep.KeyOptions"},
    };
    return tables;
}

// The names the server reads a swept table's column under where the name
// is not the column's own: a view's column or an alias of a statement
// (TABLE.COLUMN; a name ending in "*" stands for every name it begins).
struct ReadName
{
    const char *read;
    const char *column;
};

inline const std::vector<ReadName> &ServerReadNames()
{
    static const std::vector<ReadName> names = {
        // The room's rights through the room view.
        {"AL_*", "IRMS.IRMS_AL_*"},
        // The guest rows through the room rights' view.
        {"GuestResStatus", "IGST.IGST_CHKIN"},
        {"RESNUM", "IGST.IGST_YRES_ID"},
        {"XCMS_ID", "IGST.IGST_XCMS_ID"},
        // The reservation view's own columns.
        {"DEST_TYPE", "Y6_QOR_RES_1.DEST_TYPE"},
        {"DEST_ID", "Y6_QOR_RES_1.DEST_ID"},
        {"RESERVATIONNUMBER", "Y6_QOR_RES_1.RESERVATIONNUMBER"},
        {"PRIMARY_GUEST", "Y6_QOR_RES_1.PRIMARY_GUEST"},
        {"GUESTNUMBER", "Y6_QOR_RES_1.GUESTNUMBER"},
        {"DefRef0", "Y6_QOR_RES_1.DefRef0"},
        {"SHARENUMBER", "Y6_QOR_RES_1.SHARENUMBER"},
        {"NOPOSTFLAG", "Y6_QOR_RES_1.NOPOSTFLAG"},
        {"GROUPID", "Y6_QOR_RES_1.GROUPID"},
        {"GUESTRESSTATUS", "Y6_QOR_RES_1.GUESTRESSTATUS"},
        {"VIP", "Y6_QOR_RES_1.VIP"},
        {"CREDITLIMIT", "Y6_QOR_RES_1.CREDITLIMIT"},
        // The bill items and their sums.
        {"ITEMAMOUNT", "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT"},
        {"RESERVATION_ID", "Y6_QOR_GETBILLITEMYRES.RESERVATION_ID"},
        {"BILLSUM", "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT"},
        {"BALANCE", "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT"},
        // The stored cards' highest number, the discount view's days.
        {"SEQ", "ICRD.ICRD_SEQ_NUM"},
        {"DAY_START", "ICTD.ICTD_DAY"},
        {"DAY_DIFF", "ICTD.ICTD_DAY"},
    };
    return names;
}

} // namespace qor::test
