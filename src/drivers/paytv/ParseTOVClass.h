// The driver of the Toshiba CATV centers: one thirteen-digit record per room
// switches its pay-TV right on (with the guest's group) or off; charge
// postings and resynchronisation requests come back. The link start repeats
// its start record "10" until the center acknowledges it, unless the
// link-error mode is "N".
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTOVClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    // The pause between two start records the center did not take.
    static constexpr int StartRepeatPauseMs = 1000;

    explicit ParseTOVClass(QObject *parent = nullptr);
    ~ParseTOVClass() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    void sendTvRight(const ActionRecord &guest, qint32 &piResult);
    static QString RoomField(const QString &room);

    QString m_linkErrMode = QStringLiteral("P");
};

} // namespace qor
