// The timer control of a window: interval in milliseconds, enabled flag and a
// tick raised on the window thread once per interval while enabled. An
// interval of 0 stops it. It runs on the event loop in force when it is made.
#pragma once

#include "core/RuntimeControl.h"
#include "core/Timer.h"

#include <memory>

namespace qor {

class TimerControl : public RuntimeControl
{
    Q_OBJECT
public:
    // The class identifier under which layers ask for a timer.
    static const QString ClassId;

    explicit TimerControl(const QString &name, QObject *parent = nullptr);
    ~TimerControl() override;

    int interval() const;
    void setInterval(int ms);
    bool isEnabled() const;
    void setEnabled(bool enabled);

signals:
    void tick();

private:
    std::unique_ptr<Timer> m_timer;
};

} // namespace qor
