/*
 * Exercises the enciphering of card data inside XML documents and action records, and of protected
 * options in the configuration. A typical test builds a small document, enciphers it with a key
 * made for that test, looks at the stored attributes and deciphers them again. Whether a document
 * is touched depends on its root name, its namespace and a few attributes. Enciphered values carry
 * a tag, which keeps them from being enciphered twice and lets a key of another cipher be refused.
 * The configuration tests work on state shared by the whole program, so they set up their own
 * content before reading.
 */
#include "actions/CardDataCrypt.h"

#include "actions/ActionRecord.h"
#include "actions/ActionTestKit.h"
#include "support/LayerTestKit.h"
#include "core/CryptKeys.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

#include <utility>

using namespace qor;

namespace {

using Attrs = QList<std::pair<QString, QString>>;

// Track2 begins with these same digits, so one search for this number in a document covers both
// fields.
const QString CardNum = QStringLiteral("4111111111111111");
const QString Track2 = QStringLiteral("4111111111111111=27121010000012300000");

class CardDataCryptTest : public ::testing::Test
{
protected:
    // The order matters: the root must exist and be selected before attributes are added, because
    // they go to the selected element. A null nameSpace leaves the document without one.
    static void make(XmlDocClass &doc, const char *root, const Attrs &attrs, const char *nameSpace = nullptr)
    {
        doc.Init(QStringLiteral("N"), true);
        doc.CreateXml(QLatin1String(root));
        doc.SelectRootElement();
        if (nameSpace)
            doc.SetNameSpace(QString(), QLatin1String(nameSpace));
        for (const auto &[name, value] : attrs)
            doc.AddAttr(name, Variant(value));
    }
    // Selects the root first, so that the result does not depend on which element an earlier call
    // left selected.
    static QString attr(XmlDocClass &doc, const char *name)
    {
        doc.SelectRootElement();
        return doc.GetAttrNameVal(QLatin1String(name)).toString();
    }
    // Four card fields to be enciphered, and GuestNum as a field that must stay readable.
    static Attrs card()
    {
        return {{QStringLiteral("CreditcardNum"), CardNum}, {QStringLiteral("ExpyDate"), QStringLiteral("1225")},
                {QStringLiteral("CvvNum"), QStringLiteral("123")}, {QStringLiteral("Track2"), Track2},
                {QStringLiteral("GuestNum"), QStringLiteral("4711")}};
    }

