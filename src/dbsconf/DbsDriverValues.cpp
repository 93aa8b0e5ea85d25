// The IDRV column values.
#include "dbsconf/DbsDriverValues.h"

#include "core/CheckedArithmetic.h"
#include "core/Rounding.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsSchemaTests.h"
#include "dbsconf/DbsValueItem.h"

namespace qor {

namespace {

using Setup = DbsColumnValues::Setup;
using PickList = DbsColumnValues::PickList;

// The one entry of a list for which the schemas leave nothing to choose; where it is used, the
// column also counts as hideable.
const QString NoFeature = QStringLiteral("No selectable feature = \"\"");

// A number other than 0.
bool nonZero(const QString &text)
{
    // A text that does not read as a number counts as not set, just like 0.
    const auto n = DbsValueItem::number(text);
    return n && *n != 0;
}

} // namespace

// Builds the list of either wake-up column, retries or time, from the same two conditions: whether
// wake-up is active and whether it is handled outside. Both columns therefore become inactive
// together.
void DbsDriverValues::wakeUp(DbsColumnValues &values, const QString &column, QStringList &items, bool &hide)
{
    DbsConfModel &model = values.model();
    const SqlResult rows = values.lookup(QStringLiteral("SELECT ICFG_CMD_WAK FROM ICFG WHERE ICFG_ID=:Icfg"),
                                         {{QStringLiteral("Icfg"), Variant(model.icfgId())}});
    // Without this row the wake-up mode is unknown, so no list is built. The error passes through
    // fill and apply, which do not catch it.
    if (rows.rows.isEmpty())
        throw DbsColumnValues::LookupError{QStringLiteral("The interface configuration has no row")};
    const auto wak = DbsValueItem::number(rows.rows[0].value(0).toString());
    const DbsSchemaTests schemas(model.xmlIn(), model.xmlOut());
    // A command setting alone is not enough: one of the two wake-up set schemas must be there as
    // well. A setting that is no number counts as inactive.
    const bool active = wak && *wak != 0 && (schemas.has("WakeupSetSchema_I") || schemas.has("WakeupSetSchema_O"));
    // Only the value 2 means handling outside, and only while wake-up is active; any other
    // non-zero number leaves the retries to the lists below.
    const bool external = active && *wak == 2;
    const bool retries = column == QStringLiteral("IDRV_WAK_RETNUM");
    // The single entry 0 leaves no choice, so only this branch asks for the column to be hidden.
    // The external retries entry below is single too, but stays visible.
    if (!active) {
        items.append(retries ? QStringLiteral("WakeUp is inactive = 0") : QStringLiteral("WakeUp inactive = 0"));
        hide = true;
    } else if (retries && external) {
        items.append(QStringLiteral("No WakeUp retries (WakeUp ext. handl.) = 0"));
    } else if (retries) {
        // The value counts the repeats after the first call, so it is one less than the trials in
        // the text: 3 stands for 4 trials.
        items << QStringLiteral("Only 1 WakeUp trial  = 0") << QStringLiteral("2 WakeUp trials = 1")
              << QStringLiteral("3 WakeUp trials = 2") << QStringLiteral("4 WakeUp trials = 3");
    } else {
        // Handled outside: the trials share the time-out. The stored
        // retries are read as a 16-bit number, one that has no place in it
        // or is no number counting as none; the trials, those and the first
        // call, are a 16-bit count too, so 32767 retries open no list.
        const auto stored = DbsValueItem::number(values.cell(QStringLiteral("IDRV_WAK_RETNUM")));
        // The sum is empty on overflow instead of wrapping. A stored 2 gives 3 trials, an
        // unreadable value gives 0 + 1 = 1.
        const std::optional<qint16> trials
            = CheckedAdd<qint16>(stored ? RoundToInteger<qint16>(*stored).value_or(0) : 0, 1);
        // The count is used only for external handling, so an overflow does not matter otherwise.
        // This test must come before the loop, which dereferences the count when external is set.
        if (external && !trials)
            throw DbsColumnValues::LookupError{QStringLiteral("Too many WakeUp trials in IDRV_WAK_RETNUM")};
        // The value is the time of one trial in both cases; only the text differs. With 3 trials
        // the 5 minute entry reads 15min. but still has the value 300, while the retry list shows
        // 5min. for it.
        for (const auto &[minutes, seconds] :
             {std::pair{1, 60}, std::pair{2, 120}, std::pair{5, 300}, std::pair{10, 600}}) {
            items.append(external ? QStringLiteral("WakeUp TimeOut (") + QString::number(minutes * qint64(*trials))
                                        + QStringLiteral("min.)  = ") + QString::number(seconds)
                                  : QStringLiteral("WakeUp RetryTime (") + QString::number(minutes)
                                        + QStringLiteral("min.)  = ") + QString::number(seconds));
        }
    }
}

// Lists each article prefix once, with all the departments that use it. On false the first entry
// has already been appended, so the caller must drop the items, as fill and apply do.
bool DbsDriverValues::articlePrefixes(DbsColumnValues &values, QStringList &items)
{
    items.append(QStringLiteral("Don't use an article number prefix = \"\""));
    // An article's prefix is its number without the last two digits.
    const QString number = QStringLiteral("CAST(ZART_NUMERICDESC AS VARCHAR(20))");
    // An article 12345 gives the prefix 123. DISTINCT folds articles that share prefix and
    // department into one row, and the order puts equal prefixes next to each other, which the
    // merging loop below depends on.
    const SqlResult rows
        = values.lookup(QStringLiteral("SELECT DISTINCT SUBSTR(") + number + QStringLiteral(",1,LENGTH(") + number
                        + QStringLiteral(")-2) ZART_NUMERIC_PRFX, ZDCO_LONGDESC FROM ZART, "
                                         "Y6_QOR_ZDCO_ID WHERE ZDCO_ACTIVE=1 AND ZART_ZDCO_ID=ZDCO_ID "
                                         "ORDER BY ZART_NUMERIC_PRFX, ZDCO_LONGDESC"));
    if (rows.rows.isEmpty())
        return false;
    // Unset until the first row has been read, so that an empty prefix in that row is not taken
    // for a repeat and does not overwrite the entry for no prefix.
    std::optional<QString> previous;
    QString departments;
    for (const QList<Variant> &row : rows.rows) {
        const QString prefix = row.value(0).toString();
        const QString department = DbsColumnValues::Quoted(row.value(1).toString());
        const bool same = previous && *previous == prefix;
        // Two rows with prefix 12 for Bar and Kitchen become one entry naming both, separated by a
        // slash; a new prefix starts the names afresh.
        departments = same ? departments + QStringLiteral(" / ") + department : department;
        const QString item = QStringLiteral("2-digit VendorSystem charge to ") + departments + QStringLiteral(" = ")
                             + DbsColumnValues::Quoted(prefix);
        // A repeated prefix replaces its entry with the longer text. The last item is then the one
        // made for the previous row, since rows append or replace at the end only.
        if (same)
            items.last() = item;
        else
            items.append(item);
        previous = prefix;
    }
    return true;
}

// Collects the key rules first, then merges them with the posting rules, and adds the minimum
// lengths only when Track2 can be posted. The values are powers of two, so that several entries
// can be told apart in one sum.
void DbsDriverValues::track2(DbsColumnValues &values, PickList &pick)
{
    const DbsSchemaTests schemas(values.model().xmlIn(), values.model().xmlOut());
    QStringList &items = pick.items;
    // The sum of the key values offered so far. It outlives the clearing of the items below and
    // can only end as 0, 1, 3, 4 or 7.
    int keys = 0;
    if (schemas.has("KeyRequestSchema_O") && schemas.names("KeyAnswerSchema_I", "Track2")) {
        items.append(QStringLiteral(" Key*: Track2 as defined by Vendor = 4"));
        keys += 4;
    }
    if (schemas.names("KeyRequestSchema_O", "Track2")) {
        items << QStringLiteral(" Key*: Track2 as 16 digit STD format = 1")
              << QStringLiteral(" Key*: Track2 as defined in IDRF = 2");
        // Stands for the two entries just added, 1 + 2.
        keys += 3;
    }
    // The fallback for a key request to which neither Track2 rule applies; it must come after
    // both, as it tests for an empty list.
    if (schemas.has("KeyRequestSchema_O") && items.isEmpty()) {
        items.append(QStringLiteral(" Key*: Write KeyRequest to ICRD (usually) = 1"));
        keys += 1;
    }
    const bool posting
        = (schemas.has("PostAnswerSchema_O") && schemas.names("PostSimpleSchema_I", "Track2"))
          || schemas.names("PostRequestSchema_I", "Track2") || schemas.names("PostRequestSchema_I", "PostInformation")
          || schemas.names("PostInquirySchema_I", "Track2") || schemas.names("PostInquirySchema_I", "PostInformation");
    // The key entries then stand alone, without a tool tip or length entries.
    if (!posting)
        return;
    const QString postIdrf = QStringLiteral(" Post*: Track2 as defined in IDRF = 2");
    const QString postIcrd = QStringLiteral(" Post*: Track2 as stored in ICRD = 4");
    // Empty items mean that keys is 0, so the posting rules need no shared wording.
    if (items.isEmpty()) {
        items << postIdrf << postIcrd;
    } else {
        // Key and posting rules share one item.
        items.clear();
        const QString std16 = QStringLiteral(" Track2: Key*/Post*.Track2 as 16 digit STD format = 1");
        const QString idrf = QStringLiteral(" Track2: Key*/Post*.Track2 as defined in IDRF = 2");
        const QString vendorIcrd
            = QStringLiteral(" Track2: Key*.Track2 defined by Vendor, Post*.Track2 as stored in ICRD = 4");
        // These four sums are all that can occur here. With 4 the format entry 1 is left out, with
        // 3 the vendor entry 4, and with 1 the key entry gives way to the two posting entries.
        if (keys == 7)
            items << std16 << idrf << vendorIcrd;
        else if (keys == 4)
            items << QStringLiteral(" Track2: Key*.Track2 defined by Vendor, Post*.Track2 as defined in IDRF = 2")
                  << vendorIcrd;
        else if (keys == 3)
            items << std16 << idrf;
        else if (keys == 1)
            items << postIdrf << postIcrd;
    }
    pick.toolTip = QStringLiteral("Default min. Post*.Track2 length is 15 digits");
    // The values 1, 2 and 4 belong to the rules above, so the lengths start at 8: 14 digits is 8,
    // 13 is 16, and so on down to 4 digits with 8192. Changing the range or its direction would
    // change the meaning of stored values.
    int bit = 8;
    for (int length = 14; length >= 4; --length, bit *= 2)
        items.append(QStringLiteral(" Tr2Length: min. Post*.Track2 length is %1 digits = %2").arg(length, 2).arg(bit));
}

// Offers the feature words that the schemas, the itemizer codes and the command settings allow.
// Nothing is appended when none applies, and fill then puts its own fallback entry.
void DbsDriverValues::features(DbsColumnValues &values, QStringList &items)
{
    DbsConfModel &model = values.model();
    const DbsSchemaTests schemas(model.xmlIn(), model.xmlOut());
    const bool split = model.intSplit();
    const QStringList codes = model.itemizerCodes();
    const auto add = [&](const char *text, const char *word) {
        items.append(QLatin1String(text) + QStringLiteral(" = ") + DbsColumnValues::Quoted(QLatin1String(word)));
    };
    if (schemas.posts("Tax") || split)
        add("POS: TaxItemizers will be posted", "TaxEx");
    // Needs a first itemizer code that is not empty on an interface that does not post calls; the
    // internal split opens both entries regardless.
    if ((!codes.isEmpty() && !codes.first().isEmpty() && !model.callPosting()) || split) {
        add("POS: NoDiffCheck of incoming Postings", "NoDiffCheck");
        add("POS: Reject posting with difference", "NoDiffPost");
    }
    if (schemas.has("PostListSchema_O")) {
        if (schemas.names("PostInquirySchema_I", "PostInformation"))
            add("POS: Enable GuestListPaging", "PosPagePl");
        if (schemas.names("PostListSchema_O", "GuestFormattedname")
            && schemas.names("PostRequestSchema_I", "PostInformation")
            && schemas.names("PostRequestSchema_I", "PostListItemNum"))
            add("POS: Allow GuestFormattedname in PostInformation", "PosGfnInPI");
        if (schemas.names("PostRequestSchema_I", "PostListItemNum") || schemas.names("PostRequestSchema_I", "GuestNum"))
            add("POS: Post to rooms with status \"VACANT\"", "PosPost2Vacant");
    }
    if (schemas.has("GuestCheckdetailSchema_I"))
        add("POS: Ignore GuestCheckDetails", "GuestChkOff");
    // One posted amount of the four is enough, and the internal split counts as one even without
    // any of them.
    if (schemas.posts("Subtotal") || schemas.posts("ServiceCharge") || schemas.posts("Tax") || schemas.posts("Discount")
        || split) {
        add("POS: Combine splits by department codes", "PosCombSplt");
        add("  POS HidePost: on Bill if Split(x)=0", "PosHidSpl0_Bill");
        add("  POS HidePost: on Bill & Reports if Split(x)=0 (incorrect sales statistic)", "PosHidSpl0_All");
        add("  POS HidePost: don't post if TA=0 (incorrect sales statistic)", "PosNotPostTA0");
    }
    // Any one of the eight card schemas opens the entry; leaving the loop at the first keeps it
    // from being listed once per schema.
    for (const char *schema : {"CcUsageSchema_O", "CcAuthorSchema_O", "CcSettlSchema_O", "CcPayOnlySchema_O",
                               "CpUsageSchema_O", "CpAuthorSchema_O", "CpSettlSchema_O", "CpPayOnlySchema_O"}) {
        if (schemas.has(schema)) {
            add("EFT: Use \"=\" as global Track2 DateSeparator", "TR2GblDateSep");
            break;
        }
    }
    if (schemas.has("WakeupResultSchema_I")) {
        add("Fix an incorrect Time/Date in WakeupResult based on SysTime", "WakFixTi");
        add("Fix incorrect WakeupResult handling of vendor (multiple results)", "WakFixRy");
    }
    // The workstation library's word of the row stays selectable.
    const QString stored = values.cell(QStringLiteral("IDRV_FEATURES"));
    if (!stored.isEmpty()) {
        // The stored value holds its words separated by bars: from TaxEx|Busi_A the word Busi_A is
        // offered. Only the first word with this prefix is taken.
        for (const QString &word : stored.split(QLatin1Char('|'))) {
            if (word.startsWith(QStringLiteral("Busi_"))) {
                items.append(QStringLiteral("BUSI: Current QorBusi feature setiings = ")
                             + DbsColumnValues::Quoted(word));
                break;
            }
        }
    }
    // The command settings may be kept against the schemas once one is set.
    const SqlResult rows = values.lookup(QStringLiteral("SELECT * FROM ICFG WHERE ICFG_ID=:Icfg"),
                                         {{QStringLiteral("Icfg"), Variant(model.icfgId())}});
    if (rows.rows.isEmpty())
        throw DbsColumnValues::LookupError{QStringLiteral("The interface configuration has no row")};
    bool commands = nonZero(values.cell(QStringLiteral("IDRV_TR2_NUM")))
                    || nonZero(values.cell(QStringLiteral("IDRV_VM_NOTIFY")));
    // The columns are found by name because the query selects all of them. One that the result
    // does not have gives -1 and counts as not set, and the first row exists because of the test
    // above.
    for (const char *name : {"ICFG_CMD_CHK", "ICFG_CMD_RM", "ICFG_CMD_MSG", "ICFG_CMD_WAK", "ICFG_CMD_VN",
                             "ICFG_CMD_CC", "ICFG_CMD_KEY", "ICFG_CMD_BIL", "ICFG_INT_SPLT"}) {
        const int at = rows.columns.indexOf(QLatin1String(name));
        commands = commands || (at >= 0 && nonZero(rows.rows[0].value(at).toString()));
    }
    if (commands)
        add("Don't reset ICFG_CMD settings based on incoming Schemas", "NoChgCmd");
}

// Chooses the list by column name and sets hide where there is nothing to choose. Lookup errors
// from the helpers pass through to the caller.
bool DbsDriverValues::fill(DbsColumnValues &values, const QString &column, PickList &pick, bool &hide)
{
    DbsConfModel &model = values.model();
    const DbsSchemaTests schemas(model.xmlIn(), model.xmlOut());
    QStringList &items = pick.items;
    const auto item = [&](const char *text, int value) { items.append(QLatin1String(text) + QString::number(value)); };
    // The lists that offer their first setting always and the others when
    // the schemas can use them.
    const auto simple = [&](std::initializer_list<std::pair<const char *, int>> offered, bool condition) {
        // The first entry is the inactive setting, so it must stay first in each call; without the
        // condition it is the only one and the column can be hidden.
        bool first = true;
        for (const auto &[text, value] : offered) {
            if (first || condition)
                item(text, value);
            first = false;
        }
        hide = items.size() <= 1;
    };
    // To be called once the items are complete: an empty list gets the fallback and is hideable,
    // while any entry, even a single one, turns on the multiple choice.
    const auto multiOrNone = [&](const QString &fallback) {
        if (items.isEmpty()) {
            items.append(fallback);
            hide = true;
        } else {
            pick.picker = DbsColumnValues::Picker::Multi;
        }
    };
    const bool posting = schemas.has("PostRequestSchema_I") || schemas.has("PostSimpleSchema_I");
    if (column == QStringLiteral("IDRV_IHST")) {
        simple({{"Do not fill IHST = ", 0},
                {"Fill IHST (default 90 days) = ", 1},
                {"Fill IHST (120 days) = ", 120},
                {"Fill IHST (60 days) = ", 60}},
               posting);
    } else if (column == QStringLiteral("IDRV_ACCT_TYPE")) {
        simple({{"Do not post Cash/CreditCard = ", 0},
                {"Post Cash/CreditCard = ", 1},
                {"Post Cash/CreditCard & autobalancing = ", 2}},
               schemas.posts("PaymentMethod"));
    } else if (column == QStringLiteral("IDRV_NO_POST")) {
        // Posting requests open the setting by themselves; otherwise one of the three rights in
        // any of the three room and guest schemas does.
        bool rights = schemas.has("PostRequestSchema_I");
        for (const char *schema : {"RoomEquipmentSchema_O", "GuestInSchema_O", "GuestdataChangeSchema_O"})
            for (const char *attribute : {"ClassofService", "Tvright", "MinibarRights"})
                rights = rights || schemas.names(schema, attribute);
        simple({{"NoPost handling inactive = ", 0}, {"NoPost handling active = ", 1}}, rights);
    } else if (column == QStringLiteral("IDRV_CREDLMT")) {
        simple({{"Do not check CreditLimit = ", 0}, {"Check CreditLimit = ", 1}},
               schemas.has("PostRequestSchema_I") && schemas.has("PostListSchema_O"));
    } else if (column == QStringLiteral("IDRV_VCKO")) {
        simple({{"VidChkO not allowed = ", 0}, {"VidChkO enabled = ", 1}}, schemas.has("GuestRemoteChkoSchema_I"));
    } else if (column == QStringLiteral("IDRV_VIP_CT")) {
        simple({{"Disable VipChargeCalc = ", 0}, {"Enable VipChargeCalc = ", 1}}, schemas.posts("MeterPulse"));
    } else if (column == QStringLiteral("IDRV_CAS")) {
        simple({{"No CallAccounting = ", 0}, {"Partial CallAccounting = ", 1}, {"Full CallAccounting = ", 2}},
               schemas.posts("DialedDigits"));
    } else if (column == QStringLiteral("IDRV_DIAL_MSK")) {
        // The five masking entries share their text and differ only in the value.
        simple({{"Don't mask DialedDigits = ", 0},
                {"Mask DialedDigits = ", 1},
                {"Mask DialedDigits = ", 2},
                {"Mask DialedDigits = ", 3},
                {"Mask DialedDigits = ", 4},
                {"Mask DialedDigits = ", 5}},
               schemas.posts("DialedDigits"));
    } else if (column == QStringLiteral("IDRV_IRND_TYPE")) {
        simple({{"No rounding = ", 0},
                {"Round always DOWN = ", 1},
                {"Round always UP = ", 2},
                {"Round exactly (0.5 DOWN) = ", 3},
                {"Round exactly (0.5 UP) = ", 4},
                {"Round math. exactly  = ", 5}},
               schemas.posts("DialedDigits") || schemas.posts("MeterPulse"));
    } else if (column == QStringLiteral("IDRV_WAK_RETNUM") || column == QStringLiteral("IDRV_WAK_RETTIME")) {
        wakeUp(values, column, items, hide);
    } else if (column == QStringLiteral("IDRV_YRES_PRFX") || column == QStringLiteral("IDRV_YMES_PRFX")) {
        const bool guests = column == QStringLiteral("IDRV_YRES_PRFX");
        items.append(guests ? QStringLiteral("Don't use GuestNum Prefix = 0")
                            : QStringLiteral("Don't use MessID Prefix = 0"));
        // Guest numbers need no schema, while message prefixes need a MessageId in one of the two
        // message schemas.
        if (guests || schemas.names("GuestMessTextSchema_O", "MessageId")
            || schemas.names("GuestMessSchema_O", "MessageId")) {
            for (int digits = 10; digits >= 6; --digits) {
                const QString vendor = QString::number(digits) + QStringLiteral(" digit Vendor");
                // The zeros fill the vendor's digits up to 30 places: 10 digits get 20 zeros, 6
                // digits get 24. The MultiPms entry has one zero more, 21 and 25.
                items.append(vendor + QStringLiteral(" = ") + DbsColumnValues::Quoted(QString(30 - digits, u'0')));
                if (guests)
                    items.append(vendor + QStringLiteral(" + MultiPms = ")
                                 + DbsColumnValues::Quoted(QString(31 - digits, u'0')));
            }
        }
        // The guest list has its prefixes in every case, so only the message list can shrink to
        // its first entry and be hidden.
        hide = !guests && items.size() <= 1;
    } else if (column == QStringLiteral("IDRV_AN_PREF")) {
        if (!schemas.posts("MinibarArticle")) {
            items.append(NoFeature);
            hide = true;
        } else if (!articlePrefixes(values, items)) {
            return false; // no article with an active department
        }
    } else if (column == QStringLiteral("IDRV_IDCO_SELECT")) {
        static const QList<std::pair<QString, QString>> selectors = {
            {QStringLiteral("P"), QStringLiteral("by \"PostType\" = \"P\"")},
            {QStringLiteral("O"), QStringLiteral("by \"SalesOutlet\" = \"O\"")},
            {QStringLiteral("E"), QStringLiteral("by extension type (IRMS_EXT_TYPE) = \"E\"")},
            {QStringLiteral("R"), QStringLiteral("by \"PostRoute\" (TrunkID) = \"R\"")},
            {QStringLiteral("K"), QStringLiteral("by \"PostCalltype\" (e.g. int./nat./loc.) = \"K\"")},
            {QStringLiteral("W"), QStringLiteral("by \"WSNum\" (TerminalID) = \"W\"")},
            {QStringLiteral("T"), QStringLiteral("by \"ServingTime\" = \"T\"")},
            {QStringLiteral("V"), QStringLiteral("by \"GuestVip\" = \"V\"")},
            {QStringLiteral("U"), QStringLiteral("by \"UserID\" (Waiter-ID) = \"U\"")},
            {QStringLiteral("D"), QStringLiteral("by \"DialedDigits\" = \"D\"")},
        };
        // The entries follow the order of the model's codes, not that of the table, and a code
        // without a text adds nothing.
        for (const QString &code : model.selectorCodes()) {
            if (code == QStringLiteral("I")) {
                // The internal split wins over the plain sales item; an interface that posts calls
                // without a split gets no entry for I.
                if (model.intSplit())
                    items.append(QStringLiteral("by internal SalesItem (ICTT_INT_SPLT) = \"I\""));
                else if (!model.callPosting())
                    items.append(QStringLiteral("by SalesItem (\"Subtotal\" etc.) = \"I\""));
                continue;
            }
            for (const auto &[letter, text] : selectors)
                if (letter == code)
                    items.append(text);
        }
        multiOrNone(NoFeature);
    } else if (column == QStringLiteral("IDRV_POST_TYPE")) {
        if (posting)
            items << QStringLiteral("force PostType by TotalAmount = \"C\"")
                  << QStringLiteral("force PostType by MeterPulse = \"T\"")
                  << QStringLiteral("force PostType by MinibarArticle = \"M\"")
                  << QStringLiteral("force PostType by AreaAccess = \"E\"");
        multiOrNone(NoFeature);
    } else if (column == QStringLiteral("IDRV_VM_NOTIFY")) {
        if (schemas.names("RoomEquipmentSchema_O", "MessageLightstatus")
            || schemas.names("GuestdataChangeSchema_O", "MessageLightstatus"))
            item("VmNotify with Messagelight = ", 1);
        if (schemas.has("GuestMessSchema_O"))
            item("VmNotify with GuestMessText = ", 2);
        // This column stores a number, so its fallback is 0 and not the empty word.
        multiOrNone(QStringLiteral("VmNotify inactive = 0"));
    } else if (column == QStringLiteral("IDRV_TR2_NUM")) {
        // Takes the whole pick list because it also sets the tool tip.
        track2(values, pick);
        multiOrNone(NoFeature);
    } else if (column == QStringLiteral("IDRV_FEATURES")) {
        features(values, items);
        multiOrNone(NoFeature);
    }
    return true;
}

bool DbsDriverValues::apply(DbsColumnValues &values, const QString &column, bool pickMode, Setup &setup,
                            std::optional<PickList> &list)
{
    // Must match the branches of fill: a column missing here is never filled, and one listed here
    // without a branch there would get an empty list.
    static const QStringList known = {
        QStringLiteral("IDRV_FEATURES"),  QStringLiteral("IDRV_IHST"),       QStringLiteral("IDRV_IDCO_SELECT"),
        QStringLiteral("IDRV_POST_TYPE"), QStringLiteral("IDRV_ACCT_TYPE"),  QStringLiteral("IDRV_NO_POST"),
        QStringLiteral("IDRV_AN_PREF"),   QStringLiteral("IDRV_CREDLMT"),    QStringLiteral("IDRV_VM_NOTIFY"),
        QStringLiteral("IDRV_VCKO"),      QStringLiteral("IDRV_VIP_CT"),     QStringLiteral("IDRV_TR2_NUM"),
        QStringLiteral("IDRV_CAS"),       QStringLiteral("IDRV_WAK_RETNUM"), QStringLiteral("IDRV_WAK_RETTIME"),
        QStringLiteral("IDRV_DIAL_MSK"),  QStringLiteral("IDRV_YRES_PRFX"),  QStringLiteral("IDRV_YMES_PRFX"),
        QStringLiteral("IDRV_IRND_TYPE"),
    };
    if (!known.contains(column))
        return false;
    setup.button = true;
    PickList pick;
    bool hide = false;
    // The column is known even so, hence true: it keeps its button, but neither hidden nor the
    // list is touched.
    if (!fill(values, column, pick, hide))
        return true;
    // The list has to be built outside pick mode too, since hide is known only afterwards.
    setup.hidden = values.model().showMin() && hide;
    if (pickMode)
        list = pick;
    return true;
}

} // namespace qor
