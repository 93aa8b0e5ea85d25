// A transport kind that this build does not carry.
#include "qorbusi/CommNoneClass.h"

#include "core/QorErrorModule.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/ParseBusiClass.h"

namespace qor::busi {

// Turns down its Init with a Comm_Connect error that names the transport kind, so the owner learns
// why no channel came up. Without a parser or its error object it still returns false, but reports
// nothing.
bool CommNoneClass::Init(const QString &, const QString &, ParseBusiClass *poParse, SysTrayForm *)
{
    m_parse = poParse;
    m_lastState = -2;
    if (m_parse && m_parse->QorError())
        m_parse->QorError()->SetError(
            Comm_Connect, QStringLiteral("CommWs/Init"),
            QStringLiteral("The transport \"%1\" is not available").arg(MsqTypeToStr(m_msqType)),
            QStringLiteral("Connect the host's channel first"));
    return false;
}

} // namespace qor::busi
