// The guest rights of a room row as the workstation works them out: the
// database record of one extension (the action's values plus what only the
// room table knows: the row's key, its pools, the allowed code and the state
// of every right, and those of the room left on a move), the rights that
// record gets from the allowed codes, their write to IRMS, the rights handed
// on in the outgoing action, and the room-assignment lists checked against
// the room's pools.
#pragma once

#include "core/Variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace qor {
class ActionRecord;
}

namespace qor::busi {

class BusiErrorClass;
class BusiRoomActions;
class CommWsDbsClass;
class ParseBusiClass;

// One extension's database record, Db_Out_Action_<Name>.
class BusiDbRecord
{
public:
    // A copy of the action's members under the database type of its name.
    explicit BusiDbRecord(const ActionRecord &action);

    QString typeName() const { return m_typeName; }
    Variant value(const QString &name) const { return m_values.value(name); }
    bool has(const QString &name) const;
    void set(const QString &name, const Variant &value) { m_values.insert(name, value); }
    // Every action attribute that the outgoing record has, none of the ones
    // only database records have.
    void copyOver(ActionRecord &target) const;
    static bool isDatabaseOnly(const QString &name);

private:
    QString m_typeName;
    QHash<QString, Variant> m_values;
};

class BusiGuestRights
{
public:
    struct Settings
    {
        qint32 qorNum = 0;
        std::function<qint64(const QString &name)> icfgCmd; // ICFG_CMD_<name>, its bits
        std::function<double(const QString &name)> icfgNumber; // the same as the number it holds
        std::function<qint64()> noPost;                     // IDRV_NO_POST
        std::function<void(const QString &)> messLine;
    };

    BusiGuestRights(ParseBusiClass &parse, BusiErrorClass &error, CommWsDbsClass &dbs)
        : m_parse(parse), m_error(error), m_dbs(dbs)
    {
    }
    void setSettings(Settings settings) { m_settings = std::move(settings); }

    // The rights the server's outgoing schemas carry: bit 1 RoomEquipment,
    // 2 GuestdataChange, 4 GuestIn, 8 GuestOut (RoomStatus bit 1 only).
    void ReadSchemaMasks();
    qint32 SchemaMask(const QString &right) const { return m_masks.value(right); }

    // The record completed from the current row of result set 0.
    void GetDbDetails(BusiDbRecord &db, const ActionRecord &out);
    void SetDbRights(BusiDbRecord &db, ActionRecord &out);
    static Variant CalcRight(const Variant &current, const Variant &newValue, const Variant &forCode2,
                             const Variant &forCode1, qint32 allowed);
    // The changed rights into the room row (left, on a move); false when the
    // statement failed.
    bool SetIrmsGuestRights(const BusiDbRecord &db);
    bool SetIrmsOldGuestRights(const BusiDbRecord &db);
    void SetActionRights(const BusiDbRecord &db, ActionRecord &out, bool useOld);
    static Variant GetAllowedRight(const Variant &value, qint32 mask, qint32 bit, qint32 allowed);
    bool GetRoomAsgmInfo(const Variant &poolList, QString &poolIds, QString &statuses, QString &numbers);
    static bool CheckEquipmentStat(const Variant &statuses);

    // The six rights in the order the room table keeps them, with their
    // column suffix.
    struct Right
    {
        const char *name;
        const char *column;
        qint32 fixedForCode1;
    };
    static const QList<Right> &Rights();

private:
    bool writeRights(const QString &procedure, const Variant &irmsId, const QList<std::pair<QString, QString>> &columns,
                     const BusiDbRecord &db);
    QString field(const QString &name);
    void messLine(const QString &text);

    ParseBusiClass &m_parse;
    BusiErrorClass &m_error;
    CommWsDbsClass &m_dbs;
    Settings m_settings;
    QHash<QString, qint32> m_masks;
};

} // namespace qor::busi
