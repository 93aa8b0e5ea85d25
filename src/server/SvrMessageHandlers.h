// The guest-message, check-detail and locator actions that devices send to
// the interface server: messages and their deletion go to the PMS and to
// the interfaces that want them, a message request is answered with the
// guest's message texts, check details go to the PMS, and the locator is
// switched or asked where the guest is.
#pragma once

#include "actions/ActionValue.h"

namespace qor {

class SvrHandlerContext;

class SvrMessageHandlers
{
public:
    explicit SvrMessageHandlers(SvrHandlerContext &context) : m_context(context) {}

    bool GuestCheckdetail_I(ActionValue &rec);
    bool GuestMess_I(ActionValue &rec);
    bool GuestMessDelete_I(ActionValue &rec);
    // Always answers the device: with the PMS's texts, or with one empty
    // item when the guest is not found, the feature is off or the PMS
    // refuses.
    bool GuestMessRequest_I(ActionValue &rec);
    // LocatorRetrieve, LocatorOn and LocatorOff; a LocatorRetrieve is always
    // answered.
    bool Locator_I(ActionValue &rec);

private:
    // Resolves the record's PMS destination and writes it into RoomNum as
    // type, "|" and id; false when the reservation was not found.
    bool destination(ActionValue &rec, bool keepDeviceRoom, QString *deviceRoom);
    // The GuestMessText answer of the request with one item: today, now and
    // the requested message.
    ActionValue emptyMessText(const ActionValue &request) const;
    void checkFeature(qint32 mask, const QString &source) const;

    SvrHandlerContext &m_context;
};

} // namespace qor
