// The rich-text form of the monitor's log: the writer that saves the monitor
// box as a rich-text document (font and colour tables, one paragraph a line,
// characters above 127 as Unicode escapes), and the reader that loads such a
// document back into the box. The reader takes the rich-text subset that
// monitor logs use; what it cannot read it refuses, and the monitor then
// loads the file as plain text.
#pragma once

#include "monitor/MonBox.h"

#include <QByteArray>
#include <QString>

namespace qor {

// The box content as a rich-text document (7-bit bytes).
QByteArray WriteRtfLog(const MonBox &box);

// The text and runs of a rich-text document; false, with text and runs left
// as they were, when the data is no rich-text document or ends before its
// last group is closed.
bool ReadRtfLog(const QByteArray &data, QString &text, QList<MonRun> &runs);

// The text of a piece of rich text without groups, as the display
// conversions give it for one line: the escapes "\\", "\{", "\}", "\'hh" and
// "\uN?" decoded, control words dropped, "\par", "\line" and CR LF as line
// breaks.
QString RtfFragmentToText(const QString &fragment);
// True for printable ASCII without "\\", "{" and "}": such a text is its own
// line, the rich form it would take gives it back unchanged.
bool IsPlainMonText(const QString &text);

} // namespace qor
