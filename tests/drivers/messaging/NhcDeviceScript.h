// What the scripted NHC message systems of the end-to-end tests share, put
// after the stage's own script start: nhc(packet) frames a packet (STX, the
// packet, ETX, the XOR of packet and ETX); packet(channel, kind, data, seq)
// builds one with its length bytes; next_packet() reads the next frame by
// its length field, checks it, acknowledges it with ACK and gives the
// packet (counting the ACKs the program sent in acks); show(packet) prints
// "PKT", the channel, the kind and the data ("#" in front of the data of a
// numbered LO record) and gives the data. Each script defines read_more()
// (adds what came to buf), write(bytes) and idle() (called between looks).
#pragma once

namespace qortest {

inline const char *const NhcDeviceHelpers = R"PY(
NAK = 0x15
acks = 0
def nhc(packet):
    body = packet + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check])
def packet(channel, kind, data, seq=b''):
    body = bytes([kind]) + seq + data
    return channel + bytes([len(body) // 256, len(body) % 256]) + body
def next_packet(seconds=15):
    global buf, acks
    end = time.time() + seconds
    while time.time() < end:
        idle()
        read_more()
        while buf and buf[0] in (ACK, NAK):
            acks += buf[0] == ACK
            buf = buf[1:]
        if buf and buf[0] != STX:
            print('NOISE', flush=True); sys.exit(5)
        if len(buf) >= 5:
            n = buf[3] * 256 + buf[4]
            if len(buf) >= 7 + n:
                frame = buf[:7 + n]; buf = buf[7 + n:]
                if nhc(frame[1:5 + n]) != frame:
                    print('BADFRAME', flush=True); sys.exit(4)
                write(bytes([ACK]))
                return frame[1:5 + n]
    print('NOPACKET', flush=True); sys.exit(1)
def show(p):
    # The driver's own records numbered on LO carry six digits first; its
    # queued answers none.
    numbered = p[:2] == b'LO' and p[5:11].isdigit()
    data = p[11:] if numbered else p[5:]
    print('PKT %s %d %s%s' % (p[:2].decode(), p[4], '#' if numbered else '', data.decode('latin-1')), flush=True)
    return data
)PY";

} // namespace qortest
