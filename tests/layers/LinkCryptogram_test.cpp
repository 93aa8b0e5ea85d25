/*
 * Runs both ends of a link in one process and checks what they exchange to prove a shared
 * authorisation key and agree on a session key. The fixture puts a cipher method into the shared
 * configuration document. One LinkEnd then writes a LinkDescription with WriteLinkCryptogram, the
 * document crosses as XML text, and the other end answers through ReadLinkCryptogram. Where card
 * data is in play, the first end takes the session key out of the answer with
 * AcceptLinkSessionKey. Transfer form and keys gather in the LinkEnd objects, so the steps of an
 * exchange must run in that order on the same two ends.
 */
#include "layers/LinkCryptogram.h"

#include "actions/CardDataCrypt.h"
#include "xml/XmlConfigModule.h"
#include "core/RaisedError.h"
#include "support/VirtualTime.h"
#include "actions/ActionViews.h"
#include "actions/BuiltInSchemas.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// One end of a link: its driver node, its documents with the built-in
// schemas, its authorisation parameter and keys.
struct LinkEnd
{
    // Only the key text of the authorisation parameter is filled in here. Its cipher kind is left
    // for WriteLinkCryptogram or ReadLinkCryptogram to set, which the tests check afterwards.
    explicit LinkEnd(const char *objName, const QString &authKey)
        : parsePath(GetParsePath(ConfObjRef(objName)))
    {
        outDoc.Init(QStringLiteral("N"), true);
        inDoc.Init(QStringLiteral("N"), true);
        // Both documents get the built-in schemas at construction, because send() later hands the
        // schema cache of the receiving end's inDoc to the received document.
        SetStdSchemaCache(outDoc, inDoc);
        auth.KeyText = authKey;
    }

    QString parsePath;
    XmlDocClass outDoc;
    XmlDocClass inDoc;
    CryptParamRec auth;
    LinkKeySet keys;
    // Starts at -1 so that a test can tell an untouched transfer form from one that an exchange
    // has set.
    qint32 transferForm = -1;
};

class LinkCryptogramTest : public qortest::VirtualTimeTest
{
protected:
    void SetUp() override { configure(QStringLiteral("RsaAes|RsaPad:OAEP")); }
    // Replaces the whole shared configuration document, so nothing of an earlier method is left
    // over. The FktLogo value also names the child element that holds the method, which is why %1
    // stands twice: the defaults of SetUp give FktLogo="KOVA" and a KOVA element with
    // QorCryptMeth="RsaAes|RsaPad:OAEP". QOR1 gets no PARSE element at all, and the last test
    // relies on that.
    static void configure(const QString &method, const QString &fktLogo = QStringLiteral("KOVA"))
    {
        XmlDocClass &conf = GetConfDoc();
        conf.Init(QStringLiteral("N"), true);
        conf.LoadXml(QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"%1\"><%1 QorCryptMeth=\"%2\"/></PARSE></PMS1>"
                                    "<GENERAL/></QOR5>")
                         .arg(fktLogo, method));
    }
    // The sending end writes its LinkDescription; the document as the other
    // end receives it, in a document with that end's schemas.
    static void send(LinkEnd &from, LinkEnd &to, qint32 cardDataMask, XmlDocClass &received)
    {
        XmlDocClass &description = from.outDoc;
        CreateLinkXml(description, QStringLiteral("LinkDescription"));
        // The stamp is put together from the Date and Time of the record just created, so
        // CreateLinkXml has to come first.
        const QString dateTime = description.GetAttrNameVal(QStringLiteral("Date")).toString()
                                 + description.GetAttrNameVal(QStringLiteral("Time")).toString();
        WriteLinkCryptogram(description, from.parsePath, from.auth, from.keys, from.transferForm, cardDataMask,
                            dateTime);
        received.Init(QStringLiteral("N"), true);
        // Only text crosses the link, so the received document knows nothing of the sender's
        // schemas. It is given those of the receiving end before the text is loaded.
        received.SetSchemaCache(to.inDoc.SchemaCache());
        received.LoadXml(description.Xml(false, true));
    }
    static QString cryptogram(XmlDocClass &doc)
    {
        // Attributes are read at the selected element, so the root is selected first. A missing
        // cryptogram comes back as an empty string.
        doc.SelectRootElement();
        return doc.GetAttrNameVal(QStringLiteral("Cryptogram")).toString();
    }
    static XmlDocClass &answerDoc(LinkEnd &end)
    {
        // The answer is built in the end's own outDoc and handed back by reference. It is good
        // only as long as that end lives, and it carries the schemas set in the constructor.
        CreateLinkXml(end.outDoc, QStringLiteral("LinkPmsConf"));
        return end.outDoc;
    }
};

