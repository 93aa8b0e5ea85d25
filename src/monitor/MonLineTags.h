// The form of monitor lines and log files shared by every monitor, link
// controller, transport, framing and driver: the tag that opens each line by
// message type, the names of the two log-file types and the elapsed-time label
// of the database work.
#pragma once

#include <QString>

namespace qor {

// Message type of a monitor line (the message type of every OnMonDisplay).
enum MonMessType : qint32 {
    MonErr = 1,
    MonErrMsg = 2,
    MonMessLvl1 = 3,
    MonMessLvl1Plain = 4,
    MonMessLvl2 = 5,
    MonMessLvl3 = 6,
    MonMessLvl4 = 7,
    MonRecSend = 8,
    MonRecSendRepeat = 9,
    MonRecReceived = 10,
    MonRecReceivedRepeat = 11,
    MonXmlSend = 12,
    MonXmlReceived = 13,
    MonDbAction = 14,
    MonCommState = 15,
    MonLinkState = 16,
    MonRefNum = 17,
    // The monitor's own statistics codes; Display ignores them.
    MonStateReset = 18,
    MonStateCutTime = 19,
    MonStateSaveTime = 20,
    MonStateBoxSize = 21,
    MonStandBy = 22,
};

// Log file types of the monitor node's item LogFileType.
enum LogFileType : qint32 {
    LogTypeRtf = 0,
    LogTypeTxt = 1,
};

// "RTF" for 0, "TXT" for 1, the empty text otherwise.
QString LogTypeToStr(qint32 logType);
// 0 for "RTF", 1 for "TXT" in any case; -1 for any other name.
qint32 StrToLogType(const QString &name);

// The tag between the time stamp and the text of a line; empty for the types
// that have none.
QString GetMessTypeTag(qint32 messType);

// True for the types that carry what came in (the tags that point left).
bool IsReceivedMessType(qint32 messType);

// The label with the seconds passed since the start mark, a text of the
// seconds of the minute with two decimals ("ss.00") taken when the timed work
// began: "label (2.75sec)", or with expected seconds "label (2.75sec/+1.25)".
// A minute boundary passed once is allowed for; longer work cannot be told
// from shorter.
QString FormatElapsed(const QString &startMark, const QString &label, float expectedSeconds);
// The same with the current mark given, for callers that read the clock
// themselves.
QString FormatElapsedSince(const QString &startMark, const QString &currentMark, const QString &label,
                           float expectedSeconds);
// The seconds of the current minute with two decimals: the start mark.
QString CurrentSecondsMark();

} // namespace qor
