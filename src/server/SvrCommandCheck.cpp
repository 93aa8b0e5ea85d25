// The command check of workstation schemas and the source of room rights.
#include "server/SvrCommandCheck.h"

#include "actions/XmlLogicModule.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/CommDbsClass.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>

namespace qor {

namespace {

using Ctx = SvrHandlerContext;

} // namespace

// Decides from the interface configuration which actions are active and which interface supplies
// room rights. IsActionActive maps an action name to its command switch; CheckSchemaToCmd takes
// that name out of a schema text, asks IsActionActive and shows the result on the monitor.
// GetRoomRightSource stands apart: it scores the active interfaces by their room rights in the
// database and falls back to the caller's own number. The functions keep no state between calls
// apart from two compiled patterns.
bool SvrCommandCheck::IsActionActive(const QString &a, const SvrInterfaceConfig &c)
{
    // Compares whole names with case, so "guestin" does not match "GuestIn".
    const auto in = [&a](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (a == QLatin1String(name))
                return true;
        return false;
    };
    if (in({"GuestIn", "GuestOut"}))
        return Ctx::switchNumber(c.mvCmdChk) != 0;
    if (in({"GuestdataChange"}))
        return Ctx::switchNumber(c.mvCmdRm) != 0 || Ctx::switchNumber(c.mvCmdVn) != 0 || (Ctx::switchValue(c.mvCmdChk) & 4) == 4;
    // The mask 10 is 8 + 2, and either bit is enough: switch values 2, 8 and 10 turn the messages
    // on, 5 does not.
    if (in({"GuestMess", "GuestMessText", "GuestMessDelete"}))
        return (Ctx::switchValue(c.mvCmdMsg) & 10) > 0;
    if (in({"WakeupSet", "WakeupClear"}))
        return Ctx::switchNumber(c.mvCmdWak) != 0;
    if (in({"RoomAssignment"}))
        return Ctx::switchNumber(c.mvCmdVn) != 0;
    if (in({"CcUsage", "CcCourtesy", "CcAuthor", "CcSettl", "CcPayOnly", "CcCurrency", "CcBatchStart", "CcBatchEnd",
            "CpUsage", "CpAuthor", "CpSettl", "CpPayOnly"}))
        return Ctx::switchNumber(c.mvCmdCc) != 0;
    if (in({"KeyRequest", "KeydataChange", "KeyDelete", "KeyRead"}))
        return Ctx::switchNumber(c.mvCmdKey) != 0;
    if (in({"NightauditStart", "NightauditEnd"}))
        return Ctx::switchNumber(c.mvCmdNa) != 0;
    if (in({"GuestBillOnline"}))
        return (Ctx::switchValue(c.mvCmdBil) & 2) == 2;
    if (in({"GuestBillItem", "GuestBillBalance"}))
        return Ctx::switchNumber(c.mvCmdBil) != 0;
    if (in({"GuestRemoteChko"}))
        return c.mbVidChko;
    // An action without a switch of its own counts as active, and so does an empty name.
    return true;
}

bool SvrCommandCheck::CheckSchemaToCmd(const QString &schemaXml, const SvrInterfaceConfig &config,
                                       ParseMainClass &driver)
{
    static const QRegularExpression element(QStringLiteral("<ElementType\\b[^>]*\\bname=\"([^\"]*)\""));
    static const QRegularExpression root(QStringLiteral("<Schema\\b[^>]*\\bname=\"([^\"]*)\""));
    // The first ElementType in the text decides. Without a match the name is empty, and the schema
    // therefore counts as active.
    const bool active = IsActionActive(element.match(schemaXml).captured(1), config);
    // Just for the monitor line: "PostListSchema_O" is shown as "PostList_O".
    const QString shortName = root.match(schemaXml).captured(1).remove(QStringLiteral("Schema"));
    driver.OnMonDisplay(MonMessLvl2, QStringLiteral("CheckSchemaToCmd: ") + shortName + QStringLiteral(" / Active=")
                                         + (active ? QStringLiteral("True") : QStringLiteral("False")));
    return active;
}

qint32 SvrCommandCheck::GetRoomRightSource(CommMainClass &comm, qint32 qorNum, const XmlDocClass &busiIn)
{
    const QString postList = QStringLiteral("PostListSchema_O");
    bool asks = false;
    // One of the four rights in the post list schema is enough to make the search worthwhile;
    // without any, the database is not asked.
    for (const char *right : {"VideoRight", "Tvright", "MinibarRights", "MessageLightstatus"})
        asks = asks || SchemaHasAttr(busiIn, postList, QString::fromLatin1(right));
    if (!asks)
        return qorNum;
    if (!comm.Query(QStringLiteral(
            "SELECT Y6_QOR_ROOM.ICFG_ID, MAX(AL_ML) AL_ML, MAX(AL_MR) AL_MR, MAX(AL_TV) AL_TV, MAX(AL_VR) AL_VR FROM "
            "ICFG, Y6_QOR_ROOM WHERE ICFG_ACTIVE = 1 AND ICFG.ICFG_ID = Y6_QOR_ROOM.ICFG_ID AND (AL_COS = 5 OR "
            "AL_ML = 5 OR AL_MR = 5 OR AL_TV = 5 OR AL_VR = 5) GROUP BY Y6_QOR_ROOM.ICFG_ID")))
        return qorNum;
    if (auto *dbs = qobject_cast<CommDbsClass *>(&comm); dbs && dbs->RecCount(0) == 0)
        return qorNum;
    // Covers connections that are not a CommDbsClass and so skip the row count above: an empty id
    // means no row.
    if (!HasValue(comm.ReadField(Variant(QStringLiteral("ICFG_ID")))))
        return qorNum;
    qint32 result = qorNum;
    double best = 0;
    do {
        // The sum of the maxima as they stand: a maximum rounded or cut to
        // a width first would score an interface below one it outranks.
        double score = 0;
        for (const char *column : {"AL_ML", "AL_MR", "AL_TV", "AL_VR"})
            score += Ctx::switchNumber(comm.ReadField(Variant(QString::fromLatin1(column))));
        // An interface number is 32-bit: a row whose number has no place in
        // that width names no interface the link could take rights from.
        const std::optional<qint32> id = RoundToInteger<qint32>(comm.ReadField(Variant(QStringLiteral("ICFG_ID"))));
        // The score must be strictly higher, so the first of equal rows stays. Sums of 6, 11 and
        // 11 pick the second row. An interface selected through AL_COS alone, with a score of 0,
        // does not replace the own number.
        if (score > best && id) {
            best = score;
            result = *id;
        }
    } while (comm.NextRec());
    return result;
}

} // namespace qor
