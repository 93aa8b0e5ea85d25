// Track 2 of key cards: reading it into a reservation condition and writing
// it from a reservation row.
#include "server/SvrTrack2.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SqlParamList.h"
#include "server/SvrDefRefs.h"
#include "server/SvrInterfaceConfig.h"

namespace qor {

namespace {

constexpr qint32 ParamInteger = 3;
constexpr qint32 ParamText = 5;

const QString ActionText = QStringLiteral("Cannot read Track2 information");

RaisedError notSupported(const SvrLookupContext &ctx)
{
    return RaisedError(
        DataBase_InvValue, QString(),
        QStringLiteral("Track2 feature not enabled or not supported (IDRV_TR2_NUM=\"%1\")").arg(ctx.config.miTr2Num));
}

Variant attr(const ActionValue &rec, const char *name)
{
    return GetActionAttr(rec, Variant(QString::fromLatin1(name)));
}

std::optional<qint32> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void report(const SvrLookupContext &ctx, const RaisedError &error, const char *source)
{
    ctx.driver.OnError(error.number(), QString::fromLatin1(source), error.description(), ActionText, -1);
}

} // namespace

bool SvrTrack2::GetTrack2Sql(const SvrLookupContext &ctx, ActionValue &rec, QString &sql, Variant &params)
{
    const QString n = QString::number(ctx.qorNum);
    const QString view = QStringLiteral("Y6_QOR_RES_") + n;
    const QString prefix = QStringLiteral("RES_") + n + u'_';
    try {
        QString condition;
        switch (ctx.config.miTr2Mode) {
        case 1: {
            const QString track = attr(rec, "Track2").toString();
            qint32 path = 0;
            const Variant pathId = attr(rec, "PathId");
            if (!track.isEmpty() && track.at(0).isDigit())
                path = track.at(0).digitValue();
            else if (HasNumber(pathId))
                path = RoundToIntegerWithin<qint32>(pathId).value_or(0);
            else
                path = RoundToIntegerWithin<qint32>(ctx.config.mvHotelId).value_or(0);
            const std::optional<qint32> resNum = wholeNumber(TrimLeadZeros(track.mid(8, 8)));
            const QString room = TrimLeadZeros(track.mid(1, 7));
            condition = QStringLiteral(" AND %1.RoomNumber=:%2RoomNum AND %1.ReservationNumber=:%2ResNum AND "
                                       "%1.PathId=:%2PathId")
                            .arg(view, prefix);
            params = AddSqlParam(prefix + QStringLiteral("RoomNum"), Variant(room), ParamText, params);
            params = AddSqlParam(prefix + QStringLiteral("ResNum"), resNum ? Variant(*resNum) : Variant::null(),
                                 ParamInteger, params);
            params = AddSqlParam(prefix + QStringLiteral("PathId"), Variant(path), ParamInteger, params);
            break;
        }
        case 2: {
            const QString action = GetActionName(rec);
            const QString wanted = (action + QStringLiteral("_Track2")).toUpper();
            if (ctx.defRefs) {
                for (const IdrfViewDef &def : ctx.defRefs->definitions()) {
                    // The column name written is the definition's own, never
                    // the text that came with the action.
                    if ((def.AliasPrefix + u'_' + def.Alias).toUpper() == wanted) {
                        condition = QStringLiteral(" AND %1.%2_%3=:%4ICRD_Track2")
                                        .arg(view, def.AliasPrefix, def.Alias, prefix);
                        break;
                    }
                    if ((def.AliasPrefix + def.Alias).toUpper() == QLatin1String("TRACK2"))
                        condition = QStringLiteral(" AND %1.Track2=:%2ICRD_Track2").arg(view, prefix);
                }
            }
            params = AddSqlParam(prefix + QStringLiteral("ICRD_Track2"), attr(rec, "Track2"), ParamText, params);
            if (condition.isEmpty())
                throw RaisedError(DataBase_NotFound, QString(),
                                  QStringLiteral("Track2 definition for \"%1\" not found in IDRF").arg(action));
            break;
        }
        case 4:
            condition = QStringLiteral(" AND %1.ICRD_Track2=:%2ICRD_Track2").arg(view, prefix);
            params = AddSqlParam(prefix + QStringLiteral("ICRD_Track2"), attr(rec, "Track2"), ParamText, params);
            break;
        default:
            throw notSupported(ctx);
        }
        sql += condition;
        return true;
    } catch (const RaisedError &error) {
        report(ctx, error, "GetTrack2Sql");
        return false;
    }
}

bool SvrTrack2::SetTrack2(const SvrLookupContext &ctx, ActionValue &rec, bool catchErrors)
{
    try {
        Variant track2;
        switch (ctx.config.miTr2Mode) {
        case 1: {
            const QString zero = QStringLiteral("0");
            const Variant resNum = ctx.comm.ReadField(Variant(QStringLiteral("ReservationNumber")));
            QString resPart;
            if (HasValue(resNum))
                resPart = AlignRight(resNum.toString().right(8), zero, 8);
            const QString room = ctx.comm.ReadField(Variant(QStringLiteral("ROOMNUMBER"))).toString().right(7);
            const QString roomPart = room.isEmpty() ? QString() : AlignRight(room, zero, 7);
            track2 = Variant(ctx.config.mvHotelId.toString().right(1) + roomPart + resPart);
            break;
        }
        case 2:
        case 4: {
            const QString action = GetActionName(rec);
            QString column;
            if (ctx.config.miTr2Mode == 4 && action != QLatin1String("KeyRequest")
                && ctx.comm.FieldExist(Variant(QStringLiteral("ICRD_Track2"))))
                column = QStringLiteral("ICRD_Track2");
            else if (ctx.comm.FieldExist(Variant(action + QStringLiteral("_Track2"))))
                column = action + QStringLiteral("_Track2");
            else if (ctx.comm.FieldExist(Variant(QStringLiteral("Track2"))))
                column = QStringLiteral("Track2");
            else
                throw RaisedError(DataBase_NotFound, QString(),
                                  QStringLiteral("No valid Track2 configuration found for \"%1\" (check IDRV_TR2_NUM "
                                                 "& IDRF settings)")
                                      .arg(action));
            track2 = ctx.comm.ReadField(Variant(column));
            break;
        }
        default:
            throw notSupported(ctx);
        }
        SetActionAttr(rec, Variant(QStringLiteral("Track2")), track2);
        return HasValue(attr(rec, "Track2"));
    } catch (const RaisedError &error) {
        if (!catchErrors)
            throw;
        report(ctx, error, "SetTrack2");
        return false;
    }
}

} // namespace qor
