// Numbered errors raised and passed up the chain of calls.
#include "core/RaisedError.h"

#include "core/QorErrorModule.h"

namespace qor {

RaisedError::RaisedError(qint32 number, QString source, QString description)
    : m_number(number), m_source(std::move(source)), m_description(std::move(description))
{
}

void RaisedError::prependSource(const QString &label)
{
    m_source.prepend(label);
}

RaisedError RaisedError::withSource(const QString &label) const
{
    RaisedError copy(*this);
    copy.prependSource(label);
    return copy;
}

const char *RaisedError::what() const noexcept
{
    if (m_what.isEmpty()) {
        m_what = QStringLiteral("%1 (0x%2 %3) in %4")
                     .arg(m_description)
                     .arg(quint32(m_number), 8, 16, QChar(u'0'))
                     .arg(GetErrName(m_number), m_source)
                     .toUtf8();
    }
    return m_what.constData();
}

} // namespace qor
