// Test fixture that runs every test on a virtual-time event loop.
#pragma once

#include "core/VirtualEventLoop.h"

#include <gtest/gtest.h>

namespace qortest {

class VirtualTimeTest : public ::testing::Test
{
protected:
    qor::VirtualEventLoop loop;
    qor::ScopedEventLoop scope{&loop};
};

} // namespace qortest
