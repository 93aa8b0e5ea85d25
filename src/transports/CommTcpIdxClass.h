// The placeholder transport of indexed TCP connections ("TCP_IDX"): the
// payment gateway's driver runs its own multi-client server on the Port of
// this transport's node, so this layer connects nothing. Its state is what the
// controller last allowed; a record handed to Send goes nowhere.
#pragma once

#include "transports/CommTransport.h"

namespace qor {

class CommTcpIdxClass : public CommTransport
{
    Q_OBJECT
public:
    explicit CommTcpIdxClass(QObject *parent = nullptr);
    ~CommTcpIdxClass() override;

    // True in every case; a failure is reported.
    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    using CommMainClass::Send;
    qint16 State() const override;

    bool GetNextId(const QString &psTable, Variant &piIdNum) override;
    bool Query(const QString &psQuery = QString(), qint32 piSetQType = SetQuery, qint32 piQueryIdx = 0,
               const Variant &ptParamInfo = Variant()) override;
    bool NextRec(qint32 piQueryIdx = 0) override;
    bool PostSimple(QObject *poDb, qint32 piDbIdx, QObject *poQor) override;
};

} // namespace qor
