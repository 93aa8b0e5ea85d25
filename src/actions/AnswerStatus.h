// Result statuses of reply records: the number inside the program, the
// two-letter code of the AnswerStat attribute, and the readable text in the
// guest's language.
#pragma once

#include <QString>

namespace qor {

enum AnswerStatusNum : qint32 {
    AnswerStatus_OK = 0,
    // What a code read from a peer that is no code of the table counts as.
    AnswerStatus_Unprocessible = 18,
};

// The two-letter code; "UR" (a failure, logged) for every number without a
// code of its own, so that an unknown outcome never reads as success.
QString AnswerStatusToStr(qint32 status);

// The number of a code, compared in upper case and without surrounding
// blanks ("bm" gives 1). A text that is
// no code, the empty text included, gives AnswerStatus_Unprocessible ("UR"),
// never success: a reply whose status cannot be read confirms nothing.
qint32 StrToAnswerStatus(const QString &code);

// True when the text is one of the codes, compared as StrToAnswerStatus does.
bool IsAnswerStatusCode(const QString &code);

// The text of the status in the language (guest-language number): French,
// German, Italian, Spanish, Portuguese and Dutch have texts of their own,
// every other language gets the English one; a number without a row of its
// own gets "Unknown Error".
QString GetAnswerStatusText(qint32 status, qint32 language);

} // namespace qor
