// The environment every test program runs in: the same regional settings on
// every machine, and protected values bound to a throw-away host key.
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
