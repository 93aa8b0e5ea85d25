// What the scripted Schultes registers of the SH1 end-to-end tests share:
// block(number, rest), a block of register "P" with its exclusive-or check
// byte (never an ETX, which would end the BMP frame), and inquiry, the bytes
// of an inquiry for room 101 by user 01 at outlet 0104 of 1145.99 on check
// 4711.
#pragma once

#include <string>

namespace qortest {

inline const char *const Sh1RegisterBlocks = R"PY(
def block(number, rest):
    data = bytes([0x55, 0x00, 0x2A, 0x4B, 0x0C, 0x50, 0x11, number]) + bytes(rest)
    check = 0
    for b in data:
        check ^= b
    data += bytes([check])
    assert ETX not in data
    return data.decode('latin-1')
inquiry = [0x04, 0x30, 0x00, 0x88, 0x20, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01,
           0x99, 0x45, 0x11, 0x00] + [0x20] * 12 + [0x11, 0x47, 0x26, 0x01, 0x06, 0x33, 0x15]
)PY";

// The register script: the shared blocks followed by the steps of a test.
inline const char *Sh1RegisterScript(const char *steps)
{
    static std::string script;
    script = std::string(Sh1RegisterBlocks) + steps;
    return script.c_str();
}

} // namespace qortest