TEST_F(LinkCryptogramTest, BothEndsAgreeOnTheSessionKeyAndCardDataCrosses)
{
    struct Case
    {
        const char *method;
        qint32 authKind;
        qint32 sessionKind;
        qint32 padMode;
    };
    // A method without an RsaPad part stands for zero padding, and the part of the name after
    // "Rsa" decides the kind of both the authorisation and the session cipher.
    const Case cases[] = {
        {"RsaAes|RsaPad:OAEP", CryptKind_Aes, CryptKind_Aes, CryptPad_Oaep},
        {"RsaAes|RsaPad:PKCS7", CryptKind_Aes, CryptKind_Aes, CryptPad_Pkcs7},
        {"RsaAes", CryptKind_Aes, CryptKind_Aes, CryptPad_Zero},
        {"RsaDes3", CryptKind_Des3, CryptKind_Des3, CryptPad_Zero},
    };
    for (const Case &c : cases) {
        configure(QLatin1String(c.method));
        LinkEnd pms("PMS1", QStringLiteral("LinkSecret"));
        LinkEnd device("QOR1", QStringLiteral("LinkSecret"));
        XmlDocClass received;
        // The mask is worked out before send() creates the record, so it comes from the schemas
        // alone. With those of the built-in set the sender offers a public key instead of a bare
        // proof.
        send(pms, device, GetCardDataMask(pms.outDoc), received);

        EXPECT_EQ(pms.auth.CryptKind, c.authKind) << c.method;
        EXPECT_EQ(pms.transferForm, CryptForm_Base64) << c.method;
        EXPECT_EQ(pms.keys[LinkKey_RsaPriv].PadMode, c.padMode) << c.method;
        EXPECT_EQ(pms.keys[LinkKey_RsaPub].PadMode, c.padMode) << c.method;
        // The public key travels under the authorisation key.
        const QString sent = DecryptText(cryptogram(received), pms.auth);
        // The padding travels behind the key inside the enciphered text, so the receiver learns it
        // from there and not from its own configuration. With zero padding nothing is appended.
        EXPECT_EQ(sent.endsWith(u"|RsaPad:PKCS7"), c.padMode == CryptPad_Pkcs7) << c.method;
        EXPECT_EQ(sent.contains(u"RsaPad:"), c.padMode != CryptPad_Zero) << c.method;

        XmlDocClass &answer = answerDoc(device);
        // The later checks use the session key made here, so a refusal ends the test instead of
        // letting them run on empty keys.
        ASSERT_TRUE(ReadLinkCryptogram(received, answer, device.auth, device.keys, device.transferForm))
            << c.method;
        EXPECT_EQ(device.transferForm, CryptForm_Base64);
        EXPECT_EQ(device.keys[LinkKey_Session].CryptKind, c.sessionKind) << c.method;
        // 192 bits of triple DES, 128 of AES.
        EXPECT_EQ(GetCryptKeyBytes(device.keys[LinkKey_Session]).size(), c.sessionKind == CryptKind_Des3 ? 24 : 16)
            << c.method;
        EXPECT_EQ(device.keys[LinkKey_RsaPub].CryptKind, CryptKind_RsaPub);
        EXPECT_EQ(device.keys[LinkKey_RsaPub].PadMode, c.padMode) << c.method;
        // The tag is stripped before the search, so the key body itself must not show up in the
        // answer, whatever stands in front of it.
        EXPECT_FALSE(cryptogram(answer).contains(StripCryptTag(device.keys[LinkKey_Session].KeyText)));

        // The session key comes back under the public key.
        XmlDocClass back;
        back.Init(QStringLiteral("N"), true);
        back.LoadXml(answer.Xml(false, true));
        // Only the part before the first bar names the method: "RsaAes|RsaPad:OAEP" gives
        // "RsaAes".
        const qint32 methId = GetCryptMethId(QString::fromLatin1(c.method).section(u'|', 0, 0));
        ASSERT_TRUE(AcceptLinkSessionKey(back, pms.keys, methId)) << c.method;
        EXPECT_EQ(pms.keys[LinkKey_Session], device.keys[LinkKey_Session]) << c.method;

        // Card data enciphered at one end is read at the other.
        XmlDocClass card;
        card.Init(QStringLiteral("N"), true);
        card.LoadXml(QStringLiteral("<CcAuthor CreditcardNum=\"4111111111111111\"/>"));
        EncryptXmlFields(card, pms.keys[LinkKey_Session], pms.transferForm, false, true);
        // The search covers the whole serialised document, so the number may not survive in any
        // other place either.
        EXPECT_FALSE(card.Xml(false, false).contains(u"4111111111111111"));
        DecryptXmlFields(card, device.keys[LinkKey_Session], false);
        card.SelectRootElement();
        EXPECT_EQ(card.GetAttrNameVal(QStringLiteral("CreditcardNum")).toString(), u"4111111111111111") << c.method;
    }
}

