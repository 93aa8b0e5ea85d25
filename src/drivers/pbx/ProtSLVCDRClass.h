// The call-record framing ("LLC_SLVCDR") of the SLV switches' charge port:
// lines that begin with a record-type character and end with a line feed,
// handed up whole (line end included), without acknowledgements or checks.
// Characters between lines that begin no record are shown and dropped; a
// record sent is ended with a line feed.
#pragma once

#include "layers/BlockFramingClass.h"

namespace qor {

class ProtSLVCDRClass : public BlockFramingClass
{
    Q_OBJECT
public:
    explicit ProtSLVCDRClass(QObject *parent = nullptr);
    ~ProtSLVCDRClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
};

} // namespace qor
