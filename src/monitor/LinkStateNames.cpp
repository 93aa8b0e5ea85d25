// State and event texts.
#include "monitor/LinkStateNames.h"

#include <cmath>
#include <optional>

namespace qor {

namespace {

struct CodeText
{
    qint32 code;
    const char16_t *text;
};

constexpr CodeText LinkStateTexts[] = {
    {0, u"Alive"}, {-1, u"AliveReq"}, {-2, u"Start"},    {-3, u"StartReq"}, {-4, u"End"},
    {-5, u"EndReq"}, {-6, u"ProtFail"}, {-7, u"CommOn"}, {-8, u"CommOff"},
};

constexpr CodeText CommStateTexts[] = {
    {0, u"Sync"}, {-1, u"Asyn"}, {-2, u"Off"}, {-3, u"Disbl"},
};

constexpr CodeText QueryModeTexts[] = {
    {0, u"SetQuery"}, {1, u"AddQuery"}, {2, u"SubQuery"}, {3, u"RefrQuery"},
};

constexpr CodeText CommEventTexts[] = {
    {1001, u"comBreak"},       {1004, u"comFrameErr"},    {1006, u"comOverrunErr"}, {1008, u"comRxOverErr"},
    {1009, u"comRxParityErr"}, {1010, u"comTxFullErr"},   {8021, u"comDCBErr"},     {1, u"comEvSend"},
    {2, u"comEvReceive"},      {3, u"comEvCTS"},          {4, u"comEvDSR"},         {5, u"comEvCD"},
    {6, u"comEvRing"},         {7, u"comEvEOF"},
};

template<size_t N>
QString textOf(const CodeText (&table)[N], std::optional<double> code, const QString &fallback)
{
    if (code && *code == std::floor(*code)) {
        for (const CodeText &row : table)
            if (row.code == *code)
                return QString::fromUtf16(row.text);
    }
    return fallback;
}

const QString UnDef = QStringLiteral("UnDef");

} // namespace

QString LinkStateToStr(const Variant &state)
{
    return textOf(LinkStateTexts, state.numericForm(), UnDef);
}

QString CommStateToStr(const Variant &state)
{
    return textOf(CommStateTexts, state.numericForm(), UnDef);
}

QString QueryModeToStr(qint32 queryType)
{
    return textOf(QueryModeTexts, double(queryType), UnDef);
}

QString CommEventToStr(qint16 eventCode)
{
    return textOf(CommEventTexts, double(eventCode), QString());
}

} // namespace qor
