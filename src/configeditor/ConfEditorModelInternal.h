// What the source files of ConfEditorModel share: the message box styles, the
// marks of edited names and a few helpers over the configuration document.
// Only those files include it; the helpers are in ConfEditorModel.cpp.
#pragma once

#include "definitions/ConfDeclarer.h"

#include <QString>
#include <QStringList>

namespace qor::confeditormodel {

inline constexpr int OkCancelBox = 1;
inline constexpr int CriticalBox = 16;
inline constexpr int ExclamationBox = 48;

inline const QString Cloned = QStringLiteral("(Cloned)");
inline const QString Renamed = QStringLiteral("(Renamed)");
inline const QString Added = QStringLiteral("(Added)");
inline const QString Deleted = QStringLiteral("(Deleted)");
inline const QString ConfigName = QStringLiteral("CONFIG");

// The program's name, and after it the text given.
QString boxTitle(const QString &what);
// True when a name carries one of the marks of a renamed, cloned or added item.
bool hasMark(const QString &name);
QString withoutAll(QString text, const QString &mark);
QString withoutFirst(QString text, const QString &mark);
// The names of the elements a query selects, in document order.
QStringList elementNames(const QString &xpath);
bool nodeExists(const QString &xpath);
ConfValueKind definitionKind(const QString &definitionPath);
// A text pattern where "*" stands for any run of characters (slashes
// included) and everything else for itself; the whole text must match.
bool wildMatch(const QString &text, const QString &pattern);

} // namespace qor::confeditormodel
