// The shared lookups answered by the front-office and virtual-number
// handlers.
#include "server/SvrFrontOfficeLookups.h"

#include "core/ValueTests.h"
#include "server/ParseSvrClass.h"
#include "server/SvrHandlerLookups.h"
#include "server/SvrFrontOfficeNotes.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrVirtualNumbers.h"

namespace qor {

// Passes each shared lookup on to the object that can answer it, holding no data of its own. The
// server, notes and numbers are kept as references and must outlive this object, while ownership
// of the earlier lookups is shared. GetIDMP is the one call that goes to those earlier lookups,
// and it does so directly, so rest must not be null.
SvrFrontOfficeLookups::SvrFrontOfficeLookups(ParseSvrClass &server, SvrFrontOfficeNotes &notes,
                                             SvrVirtualNumbers &numbers, std::shared_ptr<SvrDeviceLookups> rest)
    : m_server(server), m_notes(notes), m_numbers(numbers), m_rest(std::move(rest))
{}

Variant SvrFrontOfficeLookups::GetExtByDidNum(ActionValue &rec)
{
    // Without a RoomNum there is nothing to look up: the caller gets an empty Variant and the
    // number handler is not asked.
    if (!SvrHandlerContext::has(rec, QStringLiteral("RoomNum")))
        return Variant();
    return Variant(m_numbers.GetExtByDidNum(rec));
}

bool SvrFrontOfficeLookups::SetRoomQuery(Variant &destType, Variant &destId, qint32 direction, Variant &roomText,
                                         bool raise, bool pmsRoomFallback)
{
    // The lookup context is fetched from the server at each call, so none is kept here.
    return SvrHandlerLookups::SetRoomQuery(m_server.lookupContext(), destType, destId, direction, roomText, raise,
                                           pmsRoomFallback);
}

bool SvrFrontOfficeLookups::SetFoResQuery(ActionValue &rec, Variant &destType, Variant &destId, qint32 direction,
                                          bool raise, qint32 statusSet)
{
    return m_notes.SetFoResQuery(rec, destType, destId, direction, raise, statusSet);
}

bool SvrFrontOfficeLookups::FoNotify(ActionValue &rec)
{
    return m_notes.FoNotify(rec);
}

bool SvrFrontOfficeLookups::GetIDMP(ActionValue &rec)
{
    return m_rest->GetIDMP(rec);
}

bool SvrFrontOfficeLookups::FillDidAssignments(ActionValue &rec, qint32 slot)
{
    // A caller's slot 0 asks for a slot of the lookup's own for this call.
    return m_numbers.FillDidAssignments(rec, slot);
}

} // namespace qor
