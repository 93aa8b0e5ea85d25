// The numbers that the interface server and the database editor read from
// table rows, and the edge values the row sweeps put into them. Each number
// is listed by the name the code reads it under (a table's column, a view's
// column or an alias of a statement) with the column that holds it and the
// entry that puts that column at every edge value; a number no entry can
// fill names its reason instead. The sweep entries take their columns from
// this list, and a test holds it against the sources: a number read there
// by a name the list lacks fails it.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qor::test {

// The edge values as SQL literals: numbers, and a text that reads as one.
// For each width the server reads a row's number with (16, 32 and 64 bits)
// its exact smallest and largest value and the one beyond each, whose
// subtraction, addition or negation has no place in the width; then 0 and
// -1, numbers far beyond, an exponent text and the ends of the currency.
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
    // The entry that fills the column at every edge (suite.test), or
    // nullptr with the reason none does.
    const char *entry;
    const char *reason;
};

inline const std::vector<RowNumber> &RowNumbers()
{
    static const char *const wakeup = "ServerRowSweep.WakeupCheckAndResults";
    static const char *const guests = "ServerRowSweep.GuestChanges";
    static const char *const requests = "ServerRowSweep.DeviceRequestsOnTheGuestTable";
    static const char *const postList = "ServerRowSweep.PostListItems";
    static const char *const postings = "ServerRowSweep.PostingTables";
    static const char *const dialled = "ServerRowSweep.DialledDigits";
    static const char *const ids = "ServerRowSweep.IdCounters";
    static const char *const keys = "ServerRowSweep.KeyCards";
    static const char *const icfg = "ServerRowSweep.InterfaceSwitchesOfIcfg";
    static const char *const idrv = "ServerRowSweep.InterfaceSwitchesOfIdrv";
    static const char *const bill = "ServerRowSweep.BillRequests";
    static const char *const rounding = "PostingRowSweep.Rounding";
    static const char *const tariffs = "PostingRowSweep.Tariffs";
    static const char *const discounts = "PostingRowSweep.Discounts";
    static const char *const keyOptions = "PostingRowSweep.KeyOptions";
    static const std::vector<RowNumber> numbers = {
        // The wake-up settings and calls, and the room a device's wake-up
        // names.
        {"server", nullptr, "IDRV.IDRV_WAK_RETNUM", wakeup, nullptr},
        {"server", nullptr, "IDRV.IDRV_WAK_RETTIME", wakeup, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_WAK", wakeup, nullptr},
        {"server", nullptr, "IWKC.IWKC_RETRY", wakeup, nullptr},
        {"server", nullptr, "IWKC.IWKC_GRP_ID", wakeup, nullptr},
        {"server", nullptr, "IWKC.IWKC_IRMS_ID", wakeup, nullptr},
        {"server", nullptr, "IWKC.IWKC_START", wakeup, nullptr},
        {"server", nullptr, "IWKC.IWKC_ID", wakeup, nullptr},
        {"server", "AL_WAK", "IRMS.IRMS_AL_WAK", wakeup, nullptr},
        {"server", nullptr, "IRMS.IRMS_ID", wakeup, nullptr},
        // Check-in, room move and check-out.
        {"server", nullptr, "IGST.IGST_SWAP_NUM", guests, nullptr},
        {"server", nullptr, "IGST.IGST_YRES_ID", guests, nullptr},
        {"server", nullptr, "IGST.IGST_XCMS_ID", guests, nullptr},
        {"server", nullptr, "IGST.IGST_IRMS_ID", guests, nullptr},
        {"server", nullptr, "IGST.IGST_CHKIN", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_AL_TV", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_AL_WAK", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_AL_COS", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_AL_MR", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_AL_VR", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_IO", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_DEST_TYPE", guests, nullptr},
        {"server", nullptr, "IRMS.IRMS_DEST_ID", guests, nullptr},
        // The device's post inquiry, postings and resynchronisation on the
        // guest table, also through the room rights' view.
        {"server", nullptr, "IGST.IGST_SWAP_NUM", requests, nullptr},
        {"server", nullptr, "IGST.IGST_YRES_ID", requests, nullptr},
        {"server", nullptr, "IGST.IGST_XCMS_ID", requests, nullptr},
        {"server", nullptr, "IGST.IGST_CHKIN", requests, nullptr},
        {"server", nullptr, "IGST.IGST_ID", requests, nullptr},
        {"server", "GuestResStatus", "IGST.IGST_CHKIN", requests, nullptr},
        {"server", "RESNUM", "IGST.IGST_YRES_ID", requests, nullptr},
        {"server", "XCMS_ID", "IGST.IGST_XCMS_ID", requests, nullptr},
        // The post list from the reservation view and the bill items.
        {"server", nullptr, "Y6_QOR_RES_1.DEST_TYPE", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.DEST_ID", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.RESERVATIONNUMBER", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.PRIMARY_GUEST", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.GUESTNUMBER", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.DefRef0", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.SHARENUMBER", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.NOPOSTFLAG", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.GROUPID", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.GUESTRESSTATUS", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.VIP", postList, nullptr},
        {"server", nullptr, "Y6_QOR_RES_1.CREDITLIMIT", postList, nullptr},
        {"server", nullptr, "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT", postList, nullptr},
        {"server", nullptr, "Y6_QOR_GETBILLITEMYRES.RESERVATION_ID", postList, nullptr},
        {"server", "BILLSUM", "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT", postList, nullptr},
        // A device's bill request on the same items.
        {"server", nullptr, "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT", bill, nullptr},
        {"server", "BALANCE", "Y6_QOR_GETBILLITEMYRES.ITEMAMOUNT", bill, nullptr},
        // Department codes and accounts of the postings.
        {"server", nullptr, "IDCO.IDCO_MULTI", postings, nullptr},
        {"server", nullptr, "IDCO.IDCO_ZDCO_ID", postings, nullptr},
        {"server", nullptr, "IDCO.IDCO_PSAC_ID", postings, nullptr},
        {"server", nullptr, "IACC.IACC_DEST_TYPE", postings, nullptr},
        {"server", nullptr, "IACC.IACC_DEST_ID", postings, nullptr},
        // A call posted by extension, with the extension's mask.
        {"server", nullptr, "IRMS.IRMS_DIAL_MSK", dialled, nullptr},
        {"server", nullptr, "ISEQ.ISEQ_NEXT", ids, nullptr},
        // The stored key cards; the card view's primary guest is 0 or 1 by
        // the view itself, whatever the rows hold.
        {"server", nullptr, "ICRD.ICRD_SEQ_NUM", keys, nullptr},
        {"server", "SEQ", "ICRD.ICRD_SEQ_NUM", keys, nullptr},
        {"server", nullptr, "ICRD.ICRD_ACTIVE", keys, nullptr},
        {"server", nullptr, "ICRD.ICRD_YRES_ID", keys, nullptr},
        {"server", nullptr, "ICRD.ICRD_DEST_TYPE", keys, nullptr},
        {"server", nullptr, "ICRD.ICRD_DEST_ID", keys, nullptr},
        {"server", nullptr, "Y6_QOR_CARD.PRIMARY_GUEST", nullptr, "made 0 or 1 by the card view's own DECODE"},
        // The interface's switches and settings.
        {"server", nullptr, "ICFG.ICFG_CMD_CHK", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_RM", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_MSG", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_VN", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_CC", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_KEY", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_NA", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_CMD_BIL", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_ZERO_CRGE", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_INT_SPLT", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_ZDCO_ID", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_XCED_ID", icfg, nullptr},
        {"server", nullptr, "ICFG.ICFG_ID", nullptr,
         "the interface's own key: the active interfaces come back by the ids ICFG holds, and the link runs under "
         "its configured one"},
        {"server", nullptr, "IDRV.IDRV_ACCT_TYPE", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_VM_NOTIFY", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_NO_POST", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_CREDLMT", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_VIP_CT", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_IHST", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_CAS", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_VCKO", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_TR2_NUM", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_DIAL_MSK", idrv, nullptr},
        {"server", nullptr, "IDRV.IDRV_IRND_TYPE", idrv, nullptr},
        // The posting rules' own tables.
        {"server", nullptr, "IRND.IRND_DIGITS", rounding, nullptr},
        {"server", nullptr, "IRND.IRND_PRECISION", rounding, nullptr},
        {"server", nullptr, "ICTS.ICTS_CAS_TIME", tariffs, nullptr},
        {"server", nullptr, "ICTS.ICTS_CAS_GRACE", tariffs, nullptr},
        {"server", nullptr, "ICTS.ICTS_CAS_TYPE", tariffs, nullptr},
        {"server", nullptr, "ICTS.ICTS_VIP", tariffs, nullptr},
        {"server", nullptr, "ICTS.ICTS_PCAS_PRICE", tariffs, nullptr},
        {"server", nullptr, "ICTS.ICTS_ICTT_ID", tariffs, nullptr},
        {"server", nullptr, "ICTT.ICTT_UNIT_0", tariffs, nullptr},
        {"server", nullptr, "ICTT.ICTT_PRICE_0", tariffs, nullptr},
        {"server", nullptr, "ICTT.ICTT_UNIT_1", tariffs, nullptr},
        {"server", nullptr, "ICTD.ICTD_DISC", discounts, nullptr},
        {"server", nullptr, "ICTD.ICTD_DAY", discounts, nullptr},
        {"server", "DAY_START", "ICTD.ICTD_DAY", discounts, nullptr},
        {"server", "DAY_DIFF", "ICTD.ICTD_DAY", discounts, nullptr},
        {"server", nullptr, "IDLR.IDLR_KEY_CODE_POS", keyOptions, nullptr},
        {"server", nullptr, "IDLR.IDLR_PRIORITY", keyOptions, nullptr},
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
// value, taking the columns from the database's schema; a number the editor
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

// The columns (TABLE.COLUMN) that the entry fills in the table, in the
// list's order.
inline QStringList SweptColumns(const char *entry, const QString &table)
{
    QStringList columns;
    for (const RowNumber &n : RowNumbers()) {
        const QString column = QString::fromLatin1(n.column);
        if (n.entry && QLatin1String(n.entry) == QLatin1String(entry) && column.section(u'.', 0, 0) == table
            && !columns.contains(column))
            columns.append(column);
    }
    return columns;
}

} // namespace qor::test
