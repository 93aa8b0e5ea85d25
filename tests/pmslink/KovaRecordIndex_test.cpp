// The field index of a received record reads every field as the scanning
// lookup does: repeated fields in order, ids without case, missing fields
// and a value that no "|" closes.
#include "pmslink/KovaRecordIndex.h"
#include "pmslink/KovaTables.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace qor;

namespace {

TEST(KovaRecordIndex, ReadsEveryFieldAsTheScanDoes)
{
    const char *const records[] = {
        "PL|P#9|RN101|G#1|GNAnn|RN102|G#2|GN|RN103|G#3|GNCid|",
        "GI|rn101|Rn102|RN103|GLea|SF|GS|",
        "GC|RN101|GSY|RO100|GSN|",
        "XB|RN1|XI|BI100|XI|BI200|",
        "LA|",
        "GI|R|N|RN5|",
        "GI|\xC3\xA4x1|\xC3\x84X2|RN|", // ids beyond ASCII fold as the scan folds them
    };
    const char *const ids[] = {"RN", "rn", "G#", "GN", "GL", "SF", "GS", "RO", "BI", "XI", "TA", "N|", "R|",
                               "\xC3\xA4x", "\xC3\x84X"};
    // A posting list long enough to be sorted otherwise than a short record.
    QString longList = QStringLiteral("PL|P#9|");
    for (int i = 0; i < 40; ++i)
        longList += QStringLiteral("RN%1|G#%2|gn%3|").arg(100 + i % 7).arg(i).arg(40 - i);
    const QByteArray longText = longList.toUtf8();
    std::vector<const char *> texts(std::begin(records), std::end(records));
    texts.push_back(longText.constData());
    for (const char *text : texts) {
        const QString record = QString::fromUtf8(text);
        const KovaRecordIndex index(record);
        for (const char *idText : ids) {
            const QString id = QString::fromUtf8(idText);
            const QStringList values = GetKovaFieldValues(id, record);
            EXPECT_EQ(index.count(id), values.size()) << text << " " << idText;
            EXPECT_EQ(index.value(id), GetKovaField(id, record, 0)) << text << " " << idText;
            EXPECT_EQ(index.view(id).toString(), GetKovaField(id, record, 0)) << text << " " << idText;
            for (qsizetype k = 0; k < values.size(); ++k) {
                EXPECT_EQ(index.value(id, k), values.at(k)) << text << " " << idText << " " << k;
                EXPECT_EQ(index.view(id, k).toString(), values.at(k)) << text << " " << idText << " " << k;
            }
        }
    }
}

TEST(KovaRecordIndex, UnclosedValueIsAMalformedRecord)
{
    const KovaRecordIndex index(QStringLiteral("GI|RN101"));
    EXPECT_EQ(index.count(QStringLiteral("RN")), 1);
    try {
        index.value(QStringLiteral("RN"));
        ADD_FAILURE() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_InvRecType);
    }
    EXPECT_EQ(KovaRecordIndex(QString()).value(QStringLiteral("RN")), QString());
}

} // namespace
