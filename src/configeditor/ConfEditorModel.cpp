// The configuration editor's rules, without widgets (see the header).
#include "configeditor/ConfEditorModel.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "configeditor/ConfEditorModelInternal.h"
#include "core/CryptMethods.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "definitions/DefinitionLists.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/GuestLanguageCodes.h"
#include "definitions/ParseDefinitions.h"
#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonRtfLog.h"
#include "monitor/QorEMailModule.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace qor {

// Holds the editor's fixed texts, the helpers for names, marks and configuration queries, and the
// start of the model. The helpers work on the one shared configuration document, whose current
// selection they change. Init has to succeed before the tree is used, since the root node does not
// exist until then.
const QString ConfEditorModel::RootKey = QStringLiteral("QOR5_ROOT");
const QString ConfEditorModel::LockedMark = QStringLiteral(" (Node not accessible)");
const QString ConfEditorModel::ApplyToolTipLong = QStringLiteral("LeftClick to apply, RightClick to store values");
const QString ConfEditorModel::ApplyToolTipShort = QStringLiteral("LeftClick to apply");
const QString ConfEditorModel::PickerPrompt = QStringLiteral("Via FktLogo");

namespace confeditormodel {

QString boxTitle(const QString &what)
{
    // A program file "editor.bin" with the text "Save" gives "editor: Save"; without a text the
    // program name stands alone.
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty())
        program = QStringLiteral("Qor5");
    return what.isEmpty() ? program : program + QStringLiteral(": ") + what;
}

bool hasMark(const QString &name)
{
    return name.contains(Renamed) || name.contains(Cloned) || name.contains(Added);
}

QString withoutAll(QString text, const QString &mark)
{
    // The text is taken by value, so the caller's string keeps its marks.
    return text.remove(mark);
}

QString withoutFirst(QString text, const QString &mark)
{
    const qsizetype at = text.indexOf(mark);
    // The test is needed because remove() counts a negative position from the end: -1 would cut
    // into the end of a text without the mark.
    if (at >= 0)
        text.remove(at, mark.size());
    return text;
}

// The names of the elements a query selects, in document order.
QStringList elementNames(const QString &xpath)
{
    XmlDocClass &doc = GetConfDoc();
    QStringList names;
    // A failed query gives an empty list, just as one without a match does. Count and names are
    // read from the selection made here, so no other query on the document may come between.
    if (!doc.SelectItemList(xpath))
        return names;
    const qint32 count = doc.GetItemCount();
    for (qint32 i = 0; i < count; ++i)
        names.append(doc.GetItemName(i));
    return names;
}

bool nodeExists(const QString &xpath)
{
    return GetConfDoc().SelectItemList(xpath) && GetConfDoc().GetItemCount() > 0;
}

ConfValueKind definitionKind(const QString &definitionPath)
{
    // A value other than the two exact words, an empty one included, counts as Plain.
    const QString kind = ReadConf(definitionPath, QStringLiteral("ValueKind"), true);
    if (kind == QStringLiteral("Secret"))
        return ConfValueKind::Secret;
    if (kind == QStringLiteral("Masked"))
        return ConfValueKind::Masked;
    return ConfValueKind::Plain;
}

// A text pattern where "*" stands for any run of characters (slashes
// included) and everything else for itself; the whole text must match.
bool wildMatch(const QString &text, const QString &pattern)
{
    // The parts are escaped before they are joined, so that only the stars become ".*". The
    // pattern "a.b*" splits into "a.b" and an empty part and becomes "a\.b.*", which matches
    // "a.bc" but not "axbc". Without a star the text must equal the pattern.
    QStringList parts = pattern.split(QLatin1Char('*'));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    const QString expression = parts.join(QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(text).hasMatch();
}

} // namespace confeditormodel

using namespace confeditormodel;

// Without a host the model uses its own headless one, so m_host is never null. A host passed in is
// not owned and must outlive the model's use of it.
ConfEditorModel::ConfEditorModel(ConfEditorHost *host, QObject *parent)
    : QObject(parent), m_host(host ? host : &m_ownHost), m_applyToolTip(ApplyToolTipLong)
{
}

ConfEditorModel::~ConfEditorModel() = default;

bool ConfEditorModel::Init()
{
    if (!m_declarer.Init())
        return false;
    m_root = std::make_unique<ConfTreeNode>();
    m_root->key = RootKey;
    m_root->text = QStringLiteral("XML Configuration");
    m_root->image = QStringLiteral("FolderClosed");
    // A node with an empty expanded image counts as locked, so the root needs this one to be
    // accessible.
    m_root->expandedImage = QStringLiteral("FolderOpen");
    m_root->tag = GetRootPath();
    // A plain pointer into the tree that m_root owns; it must be set anew whenever its node is
    // removed.
    m_selected = m_root.get();
    QString error;
    m_declarer.AddConfNode({Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))},
                           QStringLiteral("XML Configuration"), GetRootPath(), ConfFolder, error,
                           QStringLiteral("The XmlConfig setup"), QString(), Variant(), Variant(), true);
    m_caption = FormCaption();
    // Sent last, because listeners read the state again and should find root, selection and
    // caption in place.
    emit changed();
    return true;
}

void ConfEditorModel::report(const QString &text) const
{
    UserPrompt::current().messageBox(text, ExclamationBox, boxTitle(QString()));
}

} // namespace qor
