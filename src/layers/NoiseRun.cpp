// Runs of line noise and their monitor lines.
#include "layers/NoiseRun.h"

namespace qor {

void NoiseRun::add(QStringView chars, const QString &remark)
{
    // Only the text stops at 64 characters; the count below goes on.
    if (m_first.size() < Shown)
        m_first += chars.left(Shown - m_first.size());
    m_count += chars.size();
    m_remark = remark;
}

NoiseRun::Line NoiseRun::take()
{
    Line line{m_first, m_remark};
    // 100 characters show the first 64 and "... (100 characters dropped)"; 10 are shown whole,
    // without the dots.
    if (m_count > 1)
        line.shown += (m_count > m_first.size() ? QStringLiteral("... (%1 characters dropped)")
                                                : QStringLiteral(" (%1 characters dropped)"))
                          .arg(m_count);
    m_first.clear();
    m_count = 0;
    m_remark.clear();
    return line;
}

} // namespace qor
