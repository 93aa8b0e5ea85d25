// The database configuration editor's rows: table checks, new table ids and the defaults of a new row.
#include "dbsconf/DbsConfModel.h"

#include "actions/AnswerStatus.h"
#include "actions/BuiltInSchemas.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/CollectionRoutines.h"
#include "core/CryptMethods.h"
#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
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

// ---- Rows and tables ----

int DbsConfModel::CheckTables(const QString &path)
{
    // With an empty path no check runs, yet the view is still reopened and the caption reports 0
    // tables. With a path, the statements of the check are added to m_statements, the list that
    // GetNextTableId also writes to, and the returned count is the number shown in the caption.
    int count = 0;
    if (!path.isEmpty()) {
        DbsTableCheck check(m_db);
        count = check.CheckQorTables(path);
        m_statements.append(check.statements());
    }
    OpenTableView(msTable, mlIcfgId);
    // Set after OpenTableView, so that a caption set while reopening cannot replace this one. The
    // changed signal comes last, when listeners find the final text.
    m_windowCaption =
        msCaption + QStringLiteral(" --> TableCheck done, ") + QString::number(count) + QStringLiteral(" tables are checked");
    emit changed();
    return count;
}

// Returns the id for the next row of a table, or nothing with the reason in m_nextIdError, which
// SetNewRowDefaults puts into the error it throws. For Root the id is worked out here and not
// reserved: two calls with no row written in between give the same number. Other tables get theirs
// from PmsMisc::NextId.
std::optional<qint64> DbsConfModel::GetNextTableId(const QString &table)
{
    m_nextIdError.clear();
    const auto refuse = [this](const QString &why) {
        m_nextIdError = why;
        return std::nullopt;
    };
    // A table name cannot be bound as a statement parameter, so its form is checked before it is
    // handed on.
    if (!isPlainName(table))
        return refuse(QStringLiteral("\"") + table + QStringLiteral("\" is no table name"));
    if (table == Root) {
        SqlResult highest;
        if (!run(QStringLiteral("SELECT MAX(ICFG_ID) M FROM ICFG"), {}, highest))
            return refuse(m_db.lastError());
        // MAX over an empty table still returns one row, holding NULL. No row, NULL and an empty
        // value all mean that there is no interface id to count from, and numbering starts at 1.
        const Variant top = highest.rows.isEmpty() ? Variant() : highest.rows[0].value(0);
        if (top.isNull() || top.isEmpty())
            return qint64(1);
        // The first whole number above the largest id, and never 0 (no
        // interface) or below: a fraction is passed by its floor, a number
        // beyond 64 bits holds to the end and has no successor, as the end
        // itself has none.
        const std::optional<qint64> whole = FloorToIntegerWithin<qint64>(top);
        if (!whole)
            return refuse(QStringLiteral("the largest ICFG_ID \"") + top.toString()
                          + QStringLiteral("\" is no number"));
        // A largest id of 7.5 has the floor 7 and gives 8. A largest id of -3 gives -2, which the
        // max below lifts to 1. For the largest 64-bit number CheckedAdd has no result, and the
        // call refuses instead of wrapping round to a negative id.
        const std::optional<qint64> next = CheckedAdd<qint64>(*whole, 1);
        if (!next)
            return refuse(QStringLiteral("the largest ICFG_ID ") + top.toString()
                          + QStringLiteral(" leaves no interface number above it"));
        return std::max<qint64>(*next, 1);
    }
    // One more than every id of the table and every number handed out
    // before, so that a number is never handed out twice.
    Variant id;
    m_statements.append(QStringLiteral("NEXT ID ") + table);
    QString why;
    // NextId signals success with 0. On any other result id is not read and the text in why
    // becomes the reason.
    if (PmsMisc::NextId(m_db, table, id, &why) != 0)
        return refuse(why);
    return numberOf(id);
}

// Appends one row to the grid and writes it to the database at once. The values must follow the
// order of m_grid.columns(), as the propose helper of SetNewRowDefaults arranges them. A refused
// row is reported, dropped from the grid and answered with false rather than an exception, so a
// caller that proposes several rows goes on with the next one.
bool DbsConfModel::AddDefaultRow(const QList<Variant> &values)
{
    // Raised for the append and the write, and lowered again whether or not the row was accepted.
    m_allowAddNew = true;
    m_grid.appendNewRow(values);
    const bool written = m_grid.writeRow();
    if (!written) {
        // The reason is read before dropChange, so that dropping the row cannot alter it.
        warn(QStringLiteral("The proposed row was not written: ") + m_grid.lastError());
        m_grid.dropChange();
    }
    m_allowAddNew = false;
    if (written)
        m_grid.refresh();
    return written;
}

