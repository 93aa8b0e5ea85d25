// The shared lookups of the device-request handlers as the server's own
// handlers answer them: the room search of the postings, the reservation
// search, the front-office notification, a virtual number's extension and
// its assignments. What those handlers do not answer goes on to the
// lookups that were plugged before.
#pragma once

#include "server/SvrDeviceLookups.h"

#include <memory>

namespace qor {

class ParseSvrClass;
class SvrFrontOfficeNotes;
class SvrVirtualNumbers;

class SvrFrontOfficeLookups : public SvrDeviceLookups
{
public:
    SvrFrontOfficeLookups(ParseSvrClass &server, SvrFrontOfficeNotes &notes, SvrVirtualNumbers &numbers,
                          std::shared_ptr<SvrDeviceLookups> rest);

    Variant GetExtByDidNum(ActionValue &rec) override;
    bool SetRoomQuery(Variant &destType, Variant &destId, qint32 direction, Variant &roomText, bool raise,
                      bool pmsRoomFallback) override;
    bool SetFoResQuery(ActionValue &rec, Variant &destType, Variant &destId, qint32 direction, bool raise,
                       qint32 statusSet) override;
    bool FoNotify(ActionValue &rec) override;
    bool GetIDMP(ActionValue &rec) override;
    bool FillDidAssignments(ActionValue &rec, qint32 slot) override;

private:
    ParseSvrClass &m_server;
    SvrFrontOfficeNotes &m_notes;
    SvrVirtualNumbers &m_numbers;
    std::shared_ptr<SvrDeviceLookups> m_rest;
};

} // namespace qor
