// What the framing benchmarks share: a sink that counts delivered records
// and one framing wired to its object on a virtual clock, its settings read
// from a function, so timers cost what they cost in the program and nothing
// waits.
#pragma once

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/VirtualEventLoop.h"
#include "layers/LayerSettings.h"
#include "layers/ProtMainClass.h"

namespace qor {

class CountingSink : public ProtMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(const QString &psBuffer, bool) override { records += psBuffer.isEmpty() ? 0 : 1; }
    void OnError(qint32, const QString &, const QString &, const QString &, qint32) override { ++errors; }
    void OnMonDisplay(qint32, const Variant &) override { ++lines; }
    qint64 records = 0;
    qint64 errors = 0;
    qint64 lines = 0;
};

class FramingBench
{
public:
    using Reader = std::function<std::optional<QString>(const QString &path, const QString &attr)>;

    FramingBench(ProtMainClass &framing, const QString &objName, Reader settings) : m_framing(framing)
    {
        LayerSettings::setReader(std::move(settings));
        col.set(QStringLiteral("ObjName"), objName);
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
        m_framing.SetProtEvt(&sink);
        m_framing.Init(col);
    }
    ~FramingBench()
    {
        m_framing.SetProtEvt(nullptr);
        LayerSettings::setReader({});
    }
    FramingBench(const FramingBench &) = delete;
    FramingBench &operator=(const FramingBench &) = delete;

    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    ObjPropertyCol col;
    ControlHost host;
    CountingSink sink;

private:
    ProtMainClass &m_framing;
};

} // namespace qor
