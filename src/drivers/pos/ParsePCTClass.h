// The driver of the PC-CASH twin point-of-sale system, which talks text
// records of key:value pairs separated by "|" over TCP. Its bills become
// PostSimple with their item groups' amounts split by main category, its
// room inquiries PostInquiry and its request for all rooms DataResync; the
// PMS's PostList, PostAnswer, GuestIn and the resync frame become room
// records, answers and start and stop records. The device's context travels
// in PostNum. Keys are found as whole keys of the pairs, and a "|" inside a
// value the driver writes becomes a blank, so no value can forge a pair.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <optional>

namespace qor {

class ParsePCTClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParsePCTClass(QObject *parent = nullptr);
    ~ParsePCTClass() override;

    // The value of the first pair of the record whose key is the key;
    // nullopt when none has it.
    static std::optional<QString> PCTGetKeyValue(const QString &record, const QString &key);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const QString &record, const QString &tele);
    bool readSplitAmounts(const QString &record, ActionRecord &posting) const;
    QString splitNumber(const QString &category) const;
    void sendStartStop(bool start, const QString &tele, qint32 &piResult);
    QString roomRecord(const ActionRecord &guest, bool noPost) const;
    void sendList(qint32 &piResult);
    void sendAnswer(qint32 &piResult);

    QString m_objectNumber = QStringLiteral("1");
    QString m_splitPath;
    QString m_resyncTele = QStringLiteral("0");
};

} // namespace qor
