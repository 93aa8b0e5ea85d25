// A record of a known type for the action tests; unknown types end the test.
#pragma once

#include "actions/ActionRecord.h"

#include <stdexcept>

namespace qor::testkit {

inline ActionRecord makeRecord(const char *type)
{
    auto record = ActionRecord::create(QString::fromLatin1(type));
    if (!record)
        throw std::runtime_error(type);
    return *record;
}

} // namespace qor::testkit
