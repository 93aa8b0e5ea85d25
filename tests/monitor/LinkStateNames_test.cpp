// State and event texts, and the record-buffer files.
#include "monitor/LinkStateNames.h"
#include "layers/RecBufferFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

// States run from 0 down to -8, and what lies outside is "UnDef". Numbers may come as text or as
// floating point, but -7.5 is not rounded to a neighbour. A null value is undefined, whereas a
// default Variant reads as 0 and gives "Alive".
TEST(LinkStateNames, LinkStatesByNumberOfAnyKind)
{
    const struct
    {
        Variant state;
        const char *text;
    } cases[] = {
        {0, "Alive"},         {-1, "AliveReq"}, {-2, "Start"},      {-3, "StartReq"},  {-4, "End"},
        {-5, "EndReq"},       {-6, "ProtFail"}, {-7, "CommOn"},     {-8, "CommOff"},   {1, "UnDef"},
        {-9, "UnDef"},        {"-8", "CommOff"}, {-8.0, "CommOff"}, {-7.5, "UnDef"},   {Variant::null(), "UnDef"},
        {"Alive", "UnDef"},   {Variant(), "Alive"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkStateToStr(c.state), QString::fromUtf8(c.text)) << c.state.toString().toStdString();
}

TEST(LinkStateNames, CommStatesQueryTypesAndSerialEvents)
{
    EXPECT_EQ(CommStateToStr(0), QStringLiteral("Sync"));
    EXPECT_EQ(CommStateToStr(-1), QStringLiteral("Asyn"));
    EXPECT_EQ(CommStateToStr(-2), QStringLiteral("Off"));
    EXPECT_EQ(CommStateToStr(-3), QStringLiteral("Disbl"));
    EXPECT_EQ(CommStateToStr(-4), QStringLiteral("UnDef"));
    EXPECT_EQ(QueryModeToStr(3), QStringLiteral("RefrQuery"));
    EXPECT_EQ(QueryModeToStr(4), QStringLiteral("UnDef"));
    EXPECT_EQ(CommEventToStr(8021), QStringLiteral("comDCBErr"));
    EXPECT_EQ(CommEventToStr(7), QStringLiteral("comEvEOF"));
    // Unlisted event numbers give an empty text, unlike the states and query types with their
    // "UnDef".
    EXPECT_EQ(CommEventToStr(1002), QString());
    EXPECT_EQ(CommEventToStr(0), QString());
}

TEST(RecBufferFiles, AppendThenReadCountsLinesAndDeletes)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("buffer.txt"));
    QString text = QStringLiteral("untouched");
    // A missing file counts as no lines and leaves the caller's text as it was.
    EXPECT_EQ(ReadFileText(text, name, true), 0);
    EXPECT_EQ(text, QStringLiteral("untouched"));

    // Empty text is refused before a file is created.
    EXPECT_FALSE(AppendFileText(QString(), name));
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_TRUE(AppendFileText(QStringLiteral("KA|xy\u00e9"), name));
    EXPECT_TRUE(AppendFileText(QStringLiteral("KB|2"), name));
    QFile raw(name);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The accented letter is stored as the single byte E9, not as the two bytes of UTF-8, and each
    // append ends its line with CR LF.
    EXPECT_EQ(raw.readAll(), QByteArray("KA|xy\xe9\r\nKB|2\r\n"));
    raw.close();

    // The last argument decides whether the file is deleted after reading. The text is replaced,
    // not extended.
    EXPECT_EQ(ReadFileText(text, name, false), 2);
    EXPECT_EQ(text, QStringLiteral("KA|xy\u00e9\r\nKB|2\r\n"));
    EXPECT_TRUE(QFile::exists(name));
    EXPECT_EQ(ReadFileText(text, name, true), 2);
    EXPECT_FALSE(QFile::exists(name));
}
