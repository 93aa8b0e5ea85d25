// The headless user input of the simulation entries.
#include "layers/SimUserInput.h"

#include "actions/XmlLogicModule.h"
#include "core/ValueTests.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

// Not owned here: the installer must keep its object alive until another pointer is installed.
SimUserInput *g_installed = nullptr;

} // namespace

QString SimUserInput::EditRecord(const QString &text)
{
    return text;
}

bool SimUserInput::ShowSwipe(const QString &)
{
    return false;
}

QString SimUserInput::SwipeTrack() const
{
    return QString();
}

void SimUserInput::ClearSwipeTrack() {}

void SimUserInput::SetSwipeProgress(int) {}

void SimUserInput::HideSwipe() {}

QString SimUserInput::EditSampleRecord(XmlDocClass &doc, qint16 recNum,
                                       const std::function<QString(XmlDocClass &)> &toText)
{
    return EditSampleRecord(doc, doc, recNum, toText);
}

QString SimUserInput::EditSampleRecord(const XmlDocClass &schemas, XmlDocClass &doc, qint16 recNum,
                                       const std::function<QString(XmlDocClass &)> &toText)
{
    // recNum counts from 1, so 1 gives index 0, while 0 gives -1 and is refused by the range test
    // below.
    const qint32 index = recNum - 1;
    if (index < 0 || index >= schemas.SchemaItemNum())
        return QString();
    Variant requestType;
    if (!CreateActionXml(schemas.GetSchemaName(index), doc, true, requestType))
        return QString();
    // Going through current() lets an installed input's override run although this method is
    // static; without a toText function the document's own XML is offered.
    const QString text = current().EditRecord(toText ? toText(doc) : doc.Xml(true, true));
    // A text without a value ends as the same null string as the refusals above, so callers need a
    // single test.
    return HasValue(Variant(text)) ? text : QString();
}

SimUserInput &SimUserInput::current()
{
    static SimUserInput headless;
    return g_installed ? *g_installed : headless;
}

// The result is null when the headless input was in force; handing it back to install restores
// that state.
SimUserInput *SimUserInput::install(SimUserInput *input)
{
    SimUserInput *previous = g_installed;
    g_installed = input;
    return previous;
}

} // namespace qor
