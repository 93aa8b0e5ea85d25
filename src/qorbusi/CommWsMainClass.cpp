// The shared state reporting of the workstation transports.
#include "qorbusi/CommWsMainClass.h"

#include "core/QorErrorModule.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/ParseBusiClass.h"

namespace qor::busi {

qint32 CommWsMainClass::reportState(qint32 fresh)
{
    if (fresh != m_lastState) {
        m_lastState = fresh;
        if (m_parse)
            m_parse->OnChangeCommState(fresh);
    }
    return fresh;
}

bool CommWsMainClass::sendAllowed(const QString &buffer, bool syncRec, const QString &source)
{
    if (buffer.isEmpty())
        return false;
    const qint32 state = State();
    if (state == CommSync || (!syncRec && state == CommAsyn))
        return true;
    if (m_parse && m_parse->QorError())
        m_parse->QorError()->SetError(Comm_State, source,
                                      QStringLiteral("record not sent in CommState=") + CommStateToStr(state));
    return false;
}

void CommWsMainClass::reportError(qint32 number, const QString &source, const QString &text, const QString &action)
{
    if (!m_parse || !m_parse->QorError())
        return;
    BusiErrorClass *error = m_parse->QorError();
    m_parse->guarded(source, [&] { error->SetError(number, source, text, action); });
}

} // namespace qor::busi
