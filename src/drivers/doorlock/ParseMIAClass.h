// The driver of the MIA key-card encoders: several encoders behind one line
// (serial or TCP), each cutting one card at a time. A KeyRequest becomes the
// encoder's "DIC" record of 197 characters; its "PI" and "RE" replies become
// the KeyAnswer of the request they answer, found in the key-encoder pool by
// the encoder number that both carry. A request for a busy encoder waits its
// turn in the pool; one the encoder does not answer in time is answered by
// the controller, and the encoder is free again.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/doorlock/KeyEncoderPool.h"

namespace qor {

class ParseMIAClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseMIAClass(QObject *parent = nullptr);
    ~ParseMIAClass() override;

    const KeyEncoderPool &pool() const { return m_pool; }
    // Counted, so that a waiting request never goes while a send of the
    // driver still waits for the line.
    void Send(const QString &psXmlOut, qint32 &piResult) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;

private:
    // The encoder number of a KeyCoder: two digits, "01" for none.
    static QString encoderOf(const QString &keyCoder);
    void keyRequest(qint32 &piResult);
    void cancelRequest();
    void takePmsConf();
    // Builds the encoder record of the KeyRequest in m_xmlOut and sends it.
    void sendKey(qint32 &piResult);
    // The turn of a request that waited for its encoder; false while a
    // send of the driver is under way.
    bool sendWaiting(const KeyEncoderPool::Request &request);
    // Answers the KeyRequest in m_xmlOut towards the PMS.
    void answer(const QString &status, const QString &text);

    KeyEncoderPool m_pool;
    int m_sendDepth = 0;
    QString m_category = QStringLiteral("GA");
};

} // namespace qor
