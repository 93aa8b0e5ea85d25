// The ZVT messages between this program (as the cash register) and a card
// payment terminal: the one place where a terminal's bytes are taken apart.
// A message is a class byte, an instruction byte, a length (one byte below
// 0xFF, else 0xFF and two bytes low first) and its data. The data of most
// messages is a list of bitmap fields (BMPs: a number, then the value in the
// field's length form); BMP 06 is a container of TLV entries. The codec knows
// exactly the fields of data/drivers/payment/ZvtFields.tsv; a field it does
// not know, a length it cannot read or a value that runs past the data ends
// a walk as failed, and the walk keeps only the values it read whole.
//
// Everything here is a pure function of its input: no configuration, no
// event, no clock. What a walk has to say goes back as monitor lines for the
// driver to show.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace qor {

class ZvtCodec
{
public:
    // The length form of a field: a positive number is a fixed length in
    // bytes.
    enum LengthForm : qint16 { MessageLength = -1, LlVar = -2, LllVar = -3 };

    struct FieldDef
    {
        QString id; // upper-case hex digits: "22", "1F2B"
        QString name;
        qint16 lengthForm = 0;
    };

    // A monitor line of a walk: its message type and its text.
    struct Line
    {
        qint32 type = 0;
        QString text;
    };
    using Lines = QList<Line>;

    struct Apdu
    {
        QString command; // class and instruction as four hex digits: "060F"
        QByteArray data;
        // The class and instruction bytes.
        quint8 classByte() const;
        quint8 instruction() const;
    };

    // The values of the known fields, in table order, as the last walks left
    // them.
    class Fields
    {
    public:
        Fields();
        void clearBmp();
        void clearTlv();
        // Walks a BMP list (the data of a message after its status byte, if
        // any). True when it was walked to its end.
        bool parseBmpList(const QByteArray &data, bool clear, Lines *lines);
        // Walks a TLV list (the value of BMP 06).
        bool parseTlvList(const QByteArray &data, bool clear, Lines *lines);
        std::optional<QByteArray> bmp(const QString &id) const;
        std::optional<QByteArray> tlv(const QString &tag) const;
        // "\r\n<name> (<id>)=<value>" for every present field in table order,
        // card data masked; BMP 06 is not listed.
        QString bmpListing() const;
        QString tlvListing() const;

    private:
        QList<std::optional<QByteArray>> m_bmp;
        QList<std::optional<QByteArray>> m_tlv;
    };

    static const QList<FieldDef> &bmpTable();
    static const QList<FieldDef> &tlvTable();
    // The index of the first entry of that id; -1 for none.
    static qsizetype bmpIndex(const QString &id);
    static qsizetype tlvIndex(const QString &tag);

    // Bytes as upper-case hex digits and back; a digit text of odd length
    // is padded with a 0 nibble.
    static QString hex(const QByteArray &bytes);
    static QByteArray fromHex(const QString &digits);
    // Device text (one character per byte) and bytes.
    static QByteArray bytesOf(const QString &deviceText);
    static QString deviceText(const QByteArray &bytes);

    // The length of n data bytes in the message-length form.
    static QByteArray encodeLength(qsizetype n);
    // A message of the command (four hex digits) and its data.
    static QByteArray encode(const QString &command, const QByteArray &data);
    // BMP 06 holding the TLV entries.
    static QByteArray tlvContainer(const QByteArray &entries);
    // The message; nullopt (with the reason in why) when it is shorter than
    // its header or than the length it states. Bytes behind the stated
    // length are not part of it.
    static std::optional<Apdu> decode(const QByteArray &bytes, QString *why = nullptr);

    // The value of the first entry of the tag in a TLV list; nullopt when
    // the list holds none or cannot be walked up to it.
    static std::optional<QByteArray> findTlv(const QByteArray &list, const QString &tag, Lines *lines = nullptr);

    // The message with its card data masked for the monitor: the PAN (BMP
    // 22) and the tracks of the TLV container with all but their ends
    // masked, the expiry date (BMP 0E) zeroed. A record that does not walk
    // is masked as far as it walks.
    static QByteArray maskRecord(const QByteArray &record);
};

} // namespace qor
