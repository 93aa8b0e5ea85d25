// Runs a test in a time zone of its choice: sets TZ for the life of the
// object and puts the previous zone back after.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace qortest {

class ZoneScope
{
public:
    explicit ZoneScope(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace qortest
