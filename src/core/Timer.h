// A repeating timer of the event loop: an interval in milliseconds and an
// enabled flag; while enabled with an interval above 0 it ticks once per
// interval. A timer whose tick handler is still running does not tick again
// from a nested wait of that handler.
#pragma once

#include <functional>

namespace qor {

class Timer
{
public:
    virtual ~Timer() = default;

    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;

    void setTickHandler(std::function<void()> handler) { m_handler = std::move(handler); }

protected:
    void tick()
    {
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

} // namespace qor
