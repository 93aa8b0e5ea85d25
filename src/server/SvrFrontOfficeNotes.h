// Message events for the front office: a voicemail state, a guest message or
// its deletion handed to the PMS's action component and, once the PMS took
// it, forwarded to the interfaces listed for voicemail or message
// notification. Beside it the two lookups the handlers share: the PMS
// reservation of a room or guest number, and a workstation by its number.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

#include <QList>
#include <QPair>

namespace qor {

class SvrForwarding;
class SvrHandlerContext;
struct NotifyIcfgRow;

class SvrFrontOfficeNotes
{
public:
    SvrFrontOfficeNotes(SvrHandlerContext &context, SvrForwarding &forwarding)
        : m_ctx(context)
        , m_forwarding(forwarding)
    {}

    // True when at least one forwarding went through (the PMS's own answer
    // is not the result).
    bool FoNotify(const ActionValue &record);

    // The reservation of the record's room (or guest number): fills the
    // destination when it is missing and leaves the reservation row current
    // in slot 0. statusSet selects the reservation states by the bits 1, 2
    // and 4. With raise, a record without room or guest raises
    // DataBase_NotFound.
    bool SetFoResQuery(const ActionValue &record, Variant &destType, Variant &destId, qint32 direction, bool raise,
                       qint32 statusSet);

    // The index (from 1) of the workstation with that number, any case;
    // empty when there is none.
    Variant FindWorkstation(const Variant &wsNum) const;

private:
    bool morAction(ActionValue &record, qint32 receiveType, qint32 messageType, Variant &text, Variant &messageId);
    bool forward(const QString &actionName, const ActionValue &from, const NotifyIcfgRow &target,
                 const QList<QPair<QString, Variant>> &changes, const QString &text);

    SvrHandlerContext &m_ctx;
    SvrForwarding &m_forwarding;
};

} // namespace qor
