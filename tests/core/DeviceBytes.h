// Short ways to write texts and device byte strings in the tests.
#pragma once

#include "core/CodePage.h"

#include <QString>
#include <initializer_list>

namespace qortest {

inline QString S(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// A device byte string of the given byte values.
inline QString bytes(std::initializer_list<int> values)
{
    QByteArray raw;
    for (int v : values)
        raw.append(char(v));
    return qor::BytesToDeviceString(raw);
}

} // namespace qortest
