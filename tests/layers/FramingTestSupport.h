// Helpers of the block-framing tests: a rig on virtual time with the general
// settings of a framing written in, and byte tables of what went on the line.
#pragma once

#include "support/LayerTestKit.h"
#include "support/Printers.h"
#include "support/VirtualTime.h"

#include "core/EventLoop.h"
#include "core/Timer.h"

#include <memory>
#include <utility>
#include <vector>

namespace qortest {

using Setting = std::pair<const char *, const char *>;

// A framing rig whose settings start from a table of general defaults: PROT
// keys under the object's framing node, the others under the framing's node.
class FramingFixture : public VirtualTimeTest
{
protected:
    void useDefaults(const QString &layer2, const std::vector<Setting> &prot, const std::vector<Setting> &own)
    {
        m_layer2 = layer2;
        for (const auto &[k, v] : prot)
            rig.setProt(QString::fromLatin1(k), QString::fromLatin1(v));
        for (const auto &[k, v] : own)
            rig.setFraming(layer2, QString::fromLatin1(k), QString::fromLatin1(v));
    }
    void set(const char *key, const QString &value) { rig.setFraming(m_layer2, QString::fromLatin1(key), value); }
    void setProt(const char *key, const QString &value) { rig.setProt(QString::fromLatin1(key), value); }

    // The written bytes as hex, one entry per write.
    QStringList writtenHex() const
    {
        QStringList out;
        for (const QString &w : rig.transport.written)
            out << HexOf(w);
        return out;
    }
    QStringList descriptions() const
    {
        QStringList out;
        for (const ErrorLine &e : rig.sink.errors)
            out << e.descr;
        return out;
    }
    // Runs fn from the loop after ms, for a call made while a Send waits.
    void at(int ms, std::function<void()> fn)
    {
        auto timer = qor::EventLoop::current().createTimer();
        qor::Timer *raw = timer.get();
        raw->setTickHandler([raw, fn] {
            raw->setEnabled(false);
            fn();
        });
        raw->setInterval(ms);
        raw->setEnabled(true);
        m_timers.push_back(std::move(timer));
    }
    qint64 now() const { return loop.monotonicMs(); }

    FramingRig rig;

private:
    QString m_layer2;
    std::vector<std::unique_ptr<qor::Timer>> m_timers;
};

// Splits of a byte string into pieces: sizes cycle until the string ends.
inline QStringList SplitBytes(const QString &bytes, const std::vector<int> &sizes)
{
    QStringList out;
    qsizetype at = 0;
    for (size_t i = 0; at < bytes.size(); ++i) {
        const int size = sizes.empty() ? int(bytes.size()) : qMax(1, sizes[i % sizes.size()]);
        out << bytes.mid(at, size);
        at += size;
    }
    return out;
}

// The splits every framing passes: whole, byte by byte, and uneven pieces.
inline const std::vector<std::vector<int>> &SplitTable()
{
    static const std::vector<std::vector<int>> table = {{}, {1}, {2}, {3, 1}, {1, 4, 2}, {5}};
    return table;
}

} // namespace qortest
