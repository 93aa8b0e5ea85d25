// The interface's virtual (DID) numbers as the records towards the devices
// carry them: the three "|"-joined lists of numbers, pools and in-use marks,
// filled from the PMS's assignment view for permanent assignments of guest
// profiles (one profile per call), for the unassigned numbers, for one
// number, or for every number of an extension; and the extension a virtual
// number stands for.
#pragma once

#include "actions/ActionValue.h"

namespace qor {

class SvrHandlerContext;

class SvrVirtualNumbers
{
public:
    explicit SvrVirtualNumbers(SvrHandlerContext &context) : m_ctx(context) {}

    // Fills the record by the first case that matches it; true when it was
    // filled. slot is the query slot to work on (0 allocates one and hands
    // it back); the permanent-assignment case keeps its query open there
    // between calls until it answers false.
    bool FillDidAssignments(ActionValue &record, qint32 &slot);

    // The extension of the record's RoomNum when its RequestType marks it
    // as a virtual number (bit 512), the RoomNum itself otherwise.
    QString GetExtByDidNum(ActionValue &record) const;

private:
    bool permanent(ActionValue &record, qint32 &slot);
    bool unassigned(ActionValue &record, qint32 &slot);
    bool byNumber(ActionValue &record, qint32 &slot);
    bool byExtension(ActionValue &record, qint32 &slot);
    bool run(const QString &statement, qint32 &slot, const Variant &params = Variant());
    Variant read(const char *column, qint32 slot) const;

    SvrHandlerContext &m_ctx;
    bool m_open = false;
    bool m_end = false;
};

} // namespace qor
