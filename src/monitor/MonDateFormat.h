// Dates and times written in the monitor's format notation, as the monitor
// node's MonDateFormat and the date placeholders of log-file names give them:
// "d", "dd" day, "ddd", "dddd" day name, "m", "mm" month (minutes right after
// an hour), "mmm", "mmmm" month name, "yy", "yyyy" year, "y" day of the year,
// "h", "hh" hours, "n", "nn" minutes, "s", "ss" seconds, ":" the regional
// time separator; letters in either case. Text in double quotes and a
// character after "\" are written as they stand, and so is every other
// character ("mm.dd", "d_hh").
#pragma once

#include <QDateTime>
#include <QString>

namespace qor {

QString FormatMonDate(const QDateTime &dateTime, const QString &format);
// The same for a date and time of day already taken apart.
QString FormatMonDate(QDate date, QTime time, const QString &format);

} // namespace qor