// The branch is chosen by key, the table name with icfgId appended, mostly compared with the
// number of the open interface. With interface 17 open, IDRV and 17 give IDRV17 and match; IDRV
// and 18 match no branch, and nothing is proposed. ICFG0 is the interface table with no interface
// chosen. A branch fills values by column name and calls propose, which writes the row
// immediately.
void DbsConfModel::SetNewRowDefaults(const QString &table, qint64 icfgId)
{
    const QString key = table + QString::number(icfgId);
    const QString I = QString::number(mlIcfgId);
    QHash<QString, Variant> values;
    // Throws before the row is appended, so no row goes out without its id. Rows that a loop
    // proposed earlier have already been written by then. Call it once per id and keep the result
    // where two columns need the same number.
    const auto newId = [&](const QString &t) {
        const std::optional<qint64> id = GetNextTableId(t);
        if (!id)
            throw DbsConfError{QStringLiteral("No new ") + t + QStringLiteral("_ID: ") + m_nextIdError};
        return Variant(*id);
    };
    const auto idColumns = [&](const QString &t) {
        values.insert(t + QStringLiteral("_ID"), newId(t));
        values.insert(t + QStringLiteral("_ICFG_ID"), Variant(icfgId));
    };
    // Turns the values, held by column name, into the column order of the grid. A grid column
    // without an entry gets an empty Variant, and an entry whose column the grid lacks is ignored.
    // The result of AddDefaultRow is not needed here, since a refused row has already been
    // reported there.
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
    // The first call, with false, is read for found and sets. A single set is then created by the
    // call with true; several are announced with their captions, and the choice is left to the
    // receiver of the signal. When none is found the method continues: ICFG0, IDRV, IERR and IDRF
    // get the one row proposed below, while a key such as ICFG17 matches no later branch.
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
    // One row for the open interface. IDRV, IERR and IDRF arrive here only when no built-in set
    // was found, because both other outcomes have returned above.
    if (simple.contains(table) && key == table + I) {
        if (table == QStringLiteral("IRMS")) {
            // The same number goes into IRMS_ID and IRMS_DEST_ID, so it is drawn once and kept.
            // The branch returns before idColumns, which would draw a second one.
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
            // An attribute counts as declared when either of the two incoming posting schemas has
            // it.
            const auto declared = [&](const char *attr) {
                return schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), QLatin1String(attr))
                       || schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), QLatin1String(attr));
            };
            // The proposed support row follows what the link can send. With DialedDigits it is a
            // TEL row on that attribute, of type T if MeterPulse is declared too and C if not.
            if (declared("DialedDigits")) {
                values.insert(QStringLiteral("ISUP_FIELD"), Variant(QStringLiteral("TEL")));
                values.insert(QStringLiteral("ISUP_TYPE"),
                              Variant(QString::fromLatin1(declared("MeterPulse") ? "T" : "C")));
                values.insert(QStringLiteral("ISUP_ATTR_0"), Variant(QStringLiteral("DialedDigits")));
            } else {
                values.insert(QStringLiteral("ISUP_FIELD"), Variant(QStringLiteral("SUP")));
                // The first match wins: a link with both TotalAmount and MeterPulse gets C, not T.
                // E is left for links with none of the three.
                const char *type = declared("TotalAmount")      ? "C"
                                   : declared("MeterPulse")     ? "T"
                                   : declared("MinibarArticle") ? "M"
                                                                : "E";
                values.insert(QStringLiteral("ISUP_TYPE"), Variant(QString::fromLatin1(type)));
                // The list is in order of preference and the loop stops at the first declared
                // attribute. A link with RoomNum and CheckNum gets CheckNum, because it stands
                // earlier. If none is declared, ISUP_ATTR_0 has no entry and stays empty.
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
            // The flag steers both the condition and the description, so the text always tells
            // which filter the row carries. Families DL and PO get the name expression alone; the
            // others also get the PRIMARY_GUEST=1 restriction.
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
            // The new row points to a tariff the interface already has. Without one, a fresh ICTT
            // number is drawn although no ICTT row carries it yet; the ICTT branch below finds
            // such references and proposes the tariff row under that very number.
            runOrThrow(QStringLiteral("SELECT ICTT_ID FROM ICTT WHERE ICTT_ICFG_ID=:IcfgId"),
                       {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, tariff);
            values.insert(QStringLiteral("ICTS_ICTT_ID"),
                          tariff.rows.isEmpty() ? newId(QStringLiteral("ICTT")) : tariff.rows[0].value(0));
            // Outside mode 2 the row gets type 0, which also satisfies the extra condition that
            // the ICTT branch sets in mode 0.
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
        // The account is looked up only when the view has the column. The first row of the result
        // is taken, and the text -1 stands in when there is none.
        if (m_grid.columnIndex(QStringLiteral("IDCO_PSAC_ID")) >= 0) {
            SqlResult account;
            runOrThrow(QStringLiteral("SELECT PSAC_ID FROM Y6_QOR_PSAC_ID"), {}, account);
            values.insert(QStringLiteral("IDCO_PSAC_ID"),
                          account.rows.isEmpty() ? Variant(QStringLiteral("-1")) : account.rows[0].value(0));
        }
        // The new row carries the selector values that the node's key names, so that it belongs to
        // the node it was created under; selectors without a value in the key stay empty. This
        // runs after the other defaults, so for a column set twice the value from here remains.
        for (const DbsSelectorColumns::Selector &s : DbsSelectorColumns::Selectors()) {
            const QString value = DbsSelectorColumns::KeyColumnValue(table, s.column);
            values.insert(s.column, value.isEmpty() ? Variant() : Variant(value));
        }
        propose();
        return;
    }
    if (key == QStringLiteral("ICTT") + I) {
        // The outer join keeps ICTS rows whose tariff does not exist: their ICTT_ID comes back
        // NULL. Rows with an existing tariff are returned as well, so the result holds more than
        // the missing ones.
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
            // Skips tariffs that exist and those already proposed. ICTS rows pointing to 5, 5 and
            // 6, where only 6 exists, give one proposal for 5, with the description of its first
            // row.
            if (HasValue(row.value(1)) || seen.contains(row.value(0).toString()))
                continue;
            seen.append(row.value(0).toString());
            QString desc = row.value(2).toString();
            // Commas are taken out, so "Local, night" becomes "Local night". A description that is
            // empty afterwards is replaced by the standard text.
            desc.remove(QLatin1Char(','));
            proposals.append({row.value(0), desc.isEmpty() ? QStringLiteral("added by QOR5 Config") : desc});
        }
        // Empty means that no ICTS row met the conditions at all, not that every tariff exists.
        // Only then, and only if the interface has no ICTT row either, is a tariff with a new id
        // proposed.
        if (missing.rows.isEmpty()) {
            SqlResult tariffs;
            runOrThrow(QStringLiteral("SELECT * FROM ICTT WHERE ICTT_ICFG_ID=:IcfgId"),
                       {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, tariffs);
            if (tariffs.rows.isEmpty())
                proposals.append({newId(QStringLiteral("ICTT")), QStringLiteral("added by QOR5 Config")});
        }
        // Ids taken from ICTS are used unchanged, because the new tariff rows have to match the
        // references already stored.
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
        // Lists each extension type of the interface once, with its IPOL counterpart or NULL. The
        // join also compares the interface, so a row of another interface does not count as
        // present. Types beginning with H are left out, as are NULL types, for which NOT LIKE is
        // not true. The default IRMS row, of type H, thus leads to no IPOL row.
        runOrThrow(
            QStringLiteral("SELECT DISTINCT IRMS_EXT_TYPE , IPOL_EXT_TYPE FROM IRMS, IPOL WHERE IRMS_ICFG_ID=:IcfgId"
                           " AND IPOL_EXT_TYPE(+) = IRMS_EXT_TYPE AND IPOL_ICFG_ID(+) = IRMS_ICFG_ID AND"
                           " (IRMS_IO=2 OR IRMS_IO=0) AND IRMS_EXT_TYPE NOT LIKE'H%'"),
            {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, types);
        for (const QList<Variant> &row : types.rows) {
            if (HasValue(row.value(1)))
                continue;
            values.clear();
            // The id is drawn inside the loop, after the previous row has been written or refused,
            // so each proposal has its own number.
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
    // The inner join yields no row when the department is inactive, when ICFG_ZDCO_ID matches no
    // department, or when the interface itself has no row. All three cases end in the code -1 and
    // a description built without a department name.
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

// Builds the description for a department code. A code passed in is looked up as ZDCO; without one
// the code is read from the current grid row, and only then can it be a PSAC account. A row
// without a usable code raises DbsConfError.
QString DbsConfModel::IdcoDepartmentDescription(std::optional<qint64> code)
{
    QString kind = QStringLiteral("ZDCO");
    if (!code) {
        // The account replaces the department only below IDCO_P=E and only if the row has one;
        // otherwise the row's ZDCO code is used.
        const Variant account = m_grid.currentValue(QStringLiteral("IDCO_PSAC_ID"));
        if (msTable.startsWith(QStringLiteral("IDCO_P=E")) && HasValue(account))
            kind = QStringLiteral("PSAC");
        const Variant current = m_grid.currentValue(QStringLiteral("IDCO_") + kind + QStringLiteral("_ID"));
        const std::optional<double> number = current.numericForm();
        // The code has to become a whole number before it can be looked up. An empty cell, a text
        // that is no number and a number that does not fit 64 bits all end in the error below.
        const std::optional<qint64> whole = number ? RoundToInteger<qint64>(*number) : std::nullopt;
        if (!HasValue(current) || !whole)
            throw DbsConfError{QStringLiteral("The row holds no department code in IDCO_") + kind
                               + QStringLiteral("_ID")};
        code = *whole;
    }
    SqlResult text;
    // The kind can only be ZDCO or PSAC and forms the view and column names, which cannot be
    // parameters. The code itself is bound.
    runOrThrow(QStringLiteral("SELECT ") + kind + QStringLiteral("_LONGDESC FROM Y6_QOR_") + kind
                   + QStringLiteral("_ID WHERE ") + kind + QStringLiteral("_ID=:Code"),
               {{QStringLiteral("Code"), Variant(*code)}}, text);
    // Stays unset when the code has no row. A row that exists is passed on as a string even if its
    // text is empty, so the two cases remain distinct for DepartmentDescription.
    std::optional<QString> found;
    if (!text.rows.isEmpty())
        found = text.rows[0].value(0).toString();
    return DbsSelectorColumns::DepartmentDescription(msTable, found);
}

} // namespace qor
