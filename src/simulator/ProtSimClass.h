// The framing of simulated links ("LLC_SIM"): a plain block-check framing.
// A framed record is the record text followed directly by the check
// characters of the configured block check; "N" adds none. Received texts
// are tested against their check and handed up without it.
#pragma once

#include "layers/ProtMainClass.h"

namespace qor {

class ProtSimClass : public ProtMainClass
{
    Q_OBJECT
public:
    explicit ProtSimClass(QObject *parent = nullptr);
    ~ProtSimClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    qint16 ReplyTimeOut() const override { return 1; }
    void Received(const QString &psBuffer) override;
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;

    // The check characters of the last record sent or received.
    const QString &lastCheck() const { return m_lastCheck; }

private:
    QString AppendCheckChars(const QString &record);

    QString m_checkName = QStringLiteral("N");
    qint16 m_checkLen = 0;
    bool m_ignoreCheck = false;
    QString m_lastCheck;
    ObjPropertyCol *m_col = nullptr;
};

} // namespace qor
