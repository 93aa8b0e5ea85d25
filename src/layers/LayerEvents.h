// The events that every layer raises towards its owner: errors and monitor
// lines. Each layer interface adds its own events to these in a sink of its
// own; the owner implements the sink and subscribes it before Init.
#pragma once

#include "core/Variant.h"

#include <QString>

namespace qor {

class LayerEvents
{
public:
    virtual ~LayerEvents() = default;

    // piMsgBox -1 shows no message box; 0 or more asks for one of that style.
    virtual void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                         const QString &psAction, qint32 piMsgBox) = 0;
    // A monitor line of a MonMessType; a text or, for a line to be masked, the
    // two-element list (whole frame, data part).
    virtual void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) = 0;
};

} // namespace qor
