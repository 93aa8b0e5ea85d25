// The framing of the guest-messaging systems on the NHC type ("LLC_NHC"):
// each packet travels as STX, the packet, ETX and a check over the packet
// and ETX. The packet's own length field (its bytes 3 and 4) says where it
// ends, so an ETX inside the data does not end it. A good packet is answered
// with a bare ACK, one with a wrong check with a bare NAK; a sent packet
// waits for the device's ACK or NAK and goes out again as configured.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtNHCClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtNHCClass(QObject *parent = nullptr);
    ~ProtNHCClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

private:
    bool FrameComplete() override;
    void dropMalformed(const QString &line);
};

} // namespace qor
