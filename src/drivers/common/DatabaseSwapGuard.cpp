// The guard of a database swap.
#include "drivers/common/DatabaseSwapGuard.h"

namespace qor {

namespace {
// Not sent: the transport (1), an expired enquiry or retries (4), any other
// failure below the driver (8).
constexpr qint32 NotSent = 1 | 4 | 8;
} // namespace

void DatabaseSwapGuard::start()
{
    m_running = true;
    m_failed = false;
    m_undelivered = 0;
    m_heldBack = 0;
}

bool DatabaseSwapGuard::mayGo()
{
    if (!m_running || !m_failed)
        return true;
    ++m_heldBack;
    return false;
}

void DatabaseSwapGuard::note(qint32 piResult)
{
    if (m_running && (piResult & NotSent) != 0) {
        m_failed = true;
        ++m_undelivered;
    }
}

bool DatabaseSwapGuard::finish(QString &report)
{
    const bool failed = m_running && m_failed;
    if (failed) {
        report = QStringLiteral("Database swap not completed: %1 record(s) not delivered, %2 held back; the end "
                                "of the swap is not sent and the switch keeps its previous data")
                     .arg(m_undelivered)
                     .arg(m_heldBack);
    }
    m_running = false;
    m_failed = false;
    m_undelivered = 0;
    m_heldBack = 0;
    return !failed;
}

} // namespace qor
