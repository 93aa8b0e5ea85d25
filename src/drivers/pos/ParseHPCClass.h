// The driver of Hypercom payment terminals used as point-of-sale terminals.
// A sale, void or refund of the terminal (0200) becomes a PostRequest that
// names the card's account number as its Track2; the PMS's PostAnswer, which
// brings back the request's PostNum (the reply context), becomes the
// terminal's reply (0210). The terminal's network-management messages
// (0800) are answered by the driver itself through the controller's send
// road. A message with an element that does not read whole is refused with
// a format-error reply, since nothing behind that element can be placed.
// The driver keeps nothing between a request and its answer.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/pos/HypercomMessage.h"

namespace qor {

class ParseHPCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseHPCClass(QObject *parent = nullptr);
    ~ParseHPCClass() override;

    // The received messages with their card elements masked.
    QString GetMonMask(const Variant &psBuffer) override;
    // The PMS path id of a hotel id, from the translation folder; the
    // default when there is none.
    QString GetPathIdForPMS(const QString &psCodeFromHPC, const QString &psDefault) const;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const HypercomMessage::Reading &message);
    void answerNetwork(const HypercomMessage::Reading &message);
    void refuse(const HypercomMessage::Reading &message);
    void answerPosting(qint32 &piResult);
    void queueMessage(quint16 type, const QMap<qint32, QString> &elements);
    void showElements(const HypercomMessage::Reading &message);

    QString m_usePathIdTranslation = QStringLiteral("Y");
};

} // namespace qor
