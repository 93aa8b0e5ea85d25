// The driver of the TLX key-card encoders. Each KeyRequest becomes one
// encoder record of 31 characters, or 49 with a track 2; nothing comes
// back: records from the encoder are ignored and no answer is raised.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTLXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTLXClass(QObject *parent = nullptr);
    ~ParseTLXClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &) override {}

private:
    void sendKeyRequest(qint32 &piResult);

    qint16 m_duplicateKeys = 1;
};

} // namespace qor
