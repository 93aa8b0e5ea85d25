// The driver of the Smart Cube minibar, which connects to the program as a
// TCP client: the Robobar protocol with guest records that carry the
// guest's name and stay.
#pragma once

#include "drivers/minibar/ParseROBClass.h"

namespace qor {

class ParseSCBClass : public ParseROBClass
{
    Q_OBJECT
public:
    explicit ParseSCBClass(QObject *parent = nullptr);
    ~ParseSCBClass() override;
};

} // namespace qor
