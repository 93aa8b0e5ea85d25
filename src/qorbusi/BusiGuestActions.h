// The workstation's check-in, check-out, guest-data change (and room move)
// and room-equipment actions: the room the host names is resolved to its
// extensions, the rights of each extension are worked out from the room
// table, one action per extension goes to the server with the follow-ups a
// shared room or a move needs, and the changed rights are written to IRMS
// once the server took the action that carries them.
#pragma once

#include "core/Variant.h"
#include "qorbusi/BusiGuestRights.h"

#include <QString>

#include <functional>

namespace qor {
class ActionRecord;
}

namespace qor::busi {

class BusiErrorClass;
class BusiRoomActions;
class CommWsDbsClass;
class ParseBusiClass;

class BusiGuestActions
{
public:
    struct Settings
    {
        qint32 qorNum = 0;
        std::function<qint64(const QString &name)> icfgCmd; // its bits
        std::function<double(const QString &name)> icfgNumber; // the number it holds
        // The version of the PMS interface component; empty where there is
        // none, which counts as older than any.
        QString componentVersion;
    };

    BusiGuestActions(ParseBusiClass &parse, BusiErrorClass &error, CommWsDbsClass &dbs, BusiRoomActions &rooms,
                     BusiGuestRights &rights)
        : m_parse(parse), m_error(error), m_dbs(dbs), m_rooms(rooms), m_rights(rights)
    {
    }
    void setSettings(Settings settings) { m_settings = std::move(settings); }

    bool Handles(const QString &name) const;
    // The host's current action carried out; the result of ActionSend.
    bool Run(const QString &name);

    bool GuestIn(ActionRecord &action);
    bool GuestOut(ActionRecord &action);
    bool GuestdataChange(ActionRecord &action);
    bool RoomEquipment(ActionRecord &action);

private:
    enum class Sent { NotConverted, Accepted, Refused };
    Sent sendOut(const QString &name, const ActionRecord &record);
    // An ICFG_CMD_ switch for its bit tests, and as the number it holds for
    // the tests "is 0", "above 0" and "is n".
    qint64 cmd(const char *name) const;
    double number(const char *name) const;
    // Each row of result set 0 that has an extension number, in order; false
    // when there was none.
    bool forEachExtension(const std::function<void(const QString &extension)> &visit);
    void notFound(const QString &procedure, const QString &description);
    // The rights of a room-equipment follow-up made from the database record.
    ActionRecord followUp(const BusiDbRecord &db, bool useOld);
    // The data changes for the guests who stay; false when one was refused.
    bool mateChanges(const ActionRecord &base, const BusiDbRecord &db, bool useOld, const Variant &poolList);
    void releaseSet();

    ParseBusiClass &m_parse;
    BusiErrorClass &m_error;
    CommWsDbsClass &m_dbs;
    BusiRoomActions &m_rooms;
    BusiGuestRights &m_rights;
    Settings m_settings;
    // The result reached so far: what an error in the middle leaves.
    bool m_result = false;
    qint32 m_resSet = -1;
};

} // namespace qor::busi
