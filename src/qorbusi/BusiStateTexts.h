// The names of the workstation link states, transport states and transport
// kinds in messages and logs. These are the library's own values, not the
// program's link states.
#pragma once

#include <QString>

namespace qor::busi {

enum BusiLinkState : qint16 { LinkAlive = 0, LinkStart = -1, LinkEnd = -2 };
enum BusiCommState : qint32 { CommSync = 0, CommAsyn = -1, CommOff = -2 };
// The transport kind of an interface; every other kind is handled as TCP.
enum BusiMsqType : qint32 { MsqTypeMsMq = 0, MsqTypeTcp = 1, MsqTypeDbs = 2 };

QString LinkStateToStr(qint32 linkState);
QString CommStateToStr(qint32 commState);
QString MsqTypeToStr(qint32 msqType);

} // namespace qor::busi
