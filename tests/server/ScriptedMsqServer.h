// A server transport towards the workstations played by a test: it keeps
// what the server sends per connection and raises the connection states and
// messages the test gives it.
#pragma once

#include "layers/CommMainSvrClass.h"
#include "layers/CommMainClass.h"

#include <QMap>
#include <vector>

namespace qor::test {

class ScriptedMsqServer : public CommMainSvrClass
{
public:
    struct Sent
    {
        QString text;
        qint32 idx;
        bool sync;
    };
    bool Init(const QString &, ObjPropertyCol &) override { return true; }
    qint16 Connect() override { return CommSync; }
    bool Closed() override
    {
        ++closed;
        return true;
    }
    void Send(const QString &Buffer, const Variant &piMsqIdx, bool pbSync) override
    {
        sent.push_back({Buffer, qint32(piMsqIdx.integerValue()), pbSync});
    }
    QString MsqName(const Variant &piMsqIdx) const override
    {
        return QStringLiteral("10.0.0.%1").arg(piMsqIdx.integerValue());
    }
    qint16 State(const Variant &piMsqIdx) const override
    {
        return states.value(qint32(piMsqIdx.integerValue()), CommOff);
    }
    // The connection comes up (or changes) and its owner hears of it.
    void bring(qint32 idx, qint16 state)
    {
        states[idx] = state;
        ChangeCommState(state, Variant(idx));
    }
    void receive(qint32 idx, const QString &text) { OnReceived(text, Variant(idx)); }
    std::vector<Sent> to(qint32 idx) const
    {
        std::vector<Sent> out;
        for (const Sent &s : sent)
            if (s.idx == idx)
                out.push_back(s);
        return out;
    }

    QMap<qint32, qint16> states;
    std::vector<Sent> sent;
    int closed = 0;
};

} // namespace qor::test
