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

class Utf8Decoder;

// The system's ANSI and OEM code pages and default locale. Linux has no such
// settings: unless set, the program takes those of an English (United States)
// Windows with the Western European ANSI code page, so that device byte
// strings do not change meaning with the machine. fromSystem() derives them
// from the process's locale name, for a start-up that wants the machine's.
struct SystemCodePages
{
    qint32 ansiCodePage = 1252;
    qint32 oemCodePage = 850;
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
// The OEM or ANSI code page of a locale (the system's own for the system's
// default locale); a locale of -1 is replaced by the system's default locale,
// which the caller's variable then receives. -1 for a locale that the program
// does not know.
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

// ---- ConvCharSet ----

// The program's own code-page numbers.
enum OwnCodePage : qint32 {
    CP_RtfText = 49980,        // rich-text display of the program's text
    CP_RtfText2 = 49981,       // the same
    CP_RtfAnsiTags = 49982,    // rich-text display, ANSI, control characters as tags
    CP_PlainAnsiTags = 49983,  // plain display, ANSI, line breaks kept
    CP_RtfOem = 49984,         // rich-text display in the OEM code page
    CP_LocaleAnsi = 49985,     // the ANSI code page of the default locale
    CP_Iso646First = 49986,    // national variants of ISO 646 ...
    CP_Iso646Last = 49999,     // ... up to "other locales"
};

// The replacement definition of a target ("CharPlaceHolder_Def"): up to four
// items separated by "|": the placeholder for a character that the target
// lacks, "GE_UML" to write German umlauts as two letters, the replacement of
// the byte values 0 to 8 and that of 8 to 31. A numeric item 0, 2 or 3 stands
// for the character of that value.
struct CharReplacement
{
    QString placeholder; // empty: "?"
    bool germanUmlauts = false;
    QString lowControl;  // empty: none
    QString control;     // empty: none

    static CharReplacement parse(const QString &definition);
};

// Converts a text between two code pages: -1 is the program's own text, any
// other number a code page (see EncodeInCodePage) or one of OwnCodePage; a
// device byte string stands for the bytes of its code page. UTF-8 received in
// pieces goes through the link's own decoder: the bytes of an unfinished last
// character stay there for the link's next call (without one, an unfinished
// character is an error).
//
// A conversion that the program refuses (between a national ISO 646 variant
// or a double-byte code page and anything but the program's text) shows its
// message and gives the text after the replacements, with *ok set false.
// Any other failure throws RaisedError: Config_InvValue for an unknown code
// page, Parse_InvAttrValue for bytes that the source does not define.
QString ConvCharSet(const QString &text, qint32 source, qint32 target,
                    const CharReplacement &replacement = CharReplacement(), Utf8Decoder *utf8 = nullptr,
                    bool *ok = nullptr);

// Code-page numbers proposed for the local system, separated by "|": kind 0
// the national ISO 646 variant of the system's locale, kind 1 the ISO 8859
// pages of its ANSI code page, other kinds US-ASCII; withDefault gives a
// proposal also where the system suggests none.
QString GetCodePageList(qint32 kind, bool withDefault);

// ä, Ä, ö, Ö, ü, Ü and ß as "ae", "Ae", "oe", "Oe", "ue", "Ue" and "ss".
QString ReplaceUmlauts(const QString &text);
// Every character whose byte value lies from first to last becomes the
// replacement.
QString ReplaceCharRange(const QString &text, const QString &replacement, qint16 first, qint16 last);

} // namespace qor
