// The count of setting changes that lets a layer keep what it read on the
// road: it moves with the configuration document and with a plugged-in
// reader, and stands still while neither changes.
#include "layers/LayerSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

class LayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LayerSettings::setReader({});
        XmlDocClass &conf = GetConfDoc();
        conf.Init(QStringLiteral("N"), true);
        conf.LoadXml(QStringLiteral("<QOR5><QOR1><PROT><LLC_BMP LLC_SendRetries=\"3\"/></PROT></QOR1></QOR5>"));
    }
    void TearDown() override { LayerSettings::setReader({}); }
    const QString path = QStringLiteral("QOR5/QOR1/PROT/LLC_BMP");
};

TEST_F(LayerSettingsTest, ReadsOfTheStoreLeaveTheCountAndWritesMoveIt)
{
    const quint64 before = LayerSettings::revision();
    EXPECT_EQ(LayerSettings::readNumber(path, QStringLiteral("LLC_SendRetries")), 3);
    EXPECT_EQ(LayerSettings::revision(), before);

    WriteConf(path, QStringLiteral("LLC_SendRetries"), false, QStringLiteral("1"));
    const quint64 written = LayerSettings::revision();
    EXPECT_GT(written, before);
    EXPECT_EQ(LayerSettings::readNumber(path, QStringLiteral("LLC_SendRetries")), 1);

    DeleteConf(path, QStringLiteral("LLC_SendRetries"));
    EXPECT_GT(LayerSettings::revision(), written);
    EXPECT_FALSE(LayerSettings::exists(path, QStringLiteral("LLC_SendRetries")));
}

TEST_F(LayerSettingsTest, APluggedReaderAndItsChangesMoveTheCount)
{
    const quint64 before = LayerSettings::revision();
    QString value = QStringLiteral("5");
    LayerSettings::setReader([&](const QString &, const QString &) -> std::optional<QString> { return value; });
    const quint64 plugged = LayerSettings::revision();
    EXPECT_GT(plugged, before);
    EXPECT_EQ(LayerSettings::readNumber(path, QStringLiteral("LLC_SendRetries")), 5);
    EXPECT_EQ(LayerSettings::revision(), plugged);

    value = QStringLiteral("6");
    LayerSettings::changed();
    EXPECT_GT(LayerSettings::revision(), plugged);
    EXPECT_EQ(LayerSettings::readNumber(path, QStringLiteral("LLC_SendRetries")), 6);
}

// A numeric setting is numeric text: a fraction rounds halves to even, one
// beyond 64 bits is an overflow and a text that is no number a type mismatch.
TEST_F(LayerSettingsTest, ANumberWithAFractionIsRoundedHalfToEven)
{
    const struct
    {
        const char *text;
        qint64 expected;
        qint32 error;
    } cases[] = {{"2000.5", 2000, 0},     {"2001.5", 2002, 0},  {" 7 ", 7, 0},
                 {"-2.5", -2, 0},         {"1e30", 0, System_Overflow}, {"abc", 0, System_IncompatibleType},
                 {"", 0, System_IncompatibleType}};
    for (const auto &c : cases) {
        WriteConf(path, QStringLiteral("LLC_SendRetries"), false, QLatin1String(c.text));
        try {
            const qint64 value = LayerSettings::readNumber(path, QStringLiteral("LLC_SendRetries"));
            EXPECT_EQ(c.error, 0) << c.text << " read as " << value;
            EXPECT_EQ(value, c.expected) << c.text;
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), c.error) << c.text;
        }
    }
}

} // namespace
