// Posting inquiries, their post lists and postings by post-list item.
#include "server/SvrPostInquiry.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/ActionViews.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrAccounts.h"
#include "server/SvrDefRefs.h"
#include "server/SvrGuestTable.h"
#include "server/SvrHandlerLookups.h"
#include "server/SvrHistory.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrInterfaceLists.h"
#include "server/SvrTrack2.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>

namespace qor {

namespace {

// Finds the guests or accounts a point of sale may post to, sends them page by page, and later
// turns a chosen list item back into a posting destination. PostInquiry_I tries the search
// criteria in turn, keeps the rows in the slot of the asking origin and sends one page.
// GetPostListDest reads that slot, checks the posting against the chosen item, then runs the
// search again into slot 0 and takes the destination from there. The slots are the shared state:
// an inquiry must have filled the origin's slot before an item number means anything, and Items
// and ItemDest must keep the same order.
constexpr qint32 ParamInteger = 3;
constexpr qint32 ParamText = 5;
// Stands for no credit limit: fillPostListItem writes it when the guest's limit is missing or -1,
// and GetPostListDest falls back to it when an item's limit is no number.
constexpr double NoLimit = 9900000000.0;

Variant attr(const ActionValue &rec, const char *name)
{
    return PostAttr(rec, QString::fromLatin1(name));
}

void setAttr(ActionValue &rec, const char *name, const Variant &value)
{
    SetPostAttr(rec, QString::fromLatin1(name), value);
}

// Reads the row the last query stands on, so values must be taken before another query runs on the
// same comm.
Variant field(CommMainClass &comm, const char *name)
{
    return comm.ReadField(Variant(QString::fromLatin1(name)));
}

QString quoted(const Variant &value)
{
    return u'"' + value.toString() + u'"';
}

// Needs at least one digit and nothing else, so empty text, "-5" and "20.5" all fail. The
// expression is built once and kept.
bool numericText(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// A LIKE pattern that finds the text as a prefix: its own wildcards count
// as the characters they are.
QString prefixPattern(const QString &text)
{
    // "A_1" becomes "A\_1%". The statement that uses the pattern must say ESCAPE '\', as both name
    // searches below do.
    QString escaped;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped + u'%';
}

// Two values as the same number, compared as the statements compare them:
// 5001.4 is no 5001, and a value that is no number equals nothing.
bool sameNumber(const Variant &a, const Variant &b)
{
    // A left value that is no number ends the test here, so two values that are both no numbers do
    // not count as equal.
    const std::optional<QString> left = SqlNumberText(a);
    return left && left == SqlNumberText(b);
}

// 5 March 2024 gives "240305"; no value gives empty text.
QString yymmdd(const Variant &value)
{
    return HasValue(value) ? value.toDateTime().toString(QStringLiteral("yyMMdd")) : QString();
}

} // namespace

// The context is a callable, asked again at each inquiry, so a changed configuration is picked up.
// Both schema documents are kept as plain pointers and tested for null before use; they must
// outlive this object.
SvrPostInquiry::SvrPostInquiry(ContextSource context, AnswerSink answer, XmlDocClass *published, XmlDocClass *inSchemas)
    : m_context(std::move(context))
    , m_answer(std::move(answer))
    , m_published(published)
    , m_inSchemas(inSchemas)
{}

// Without a published schema document the answer is false for every attribute, and the queries
// that only serve published attributes are then skipped.
bool SvrPostInquiry::published(const char *attribute) const
{
    return m_published
           && SchemaHasAttr(*m_published, QStringLiteral("PostListSchema_O"), QString::fromLatin1(attribute));
}

// Slot 0 belongs to the repeated search of GetPostListDest; origins get slots from 1 up, at most
// MaxSlots of them. A rerun never adds a slot, so an index into the list stays valid across it. A
// new origin may make the list grow, so references to slots must be taken after this call.
qsizetype SvrPostInquiry::slotFor(const QString &origin, bool rerun)
{
    if (m_slots.isEmpty())
        m_slots.resize(2);
    qsizetype index = 0;
    if (!rerun) {
        index = -1;
        for (qsizetype i = 1; i < m_slots.size() && index < 0; ++i)
            if (m_slots.at(i).OriginKey == origin)
                index = i;
        // After the first resize slot 1 exists but has served nobody; the first origin takes it
        // instead of appending another.
        if (index < 0 && m_slots.size() == 2 && m_slots.at(1).OriginKey.isEmpty() && m_slots.at(1).LastUse == 0)
            index = 1;
        // Slot 0 is not counted against the limit, hence the minus one.
        if (index < 0 && m_slots.size() - 1 < MaxSlots) {
            m_slots.append(PostListSlot());
            index = m_slots.size() - 1;
        }
        if (index < 0) {
            // Every slot is taken: the origin served longest ago gives its
            // slot up, and the inquiry is still answered.
            index = 1;
            for (qsizetype i = 2; i < m_slots.size(); ++i)
                if (m_slots.at(i).LastUse < m_slots.at(index).LastUse)
                    index = i;
            m_slots[index] = PostListSlot();
        }
    }
    m_slots[index].OriginKey = origin;
    // The counter only rises, so the smallest LastUse marks the origin that has waited longest;
    // this is what the search for a slot to give up compares.
    m_slots[index].LastUse = ++m_uses;
    return index;
}

// Turns the current row of the guest query into a list item. Values that need further queries over
// many items, such as balances and rights, are left to completePostList.
void SvrPostInquiry::fillPostListItem(const SvrLookupContext &ctx, PostListSlot &, ActionValue &item,
                                      qint32 requestType)
{
    if (ctx.defRefs) {
        ctx.defRefs->GetDefRef(item, ctx.comm, 0, Variant(), ctx.driver);
        ctx.defRefs->GetGuestFormattedname(item, ctx.comm, 0, ctx.driver);
    }
    if (published("Track2"))
        SvrTrack2::SetTrack2(ctx, item, true);
    setAttr(item, "PathId", ctx.config.mvHotelId);
    // Bit 16 marks a search by extension, whose rows carry the extension from the joined IRMS
    // table; the item then shows it in place of the room.
    setAttr(item, "RoomNum", (requestType & 16) ? field(ctx.comm, "IRMS_EXT_NUM") : field(ctx.comm, "RoomNumber"));
    setAttr(item, "GuestNum", Variant(field(ctx.comm, "ReservationNumber").toString()));
    setAttr(item, "GuestFirstname", field(ctx.comm, "FirstName"));
    const Variant group = field(ctx.comm, "GroupID");
    if (HasValue(group))
        setAttr(item, "GuestGroupNum", Variant(group.toString()));
    setAttr(item, "GuestLanguage", field(ctx.comm, "Language"));
    setAttr(item, "GuestName", field(ctx.comm, "LastName"));
    if (HasValue(field(ctx.comm, "ShareNumber")))
        setAttr(item, "GuestShareflag", Variant(QStringLiteral("Y")));
    setAttr(item, "GuestTitle", field(ctx.comm, "Title"));
    setAttr(item, "GuestVip", field(ctx.comm, "Vip"));
    const Variant noPost = field(ctx.comm, "NoPostFlag");
    setAttr(item, "NoPost", HasValue(noPost) ? noPost : Variant(qint32(0)));
    setAttr(item, "PaymentMethod", field(ctx.comm, "PayMethod"));
    // The limit is needed even when it is not published, because GetPostListDest checks it when
    // miCredLmt is 1. A limit of -1 counts as none.
    if (published("CreditLimit") || ctx.config.miCredLmt == 1) {
        const Variant limit = field(ctx.comm, "CreditLimit");
        setAttr(item, "CreditLimit", HasNumber(limit, true) && limit.doubleValue() != -1 ? limit : Variant(NoLimit));
    }
    setAttr(item, "GuestArrival", Variant(yymmdd(field(ctx.comm, "ArrivalDate"))));
    setAttr(item, "GuestDeparture", Variant(yymmdd(field(ctx.comm, "DepartureDate"))));
    // Starts at 0 so that an item for which no bill sum is found still has a balance.
    setAttr(item, "BalanceAmount", Variant(qint32(0)));
}

// Fills in what one query can fetch for the whole list: balances, room rights and languages. It
// runs its own queries on the same comm, so it may only be called once the guest rows have been
// read to the end.
void SvrPostInquiry::completePostList(const SvrLookupContext &ctx, PostListSlot &slot, bool ar, qint32 requestType)
{
    if ((published("BalanceAmount") || published("CreditLimit") || ctx.config.miCredLmt == 1) && !ar) {
        QStringList reservations;
        QStringList accounts;
        Variant params;
        for (qsizetype i = 0; i < slot.Items.size(); ++i) {
            // The type as it stands: an item of type 0.4 is none of the
            // three and gets no balance.
            const std::optional<qint64> type = WholeToInteger<qint64>(slot.ItemDest.at(i).second);
            const Variant guestNum = attr(slot.Items.at(i), "GuestNum");
            // The item's position makes the parameter name unique, so item 4 binds its room as B4.
            const QString p = QStringLiteral("B%1").arg(i);
            // The number as it stands: 5001.4 finds no bill of 5001. An item
            // whose number is no number asks for nothing.
            const std::optional<QString> number = SqlNumberText(guestNum);
            // Type 0 is billed by reservation, type 1 by financial account. Type 2 is found by its
            // room number, which the bill view keeps under DEST_TYPE 1.
            if (type == 0 && number) {
                reservations.append(QStringLiteral(" Reservation_ID = ") + *number);
            } else if (type == 1 && number) {
                accounts.append(QStringLiteral(" FinancialAcc_ID = ") + *number);
            } else if (type == 2) {
                accounts.append(QStringLiteral(" (RoomNumber = :%1 AND DEST_TYPE = 1)").arg(p));
                params = AddSqlParam(p, Variant(attr(slot.Items.at(i), "RoomNum").toString()), ParamText, params);
            }
        }
        QString sql;
        if (!reservations.isEmpty())
            sql = QStringLiteral("SELECT Reservation_ID, Sum(ItemAmount) BILLSUM FROM Y6_QOR_GETBILLITEMYRES WHERE")
                  + reservations.join(QStringLiteral(" OR")) + QStringLiteral(" Group By Reservation_ID");
        // Both halves give the same two columns, with the account number under the name
        // Reservation_ID, so the loop below can treat their rows alike.
        if (!accounts.isEmpty())
            sql += (sql.isEmpty() ? QString() : QStringLiteral(" UNION "))
                   + QStringLiteral(
                       "SELECT FinancialAcc_ID Reservation_ID, Sum(ItemAmount) BILLSUM FROM Y6_QOR_GETBILLITEMZFAC "
                       "WHERE")
                   + accounts.join(QStringLiteral(" OR")) + QStringLiteral(" Group By FinancialAcc_ID");
        if (!sql.isEmpty() && ctx.comm.Query(sql, SetQuery, 0, params) && HasValue(field(ctx.comm, "Reservation_ID"))) {
            do {
                const Variant id = field(ctx.comm, "Reservation_ID");
                const Variant sum = field(ctx.comm, "BILLSUM");
                // Each row goes to the first item with that number, and the search for it ends
                // there.
                for (ActionValue &item : slot.Items) {
                    if (!sameNumber(attr(item, "GuestNum"), id))
                        continue;
                    if (HasNumber(sum, true)) {
                        setAttr(item, "BalanceAmount", sum);
                        const Variant limit = attr(item, "CreditLimit");
                        // The limit becomes what is left to spend: a limit of 500 with a bill sum
                        // of 120 leaves 380. A sum that is no number leaves balance and limit as
                        // they were.
                        if (HasValue(limit))
                            setAttr(item, "CreditLimit", Variant(limit.numericForm().value_or(0) - sum.doubleValue()));
                    }
                    break;
                }
            } while (ctx.comm.NextRec());
        }
    }
    // Pairs the column of the rights view with the attribute of the item. The column name with
    // "ALLOWED" added names the column whose presence decides whether the right is taken over.
    const char *const rights[][2] = {{"MESSAGELIGHTSTATUS", "MessageLightstatus"},
                                     {"MINIBARRIGHTS", "MinibarRights"},
                                     {"TVRIGHT", "Tvright"},
                                     {"VIDEORIGHT", "VideoRight"}};
    if ((published("Tvright") || published("MinibarRights") || published("MessageLightstatus")
         || published("VideoRight"))
        && !ar && !slot.Items.isEmpty()) {
        const QString key = (requestType & 16) ? QStringLiteral("ExtNum") : QStringLiteral("RoomNum");
        // Bit 128 asks for the interface's own rights. With rightsIcfgId 3 and interface 7, a
        // request without the bit reads Y6_QOR_RE_ROOM_3 and one with it Y6_QOR_RE_ROOM_7.
        const qint32 rightsOf = (requestType & 128) || ctx.rightsIcfgId <= 0 ? ctx.qorNum : ctx.rightsIcfgId;
        QStringList conditions;
        Variant params;
        for (qsizetype i = 0; i < slot.Items.size(); ++i) {
            ActionValue &item = slot.Items[i];
            // All four rights start at 0, so an item without a matching row, or with an empty
            // column, carries no right.
            for (const auto &right : rights)
                setAttr(item, right[1], Variant(qint32(0)));
            // The numbers as they stand; one that is no number names no row
            // but those that hold none.
            const QString guestNum = SqlNumberText(attr(item, "GuestNum")).value_or(QStringLiteral("NULL"));
            const QString profile = SqlNumberText(attr(item, "DefRef0")).value_or(QStringLiteral("NULL"));
            conditions.append(QStringLiteral(" (%1 = :R%2 AND (RESNUM = %3 OR RESNUM IS NULL) AND (XCMS_ID = %4 OR "
                                             "XCMS_ID IS NULL))")
                                  .arg(key, QString::number(i), guestNum, profile));
            params = AddSqlParam(QStringLiteral("R%1").arg(i), Variant(attr(item, "RoomNum").toString()), ParamText,
                                 params);
        }
        const QString sql = QStringLiteral("SELECT * FROM Y6_QOR_RE_ROOM_%1 WHERE").arg(rightsOf)
                            + conditions.join(QStringLiteral(" OR")) + QStringLiteral(" ORDER BY %1 ASC").arg(key);
        if (ctx.comm.Query(sql, SetQuery, 0, params) && HasValue(ctx.comm.ReadField(Variant(key)))) {
            bool allowed[4];
            // Only the existence of the columns is tested, not their content, and that is the same
            // for every row, so once before the loop is enough.
            for (int r = 0; r < 4; ++r)
                allowed[r]
                    = ctx.comm.FieldExist(Variant(QString::fromLatin1(rights[r][0]) + QStringLiteral("ALLOWED")));
            do {
                const QString room = ctx.comm.ReadField(Variant(key)).toString();
                const Variant resNum = field(ctx.comm, "RESNUM");
                const Variant profile = field(ctx.comm, "XCMS_ID");
                for (ActionValue &item : slot.Items) {
                    // The room must match as text. An empty RESNUM or XCMS_ID in the row places no
                    // condition on the guest, while a filled one must be the same number.
                    if (attr(item, "RoomNum").toString() != room
                        || (HasValue(resNum) && !sameNumber(resNum, attr(item, "GuestNum")))
                        || (HasValue(profile) && !sameNumber(profile, attr(item, "DefRef0"))))
                        continue;
                    for (int r = 0; r < 4; ++r) {
                        const Variant value = ctx.comm.ReadField(Variant(QString::fromLatin1(rights[r][0])));
                        if (allowed[r] && HasValue(value))
                            setAttr(item, rights[r][1], StripStar(value));
                    }
                    break;
                }
            } while (ctx.comm.NextRec());
        }
    }
    // Unlike the two blocks above, this one also runs for accounts-receivable lists.
    if (published("GuestLanguage"))
        for (ActionValue &item : slot.Items)
            setAttr(item, "GuestLanguage",
                    Variant(SvrHistory::GetQorLanguage(ctx, attr(item, "GuestLanguage"), ctx.defaultLanguage)));
}

// Answers an inquiry with a list page, or with a PostAnswer that names the reason when nothing is
// found. With rerun set the same search runs into slot 0 and nothing is sent; the caller reads the
// result from the slot.
bool SvrPostInquiry::PostInquiry_I(ActionValue &rec, bool rerun)
{
    const SvrLookupContext ctx = m_context();
    const SvrInterfaceConfig &cfg = ctx.config;
    const QString start = GetTimeStr(QStringLiteral("ss.00"));
    // The defaults and corrections below go into a copy; rec keeps what the device sent for the
    // trace lines.
    ActionValue inquiry = rec;
    // A page size that is none, or none of 32 bits, takes the default.
    if (!HasNumber(attr(inquiry, "MaximumGuestsNum")) || !RoundToInteger<qint32>(attr(inquiry, "MaximumGuestsNum")))
        setAttr(
            inquiry, "MaximumGuestsNum",
            Variant(qint32(m_published && m_published->GetSchemaNum(QStringLiteral("PostListSchema_O")) >= 0 ? 3 : 1)));
    // Zero and negative page sizes become 1, so a page always has room for an item.
    const qint32 pageSize = std::max<qint32>(1, RoundToInteger<qint32>(attr(inquiry, "MaximumGuestsNum")).value_or(1));
    const QString origin = inquiry.isRecord() ? GetWsAttrText(inquiry.record()) : QString();
    const qsizetype index = slotFor(origin, rerun);
    PostListSlot &slot = m_slots[index];

    ActionValue answer = inquiry;
    setAttr(answer, "ActionName", Variant(QStringLiteral("Qor_Out_Action_PostAnswer")));
    setAttr(answer, "RequestType", Variant(qint32(0)));

    // "/" means the same as ".", which asks for the next page when paging is on.
    QString info = attr(inquiry, "PostInformation").toString();
    if (info == QLatin1String("/"))
        info = QStringLiteral(".");
    const qsizetype before = info.size();
    // Only leading wildcards are cut: "%%Smi" becomes "Smi", and "%" alone becomes empty and may
    // end as insufficient information. Those further inside are escaped by prefixPattern.
    while (info.startsWith(u'%') || info.startsWith(u'_'))
        info.remove(0, 1);
    if (info.size() != before)
        ctx.driver.OnMonDisplay(2, QStringLiteral("PostInquiry with SQL wildcards like \"%\" or \"_\" not allowed in "
                                                  "PostInformation."));
    setAttr(inquiry, "PostInformation", Variant(info));

    bool nextPage = false;
    // With paging on, "." continues the list at any time, while repeating the same text does so
    // only until PageDeadline, 8 seconds after the last page. In both cases the sales outlet and
    // workstation must be those of the stored inquiry; otherwise a new search starts.
    if (cfg.mbPosPagePl && slot.PostList.isRecord()) {
        const bool same = info == QLatin1String(".")
                          || (info == slot.PostInformation.toString() && !slot.PageDeadline.hasExpired());
        nextPage = same && attr(inquiry, "SalesOutlet").toString() == attr(slot.PostList, "SalesOutlet").toString()
                   && attr(inquiry, "WSNum").toString() == attr(slot.PostList, "WSNum").toString();
    }
    bool found = false;
    if (nextPage) {
        info = slot.PostInformation.toString();
        setAttr(inquiry, "PostInformation", slot.PostInformation);
        setAttr(inquiry, "RequestType", Variant(slot.RequestType));
        // When every item has been sent, found stays false and the search runs afresh with the
        // stored text and request type, so the list begins again at its first page.
        found = slot.NextItem < slot.Items.size();
    }
    const QString view = QStringLiteral("Y6_QOR_%1_%2");
    bool ar = false;
    if (!found) {
        const QString payMeth = attr(inquiry, "PaymentMethod").toString();
        // The inquiry counts as accounts receivable only when accounts are configured and its
        // payment method is in the configured list; this selects the ACC view instead of the RES
        // view.
        ar = !payMeth.isEmpty() && cfg.miAcctType > 0
             && SvrAccounts::GetIaccPayMeth(ctx, 3).split(u',').contains(payMeth);
        const QString v = view.arg(ar ? QStringLiteral("ACC") : QStringLiteral("RES")).arg(ctx.qorNum);
        slot.PostList = inquiry;
        qint32 request = RoundToInteger<qint32>(attr(inquiry, "RequestType")).value_or(0);
        // -449 masks out the bits 64, 128 and 256, which name no search criterion. If nothing else
        // is set, the defaults are added: 64 becomes 79 (64 + 15), or 76 (64 + 12) for accounts
        // receivable.
        if ((request & -449) == 0) {
            request |= ar ? 12 : 15;
        } else if (ar && (request & 1555)) {
            const qint32 was = request;
            // Clears the bits 1, 2, 16, 512 and 1024, which do not apply to accounts receivable; a
            // type of 7 is left as 4.
            request &= ~1555;
            ctx.driver.OnMonDisplay(5, QStringLiteral("Invalid %1.RequestType=\"%2\" was detected for A/R posting --> "
                                                      "Qor5 will be reset the RequestType=\"%3\"")
                                           .arg(GetActionName(inquiry))
                                           .arg(was)
                                           .arg(request));
        }
        // The slot is emptied before the search, so a failed search leaves NextItem at 0.
        // GetPostListDest relies on this to see that there is no list.
        slot.NextItem = 0;
        slot.PageFirstItem = 0;
        slot.PostInformation = Variant(info);
        slot.Items.clear();
        slot.ItemDest.clear();
        slot.RequestType = request;
        slot.AcctType = Variant(qint32(0));
        const bool ext = request & 16;
        const QString select = QStringLiteral("SELECT %1.*%2 FROM %1%3")
                                   .arg(v, ext ? QStringLiteral(", IRMS.IRMS_EXT_NUM") : QString(),
                                        ext ? QStringLiteral(", IRMS") : QString());
        // Reservations with status 1 are always eligible, those with status 2 only when
        // mbPosPost2Vacant is set.
        QString status = cfg.mbPosPost2Vacant
                             ? QStringLiteral(" WHERE (%1.GuestResStatus=2 OR %1.GuestResStatus=1)").arg(v)
                             : QStringLiteral(" WHERE %1.GuestResStatus=1").arg(v);
        // The two tables number their types differently: type 1 in the view is type 2 in IRMS and
        // is joined by room number, while other types keep their value and are joined by DEST_ID.
        if (ext)
            status
                += QStringLiteral(" AND IRMS_ICFG_ID = %1 AND IRMS_DEST_TYPE = DECODE(DEST_TYPE, 1, 2, DEST_TYPE) AND "
                                  "TO_CHAR(IRMS_DEST_ID) = DECODE(DEST_TYPE, 1, ROOMNUMBER, TO_CHAR(DEST_ID))")
                       .arg(ctx.qorNum);
        QString answerStat;
        qint32 tried = 0;
        // Without card data, text or payment method there is nothing to search by. The answer is
        // "UR" and returns the request type as the device sent it.
        if (!HasValue(attr(inquiry, "Track2")) && info.isEmpty() && !HasValue(attr(inquiry, "PaymentMethod"))) {
            ctx.driver.OnError(Parse_Global, QStringLiteral("PostInquiry_I"),
                               QStringLiteral("Insufficient PostInformation for PostInquiry"), QString(), -1);
            answerStat = QStringLiteral("UR");
            tried = RoundToInteger<qint32>(attr(rec, "RequestType")).value_or(0);
        } else {
            // One bit per criterion, tried in this order until one finds a guest: payment method,
            // Track2, room, name, extension, reservation number. Each branch sets the status that
            // is sent if its search is the last one and finds nobody.
            for (qint32 c = 1; c <= 32 && !found; c *= 2) {
                QString condition;
                Variant params;
                bool combined = false;
                if (c == 1 && (request & 1) && HasValue(attr(inquiry, "PaymentMethod"))) {
                    SvrAccount account;
                    if (SvrAccounts::GetIacc(ctx, attr(inquiry, "PaymentMethod"), attr(inquiry, "SalesOutlet"),
                                             account)) {
                        slot.AcctType = account.AcctType;
                        slot.IdcoPostType = account.IdcoPostType;
                        // An account of destination type 2 is a room: it is found by its room
                        // number under type 1 of the view, the same mapping as in the IRMS join.
                        if (account.DestType.integerValue() == 2) {
                            condition
                                = QStringLiteral(" AND %1.RoomNumber=:Dest_Id AND %1.DEST_TYPE=:Dest_Type").arg(v);
                            params
                                = AddSqlParam(QStringLiteral("Dest_Id"), Variant(account.DestId.toString()), ParamText);
                            params = AddSqlParam(QStringLiteral("Dest_Type"), Variant(qint32(1)), ParamInteger, params);
                        } else {
                            condition = QStringLiteral(" AND %1.DEST_ID=:Dest_Id AND %1.DEST_TYPE=:Dest_Type").arg(v);
                            // The account's destination as it was read: 301.4
                            // is no account 301.
                            params = AddSqlParam(QStringLiteral("Dest_Id"), SqlBoundNumberOrZero(account.DestId),
                                                 ParamInteger);
                            params = AddSqlParam(QStringLiteral("Dest_Type"), SqlBoundNumberOrZero(account.DestType),
                                                 ParamInteger, params);
                        }
                        answerStat = QStringLiteral("IA");
                    } else if (slot.AcctType.integerValue() == 0) {
                        answerStat = QStringLiteral("NF");
                    } else {
                        answerStat = QStringLiteral("IA");
                        request = 1;
                    }
                } else if (c == 2 && (request & 2)) {
                    // The typed text can itself be card data. In mode 1 it must be exactly 16
                    // digits, so "205" stays a room or name. In modes 2 and 4 it must reach the
                    // configured minimum length, unless Track2 is the only criterion asked for.
                    if (!info.isEmpty()
                        && ((cfg.miTr2Mode == 1 && numericText(info) && info.size() == 16)
                            || ((cfg.miTr2Mode == 2 || cfg.miTr2Mode == 4)
                                && (info.size() >= cfg.miTr2MinLen || request == 2))))
                        setAttr(inquiry, "Track2", Variant(info));
                    if (HasValue(attr(inquiry, "Track2"))) {
                        QString t2;
                        if (SvrTrack2::GetTrack2Sql(ctx, inquiry, t2, params))
                            condition = t2;
                        // Keeps the card data as the list's text, so that a later page or a
                        // posting can repeat the search.
                        if (slot.PostInformation.toString().isEmpty())
                            slot.PostInformation = attr(inquiry, "Track2");
                        answerStat = QStringLiteral("NG");
                    }
                } else if (c == 4 && (request & 4) && !info.isEmpty()) {
                    params = AddSqlParam(QStringLiteral("PostInf_Room"), Variant(info), ParamText);
                    // When room and name are both asked for, one query covers the two, so "205"
                    // can find the room as well as a name that begins with it.
                    if (request & 8) {
                        condition = QStringLiteral(" AND (%1.RoomNumber=:PostInf_Room OR LTRIM(%1.UpLastName) LIKE "
                                                   "UPPER(:PostInf_Name) ESCAPE '\\')")
                                        .arg(v);
                        params = AddSqlParam(QStringLiteral("PostInf_Name"), Variant(prefixPattern(info.trimmed())),
                                             ParamText, params);
                        combined = true;
                    } else {
                        condition = QStringLiteral(" AND %1.RoomNumber=:PostInf_Room").arg(v);
                    }
                    answerStat = QStringLiteral("NG");
                } else if (c == 8 && (request & 8) && !info.isEmpty() && (!numericText(info) || request == 8)) {
                    // Leading blanks of the stored name are ignored, and the typed text is trimmed
                    // to match.
                    condition
                        = QStringLiteral(" AND LTRIM(%1.UpLastName) LIKE UPPER(:PostInf_Name) ESCAPE '\\'").arg(v);
                    params = AddSqlParam(QStringLiteral("PostInf_Name"), Variant(prefixPattern(info.trimmed())),
                                         ParamText);
                    answerStat = QStringLiteral("NG");
                } else if (c == 16 && (request & 16) && !info.isEmpty()) {
                    params = AddSqlParam(QStringLiteral("PostInf_Ext"), Variant(info), ParamText);
                    // This first query only tells an unknown extension ("IA") from a known one
                    // without a guest ("NG"). The main query binds the same parameter again.
                    ctx.comm.Query(QStringLiteral("SELECT IRMS_ID FROM IRMS WHERE IRMS_ICFG_ID=%1 AND "
                                                  "IRMS_EXT_NUM=:PostInf_Ext")
                                       .arg(ctx.qorNum),
                                   SetQuery, 0, params);
                    answerStat = HasValue(field(ctx.comm, "IRMS_ID")) ? QStringLiteral("NG") : QStringLiteral("IA");
                    condition = QStringLiteral(" AND IRMS_EXT_NUM=:PostInf_Ext");
                } else if (c == 32 && (request & 32) && numericText(info)) {
                    condition = QStringLiteral(" AND %1.ReservationNumber=:PostInf_Res").arg(v);
                    params = AddSqlParam(QStringLiteral("PostInf_Res"), Variant(info.toLongLong()), ParamInteger);
                    answerStat = QStringLiteral("NG");
                }
                // The criterion was not asked for or lacks its data, so the next one is tried; if
                // payment method was the only one, there is no next.
                if (condition.isEmpty()) {
                    if (request == 1)
                        break;
                    continue;
                }
                // Collects the criteria that were really queried, for the answer: a combined room
                // and name search counts as 4 + 8 = 12.
                tried |= combined ? 12 : c;
                ctx.comm.Query(select + status + condition + QStringLiteral(" ORDER BY 1"), SetQuery, 0, params);
                found = HasValue(field(ctx.comm, "ReservationNumber"));
                // The list remembers the criterion that succeeded, not all that were asked for, so
                // a posting's repeated search goes the same way. After a combined search without
                // result the step to 8 makes the loop go on with 16, since the name has already
                // been searched.
                if (found)
                    slot.RequestType = combined ? 12 : c;
                else if (combined)
                    c = 8;
                // Card data is final: if it finds nobody, the other criteria are not tried.
                if (c == 2 || request == 1)
                    break;
            }
        }
        setAttr(answer, "RequestType", Variant(tried));
        if (!found) {
            // An empty status means that no criterion could be applied at all.
            setAttr(answer, "AnswerStat", Variant(answerStat.isEmpty() ? QStringLiteral("UR") : answerStat));
            if (!rerun)
                m_answer(answer);
            SvrHandlerLookups::TraceStep(ctx, start,
                                         QStringLiteral("PostInquiry_I=False(0) for %1 PostInformation=%2")
                                             .arg(origin, quoted(attr(rec, "PostInformation"))),
                                         false, 5);
            return false;
        }
        // The rows, one item per guest, doubles next to each other left out.
        const bool extKey = slot.RequestType & 16 || (request & 16 && slot.RequestType == 16);
        do {
            const QString room = (extKey ? field(ctx.comm, "IRMS_EXT_NUM") : field(ctx.comm, "RoomNumber")).toString();
            const QString res = field(ctx.comm, "ReservationNumber").toString();
            const QString guest = field(ctx.comm, "GuestNumber").toString();
            bool doubled = false;
            // A row is compared with every item kept so far. Rows found by Track2 are not
            // compared, so all of them stay.
            if (slot.RequestType != 2)
                for (const ActionValue &item : slot.Items)
                    doubled = doubled
                              || (attr(item, "RoomNum").toString() == room && attr(item, "GuestNum").toString() == res
                                  && attr(item, "DefRef0").toString() == guest);
            if (!doubled) {
                ActionValue item(*ActionRecord::create(QStringLiteral("Qor_Out_Action_PostListItem")));
                // Written together with Items, because the destination is later picked by the
                // item's index.
                slot.ItemDest.append({field(ctx.comm, "DEST_ID"), field(ctx.comm, "DEST_TYPE")});
                fillPostListItem(ctx, slot, item, extKey ? 16 : 0);
                slot.Items.append(item);
            }
        } while (slot.Items.size() < MaxItems && (cfg.mbPosPagePl || slot.Items.size() < pageSize)
                 && ctx.comm.NextRec());
        completePostList(ctx, slot, ar, request);
    }
    // The page.
    ActionValue reply = inquiry;
    setAttr(reply, "ActionName", Variant(QStringLiteral("Qor_Out_Action_PostList")));
    // 0 after a new search, otherwise the first item not yet sent. With five items, three of them
    // sent and a page size of 3, the page holds the items at index 3 and 4.
    const qint32 first = slot.NextItem;
    // At most a page from the first item not yet sent, fewer when fewer
    // remain: the page's end is worked out wide, since a device may ask for
    // pages of up to 2147483647 items.
    const qint32 last = qint32(
        std::min<qsizetype>(slot.Items.size(), CheckedAdd<qsizetype>(first, pageSize).value_or(slot.Items.size())));
    QList<ActionRecord> page;
    for (qint32 i = first; i < last; ++i)
        page.append(slot.Items.at(i).record());
    if (reply.isRecord() && reply.record().hasItemList(QStringLiteral("PostListItem")))
        SetItemList(reply, QStringLiteral("PostListItem"),
                    ActionValue::itemList(QStringLiteral("Qor_Out_Action_PostListItem"), page));
    // An inquiry for a resynchronisation brings the guest table up to date
    // with every guest of the list.
    if (HasNumber(attr(inquiry, "RequestType")) && (attr(inquiry, "RequestType").integerValue() & 64))
        SvrGuestTable::UpdateIgstPostList(ctx, slot.Items, m_published);
    // These values describe the page just built: GetPostListDest counts item numbers from
    // PageFirstItem, and the next page starts at NextItem. They are set before the reply goes out,
    // so a posting that follows finds them in place.
    slot.PageDeadline = QDeadlineTimer(8000);
    slot.PageFirstItem = first;
    slot.NextItem = last;
    if (!rerun)
        m_answer(reply);
    SvrHandlerLookups::TraceStep(ctx, start,
                                 QStringLiteral("PostInquiry_I=True(%1) for %2 PostInformation=%3")
                                     .arg(slot.NextItem)
                                     .arg(origin, quoted(attr(rec, "PostInformation"))),
                                 false, 5);
    return true;
}

// Finds the destination of a posting that names a list item. True means that split holds a
// destination, false that SplitAnswerStat holds the reason. A PostRequest must match its list item
// exactly and is refused at the first problem; a simple posting goes on with its room, guest
// number or name, because the charge has already been made.
bool SvrPostInquiry::GetPostListDest(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split,
                                     ActionValue &answer)
{
    const SvrInterfaceConfig &cfg = ctx.config;
    const bool request = attr(rec, "ActionName").toString() == QLatin1String("Qor_In_Action_PostRequest");
    if (!HasNumber(attr(rec, "RequestType"), true))
        setAttr(rec, "RequestType", Variant(qint32(0)));
    split.DestType = Variant(qint32(0));
    bool usable = true;
    // Reports the problem, notes the status and marks the list item as unusable. The return value
    // tells the caller whether to go on: false for a PostRequest, true for a simple posting.
    const auto refuse = [&](qint32 number, const QString &description, const char *status) {
        ctx.driver.OnError(number, QStringLiteral("PostSimple_I"), description, QString(), -1);
        split.SplitAnswerStat = Variant(QString::fromLatin1(status));
        usable = false;
        return !request;
    };
    const QString origin = rec.isRecord() ? GetWsAttrText(rec.record()) : QString();
    qsizetype index = -1;
    if (m_inSchemas && m_inSchemas->GetSchemaNum(QStringLiteral("PostInquirySchema_I")) < 0 && m_published
        && m_published->GetSchemaNum(QStringLiteral("PostInquirySchema_I")) < 0) {
        if (!refuse(Parse_Global, QStringLiteral("Posting by PostListItemNum impossible without PostInquiry"), "UR"))
            return false;
    } else {
        // Starts at 1, since slot 0 holds the result of an earlier repeated search and belongs to
        // no origin.
        for (qsizetype i = 1; i < m_slots.size() && index < 0; ++i)
            if (m_slots.at(i).OriginKey == origin)
                index = i;
        if (m_slots.size() < 2) {
            if (!refuse(Parse_InvAttrValue,
                        QStringLiteral("No valid PostList available for PosRef=%1").arg(quoted(origin)), "UR"))
                return false;
        } else if (index < 0) {
            if (!refuse(Parse_InvAttrValue,
                        QStringLiteral("No matching PostList found for PosRef=%1").arg(quoted(origin)), "NG"))
                return false;
        } else if (m_slots.at(index).NextItem == 0) {
            if (!refuse(Parse_InvAttrValue,
                        QStringLiteral("No matching PostListItems found in PostList for PosRef=%1").arg(quoted(origin)),
                        "NG"))
                return false;
        }
    }
    const Variant itemNum = attr(rec, "PostListItemNum");
    qsizetype itemIndex = -1;
    if (usable) {
        const PostListSlot &slot = m_slots.at(index);
        if (!HasNumber(itemNum)) {
            if (!refuse(Parse_InvAttrValue, QStringLiteral("Invalid PostListItemNum=%1").arg(quoted(itemNum)), "UR"))
                return false;
        } else {
            // An item number so far below the list that the index has no
            // 64-bit value lies outside the list as well.
            const std::optional<qint64> index
                = CheckedAdd<qint64>(itemNum.integerValue(), qint64(slot.PageFirstItem) - 1);
            itemIndex = index.value_or(-1);
            if (itemIndex < 0 || itemIndex >= slot.Items.size()) {
                ctx.driver.OnError(
                    Parse_InvAttrValue, QStringLiteral("PostSimple_I"),
                    QStringLiteral("Invalid PostListItemNum=%1").arg(quoted(itemNum)),
                    QStringLiteral("If RequestType=\"PrPosNoRefusePs\" (256) -> Qor5 will try to Post by "
                                   "RoomNum/GuestName/GuestNum"),
                    -1);
                // Stricter than refuse(): a simple posting may go on without a valid item only
                // when it carries bit 256.
                if (request || !(attr(rec, "RequestType").integerValue() & 256)) {
                    split.SplitAnswerStat = Variant(QStringLiteral("UR"));
                    return false;
                }
                usable = false;
            }
        }
    }
    if (usable) {
        const PostListSlot &slot = m_slots.at(index);
        // An account-receivable list names its payment method; a posting
        // without one books with it.
        const Variant listPayment = attr(slot.PostList, "PaymentMethod");
        if (!HasValue(attr(rec, "PaymentMethod")) && SvrInterfaceLists::IsArPayMethod(ctx.arPayMethods, listPayment)) {
            setAttr(rec, "PaymentMethod", listPayment);
            ctx.driver.OnMonDisplay(
                MonMessLvl3, QStringLiteral("PostListCrossCheck not possible if A/R posting is enabled and %1.PaymentMethod "
                                            "is not available --> restoring PaymentMethod from PostInquiry")
                                 .arg(GetActionName(rec)));
        }
        const ActionValue &item = slot.Items.at(itemIndex);
        const QString name = attr(rec, "GuestName").toString();
        // The posting may send a shortened name, and case does not matter: "smi" fits "Smith", but
        // "Smithson" does not. Room and guest number must be equal when they are given.
        const auto begins
            = [&name](const Variant &value) { return value.toString().left(name.size()).toUpper() == name.toUpper(); };
        const bool mismatch
            = (!name.isEmpty() && !begins(attr(item, "GuestName"))
               && !(cfg.mlPosGfnInPI && begins(attr(item, "GuestFormattedname"))))
              || (HasValue(attr(rec, "RoomNum")) && attr(rec, "RoomNum").toString() != attr(item, "RoomNum").toString())
              || (HasValue(attr(rec, "GuestNum"))
                  && attr(rec, "GuestNum").toString() != attr(item, "GuestNum").toString());
        if (mismatch) {
            if (!refuse(Parse_InvAttrValue,
                        QStringLiteral("GuestName=%1 with PostListItem.GuestName=%2\r\nor RoomNum=%3 with "
                                       "PostListItem.RoomNum=%4\r\nor GuestNum=%5 with PostListItem.GuestNum=%6\r\nnot "
                                       "matching")
                            .arg(quoted(attr(rec, "GuestName")), quoted(attr(item, "GuestName")),
                                 quoted(attr(rec, "RoomNum")), quoted(attr(item, "RoomNum")),
                                 quoted(attr(rec, "GuestNum")), quoted(attr(item, "GuestNum"))),
                        "UR"))
                return false;
        } else {
            // The no-post flag and the credit limit stop only requests; a simple posting passes
            // both.
            if (request && cfg.miNoPost == 1 && attr(item, "NoPost").integerValue() == 1) {
                split.SplitAnswerStat = Variant(QStringLiteral("NP"));
                return false;
            }
            if (request && cfg.miCredLmt == 1) {
                // The limit is brought to the unit of TotalAmount before the two are compared. A
                // negative difference gives "FX" without an override and "CO" when the override is
                // "N"; "Y" lets the posting through.
                const double diff = AmountToMinor(Variant(attr(item, "CreditLimit").numericForm().value_or(NoLimit)))
                                    - attr(rec, "TotalAmount").numericForm().value_or(0);
                const QString override = attr(rec, "CreditlimitOverride").toString();
                if (diff < 0 && override != QLatin1String("Y")) {
                    split.SplitAnswerStat
                        = Variant(override == QLatin1String("N") ? QStringLiteral("CO") : QStringLiteral("FX"));
                    return false;
                }
            }
            // Takes over the criterion and text that produced the list, so that the repeated
            // search asks the same question.
            setAttr(rec, "RequestType", Variant(slot.RequestType));
            if (!HasValue(attr(rec, "PostInformation")))
                setAttr(rec, "PostInformation", slot.PostInformation);
        }
    }
    // The list is searched again with the posting's data.
    ActionValue again = rec;
    // Asks for as many rows as the item number. Without paging a list starts at index 0, so item 4
    // needs four rows; with paging the search collects up to MaxItems anyway.
    if (HasValue(itemNum))
        setAttr(again, "MaximumGuestsNum", itemNum);
    else if (!HasValue(attr(again, "MaximumGuestsNum")) && index > 0 && m_slots.at(index).NextItem > 0)
        setAttr(again, "MaximumGuestsNum", Variant(m_slots.at(index).NextItem));
    // The return value is not needed, because slot 0 shows the outcome: NextItem stays 0 when
    // nothing was found.
    PostInquiry_I(again, true);
    const PostListSlot &rerun = m_slots.at(0);
    setAttr(answer, "RequestType", Variant(rerun.RequestType));
    if (rerun.NextItem == 0) {
        ctx.driver.OnError(Parse_InvAttrValue, QStringLiteral("ParseSvrClass/PostSimple_I"),
                           QStringLiteral("Posting destination not found (by PostInformation=%1 RoomNum=%2 GuestNum=%3 "
                                          "PaymentMetod=%4)")
                               .arg(quoted(attr(rec, "PostInformation")), quoted(attr(rec, "RoomNum")),
                                    quoted(attr(rec, "GuestNum")), quoted(attr(rec, "PaymentMethod"))),
                           QString(), -1);
        split.SplitAnswerStat = Variant(QStringLiteral("NG"));
        return false;
    }
    qsizetype chosen = -1;
    if (usable) {
        const ActionValue &picked = m_slots.at(index).Items.at(itemIndex);
        // The data may have changed since the list was sent, so the same position must still show
        // the same name, guest number and room before it is used.
        if (itemIndex < rerun.Items.size()) {
            const ActionValue &same = rerun.Items.at(itemIndex);
            if (attr(same, "GuestName").toString() == attr(picked, "GuestName").toString()
                && attr(same, "GuestNum").toString() == attr(picked, "GuestNum").toString()
                && attr(same, "RoomNum").toString() == attr(picked, "RoomNum").toString())
                chosen = itemIndex;
        }
        if (chosen < 0) {
            ctx.driver.OnError(Parse_InvAttrValue, QStringLiteral("PostSimple_I"),
                               QStringLiteral("Selected PostListItem does not match with GuestName/GuestNum/RoomNum"),
                               QString(), -1);
            split.SplitAnswerStat = Variant(QStringLiteral("NG"));
            // A simple posting goes on to the looser search below, and the status just set is
            // cleared when it ends.
            if (request)
                return false;
        }
    }
    // Only simple postings get here without a chosen item, since a request has been refused by
    // now.
    if (chosen < 0) {
        for (qsizetype i = 0; i < rerun.Items.size() && chosen < 0; ++i) {
            const ActionValue &item = rerun.Items.at(i);
            // The first item to pass one of these tests is taken. The room is compared only when
            // the posting has no guest number, and the name only when it has no room.
            if ((HasValue(attr(rec, "GuestNum"))
                 && attr(item, "GuestNum").toString() == attr(rec, "GuestNum").toString())
                || (!HasValue(attr(rec, "GuestNum")) && HasValue(attr(rec, "RoomNum"))
                    && attr(item, "RoomNum").toString() == attr(rec, "RoomNum").toString())
                || (!HasValue(attr(rec, "RoomNum")) && HasValue(attr(rec, "GuestName"))
                    && attr(item, "GuestName").toString() == attr(rec, "GuestName").toString())
                || !HasValue(attr(rec, "GuestName")))
                chosen = i;
        }
    }
    if (chosen >= 0) {
        const ActionValue &item = rerun.Items.at(chosen);
        // The posting takes on the item's identity, whereas the answer below is filled only where
        // it is still empty.
        for (const char *name : {"GuestName", "GuestNum", "DefRef0", "RoomNum"})
            setAttr(rec, name, attr(item, name));
        split.DestId = rerun.ItemDest.at(chosen).first;
        split.DestType = rerun.ItemDest.at(chosen).second;
        split.ExtType = Variant(QStringLiteral("R"));
        for (const char *name : {"GuestName", "GuestFormattedname", "GuestNum", "RoomNum", "PaymentMethod"})
            if (!HasValue(attr(answer, name)))
                setAttr(answer, name, attr(item, name));
        split.AccountType = rerun.AcctType;
        split.IdcoPostType = rerun.IdcoPostType;
        // A simple posting may still carry the status of an earlier refusal; it is cleared because
        // the posting now has a destination.
        split.SplitAnswerStat = Variant();
        return true;
    }
    // Nothing fits any more: a simple posting goes to the lost-posting
    // account, and that is reported, never taken silently.
    split.DestId = Variant(qint32(0));
    // The type -2 together with id 0 marks the lost-posting account, and the result is still true
    // so that the amount gets booked.
    split.DestType = Variant(qint32(-2));
    split.ExtType = Variant(QStringLiteral("R"));
    split.SplitAnswerStat = Variant();
    ctx.driver.OnError(
        Parse_InvAttrValue, QStringLiteral("PostSimple_I"),
        QStringLiteral("PostSimple not processible, RoomNum=%1 / GuestName=%2 / GuestNum=%3 not found")
            .arg(quoted(attr(rec, "RoomNum")), quoted(attr(rec, "GuestName")), quoted(attr(rec, "GuestNum"))),
        QStringLiteral("Post to LostPosting account"), -1);
    ctx.driver.OnMonDisplay(5, QStringLiteral("PostSimple to the lost-posting account: RoomNum=%1 GuestName=%2")
                                   .arg(quoted(attr(rec, "RoomNum")), quoted(attr(rec, "GuestName"))));
    return true;
}

} // namespace qor
