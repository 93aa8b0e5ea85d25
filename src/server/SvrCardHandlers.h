// The card-payment and courtesy-card actions of the interface server: the
// devices' replies to card requests, routed back to the workstation that
// asked and never to any other, the courtesy-card requests of devices, and
// the preparation of the workstations' card requests before they go to the
// payment devices.
#pragma once

#include "actions/ActionValue.h"

namespace qor {

class SvrHandlerContext;

class SvrCardHandlers
{
public:
    explicit SvrCardHandlers(SvrHandlerContext &context) : m_context(context) {}

    // A device's courtesy-card request: adding a card number goes to the
    // PMS, every other request is refused; the device gets a reply.
    bool CcCourtesy_I(ActionValue &rec);
    // A device's reply to a card request, completed from the request and
    // sent to the workstation that asked.
    bool CcCp_I(ActionValue &rec);
    bool CancelReply_I(ActionValue &rec);
    // A batch notice to the workstation the record names.
    bool CcBatchEntered_I(ActionValue &rec);
    // A workstation's card request: encoder, Track2 separator, formatted
    // name and data references; false (AnswerStat "UR") after an error.
    bool CcCp_O(ActionValue &rec);

    // The Track2 with its first character that is not a decimal digit
    // replaced by the separator; unchanged without a separator.
    static QString WithDateSeparator(const QString &track2, const QString &separator);

private:
    // Completes the reply from its stored request and sends it back.
    void routeBack(ActionValue &rec, bool cardData, bool byEncoder);

    SvrHandlerContext &m_context;
};

} // namespace qor
