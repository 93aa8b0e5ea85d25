// The per-thread tables of XmlDocClass: the texts that documents of the
// thread wrote last, and the schema texts that compiled.
#include "xml/XmlDocClassInternal.h"

namespace qor::xmldocclass {

namespace {

// The thread's kept texts, reached through one plain thread-local pointer
// (no guard to pass on every call); made on first use. Once they are gone
// (at the thread's end) a document that outlives them (a static one,
// destroyed after them) neither keeps nor looks up texts.
struct WrittenTextsRef
{
    WrittenTexts *texts = nullptr;
    bool gone = false;
};
thread_local WrittenTextsRef writtenTextsRef;
struct WrittenTextsOwner
{
    ~WrittenTextsOwner()
    {
        delete writtenTextsRef.texts;
        writtenTextsRef.texts = nullptr;
        writtenTextsRef.gone = true;
    }
};

} // namespace

WrittenTexts *keptTexts()
{
    WrittenTextsRef &ref = writtenTextsRef;
    if (ref.texts || ref.gone)
        return ref.texts;
    static thread_local WrittenTextsOwner owner;
    ref.texts = new WrittenTexts;
    return ref.texts;
}

void forgetWrittenTexts(const XmlDocClass *doc)
{
    if (WrittenTexts *kept = writtenTextsRef.texts) // none made for it
        kept->forget(doc);
}

QHash<QString, CompiledSchemaText> &compiledSchemaTexts()
{
    static thread_local QHash<QString, CompiledSchemaText> texts;
    return texts;
}

} // namespace qor::xmldocclass
