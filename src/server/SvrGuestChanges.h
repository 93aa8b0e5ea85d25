// Check-ins, check-outs, guest data and room changes from the PMS
// workstations on their way to the devices: the room states in IRMS, the
// guest table IGST and the stored wake-up calls are brought into step, and
// the record is completed for the devices (language code of the interface,
// formatted name and data references of the reservation, the room's
// rights). Each handler answers whether the record goes on to the devices.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"
#include "server/SvrGuestTable.h"

#include <QList>

namespace qor {

class SvrFrontOfficeNotes;
class SvrHandlerContext;
class SvrWakeupHandlers;

class SvrGuestChanges
{
public:
    SvrGuestChanges(SvrHandlerContext &context, SvrFrontOfficeNotes &notes, SvrWakeupHandlers &wakeups)
        : m_ctx(context)
        , m_notes(notes)
        , m_wakeups(wakeups)
    {}

    bool RoomEquipment_O(ActionValue &record);
    bool GuestIn_O(ActionValue &record);
    bool GuestdataChange_O(ActionValue &record);
    bool GuestdataPass_O(ActionValue &record);
    bool GuestOut_O(ActionValue &record);

    // Records a handler made for the devices beside its own (the clearing
    // of wake-up calls at check-out): sent once the handler's writes are
    // committed.
    QList<ActionValue> takeDeferred();

    // The interface's language code of a PMS language code (ILAN); the
    // server's default language without a row.
    Variant GetQorLanguage(const Variant &pmsCode) const;

    // The six room rights: attribute, IRMS column, view column.
    struct RightColumn
    {
        const char *attribute;
        const char *column;
        const char *code;
    };
    static const QList<RightColumn> &rights();

private:
    struct Detail
    {
        Variant irmsId;
        Variant irmsIdOld;
        Variant guestNum;
        Variant defRef0;
        Variant language;
        Variant name;
        Variant share;
        Variant vip;
        QList<Variant> states;
        QList<Variant> oldStates;
    };

    // The common start of a check-in and a guest data change: the working
    // record, the language, the room (false without one) and the detail.
    bool startGuest(ActionValue &record, const QString &action, ActionValue &working, Detail &detail);
    void translateLanguage(ActionValue &working) const;
    void fillDetail(Detail &detail, const ActionValue &working) const;
    void completeFromReservation(ActionValue &working, const ActionValue &received, const QString &schema);
    void fillRoomRights(ActionValue &working) const;
    // The status update of one room: the states with a value, or all of
    // them (absent ones empty) with writeAll.
    void updateRoomStates(const Variant &irmsId, const QList<Variant> &states, bool writeAll) const;
    QList<Variant> statesOf(const ActionValue &record) const;
    QList<Variant> statesOfRow(bool viewColumns) const;

    // The guest table, as far as these handlers need it.
    static SvrGuestDetail tableDetail(const Detail &detail);
    bool findIgst(const Variant &roomNum, const Variant &guestNum, const Variant &profile) const;
    qint32 deleteIgst(const Detail &detail, const Variant &swapFlag) const;
    void insertIgst(const Detail &detail, const ActionValue &guest, qint32 swapNum) const;
    void updateIgstChange(const Detail &detail, const ActionValue &data) const;
    void updateIgstOut(const Detail &detail, const ActionValue &data) const;

    static QString guestText(const ActionValue &record);

    SvrHandlerContext &m_ctx;
    SvrFrontOfficeNotes &m_notes;
    SvrWakeupHandlers &m_wakeups;
    QList<ActionValue> m_deferred;
};

} // namespace qor
