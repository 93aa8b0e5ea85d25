// The bill view and the remote check-out of the interface server: a device
// asks for a guest's bill items and balance, or checks the guest out after
// the balance is settled. Both always answer the device, also after an
// error, with the status of what happened.
#pragma once

#include "actions/ActionValue.h"

namespace qor {

class SvrHandlerContext;

class SvrBillView
{
public:
    explicit SvrBillView(SvrHandlerContext &context) : m_context(context) {}

    bool GuestBillRequest_I(ActionValue &rec);
    bool GuestRemoteChko_I(ActionValue &rec);

private:
    struct Guest;
    // Finds the guest in house (raises DataBase_NotFound) and reads the
    // reservation's room number.
    void findGuest(ActionValue &rec, Guest &guest) const;
    // The answer's RoomNum from the interface room of the destination, else
    // the reservation's room number, when the answer's schema names it.
    void answerRoom(ActionValue &answer, const Guest &guest, const QString &schema, const QString &prefix,
                    const QString &start) const;
    // The bill statement of the destination with its bind parameters; an
    // empty text for a destination type without bill items.
    QString billStatement(const Guest &guest, const ActionValue &request, bool sum, Variant &params) const;
    // Fills the bill items of the current rows; answers the number of items.
    qint32 buildItems(ActionValue &answer) const;

    SvrHandlerContext &m_context;
};

} // namespace qor
