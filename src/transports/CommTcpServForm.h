// The hidden host window of the TCP servers: an array of socket controls,
// element 0 from the start, further elements loaded by the server that uses
// the window, and every socket event raised with its element's index.
#pragma once

#include "core/ControlHost.h"

namespace qor {

class TcpSocketPort;

class CommTcpServForm : public ControlHost
{
    Q_OBJECT
public:
    explicit CommTcpServForm(QObject *parent = nullptr);
    ~CommTcpServForm() override;

    static const QString Caption;

    // Elements 0 to count() - 1 are loaded.
    int count() const { return int(m_elements.size()); }
    // The element, or nullptr when it is not loaded.
    TcpSocketPort *element(int index) const;
    // Loads the next element (index count()) and returns it.
    TcpSocketPort *load();

signals:
    void errorEvent(int index, qint32 number, const QString &description);
    void dataArrival(int index, qint64 bytesTotal);
    void bytesWritten(int index, qint64 bytes);
    void closedEvent(int index);
    void connectionRequest(int index, qint64 requestId);

private:
    QList<TcpSocketPort *> m_elements;
};

} // namespace qor
