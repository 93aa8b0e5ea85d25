// The ICFG column values.
#include "dbsconf/DbsIcfgValues.h"

#include "actions/CodeTexts.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsSchemaTests.h"
#include "dbsconf/DbsValueItem.h"
#include "xml/XmlDocClass.h"
#include "definitions/FktLogoCatalogue.h"

#include <cstdlib>

namespace qor {

namespace {

using Setup = DbsColumnValues::Setup;
using PickList = DbsColumnValues::PickList;

// Decides for the ICFG columns whether a cell gets a button, whether it is hidden, and which
// values its pick list offers. apply is the entry: it handles fixed lists itself, passes
// identifier columns to reference, and leaves the remaining ones to switches, which offers what
// the model's in and out schemas support. Lines built here read "text = value", with the stored
// value last. Hiding applies only in the reduced view, and lists are handed out only in pick mode.
bool namesCardSchema(const XmlDocClass &doc)
{
    for (qint32 i = 0; i < doc.SchemaItemNum(); ++i) {
        const QString name = doc.GetSchemaName(i);
        if (name.startsWith(QStringLiteral("Cc")) || name.startsWith(QStringLiteral("Cp")))
            return true;
    }
    return false;
}

} // namespace

// Fills pick for the three identifier columns and returns false for others. Two of them hand over
// a statement with its display and key columns; ICFG_XCED_ID builds its lines here.
bool DbsIcfgValues::reference(DbsColumnValues &values, const QString &column, PickList &pick)
{
    QStringList &items = pick.items;
    if (column == QStringLiteral("ICFG_ZCAS_ID")) {
        // Cbo_Desc joins number, description and identifier: 7, Front and 12 show as "7 - Front =
        // 12", while ZCAS_ID is named as the key.
        pick.sql = QStringLiteral("SELECT ZCAS.*, ZCAS_NUMBER||' - '||ZCAS_LONGDESCRIPTION||' = '||ZCAS_ID Cbo_Desc "
                                  "FROM ZCAS WHERE ZCAS_QOR=1");
        // The statement is tried first. Without rows it is cleared, and a single text line with
        // the value -1 tells the user what to set up.
        if (values.lookup(pick.sql).rows.isEmpty()) {
            pick.sql.clear();
            items.append(QStringLiteral("No valid ZCAS_ID found (add QOR cashier in PMS config) = -1"));
        } else {
            pick.picker = DbsColumnValues::Picker::DataList;
            pick.displayColumn = QStringLiteral("Cbo_Desc");
            pick.keyColumn = QStringLiteral("ZCAS_ID");
        }
    } else if (column == QStringLiteral("ICFG_XCED_ID")) {
        // A PMS without titles for its users shows their login names.
        const SqlResult rows = values.lookup(QStringLiteral("SELECT * FROM XCED WHERE XCED_QORONLY=1"));
        // SELECT * lets the statement run without XCED_TITLE. The index is then -1, for which
        // row.value gives a default Variant instead of failing.
        const int title = rows.columns.indexOf(QStringLiteral("XCED_TITLE"));
        const int login = rows.columns.indexOf(QStringLiteral("XCED_LOGINNAME"));
        const int id = rows.columns.indexOf(QStringLiteral("XCED_ID"));
        if (rows.rows.isEmpty())
            items.append(QStringLiteral("No valid XCED_ID found (add QOR user in PMS config) = -1"));
        for (const QList<Variant> &row : rows.rows)
            items.append(row.value(title).toString() + QStringLiteral(" (") + row.value(login).toString()
                         + QStringLiteral(") = ") + row.value(id).toString());
    } else if (column == QStringLiteral("ICFG_ZDCO_ID")) {
        pick.picker = DbsColumnValues::Picker::DataList;
        pick.displayColumn = QStringLiteral("Cbo_Desc");
        pick.keyColumn = QStringLiteral("ZDCO_ID");
        pick.sql = QStringLiteral("SELECT Y6_QOR_ZDCO_ID.*, ZDCO_NUMERICDESC||' - '||ZDCO_LONGDESC||' = '||ZDCO_ID "
                                  "Cbo_Desc FROM Y6_QOR_ZDCO_ID WHERE ZDCO_ACTIVE=1 ORDER BY ZDCO_NUMERICDESC");
        values.lookup(pick.sql);
    } else {
        return false;
    }
    return true;
}

// Builds the lines for one switch column from the schemas in use. hide reports that there is
// nothing worth choosing; the caller decides whether that hides the column. Returns false for a
// column it does not know.
bool DbsIcfgValues::switches(DbsColumnValues &values, const QString &column, PickList &pick, bool &hide)
{
    DbsConfModel &model = values.model();
    const DbsSchemaTests schemas(model.xmlIn(), model.xmlOut());
    QStringList &items = pick.items;
    // The number is added straight after the text, so each text has to end in " = ".
    const auto item = [&](const char *text, int value) { items.append(QLatin1String(text) + QString::number(value)); };
    const auto has = [&](const char *schema) { return schemas.has(schema); };
    const auto names = [&](const char *schema, const char *attribute) { return schemas.names(schema, attribute); };
    if (column == QStringLiteral("ICFG_CMD_CHK")) {
        // The values 1, 2, 4 and 8 are separate bits, so a sum still names its parts: 11 is 1 + 2
        // + 8.
        pick.picker = DbsColumnValues::Picker::Multi;
        if (has("GuestInSchema_O") || has("GuestOutSchema_O"))
            item("GuestIn/Out = ", 1);
        if (has("RoomEquipmentSchema_O"))
            item("Add RoomEquipment upon GuestIn/Out = ", 2);
        // Offered only when the out schema for room equipment carries ClassofService and the one
        // for GuestIn does not.
        if (has("RoomEquipmentSchema_O") && has("GuestInSchema_O") && names("RoomEquipmentSchema_O", "ClassofService")
            && !names("GuestInSchema_O", "ClassofService"))
            item("Force static change of Cos=All at GuestIn = ", 8);
        if (has("GuestdataChangeSchema_O"))
            item("Add GuestdataChange for sharers = ", 4);
        // No schema fits, so the check-box list gives way to a single line with 0, and the column
        // counts as hidden.
        if (items.isEmpty()) {
            pick.picker = DbsColumnValues::Picker::Single;
            item("GuestIn/Out inactive = ", 0);
            hide = true;
        }
    } else if (column == QStringLiteral("ICFG_CMD_RM")) {
        if (has("GuestInSchema_O") || has("GuestOutSchema_O"))
            item("GuestIn/Out on RoomMove = ", 0);
        if (names("GuestdataChangeSchema_O", "RoomOldNum"))
            item("GuestdataChange on RoomMove = ", 1);
        // This column has no inactive line, so its list can be empty. One line is enough to keep
        // it visible.
        hide = items.isEmpty();
    } else if (column == QStringLiteral("ICFG_CMD_MSG")) {
        pick.picker = DbsColumnValues::Picker::Multi;
        if (names("GuestdataChangeSchema_O", "MessageLightstatus")
            || names("RoomEquipmentSchema_O", "MessageLightstatus"))
            item("MsgLight = ", 1);
        if (has("GuestMessSchema_O") || has("GuestMessTextSchema_O"))
            item("MsgTxtOut = ", 2);
        if (has("GuestMessSchema_I"))
            item("MsgTxtIn = ", 8);
        if (names("RoomEquipmentSchema_I", "VoiceMail"))
            item("VoiceMail = ", 4);
        if (items.isEmpty()) {
            pick.picker = DbsColumnValues::Picker::Single;
            item("Messages inactive = ", 0);
            hide = true;
        }
    } else if (column == QStringLiteral("ICFG_CMD_WAK")) {
        item("WakeUp inactive = ", 0);
        if (has("WakeupSetSchema_O") || has("WakeupSetSchema_I")) {
            item("WakeUp internal handling = ", 1);
            item("WakeUp external handling = ", 2);
            items << QStringLiteral("WakeUp internal handling (PreDelay=60sec.) = -60")
                  << QStringLiteral("WakeUp internal handling (PreDelay=120sec.) = -120")
                  << QStringLiteral("WakeUp internal handling (PreDelay=240sec.) = -240");
            // A stored delay outside the fixed lines gets its own line, so the list can show the
            // present value. -90 becomes "PreDelay=90sec." with -90, and 45 becomes
            // "PastDelay=45sec." with 45. An empty cell adds nothing.
            const auto v = DbsValueItem::number(values.cell(column));
            if (v && *v != 0 && *v != 1 && *v != 2) {
                const QString n = DbsValueItem::numberText(*v);
                const QString own
                    = *v < 0
                          ? QStringLiteral("WakeUp internal handling (PreDelay=")
                                + DbsValueItem::numberText(std::abs(*v)) + QStringLiteral("sec.) = ") + n
                          : QStringLiteral("WakeUp internal handling (PastDelay=") + n + QStringLiteral("sec.) = ") + n;
                // Keeps a stored delay that equals a fixed line, such as -60, from being listed
                // twice.
                if (!items.contains(own))
                    items.append(own);
            }
        }
    } else if (column == QStringLiteral("ICFG_CMD_VN")) {
        item("VirtualNumber inactive = ", 0);
        if (names("GuestInSchema_O", "EquipmentStatus") || names("GuestOutSchema_O", "EquipmentStatus")
            || names("GuestdataChangeSchema_O", "EquipmentStatus")) {
            item("VirtualNumber active = ", 1);
            // logicSchemas is a list parted by "|", and splitting it compares whole names, so a
            // longer name containing this one does not count.
            if (!model.logicSchemas().split(QLatin1Char('|')).contains(QStringLiteral("RoomAssignmentSchema_I"))) {
                item("VirtualNumber active (accept neg. reply) = ", 3);
                item("VirtualNumber active (accept all replys) = ", 4);
            }
        }
    } else if (column == QStringLiteral("ICFG_CMD_CC")) {
        item("CreditCard inactive = ", 0);
        if (namesCardSchema(schemas.out()) || namesCardSchema(schemas.in()))
            item("CreditCard active = ", 1);
    } else if (column == QStringLiteral("ICFG_CMD_KEY")) {
        item("KeyCommands inactive = ", 0);
        if (has("KeyRequestSchema_O"))
            item("KeyCommands active = ", 1);
    } else if (column == QStringLiteral("ICFG_CMD_BIL")) {
        pick.picker = DbsColumnValues::Picker::Multi;
        if (has("GuestBillBalanceSchema_O") && has("GuestBillRequestSchema_I")) {
            if (has("GuestRemoteChkoSchema_O") && has("GuestRemoteChkoSchema_I")) {
                item(" BillView: active = ", 1);
                // 17 is 1 + 16, so this choice includes the plain bill view bit.
                item(" BillView: active + RemoteChko = ", 17);
            } else {
                item("BillView active = ", 1);
            }
            item("show only DepCode descr. (don't show item descr.) = ", 32);
            item("Filter by ItemdisplayFlag<>\"0\" = ", 4);
            // The online line is reached only if the balance schema exists without the request
            // schema. Like the inactive line it stands alone, so the reduced view hides the column
            // in both cases.
            item("Merge Items by POS CheckNumber = ", 8);
        } else if (has("GuestBillBalanceSchema_O") && has("GuestBillOnlineSchema_O")) {
            item("BillView online (not supported!) = ", 2);
        } else {
            item("BillView inactive = ", 0);
        }
    } else if (column == QStringLiteral("ICFG_DLS_TYP")) {
        // Without a key request schema the list stays empty, which the count below treats as
        // nothing to choose.
        if (has("KeyRequestSchema_O")) {
            item("DLS-Type Standalone/Primary = ", 0);
            item("SlaveEncoder-RFID system = ", 1);
            item("SlaveEncoder-MagneticCard system = ", 2);
        }
    } else if (column == QStringLiteral("ICFG_ZERO_CRGE")) {
        item("Post ZeroCharge inactive = ", 0);
        if (has("PostSimpleSchema_I") || has("PostRequestSchema_I"))
            item("Post ZeroCharge active = ", 1);
    } else if (column == QStringLiteral("ICFG_INT_SPLT")) {
        item("Internal charge split inactive = ", 0);
        if (model.callPosting())
            item("Internal charge split via ICTT_INT_SPLT = ", 1);
    } else {
        return false;
    }
    // For the other columns fewer than two lines leave no choice. These three have set hide
    // themselves: a lone "MsgLight = 1" is still worth showing, because it can be on or off.
    if (column != QStringLiteral("ICFG_CMD_CHK") && column != QStringLiteral("ICFG_CMD_MSG")
        && column != QStringLiteral("ICFG_CMD_RM"))
        hide = items.size() <= 1;
    return true;
}

// Returns true when the column is handled here. setup is filled in either mode, while list is set
// only in pick mode, so an unset list means there is nothing to offer.
bool DbsIcfgValues::apply(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                          std::optional<PickList> &list)
{
    DbsConfModel &model = values.model();
    const bool reduced = model.showMin();
    const qint64 icfg = model.icfgId();
    if (column == QStringLiteral("ICFG_ID")) {
        // In the reduced view only while a new configuration is made.
        setup.hidden = reduced && model.table() + QString::number(icfg) != QStringLiteral("ICFG0");
        return true;
    }
    PickList pick;
    QStringList &items = pick.items;
    // A column added to this test needs its own branch below; otherwise it falls into the last one
    // and gets the NightAudit lines.
    if (column == QStringLiteral("ICFG_FKT_LOGO") || column == QStringLiteral("ICFG_HOTEL_ID")
        || column == QStringLiteral("ICFG_ACTIVE") || column == QStringLiteral("ICFG_TYPE")
        || column == QStringLiteral("ICFG_CMD_NA")) {
        setup.button = true;
        if (!pickMode)
            return true;
        if (column == QStringLiteral("ICFG_FKT_LOGO")) {
            QStringList codes;
            GetFktLogoList(QStringLiteral("QOR"), codes);
            for (const QString &code : codes)
                items.append(QStringLiteral("FktLogo = ") + DbsColumnValues::Quoted(code));
        } else if (column == QStringLiteral("ICFG_HOTEL_ID")) {
            for (int path = 1; path <= 9; ++path)
                items.append(QStringLiteral("PathId = ") + QString::number(path));
        } else if (column == QStringLiteral("ICFG_ACTIVE")) {
            items << QStringLiteral("Interface inactive = 0") << QStringLiteral("Interface active = 1");
        } else if (column == QStringLiteral("ICFG_TYPE")) {
            for (qint32 family = 0; family <= 10; ++family) {
                const QString code = GetFamilyCode(family);
                items.append(GetFamilyDesc(Variant(code)) + QStringLiteral(" = ") + DbsColumnValues::Quoted(code));
            }
        } else {
            items << QStringLiteral("NightAudit inactive = 0") << QStringLiteral("NightAudit active = 1");
        }
        list = pick;
        return true;
    }
    if (column == QStringLiteral("ICFG_ZCAS_ID") || column == QStringLiteral("ICFG_XCED_ID")
        || column == QStringLiteral("ICFG_ZDCO_ID")) {
        setup.button = true;
        setup.hidden = reduced && icfg == 0;
        // The database is asked only in pick mode, as the test stops before reference otherwise.
        if (pickMode && reference(values, column, pick))
            list = pick;
        return true;
    }
    if (column == QStringLiteral("ICFG_DLS_ICFG_ID")) {
        setup.button = true;
        const auto role = DbsValueItem::number(values.cell(QStringLiteral("ICFG_DLS_TYP")));
        // The link to a primary system matters only for the slave types 1 and 2, so an empty or
        // zero ICFG_DLS_TYP hides it in the reduced view, as does a configuration without an
        // identifier yet.
        setup.hidden = reduced && (icfg == 0 || !role || *role == 0);
        if (!pickMode || setup.hidden)
            return true;
        // The other active standalone or primary lock systems.
        const SqlResult rows
            = values.lookup(QStringLiteral("SELECT * FROM ICFG WHERE ICFG_ACTIVE=1 AND ICFG_CMD_KEY>=1 "
                                           "AND (ICFG_DLS_TYP IS NULL OR ICFG_DLS_TYP=0) AND "
                                           "ICFG_ID<>:Icfg"),
                            {{QStringLiteral("Icfg"), Variant(icfg)}});
        const int desc = rows.columns.indexOf(QStringLiteral("ICFG_LONGDESC"));
        const int id = rows.columns.indexOf(QStringLiteral("ICFG_ID"));
        if (rows.rows.isEmpty())
            items.append(QStringLiteral("No other active Primary DLS found = -1"));
        for (const QList<Variant> &row : rows.rows)
            items.append(DbsColumnValues::Quoted(row.value(desc).toString()) + QStringLiteral(" as PrimaryDls = ")
                         + row.value(id).toString());
        list = pick;
        return true;
    }
    bool hide = false;
    // Runs outside pick mode as well, because hide follows from the lines that would be offered.
    if (!switches(values, column, pick, hide))
        return false;
    setup.button = true;
    setup.hidden = reduced && hide;
    if (pickMode)
        list = pick;
    return true;
}

} // namespace qor
