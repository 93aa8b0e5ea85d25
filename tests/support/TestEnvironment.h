// The environment every test program runs in: the same regional settings on
// every machine, protected values bound to a throw-away host key, and the
// factor of the real waits (TestWaits.h) handed on to the processes it starts.
#pragma once

#include <QTemporaryDir>

namespace qortest {

class TestEnvironment
{
public:
    TestEnvironment();

private:
    QTemporaryDir m_keyDir;
};

} // namespace qortest
