// Option items that several driver groups declare alike: the fixed code
// page of the XML and server drivers, the request time-outs of payment and
// key requests, the double-posting size and the attribute its check
// ignores, the data-resync option, the action entry of the inline-schema
// editor, and the interface number that must never be guessed.
#pragma once

#include <QString>

namespace qor {

class DefinitionRun;

// "ParseCharSet" = -1 on the driver node; with onlyThese false any number
// is accepted.
qint32 DeclareFixedCharSet(DefinitionRun &run, const QString &parsePath, bool onlyThese = true);

// "EFT_RequestTimeout" or "DLS_RequestTimeout": a percentage of the PMS's
// own time-out ("80%") or seconds ("90"); any text is accepted.
qint32 DeclareRequestTimeout(DefinitionRun &run, const QString &typePath, const QString &name);

// The help of "DoublePostingSize": the check enabled by default (a default
// size above 0) or not.
QString DoublePostingSizeHelp(qint16 defaultSize);
// "DoublePostingSize" with the sizes 0, 1, -1 ... -5 and the limits -5..5.
qint32 DeclareDoublePostingSize(DefinitionRun &run, const QString &typePath, qint16 defaultSize);
// The stored "DoublePostingSize" as a number; 0 when missing or no number.
double StoredDoublePostingSize(const QString &typePath);
// "DoublePostingType": "ProtRec" or "ParseRec".
qint32 DeclareDoublePostingType(DefinitionRun &run, const QString &typePath, const QString &defaultType);
// "DoublePostingFixAttr": the attribute the check ignores ("-" in front:
// only warn).
qint32 DeclareDoublePostingFixAttr(DefinitionRun &run, const QString &typePath);
// "DoublePostingFixAttr" only when the stored size is not 0; otherwise the
// result passed in.
qint32 DeclareDoublePostingFixAttrWhenOn(DefinitionRun &run, const QString &typePath, qint32 previous);

// "DataResyncOption" 0, 1 or 2. The XML drivers' help (default 0) and the
// Kova link's (default 2) differ.
qint32 DeclareDataResyncOption(DefinitionRun &run, const QString &typePath, qint32 defaultOption);

// The end of the XML device drivers' groups: "DoublePostingFixAttr" when
// the check is on, "DataResyncOption" with default 0, and the single-thread
// mode offered with "N" first. Returns the data-resync result.
qint32 DeclareXmlDeviceClosing(DefinitionRun &run, const QString &typePath);

// "GetInLineSchema": the editor's command that takes an inline schema from
// a log file.
qint32 DeclareGetInLineSchema(DefinitionRun &run, const QString &typePath);

// "QorNum", the interface's own number (1..count offered, any number
// accepted). A missing or empty number is not filled in: it stays so and
// every declaration raises Config_AttrNotFound_QorNum, whatever the raise flag,
// so that no link runs under a number that belongs to another interface.
// Any other failure follows the raise flag.
qint32 DeclareQorNum(DefinitionRun &run, const QString &typePath, int count, const QString &help);

} // namespace qor
