// The double-byte code pages 932, 936, 949 and 950, converted by the C
// library's iconv. One converter per page and direction is opened on first
// use and kept for the life of the process.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

class DbcsCodec
{
public:
    // The codec of a double-byte code page; nullptr for any other number.
    static DbcsCodec *find(qint32 codePage);

    qint32 codePage() const { return m_codePage; }
    // The bytes of the text; a character that the page lacks becomes the
    // bytes of defaultChar ("?" when defaultChar is empty or lacking too).
    QByteArray encode(const QString &text, const QString &defaultChar);
    // The text of the bytes. Throws RaisedError (Parse_InvAttrValue) for a
    // byte sequence that the page does not define or that ends inside a
    // character.
    QString decode(const QByteArray &bytes);

    DbcsCodec(const DbcsCodec &) = delete;
    DbcsCodec &operator=(const DbcsCodec &) = delete;
    ~DbcsCodec();

private:
    DbcsCodec(qint32 codePage, const char *name);
    void *descriptor(bool toUnicode);

    qint32 m_codePage;
    const char *m_name;
    void *m_toUnicode = nullptr;
    void *m_fromUnicode = nullptr;
};

} // namespace qor
