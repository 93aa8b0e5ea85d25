// Code pages: the device-byte model, the double-byte lead-byte rule, and the
// conversion of texts between the program's own UTF-16 text, device byte
// strings and UTF-8.
//
// A device byte string is a QString with one UTF-16 unit per byte whose value
// is the character's code in the system's ANSI code page; ByteOfChar and
// CharOfByte convert between the two and are inverse for 0 to 255.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// The ANSI code page and the default locale that the program takes as the
// system's. Linux has no such settings: the ANSI code page is 1252 unless set
// (device byte strings must not change meaning with the machine's locale),
// and the locale identifier comes from the process's locale name (1033 when
// the program does not know it).
struct SystemCodePages
{
    qint32 ansiCodePage = 1252;
    qint32 lcid = 1033;

    static SystemCodePages fromSystem();
    static const SystemCodePages &current();
    // Throws RaisedError (Config_InvValue) unless the ANSI code page is a
    // single-byte page whose table defines all 256 bytes.
    static void setCurrent(const SystemCodePages &pages);
};

// The system's ANSI code page and default locale identifier.
qint32 GetAnsiCodePage();
qint32 GetSystemLcid();
// The OEM or ANSI code page of a locale; a locale of -1 is replaced by the
// system's default locale, which the caller's variable then receives. -1 for a
// locale that the program does not know.
qint32 GetLocaleCodePage(qint32 &lcid, bool oem);

// True for the double-byte code pages 932, 936, 949 and 950.
bool IsDbcsCodePage(qint32 codePage);
// The lead-byte rule: 129 to 159, 224 and above, or above 128 when the code
// page is not 932. Only meaningful for a double-byte code page.
bool IsDbcsLeadByte(quint8 byte, qint32 codePage);
// IsDbcsLeadByte of the character's byte value.
bool IsDbcsLeadChar(QChar c, qint32 codePage);

// The byte value of a character in the system's ANSI code page; "?" (63) for a
// character that the page lacks.
quint8 ByteOfChar(QChar c);
// The character of a byte value in the system's ANSI code page.
QChar CharOfByte(quint8 byte);
// Whole strings in both directions.
QByteArray DeviceStringToBytes(const QString &deviceBytes);
QString BytesToDeviceString(const QByteArray &bytes);

// ---- Text and bytes in a code page ----
// A code page is -1 (the system's ANSI code page), a single-byte page with a
// checked-in table, 65001 (UTF-8) or a double-byte page. An unknown number
// throws RaisedError (Config_InvValue).

// The bytes of the text; a character that the page lacks becomes defaultChar
// ("?" when it is empty or lacking too). UTF-8 encodes every character.
QByteArray EncodeInCodePage(const QString &text, qint32 codePage, const QString &defaultChar = QString());
// The text of the bytes. Throws RaisedError (Parse_InvAttrValue) for bytes
// that the page does not define or an unfinished character at the end.
QString DecodeFromCodePage(const QByteArray &bytes, qint32 codePage);
// The same between device byte strings and text; flags are always 0.
QString MultiByteToText(const QString &deviceBytes, qint32 codePage, qint32 flags = 0);
QString TextToMultiByte(const QString &text, qint32 codePage, const QString &defaultChar = QString(),
                        qint32 flags = 0);

} // namespace qor