    // GoogleTest makes a new fixture object for each test, so keys are the same within a test but
    // are not carried from one to the next.
    const CryptParamRec aes = NewAesKey(128);
    const CryptParamRec des3 = NewDes3Key(192);
};

TEST_F(CardDataCryptTest, CardFieldsAreEncipheredAndDecipheredInPlace)
{
    for (const CryptParamRec &key : {aes, des3}) {
        XmlDocClass doc;
        make(doc, "CcAuthor", card());
        EncryptXmlFields(doc, key, CryptForm_Base64, true, true);
        for (const char *field : {"CreditcardNum", "ExpyDate", "CvvNum", "Track2"}) {
            EXPECT_TRUE(IsCrypted(Variant(attr(doc, field)))) << field;
            EXPECT_EQ(GetCryptTagForm(attr(doc, field)), CryptForm_Base64) << field;
        }
        // Searches the whole serialized document, so a copy of the number left anywhere in it
        // would be found.
        EXPECT_FALSE(doc.Xml(false, false).contains(CardNum));
        EXPECT_EQ(attr(doc, "GuestNum"), u"4711");
        // Month and year change places before the expiry is enciphered.
        EXPECT_EQ(DecryptText(attr(doc, "ExpyDate"), key), u"2512");

        // Deciphering also undoes the exchange of month and year: 2512 turns back into 1225, so
        // the document can be compared with the original card values.
        DecryptXmlFields(doc, key, true);
        for (const auto &[name, value] : card())
            EXPECT_EQ(attr(doc, name.toLatin1().constData()), value) << name.toStdString();
    }
}

TEST_F(CardDataCryptTest, ExpiryOnlyOnRequestAndTaggedValuesOnlyOnce)
{
    XmlDocClass doc;
    make(doc, "CpAuthor", card());
    // Enciphered ahead of the document call. If that call added a second layer, the single
    // deciphering below would give back tagged text and not 999.
    const QString preTagged = EncryptText(QStringLiteral("999"), aes, CryptForm_Base64);
    doc.AddAttr(QStringLiteral("AvsInfo"), Variant(preTagged));
    EncryptXmlFields(doc, aes, CryptForm_Base64, false, false);
    // With both switches off the expiry is left exactly as it was, neither swapped nor enciphered,
    // while the card number is still handled.
    EXPECT_EQ(attr(doc, "ExpyDate"), u"1225");
    EXPECT_EQ(attr(doc, "AvsInfo"), preTagged);
    DecryptXmlFields(doc, aes, false);
    EXPECT_EQ(attr(doc, "AvsInfo"), u"999");
    EXPECT_EQ(attr(doc, "CreditcardNum"), CardNum);

    // A three-character expiry is not swapped.
    XmlDocClass shortExpiry;
    make(shortExpiry, "CcAuthor", {{QStringLiteral("ExpyDate"), QStringLiteral("125")}});
    EncryptXmlFields(shortExpiry, aes, CryptForm_Base64, true, true);
    EXPECT_EQ(DecryptText(attr(shortExpiry, "ExpyDate"), aes), u"125");
}

TEST_F(CardDataCryptTest, OnlyCardDocumentsAreHandled)
{
    struct Case
    {
        const char *name;
        const char *root;
        const char *nameSpace;
        Attrs extra;
        bool handled;
    };
    // The root name counts with its case, so CcSettl is handled and ccSettl is not. RoomEquipment
    // needs a printer port. A CancelRequest needs the outgoing namespace, and it is handled when
    // it names a payment action or no action at all, but not when it names a guest action.
    const Case cases[] = {
        {"Cc action", "CcSettl", nullptr, {}, true},
        {"lower-case cc", "ccSettl", nullptr, {}, false},
        {"guest action", "GuestIn", nullptr, {}, false},
        {"RoomEquipment without printer", "RoomEquipment", nullptr, {}, false},
        {"RoomEquipment with printer", "RoomEquipment", nullptr, {{QStringLiteral("PrinterPort"), QStringLiteral("2")}},
         true},
        {"cancel of any action", "CancelRequest", "x-schema:CancelRequestSchema_O", {}, true},
        {"cancel of a payment", "CancelRequest", "x-schema:CancelRequestSchema_O",
         {{QStringLiteral("ActionNameReq"), QStringLiteral("CpUsage")}}, true},
        {"cancel of a guest action", "CancelRequest", "x-schema:CancelRequestSchema_O",
         {{QStringLiteral("ActionNameReq"), QStringLiteral("GuestIn")}}, false},
        {"cancel towards the PMS", "CancelRequest", "x-schema:CancelRequestSchema_I", {}, false},
    };
    for (const Case &c : cases) {
        Attrs attrs = c.extra;
        attrs.append({QStringLiteral("CreditcardNum"), CardNum});
        attrs.append({QStringLiteral("ClearText"), QStringLiteral("Receipt")});
        XmlDocClass doc;
        make(doc, c.root, attrs, c.nameSpace);
        EncryptXmlFields(doc, aes, CryptForm_Base64, false, true);
        // Compares with the expected value in both directions, so a document enciphered by mistake
        // fails just like one left in clear.
        EXPECT_EQ(IsCrypted(Variant(attr(doc, "CreditcardNum"))), c.handled) << c.name;
        // ClearText only goes with a printer port.
        const bool withPrinter = !c.extra.isEmpty() && c.extra.first().first == u"PrinterPort";
        EXPECT_EQ(IsCrypted(Variant(attr(doc, "ClearText"))), c.handled && withPrinter) << c.name;
    }

    // Kind 0 changes nothing.
    XmlDocClass doc;
    make(doc, "CcAuthor", card());
    EncryptXmlFields(doc, CryptParamRec(), CryptForm_Base64, true, true);
    EXPECT_EQ(attr(doc, "CreditcardNum"), CardNum);
}

TEST_F(CardDataCryptTest, ACardValueThatDoesNotDecipherIsANumberedError)
{
    XmlDocClass doc;
    make(doc, "CcAuthor", card());
    EncryptXmlFields(doc, aes, CryptForm_Base64, false, true);
    const QString cipher = attr(doc, "Track2");
    QString damaged = cipher;
    // Swapping in A or B always changes the character and keeps the text valid Base64 of the same
    // length. The sixth place from the end lies before any padding signs, of which there are at
    // most two.
    damaged[damaged.size() - 6] = damaged.at(damaged.size() - 6) == u'A' ? u'B' : u'A';
    // The ciphers carry no authentication, so a damaged block or a wrong key
    // is caught by the padding check only: about one time in 256 the result
    // happens to look padded. Those cases must then never give back the card
    // value; the cases of the wrong length or the wrong tag always fail.
    const struct
    {
        const char *name;
        QString value;
        CryptParamRec key;
        bool alwaysRefused;
    } cases[] = {
        {"damaged cipher text", damaged, aes, false},
        {"cut payload", cipher.left(20), aes, true},
        {"wrong key", cipher, NewAesKey(128), false},
        {"tag of another cipher", cipher, des3, true},
    };
    for (const auto &c : cases) {
        // Puts this case's value back into Track2, since the round before may have left another
        // value there.
        doc.SelectRootElement();
        doc.AddAttr(QStringLiteral("Track2"), Variant(c.value));
        try {
            DecryptXmlFields(doc, c.key, false);
            if (c.alwaysRefused)
                ADD_FAILURE() << c.name;
            else
                EXPECT_NE(attr(doc, "Track2"), Track2) << c.name;
            // Reached only when the call returned normally. The check after the catch block
            // applies to refused values alone, since here the attribute holds a deciphered, though
            // wrong, text.
            continue;
        } catch (const RaisedError &error) {
            // The error number must be one that has a registered name, and the text must tell
            // which field failed.
            EXPECT_FALSE(GetErrName(error.number()).isEmpty()) << c.name;
            EXPECT_TRUE(error.source().startsWith(u"CryptModule/DecryptXmlFields/")) << c.name;
            EXPECT_TRUE(error.description().contains(u"Track2")) << c.name;
            // Neither the card data nor the cipher text reach the error text.
            EXPECT_FALSE(error.description().contains(CardNum)) << c.name;
            // Leaves out the first 11 characters, the tag, and looks for the payload behind it.
            EXPECT_FALSE(error.description().contains(c.value.mid(11))) << c.name;
        }
        // The field is not emptied.
        EXPECT_EQ(attr(doc, "Track2"), c.value) << c.name;
    }
}

TEST_F(CardDataCryptTest, CardMembersOfARecordAreDecipheredInPlace)
{
    ActionRecord record = testkit::makeRecord("Qor_Out_Action_CcAuthor");
    const QStringList members = {QStringLiteral("CreditcardNum"), QStringLiteral("Track2")};
    // Asserted because a record type without the member would leave nothing to decipher, and the
    // comparison below would say little.
    for (const QString &member : members)
        ASSERT_TRUE(record.setMember(member, Variant(EncryptText(member + QStringLiteral("_plain"), des3, 2))));
    // A value without a tag must pass through unchanged, so records may mix clear and enciphered
    // members.
    record.setMember(QStringLiteral("CvvNum"), Variant(u"plain"));
    DecryptActionFields(record, des3);
    for (const QString &member : members)
        EXPECT_EQ(record.member(member), Variant(member + QStringLiteral("_plain")));
    EXPECT_EQ(record.member(QStringLiteral("CvvNum")), Variant(u"plain"));

    // Cut to 15 characters, the value is no longer a complete cipher text, and the record call
    // must throw just as the document call does.
    record.setMember(QStringLiteral("Track2"), Variant(EncryptText(QStringLiteral("x"), des3, 2).left(15)));
    EXPECT_THROW(DecryptActionFields(record, des3), RaisedError);
}

TEST_F(CardDataCryptTest, ProtectedOptionsAreStoredEnciphered)
{
    // This document is shared by the whole program, so it is initialized and loaded with known
    // content first.
    XmlDocClass &conf = GetConfDoc();
    conf.Init(QStringLiteral("N"), true);
    conf.LoadXml(QStringLiteral("<QOR5><QOR1><PARSE QorAuthKey=\"s3cret\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
    const QString path = GetParsePath(ConfObjRef("QOR1"));
    const QString key = QStringLiteral("QorAuthKey");

    // The option is in clear at this point. Reading it returns the clear value and also replaces
    // the stored one with its enciphered form, as the plain ReadConf below shows.
    EXPECT_EQ(ReadConfProtected(path, key), u"s3cret");
    const QString stored = ReadConf(path, key);
    EXPECT_TRUE(stored.startsWith(u"MorCryptPB|")) << stored.toStdString();
    EXPECT_EQ(ReadConfProtected(path, key), u"s3cret");
    // A second read deciphers the stored value and leaves it as it is. Only an option found in
    // clear is rewritten.
    EXPECT_EQ(ReadConf(path, key), stored);

    WriteConfProtected(path, QStringLiteral("Password"), QStringLiteral("pw"));
    // The quotes limit the search to a complete attribute value, so the letters pw inside a cipher
    // text do not count.
    EXPECT_FALSE(conf.Xml(false, false).contains(u"\"pw\""));
    EXPECT_EQ(ReadConfProtected(path, QStringLiteral("Password")), u"pw");
    // With the third argument set, a missing option gives an empty string. Without it, the same
    // read throws.
    EXPECT_EQ(ReadConfProtected(path, QStringLiteral("Missing"), true), u"");
    EXPECT_THROW(ReadConfProtected(path, QStringLiteral("Missing")), RaisedError);
}

} // namespace

// An option found in clear must not stay in clear on disk: it is written
// there at once, alone; other edits pending in memory are not.
TEST_F(CardDataCryptTest, AnOptionFoundInClearIsStoredProtectedOnDisk)
{
    const QString path = QStringLiteral("./QOR5/QOR1/PARSE");
    const QString key = QStringLiteral("QorAuthKey");
    {
        // Each block has its own configuration file, which goes out of scope before the next one
        // is made. The checks on bytes() look at the file, not at the document in memory.
        qortest::ConfFile file(QStringLiteral("<QOR5><QOR1><PARSE QorAuthKey=\"s3cretKeyText\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
        EXPECT_EQ(ReadConfProtected(path, key), u"s3cretKeyText");
        EXPECT_FALSE(file.bytes().contains("s3cretKeyText")) << file.bytes().toStdString();
        EXPECT_TRUE(file.bytes().contains("QorAuthKey=\"MorCryptPB|")) << file.bytes().toStdString();
    }
    {
        qortest::ConfFile file(QStringLiteral("<QOR5><QOR1><PARSE QorAuthKey=\"s3cretKeyText\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
        // Changes memory only. The read that follows must write the protected key to the file
        // without taking this edit along.
        WriteConf(path, QStringLiteral("Edited"), true, QStringLiteral("Y"));
        EXPECT_EQ(ReadConfProtected(path, key), u"s3cretKeyText");
        EXPECT_FALSE(file.bytes().contains("Edited")) << file.bytes().toStdString();
        EXPECT_FALSE(file.bytes().contains("s3cretKeyText")) << file.bytes().toStdString();
        // The edit is still waiting to be saved, so writing the single option must not clear the
        // changed mark. In memory, too, the key is now held in its protected form.
        EXPECT_TRUE(GetConfChanged());
        EXPECT_TRUE(ReadConf(path, key).startsWith(u"MorCryptPB|"));
    }
}
