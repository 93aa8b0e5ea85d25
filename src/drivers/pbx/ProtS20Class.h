// The S20 framing ("LLC_S20") of the S20 and A52 switches: records are
// lines ended by a carriage return, without check characters,
// acknowledgements or repeats. Characters that cannot begin a record are
// dropped; the driver gets each line with its carriage return.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtS20Class : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtS20Class(QObject *parent = nullptr);
    ~ProtS20Class() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // Whether c can begin a record.
    static bool BeginsRecord(QChar c);
};

} // namespace qor
