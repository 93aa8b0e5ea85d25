// The driver of the Grundig pay-TV and video systems (and the systems on
// their protocol): the Guestlink protocol with configurable widths of the
// account, name, group and message fields, room moves of their own, and a
// few records of its own.
#pragma once

#include "drivers/paytv/ParseTGLClass.h"

namespace qor {

class ParseGASClass : public ParseTGLClass
{
    Q_OBJECT
public:
    explicit ParseGASClass(QObject *parent = nullptr);
    ~ParseGASClass() override;
};

} // namespace qor