TEST_F(LinkCryptogramTest, WithoutCardDataTheProofIsSentAndNothingIsExchanged)
{
    struct Case
    {
        const char *method;
        qint32 authKind;
    };
    const Case methods[] = {{"RsaAes", CryptKind_Aes}, {"RsaDes3", CryptKind_Des3}};
    for (const Case &m : methods) {
        configure(QLatin1String(m.method));
        LinkEnd pms("PMS1", QStringLiteral("LinkSecret"));
        // Ends without card schemas: plain documents. The proof is of the
        // stamp handed in, not of the record's own Date and Time.
        XmlDocClass plainOut;
        plainOut.Init(QStringLiteral("N"), true);
        CreateLinkXml(plainOut, QStringLiteral("LinkDescription"));
        // Date and Time join to 260101120002, two seconds off the stamp handed in below. If the
        // writer took the record's own values, the deciphered proof would end in 02 instead of 00.
        plainOut.AddAttr(QStringLiteral("Date"), Variant(u"260101"));
        plainOut.AddAttr(QStringLiteral("Time"), Variant(u"120002"));
        const QString stamp = QStringLiteral("260101120000");
        // The mask of 0 is what selects the bare proof: the method itself would allow a key
        // exchange, as the test above shows.
        WriteLinkCryptogram(plainOut, pms.parsePath, pms.auth, pms.keys, pms.transferForm, 0, stamp);
        EXPECT_EQ(pms.auth.CryptKind, m.authKind) << m.method;
        EXPECT_EQ(DecryptText(cryptogram(plainOut), pms.auth), stamp) << m.method;
        EXPECT_EQ(pms.transferForm, -1) << "the transfer form is left as it was";
        EXPECT_TRUE(pms.keys[LinkKey_RsaPub].KeyText.isEmpty()) << "no public key without card data";

        // "When the card-data mask of the received record is 0 ...: result
        // True, nothing added", whatever the proof says: the proof is
        // checked by the caller against its own stamp. The authorisation
        // kind follows the received tag.
        const struct
        {
            const char *name;
            QString value;
        } proofs[] = {
            {"the proof", cryptogram(plainOut)},
            {"a proof of another stamp",
             EncryptText(QStringLiteral("260101999999"), CryptParamRec{QStringLiteral("LinkSecret"), m.authKind, 0},
                         2)},
            {"no proof", QString()},
        };
        for (const auto &proof : proofs) {
            LinkEnd device("QOR1", QStringLiteral("LinkSecret"));
            plainOut.SelectRootElement();
            plainOut.AddAttr(QStringLiteral("Cryptogram"), Variant(proof.value));
            XmlDocClass answer;
            answer.Init(QStringLiteral("N"), true);
            CreateLinkXml(answer, QStringLiteral("LinkPmsConf"));
            EXPECT_TRUE(ReadLinkCryptogram(plainOut, answer, device.auth, device.keys, device.transferForm))
                << m.method << " " << proof.name;
            EXPECT_TRUE(cryptogram(answer).isEmpty()) << proof.name;
            // Anything without an AES tag counts as triple DES. Under RsaAes the first two proofs
            // give AES, while the empty one gives triple DES although the method is the same.
            EXPECT_EQ(device.auth.CryptKind, GetCryptKind(Variant(proof.value), 0) == CryptKind_Aes ? CryptKind_Aes
                                                                                                    : CryptKind_Des3)
                << m.method << " " << proof.name;
            EXPECT_EQ(device.transferForm, -1) << proof.name;
            EXPECT_TRUE(device.keys[LinkKey_Session].KeyText.isEmpty()) << proof.name;
        }
    }
}

TEST_F(LinkCryptogramTest, WithoutAuthorisationKeyNothingIsExchanged)
{
    LinkEnd pms("PMS1", QString());
    LinkEnd device("QOR1", QString());
    // Set beforehand so that the later check for CryptKind_None proves that the writer clears the
    // kind, and does not merely find it unset.
    pms.auth.CryptKind = CryptKind_Aes;
    XmlDocClass received;
    // The mask asks for card data, so the empty authorisation key alone keeps the exchange from
    // happening.
    send(pms, device, CardData_Incoming, received);
    EXPECT_EQ(pms.auth.CryptKind, CryptKind_None);
    EXPECT_TRUE(received.GetAttrNameVal(QStringLiteral("Cryptogram")).isNull());

    XmlDocClass &answer = answerDoc(device);
    // Having no key is not a refusal: the reader answers True and leaves the answer without a
    // cryptogram.
    EXPECT_TRUE(ReadLinkCryptogram(received, answer, device.auth, device.keys, device.transferForm));
    EXPECT_TRUE(answer.GetAttrNameVal(QStringLiteral("Cryptogram")).isNull());
}

