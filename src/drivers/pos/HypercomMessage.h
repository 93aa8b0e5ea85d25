// The messages of Hypercom terminals: ISO 8583 with a message type of four
// packed BCD digits, the primary bitmap of 8 bytes and the elements 1 to 64
// behind it in packed BCD, text or raw bytes, as the checked-in element table
// (data/drivers/pos/HypercomElements.tsv) defines them. A message is a device
// byte string: one character a byte. Only the primary bitmap is examined;
// element 1 is read as 8 raw bytes like any other element.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace qor {

class HypercomMessage
{
public:
    enum class Encoding { FixedNumeric, VariableNumeric, VariableHex, FixedText, VariableText, Bits };
    struct ElementDef
    {
        Encoding encoding = Encoding::Bits;
        qint32 size = 0; // digits, characters or bits
        bool cardData = false;
    };
    struct Element
    {
        qint32 number = 0;
        QString value;
        qsizetype position = 0; // of its first byte, from 1
        qsizetype bytes = 0;    // length indicator and data
    };
    // What a message reads as. Reading stops at the first element that does
    // not read whole: its place decides where every later element begins, so
    // nothing behind it can be trusted.
    struct Reading
    {
        quint16 type = 0; // first byte * 256 + second byte: 0x0200 is 512
        QString bitmap;   // the 8 bitmap bytes
        QList<Element> elements;
        qint32 failed = 0; // the element that did not read; 0 when all did
        QString failure;   // why it did not

        bool has(qint32 number) const { return element(number) != nullptr; }
        const Element *element(qint32 number) const;
        // The value of the element; empty when it is not in the message.
        QString value(qint32 number) const;
    };
    // Receives the error lines of the readers.
    using Lines = std::function<void(const QString &line)>;

    // The definition of element n; nullptr outside 1 to 64.
    static const ElementDef *definition(qint32 n);
    // The least length of a message: the type and the bitmap.
    static constexpr qsizetype HeaderBytes = 10;

    // The message's type, bitmap and elements; nullopt for a text shorter
    // than the header.
    static std::optional<Reading> read(const QString &message, const Lines &lines = {});
    // Whether the bitmap marks element n.
    static bool isSet(const QString &bitmap, qint32 n);
    // The 8 bitmap bytes of the elements; an element outside 1 to 64 is
    // left out and named to lines as "Invalid bitmap offset: n".
    static QString bitmapOf(const QList<qint32> &elements, const Lines &lines = {});
    // The message of the type with the elements in ascending order, each in
    // its table's encoding: numeric elements right-aligned with zeros (the
    // rightmost digits kept), fixed text left-aligned with blanks and cut,
    // variable text with its length in front.
    static QString write(quint16 type, const QMap<qint32, QString> &elements, const Lines &lines = {});

    // The digits right-aligned with zeros in the bytes of count digits,
    // packed two a byte; non-digits pack as F. Zero bytes when count is
    // negative.
    static QString packedNumber(const QString &digits, qint32 count);
    // The text behind its length in characters: two digits packed into one
    // byte below 100, four into two bytes from 100 on. The text is not cut.
    static QString variableText(const QString &text, qint32 maxChars);

    // The message with the data of every card element read replaced by
    // "*" bytes, and, when an element did not read, everything from it on;
    // a text shorter than a header is masked whole.
    static QString masked(const QString &message);
    // The message as upper-case hexadecimal digits, two a byte.
    static QString hex(const QString &message);
    // The message of hexadecimal digits; nullopt when they are not.
    static std::optional<QString> fromHex(const QString &digits);
};

} // namespace qor
