// The declarations of every type code's driver node, twice over (a fresh
// node, then the node as the first declaration left it, so that walks over
// stored items and conditions on stored values run too), compared with a
// checked-in digest of each. A change of any item, default, limit,
// suggestion or help text of an option group shows as a difference. QOR_WRITE_DECLARATION_DUMP=1
// writes the dump anew.
#include "DriverOptionTestKit.h"

#include "core/RegionalSettings.h"
#include "definitions/FktLogoRow.h"
#include "xml/XmlDocClass.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

using namespace qor;
using namespace qortest;

namespace {

// The program's definition platform reads the regional settings; here both
// give the same currency separator, as they do there.
class DriverOptionGroupsDump : public DriverOptionTest
{
protected:
    void SetUp() override
    {
        DriverOptionTest::SetUp();
        m_separator = GetCurrSeparator();
        SetCurrSeparator(platform.regional.value(RegionalItem::CurrSeparator));
    }
    void TearDown() override
    {
        SetCurrSeparator(m_separator);
        DriverOptionTest::TearDown();
    }

private:
    QString m_separator;
};

const QRegularExpression Enciphered(QStringLiteral("MorCrypt[^|\"<]*\\|[^\"<]*"));
// How the editor shows and stores an item (masked, enciphered) is not part
// of what an option group declares.
const QRegularExpression ValueKindMark(QStringLiteral(" ValueKind=\"[A-Za-z]*\""));

TEST_F(DriverOptionGroupsDump, EveryTypeCodeDeclaresWhatItDidBefore)
{
    // One line a type code: code, driver stem, the number of item
    // definitions and a digest of the whole declared document.
    QStringList lines;
    QHash<QString, QString> documents;
    for (const FktLogoRow &row : *GetFktLogoRows()) {
        if (!row.FktSide.contains(QStringLiteral("QOR")))
            continue;
        loadType(row.FktLogo);
        declare();
        declare();
        // An enciphered password differs at each run by its salt.
        const QString xml = GetConfDoc()
                                .Xml(true, false)
                                .replace(Enciphered, QStringLiteral("MorCrypt"))
                                .replace(ValueKindMark, QString());
        const QByteArray digest = QCryptographicHash::hash(xml.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(row.FktLogo, row.ParseClassName)
                     .arg(xml.count(QStringLiteral("<CONFIG")) + definitions(ParsePath).size()
                          + definitions(typePath(row.FktLogo)).size())
                     .arg(QString::fromLatin1(digest));
        documents.insert(row.FktLogo, xml);
    }
    const QString path = QStringLiteral(QOR_DECLARATION_DUMP);
    QFile file(path);
    if (qEnvironmentVariableIsSet("QOR_WRITE_DECLARATION_DUMP")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join(u'\n').toUtf8() + '\n');
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString code = lines.at(i).section(u' ', 0, 0);
        ASSERT_EQ(lines.at(i).toStdString(), expected.at(i).toStdString())
            << "the declarations of " << code.toStdString() << " changed; they are now:\n"
            << documents.value(code).toStdString();
    }
}

} // namespace