TEST_F(LinkCryptogramTest, CryptogramOfTheWrongKindIsRefused)
{
    LinkEnd device("QOR1", QStringLiteral("LinkSecret"));
    // The rows fail at successive depths. The first three are not enciphered under an
    // authorisation key at all, the fourth is enciphered under a different key, and the last two
    // decipher properly but do not yield an RSA key.
    const struct
    {
        const char *name;
        QString value;
    } cases[] = {
        {"Base64 only", QStringLiteral("MorCrypt0S|QUJD")},
        {"RSA key in clear", QStringLiteral("MorCryptRB|QUJD")},
        {"untagged", QStringLiteral("ABC")},
        {"AES under another key", EncryptText(QStringLiteral("MorCrypt0S|QUJD"),
                                             CryptParamRec{QStringLiteral("Other"), CryptKind_Aes, 0}, 2)},
        {"AES of no key", EncryptText(QStringLiteral("just text"), CryptParamRec{QStringLiteral("LinkSecret"),
                                                                                  CryptKind_Aes, 0},
                                      2)},
        {"AES of a key that is no RSA key",
         EncryptText(QStringLiteral("MorCrypt0S|QUJD"), CryptParamRec{QStringLiteral("LinkSecret"), CryptKind_Aes, 0},
                     2)},
    };
    for (const auto &c : cases) {
        XmlDocClass received;
        received.Init(QStringLiteral("N"), true);
        // With the schemas in place the record has card data. Without them the reader would return
        // True before looking at the cryptogram, as for plain documents.
        received.SetSchemaCache(device.inDoc.SchemaCache());
        CreateLinkXml(received, QStringLiteral("LinkDescription"));
        received.AddAttr(QStringLiteral("Cryptogram"), Variant(c.value));
        XmlDocClass &answer = answerDoc(device);
        EXPECT_FALSE(ReadLinkCryptogram(received, answer, device.auth, device.keys, device.transferForm)) << c.name;
        EXPECT_TRUE(answer.GetAttrNameVal(QStringLiteral("Cryptogram")).isNull()) << c.name;
    }
}

TEST_F(LinkCryptogramTest, PoolProofOfTheLudraLinkAndOtherMethods)
{
    configure(QStringLiteral("Des3Idx_Ludra_1"), QStringLiteral("LUDRA"));
    LinkEnd pms("PMS1", QStringLiteral("LinkSecret"));
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    CreateLinkXml(doc, QStringLiteral("LinkDescription"));
    WriteLinkCryptogram(doc, pms.parsePath, pms.auth, pms.keys, pms.transferForm, CardData_Incoming,
                        QStringLiteral("260101120000"));
    const QString value = cryptogram(doc);
    ASSERT_TRUE(value.startsWith(u"MorCryptDI|")) << value.toStdString();
    // Behind the tag stand three parts divided by semicolons. The test pins the first to 0 and
    // reads the last as the enciphered stamp.
    const QStringList parts = StripCryptTag(value).split(u';');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(0), u"0");
    // The part travels without a tag of its own, so one is put in front for DecryptText to
    // recognise the cipher.
    EXPECT_EQ(DecryptText(GetCryptTag(10) + parts.at(2), pms.auth), u"260101120000");

    // A card link with a method that exchanges no keys adds nothing.
    configure(QStringLiteral("Base64_0"));
    XmlDocClass other;
    other.Init(QStringLiteral("N"), true);
    CreateLinkXml(other, QStringLiteral("LinkDescription"));
    // The end still holds the authorisation and keys of the Ludra exchange, and even so the new
    // method writes no cryptogram.
    WriteLinkCryptogram(other, pms.parsePath, pms.auth, pms.keys, pms.transferForm, CardData_Incoming, QString());
    EXPECT_TRUE(other.GetAttrNameVal(QStringLiteral("Cryptogram")).isNull());

    // A driver node without FktLogo is a configuration error.
    EXPECT_THROW(WriteLinkCryptogram(other, GetParsePath(ConfObjRef("QOR1")), pms.auth, pms.keys,
                                     pms.transferForm, 0, QString()),
                 RaisedError);
}

} // namespace
