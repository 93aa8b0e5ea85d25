// qorconf-cli: completes a configuration document with the program's own
// definitions through the configuration-definition library. The document
// comes on standard input; the completed document (with its CONFIG
// definitions) goes to standard output. Every node of every object is
// completed, device objects first, as the program builds them. A node that
// still fails writes the library's last error to standard error and makes
// the exit status 1.
#include "QorConfClass.hpp"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The object nodes directly below the root, by side, in number order.
std::vector<std::string> objectNames(const std::string &xml)
{
    std::set<int> device;
    std::set<int> pms;
    static const QRegularExpression objectName(QStringLiteral("^(QOR|PMS)([1-9][0-9]{0,3})$"));
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 2) {
                const QRegularExpressionMatch match = objectName.match(reader.name().toString());
                if (match.hasMatch())
                    (match.captured(1) == QLatin1String("QOR") ? device : pms).insert(match.captured(2).toInt());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    std::vector<std::string> names;
    for (int n : device)
        names.push_back("QOR" + std::to_string(n));
    for (int n : pms)
        names.push_back("PMS" + std::to_string(n));
    return names;
}

void reportError(const QorConfClass &conf)
{
    const QorConfClass::ErrObject error = conf.LastErr();
    std::cerr << error.Description << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        std::cerr << "usage: qorconf-cli < configuration.xml > completed.xml" << std::endl;
        return 1;
    }
    (void)argv;
    // Read no more than the library takes; a longer input is refused whole.
    std::string input;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (input.size() + got > QC_MAX_CONF_XML_BYTES) {
            std::cerr << "The configuration text is longer than " << QC_MAX_CONF_XML_BYTES << " bytes" << std::endl;
            return 1;
        }
        input.append(buffer, got);
    }

    try {
        QorConfClass conf;
        std::string xml = input;
        bool passed = conf.ConfGblNode(xml, false);
        if (!passed) {
            reportError(conf);
            std::cout << xml;
            return 1;
        }
        for (const std::string &name : objectNames(xml)) {
            using Member = bool (QorConfClass::*)(std::string &, const std::string &, bool);
            for (Member member : {&QorConfClass::ConfObjNode, &QorConfClass::ConfMonNode, &QorConfClass::ConfParseNode,
                                  &QorConfClass::ConfProtNode, &QorConfClass::ConfCommNode}) {
                if (!(conf.*member)(xml, name, false)) {
                    passed = false;
                    reportError(conf);
                }
            }
        }
        std::cout << xml;
        return passed ? 0 : 1;
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
