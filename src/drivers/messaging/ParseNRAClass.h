// The driver of the NRA paging systems. It only sends: a check-in, a guest
// data change and a check-out become one fixed record of room, state
// ("I"/"O"), paging flag, name and title, and the paging commands that the
// PMS sends as DataThrough (DefRef1 "PAGER") become the same record for a
// pager. Every record from the paging system is ignored.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseNRAClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseNRAClass(QObject *parent = nullptr);
    ~ParseNRAClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &) override {}

private:
    void sendPage(const QString &number, const QString &state, const QString &paging, const QString &name,
                  const QString &formattedName, const QString &title, qint32 &piResult);
    void sendPagerCommand(qint32 &piResult);
};

} // namespace qor
