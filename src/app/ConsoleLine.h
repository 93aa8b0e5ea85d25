// The lines the program writes to standard output for the monitor messages
// of its objects (one ConsoleLine an object): a time stamp, the object, the message type by the short
// name the monitor gives it and the text, one line a message. The console
// shows what the object's monitor shows at its detail level; below the
// highest level a schema is one line with its name and size and any other
// document of several lines is drawn into one line, so that a link start
// never floods the console (or the journal) with every schema in full. The
// monitor's box and its log files keep their own form.
#pragma once

#include "core/Variant.h"

#include <QDateTime>
#include <QString>

namespace qor {

class ConsoleLine
{
public:
    // The detail level at which documents are shown in full.
    static constexpr qint32 FullDetail = 4;

    // The monitor's short name of a message type: its tag without the
    // marks around it ("Error", "MessLvl3", "->", "<-", "Link:"); the
    // number for a type without a tag.
    static QString TypeName(qint32 messType);
    // The text of a message of the object as the console shows it at the
    // detail level; a null text when the console shows nothing for it. A
    // schema that the line before named already (its record and then its
    // copy as a document) is not named again.
    QString Text(qint32 messType, const Variant &value, qint32 detail);
    // The whole line: "yyyy-MM-dd hh:mm:ss.zzz [OBJ] <type> <text>".
    static QString Line(const QDateTime &at, const QString &objName, qint32 messType, const QString &text);
    // A line of the program itself: "yyyy-MM-dd hh:mm:ss.zzz [OBJ] <text>".
    static QString Line(const QDateTime &at, const QString &objName, const QString &text);

    // The name of a schema document, or a null text when the text is none.
    static QString SchemaName(const QString &text);

private:
    // The schema the last line named; null after any other line.
    QString m_lastSchema;
};

} // namespace qor
