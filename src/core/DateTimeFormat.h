// Dates and times as device records carry them (fixed digit texts hhnnss,
// yymmdd, yyyymmdd), day and time-of-day arithmetic, time-field checks, and
// short deadlines.
//
// Record dates and times keep their wall-clock meaning and come from the
// event loop's wall clock. Deadlines do not: the deadline clock (GetClock) is
// the event loop's monotonic clock counted in seconds modulo one day, so it
// reads like seconds since midnight for the deadline arithmetic, but neither
// a change of the system clock nor the wall clock's midnight ever fires or
// swallows a time-out. Helpers report failure by their fallback result.
#pragma once

#include <QDateTime>
#include <QString>

namespace qor {

// ---- Current date and time (wall clock) ----

// Time of day as hhnnss (24 hours); "120000" when the clock cannot be read.
QString GetTimeHhnnss();
// Today as yymmdd; "101231" when the clock cannot be read.
QString GetDateYymmdd();
// The date (yymmdd) of the next time of day hhnnss: tomorrow's when the
// time is earlier than now, else today's (a wake-up call keyed or set for
// a time already past today).
QString NextDateOfTime(const QString &timeHhnnss);
// Today as yyyymmdd; "20101231" when the clock cannot be read.
QString GetDateYyyymmdd();
// The year, four digits; "2010" when the clock cannot be read.
QString GetYearYyyy();
// The first two digits of the year; "20" when the clock cannot be read.
QString GetCentury();

// ---- Dates ----

// The year a two-digit year of a six-character date text stands for: 00 to
// 50 are 2000 to 2050, 51 to 99 are 1951 to 1999. Every date text read into
// a calendar date takes its year from here.
int ExpandTwoDigitYear(int twoDigits);
// The date at a time of day given in seconds, those past a day carried into
// the next days: the clock reading of a record, not seconds elapsed since
// midnight, so that a day with a clock change keeps its records' times.
QDateTime AtTimeOfDay(const QDate &date, qint64 seconds);

// The current century before the first six characters of a trimmed text of
// more than five characters; otherwise today as yyyymmdd.
QString DateToYyyymmdd(const QString &date);
// A yymmdd cut from text at the positions (from 1) of its two-digit year,
// month and day; a part whose position is below 1 comes from the default date
// (today when it is blank). With yearRoll, a year from the default and a month
// from the text move across the turn of the year: month 12 read in January
// belongs to the year before, month 1 read in December to the year after.
QString ExtractYymmdd(const QString &text, qint16 yearPos, qint16 monthPos, qint16 dayPos, bool yearRoll,
                      const QString &defaultDate);
// Calendar days from date 1 to date 2 (yymmdd or yyyymmdd; two-digit years
// 00 to 50 are 2000 to 2050, 51 to 99 are 1951 to 1999). Date 1 that is no
// date is today, date 2 that is no date is the day after date 1.
qint32 GetDayDiff(const QString &date1, const QString &date2);
// Nights (nightsOnly) or days of a stay, at least "0" nights or "1" day.
QString GetDayCount(const QString &fromDate, const QString &toDate, bool nightsOnly);
// A yymmdd or yyyymmdd text as a date at midnight; today for any other text.
QDateTime StrToDate(const QString &date);
// The date whose year, month and day are those of date plus the numbers,
// carried over (month 13 is January of the next year, day 0 the last day of
// the month before), at midnight; now when the result is no date.
QDateTime AddDate(const QDateTime &date, qint16 years, qint16 months, qint16 days);

// ---- Times ----

// Hours, minutes and seconds from characters 1-2, 3-4 and 5-6, each the value
// of the number it begins with (0 when none), as seconds ("1230" is 45000).
qint32 TimeToSec(const QString &time);
// Seconds as hhnnss; hours modulo 24 with wrap. Each part keeps its last two
// digits, so 100 hours and more lose their leading digits.
QString SecToTime(qint32 seconds, bool wrap);
// a + b, with one day added as often as the sum is negative; a on overflow.
qint32 AddSeconds(qint32 a, qint32 b);
// The sum of two times, not wrapped ("230000" + "020000" is "250000").
QString AddTime(const QString &time, const QString &add);
// The time from fromTime to toTime, through midnight when toTime is earlier.
// The arithmetic cannot fail; defaultText is kept for the callers' form.
QString SubTime(const QString &fromTime, const QString &toTime, const QString &defaultText);
// The time of day plus seconds, not wrapped.
QString AddSecToNow(qint32 seconds);
// 0 when equal in seconds, 1 when time 1 is later, -1 when it is earlier.
qint16 CompareTime(const QString &time1, const QString &time2);
// A time before noon plus 12 hours (the afternoon reading of a 12-hour
// clock); any other time unchanged.
QString ConvPmTime(const QString &time);
// The number in a record field (leading zeros cut) times factor as a
// duration hhnnss; "000000" on overflow.
QString FieldToTime(const QString &record, qint16 position, qint16 length, qint32 factor);
// A hhnnss cut from text at the positions (from 1) of hours, minutes and
// seconds ("00" when the second position is below 1); the current time when
// the hour or minute position is below 1.
QString ExtractHhnnss(const QString &text, qint16 hourPos, qint16 minutePos, qint16 secondPos);

// Time-field formats of CheckTimeStr.
enum TimeStrFormat : qint32 { TimeHhmm = 0, TimeHh_mm = 1, TimeHhmmss = 2, TimeHh_mm_ss = 3 };
// True when text is a valid time of the format (hours 0 to 23, minutes and
// seconds 0 to 59), exactly the format's length when exactLength is set, else
// judged by its first characters; with checkSeparator the separators of the
// formats with one must equal separator.
bool CheckTimeStr(const QString &text, qint32 format, bool exactLength, bool checkSeparator,
                  const QString &separator);
// True when text has a value that is not blank and every character is a digit.
bool IsDigits(const QString &text);

// ---- Deadline clock ----

// Seconds on the deadline clock, 0 up to below 86400, with fractions.
double GetClock();
// True when the deadline (a clock value plus seconds) is reached; false only
// during the 10 seconds before it, so it serves deadlines at most 10 seconds
// ahead. The clock passing its midnight is allowed for.
bool CheckTimeOut(double deadline);
// True when the deadline is reached, for deadlines at most window seconds
// ahead, the clock's midnight allowed for.
bool CheckTimeOutMax(double deadline, qint32 window);
// Seconds from one clock value to another, across midnight, capped at 10 (a
// difference of 10 seconds or more in either direction reads as 10).
double GetTimeDiff(double from, double to);
// The current time of day formatted: "hh", "nn" and "ss" (or "h", "n", "s"
// without leading zero) for hours, minutes and seconds, ":" as the time
// separator of the regional settings, other characters as written; a part
// from the first "." on gives fractions of a second, one a "0" ("hh:nn:ss.00"
// gives "14:03:27.59").
QString GetTimeStr(const QString &format);
// The same for the reading given.
QString GetTimeStr(const QString &format, const QDateTime &now);
QString GetTimeStr(const QString &format, QTime time);

} // namespace qor
