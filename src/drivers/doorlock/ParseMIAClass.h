// The driver of the MIA key-card encoders: several encoders behind one line
// (serial or TCP), each cutting one card at a time. A KeyRequest becomes the
// encoder's "DIC" record of 197 characters; its "PI" and "RE" replies become
// the KeyAnswer of the request they answer, found in the key-encoder pool by
// the encoder number that both carry. A request for a busy encoder waits its
// turn in the pool; one the encoder does not answer in time is answered by
// the controller, and the encoder is free again.
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseMIAClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseMIAClass(QObject *parent = nullptr);
    ~ParseMIAClass() override;

protected:
    void initOptions() override;
    void receiveRecord(const QString &record) override;
    // Builds the encoder record of the KeyRequest in m_xmlOut and sends it.
    void sendTaken(qint32 &piResult) override;
    bool schemaCondition(const QString &name) const override;

private:
    // The encoder number of a KeyCoder: two digits, "01" for none.
    static QString encoderOf(const QString &keyCoder);
    QString requestEncoder() const override;

    QString m_category = QStringLiteral("GA");
};

} // namespace qor
