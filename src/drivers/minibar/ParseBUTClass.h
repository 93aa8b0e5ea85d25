// The driver of the HeadButler minibar: the Robobar protocol with a fixed
// room width of 5, an escape character in place of the restart record and
// the record "R" at the end of a resynchronisation.
#pragma once

#include "drivers/minibar/ParseROBClass.h"

namespace qor {

class ParseBUTClass : public ParseROBClass
{
    Q_OBJECT
public:
    explicit ParseBUTClass(QObject *parent = nullptr);
    ~ParseBUTClass() override;
};

} // namespace qor
