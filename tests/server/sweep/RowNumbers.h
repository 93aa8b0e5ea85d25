// The numbers that the interface server and the database editor read from
// table rows, and the edge values the row sweeps put into them. The server's
// sweep fills every column of the tables it names below (ServerSweptTables)
// at every edge value, taking the columns from the embedded database's
// schema, each table with the entries that fill it and the sources whose
// reads of it they run; ServerReadTables names every table the server's
// statements read, swept or with its reason; the list RowNumbers() names
// the numbers no table sweep fills that way, each with the entry that
// fills it on its own or its reason; the editor's sweep fills the tables
// of EditorSweptTables() the same way. A test holds the lists against the
// sources: a number read there in a source no entry of its table runs, by
// a name the list lacks for that source, fails it, and so does a table
// read by a statement that ServerReadTables lacks.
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
    // The file of src/server whose read of it the row speaks for; nullptr
    // for every source that reads it.
    const char *source = nullptr;
};

inline const std::vector<RowNumber> &RowNumbers()
{
    static const std::vector<RowNumber> numbers = {
        // The keys the sweep holds so that the rows are still found, those
        // it sweeps on their own with their entry.
        {"server", nullptr, "IWKC.IWKC_ID", "ServerRowSweep.WakeupWriteBack", nullptr},
        {"server", nullptr, "IRMS.IRMS_ID", "ServerRowSweep.GuestChangesOnTheRoomKey", nullptr},
        {"server", nullptr, "IGST.IGST_ID", "ServerRowSweep.Resynchronisation", nullptr, "SvrResync.cpp"},
        {"server", nullptr, "ICFG.ICFG_ID", nullptr,
         "the interface's own key: the active interfaces come back by the ids ICFG holds, the link runs under its "
         "configured one, and the room rights come only from an interface whose id has 32 bits"},
        {"server", nullptr, "Y6_QOR_CARD.PRIMARY_GUEST", nullptr, "made 0 or 1 by the card view's own DECODE"},
        {"server", nullptr, "IACT.IACT_ID", nullptr,
         "a stored request's key, taken only when its text is a whole 64-bit number (a row whose key is none stays "
         "where it is) and written into the statements that take the row out as that number"},
        // Reads of swept tables in code no entry runs with them at their
        // edges: left open, each with what keeps the sweep from it.
        {"server", "CreditLimit", "Y6_QOR_RES_1.CREDITLIMIT", nullptr,
         "not reached: the credit-limit check of a request by the reservation view's row, which the post list's "
         "request by its item does not make", "SvrPostingHandlers.cpp"},
        {"server", "BILLSUM", "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT", nullptr,
         "not reached: the bill's sum of that credit-limit check, as NOPOSTFLAG", "SvrPostingHandlers.cpp"},
        {"server", "DEST_TYPE", "Y6_QOR_RES_1.DEST_TYPE", nullptr,
         "not reached: the bill view takes the destination type from the row only when the front-office lookup "
         "gave none, which it gives for every reservation the sweep asks for",
         "SvrBillView.cpp"},
        {"server", "BALANCE", "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT", nullptr,
         "not reached: the bill view's balance line of a bill mode the sweep's bill requests do not ask for",
         "SvrBillView.cpp"},
        {"server", "AL_COS", "IRMS.IRMS_AL_COS", nullptr,
         "not reached: a hard resynchronisation's room equipment for a guest the interface posts nothing for, which "
         "the sweep's resynchronisations (check-ins and check-outs) do not ask for; the same branch's reads of "
         "AL_TV and AL_MR count as reached by the room rights' reads of those names in the same source",
         "SvrResync.cpp"},
        {"server", "PRIMARY_GUEST", "Y6_QOR_RES_1.PRIMARY_GUEST", nullptr,
         "not reached: a key request reads the reservation's primary guest only for a published key schema with "
         "tracks, a formatted name or data references, which the sweep's schemas lack",
         "SvrKeyHandlers.cpp"},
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
// with the entries that fill them and the sources whose reads of the table
// each entry runs. A row may name one column (TABLE.COLUMN) where its entry
// fills that column alone. The scan of the sources counts a number read
// from a swept table covered only in a source that a row of the table
// names: the same table read in another source is a read no entry runs.
struct SweptTable
{
    const char *table;
    const char *entry;
    // The files of src/server whose reads of the table the entry runs,
    // separated by blanks.
    const char *sources;
};

inline const std::vector<SweptTable> &ServerSweptTables()
{
    static const std::vector<SweptTable> tables = {
        {"IDRV", "ServerRowSweep.InterfaceSwitchesOfIdrv", "SvrInterfaceConfig.cpp"},
        {"IDRV", "ServerRowSweep.MinibarPostingOnIdrv", "SvrPostingHandlers.cpp"},
        {"IDRV", "ServerRowSweep.WakeupCheckAndResults", "SvrInterfaceConfig.cpp"},
        {"ICFG", "ServerRowSweep.InterfaceSwitchesOfIcfg", "SvrInterfaceConfig.cpp SvrCommandCheck.cpp"},
        {"ICFG", "ServerRowSweep.WakeupCheckAndResults", "SvrInterfaceConfig.cpp SvrCommandCheck.cpp"},
        {"ICFG", "ServerRowSweep.RoomRightsSource", "SvrCommandCheck.cpp"},
        {"IWKC", "ServerRowSweep.WakeupCheckAndResults", "SvrWakeupHandlers.cpp"},
        {"IWKC", "ServerRowSweep.WakeupWriteBack", "SvrWakeupHandlers.cpp"},
        {"IRMS", "ServerRowSweep.GuestChanges", "SvrGuestChanges.cpp"},
        {"IRMS", "ServerRowSweep.WakeupCheckAndResults", "SvrWakeupHandlers.cpp"},
        {"IRMS", "ServerRowSweep.Resynchronisation", "SvrResync.cpp SvrGuestChanges.cpp"},
        {"IRMS", "ServerRowSweep.RoomRightsSource", "SvrCommandCheck.cpp"},
        {"IRMS.IRMS_DIAL_MSK", "ServerRowSweep.DialledDigits", "SvrPostingHandlers.cpp"},
        {"IGST", "ServerRowSweep.DeviceRequestsOnTheGuestTable", "SvrGuestTable.cpp SvrResync.cpp"},
        {"IGST", "ServerRowSweep.GuestChanges", "SvrGuestTable.cpp SvrGuestChanges.cpp"},
        {"IGST", "ServerRowSweep.Resynchronisation", "SvrResync.cpp SvrGuestTable.cpp"},
        {"Y6_QOR_RES_1", "ServerRowSweep.PostListItems", "SvrPostInquiry.cpp SvrPostingHandlers.cpp"},
        {"Y6_QOR_RES_1", "ServerRowSweep.Resynchronisation", "SvrResync.cpp"},
        {"Y6_QOR_GETBILLITEMYRES", "ServerRowSweep.BillRequests", "SvrBillView.cpp"},
        {"Y6_QOR_GETBILLITEMYRES", "ServerRowSweep.PostListItems", "SvrPostInquiry.cpp"},
        {"IDCO", "ServerRowSweep.PostingTables", "SvrDepartmentCodes.cpp"},
        {"IACC", "ServerRowSweep.PostingTables", "SvrAccounts.cpp"},
        {"ICRD", "ServerRowSweep.KeyCards", "SvrKeyCards.cpp"},
        {"IRND", "PostingRowSweep.Rounding", "SvrRounding.cpp"},
        {"ICTS", "PostingRowSweep.Tariffs", "SvrTariffs.cpp"},
        {"ICTT", "PostingRowSweep.Tariffs", "SvrTariffs.cpp"},
        {"ICTD", "PostingRowSweep.Discounts", "SvrTariffs.cpp"},
        {"IDLR", "PostingRowSweep.KeyOptions", "SvrKeyCoders.cpp"},
    };
    return tables;
}

// Every table and view the server's statements read (FROM and JOIN in the
// sources of src/server; a view made for an interface by its name's
// beginning), swept (reason nullptr: a row of ServerSweptTables fills it)
// or named with the reason no entry fills it. A test holds the list against
// the statements, and holds a reason "no number" against the scan: no
// number is read from a column named after the table.
struct ReadTable
{
    const char *table;
    const char *reason;
};

inline const char *const NoNumberRead = "no number: the server reads its columns as texts it hands on or compares as "
                                        "texts, and the database alone compares its numbers";

inline const std::vector<ReadTable> &ServerReadTables()
{
    static const char *const views = "read only in the definitions of the views the server makes "
                                     "(SvrViewSql.cpp); the handlers read the views' columns, swept under the "
                                     "views' tables where they are numbers";
    static const char *const pms = "the PMS's own table, which the transport books to or reads ids, texts and "
                                   "flags from by statements the database evaluates; no number of its rows goes "
                                   "into the server's arithmetic";
    static const std::vector<ReadTable> tables = {
        {"IDRV", nullptr},
        {"ICFG", nullptr},
        {"IWKC", nullptr},
        {"IRMS", nullptr},
        {"IGST", nullptr},
        {"IDCO", nullptr},
        {"IACC", nullptr},
        {"ISEQ", "the id counters, read and moved on by the transport's own statements (PmsMisc.cpp), not by the "
                 "field reads the scan and the sweep's record see; swept by ServerRowSweep.IdCounters, which checks "
                 "in each run that a counter moves on with each id it gives and never back"},
        {"ICRD", nullptr},
        {"IRND", nullptr},
        {"ICTS", nullptr},
        {"ICTT", nullptr},
        {"ICTD", nullptr},
        {"IDLR", nullptr},
        {"Y6_QOR_GETBILLITEMYRES", nullptr},
        {"Y6_QOR_RES_", nullptr},
        // The room view, the rights' view and the discount view are the
        // swept tables' rows seen through the views the server makes.
        {"Y6_QOR_ROOM", "the interface's rooms (IRMS) and their guests (IGST) as the view shows them: swept through "
                        "IRMS and IGST"},
        {"Y6_QOR_RE_ROOM_", "the rooms' rights with their guests (IRMS, IGST) as the view shows them: swept through "
                            "IRMS and IGST"},
        {"Y6_QOR_DISC", "the discounts (ICTD) as the view shows them: swept through ICTD"},
        {"Y6_QOR_CARD", "the stored cards (ICRD) as the view shows them: swept through ICRD, its computed primary "
                        "guest named in RowNumbers()"},
        {"IERR", NoNumberRead},
        {"IDRF", NoNumberRead},
        {"IDMP", NoNumberRead},
        {"ILAN", NoNumberRead},
        {"IPOL", NoNumberRead},
        {"IMSQ", NoNumberRead},
        {"ISCH", NoNumberRead},
        {"IACT", "no number but its key, which RowNumbers() names with its reason"},
        {"ISUP", NoNumberRead},
        {"IPKY", NoNumberRead},
        {"IHST", NoNumberRead},
        {"IPRN", views},
        {"XCED", NoNumberRead},
        {"XCMS", views},
        {"XCID", views},
        {"XCMA", views},
        {"XPAL", views},
        {"XPDA", views},
        {"ATYP", views},
        {"MORVANEDATE", views},
        {"WLAN", views},
        {"Y6_REP_NAME", views},
        {"YCAT", views},
        {"YCLN", views},
        {"YDET", views},
        {"YDRB", views},
        {"YGRP", views},
        {"YRCH", views},
        {"YRGL", views},
        {"ZDCO", views},
        {"ZFAC", views},
        {"ZFAG", views},
        {"ZFAN", views},
        {"ZTRA", views},
        {"YFVT", "the housekeeping state's code, a text the resynchronisation hands on"},
        {"YRMS", pms},
        {"YRES", pms},
        {"YEQP", pms},
        {"YMES", pms},
        {"YPST", pms},
        {"YSET", pms},
        {"YHOT", pms},
        {"COL", "the database's catalogue: column names and types"},
        {"DUAL", "the database's one-row table, for its session's context"},
        {"Y6_QOR_", "a view named by its kind and interface, read by name for its columns' presence"},
        {"Y6_QOR_YRMS_ID", "the PMS's rooms by their description: the destination id goes into the posting as "
                           "the view gives it, the database compares the rest"},
        {"Y6_QOR_ZFAC_ID", "the PMS's financial accounts by their description, read as Y6_QOR_YRMS_ID is; the "
                           "account view of the post list and the credit limit is not swept (left open)"},
        {"Y6_QOR_ZDCO_ID", "the department codes' list for the editor's and the posting's lookups: ids the "
                           "database compares"},
        {"Y6_QOR_ZART_ID", "the articles' list handed to the workstations as texts"},
        {"Y6_QOR_DID_POOLS", "the virtual-number pools' list handed to the workstations as texts"},
        {"Y6_QOR_DID_ASSIGNMENTS", "the virtual numbers assigned, handed to the devices as texts"},
        {"Y6_QOR_POOL", "the pools (IPOL) as the view shows them, no number read"},
        {"Y6_QOR_PROFILESEARCH", "the guest profiles by name for a key request: texts handed on"},
        {"Y6_QOR_RESERVATIONSEARCH", "the reservations by room for the history it writes: texts handed on"},
        {"Y6_QOR_GETBILLITEMZFAC", "the bill items of a financial account (the account side of the post list and "
                                   "of a request's credit limit): not swept (left open); its sums are read under "
                                   "the names of the reservation's bill items, whose reads in the same sources the "
                                   "PostListItems entry runs on the reservation side only"},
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
