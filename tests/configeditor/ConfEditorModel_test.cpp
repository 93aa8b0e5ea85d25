// The configuration editor's rules without its window: the tree and its
// locked nodes, the guard on unapplied edits, editing in place, the change
// marks, storing (secrets enciphered, a failed store leaving nothing half
// done), Undo, Save and the node commands.
#include "EditorTestKit.h"

#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/VirtualEventLoop.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace qor;
using namespace qortest;

namespace {

// The path many of these tests work on. At the start this node holds KOV_Rooms with 10 and
// KOV_Mode with A, in that order, and many expectations on values and row order rest on that.
const QString Kov = QStringLiteral("./QOR5/QOR1/PARSE/KOV");
const QString Dbs = QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect1");

// Each test drives one model against the global configuration document. Edits live in the model's
// rows until StoreItemValues carries them into the document, so the tests compare both sides:
// rows() for what is pending and attr() for what is stored.
class ConfEditorModelTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The model is constructed with the fixture, before SetUp runs, so it gets its Init only
        // here, after the base class has done its part. A failed assertion in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(model.Init());
    }
    // Lists one level only. A node's children come with its opening and go when its branch closes,
    // so callers click the node first.
    QStringList childKeys(const ConfTreeNode *node)
    {
        QStringList keys;
        for (const auto &c : node->children)
            keys << c->key;
        return keys;
    }
    // Gives the keys in the order shown, so the callers check sorting and storing order as well.
    // Rows pending as added or cloned carry a mark in the key, such as RoomNum(Added), until they
    // are stored.
    QStringList rowKeys()
    {
        QStringList keys;
        for (const ConfItemRow &r : model.rows())
            keys << r.key;
        return keys;
    }
    // Opens a node and changes one value in place, as Enter would.
    void editValue(const QString &path, const QString &key, const QString &value)
    {
        // The third argument is an error number, 0 for none. The fourth makes the call wait for
        // the user's change, so with false it returns at once.
        model.OpenConfNode(path, true, 0, false);
        // A failed assertion leaves this helper only; the calling test goes on with the value
        // unchanged.
        ASSERT_TRUE(model.EditItem(model.rowIndex(key)));
        model.setEditorText(value);
        model.CommitValue();
    }
    ConfEditorModel model{&editorHost};
};

// Expects a node to be listed even when it is locked: Odd stands among the children of QOR1, but a
// click on it yields no rows and a note in the caption.
TEST_F(ConfEditorModelTest, TreeShowsDeclaredNodesAndLocksTheOthers)
{
    ASSERT_TRUE(model.NodeClick(model.root()));
    EXPECT_EQ(childKeys(model.root()), QStringList({"GENERAL", "QOR1", "PMS1"}));
    ConfTreeNode *qor1 = model.findNode(QStringLiteral("QOR1"));
    ASSERT_TRUE(qor1);
    EXPECT_EQ(qor1->text, QStringLiteral("Device 1"));
    EXPECT_EQ(qor1->tag, QStringLiteral("./QOR5/QOR1"));
    model.NodeClick(qor1);
    EXPECT_EQ(childKeys(qor1), QStringList({"PARSE", "MON", "Odd"}));
    EXPECT_EQ(rowKeys(), QStringList({"ObjCaption"}));

    ConfTreeNode *odd = model.findNode(QStringLiteral("Odd"));
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->locked());
    EXPECT_EQ(odd->image, QStringLiteral("FolderLocked"));
    model.NodeClick(odd);
    EXPECT_TRUE(model.rows().empty());
    // The first check ties the note to whatever FormCaption returns; the next one pins the literal
    // end of the text, so a changed base caption is noticed too.
    EXPECT_EQ(model.caption(), model.FormCaption() + QStringLiteral(" (Node not accessible)"));
    EXPECT_TRUE(model.caption().endsWith(QStringLiteral("Setup (Node not accessible)")));
}

TEST_F(ConfEditorModelTest, ClickOnAnOpenNodeClosesItAndOtherBranchesClose)
{
    model.OpenConfNode(Kov, true, 0, false);
    EXPECT_EQ(model.selectedNode()->key, QStringLiteral("KOV"));
    EXPECT_EQ(rowKeys(), QStringList({"KOV_Rooms", "KOV_Mode"}));
    // This pointer is used through three clicks: the first opens the node, the second closes it
    // and empties the list, the third opens it again. The node object therefore has to survive the
    // closing of its own branch.
    ConfTreeNode *general = model.findNode(QStringLiteral("GENERAL"));
    model.NodeClick(general);
    // The device branch is closed and its nodes are gone.
    EXPECT_EQ(model.findNode(QStringLiteral("PARSE")), nullptr);
    EXPECT_TRUE(model.findNode(QStringLiteral("GlobalDbsConnect1")));
    model.NodeClick(general);
    EXPECT_TRUE(model.rows().empty());
    EXPECT_FALSE(general->expanded);
    model.NodeClick(general);
    EXPECT_EQ(rowKeys(), QStringList({"ConfAllowed"}));
}

TEST_F(ConfEditorModelTest, AClickAsksBeforeUnappliedEditsAreDropped)
{
    editValue(Kov, QStringLiteral("KOV_Rooms"), QStringLiteral("20"));
    // Without a key the question covers the list as a whole; with a key, as in the auth key test,
    // it covers one row.
    EXPECT_TRUE(model.ItemHasChanged(QString()));
    ConfTreeNode *mon = model.findNode(QStringLiteral("MON"));
    ASSERT_TRUE(mon);
    prompt.answers = {UserPrompt::Cancel};
    EXPECT_FALSE(model.NodeClick(mon));
    EXPECT_EQ(prompt.shown.size(), 1);
    // A refused click must leave everything in place: the selection stays on KOV and the row still
    // holds the pending 20, although the document has 10.
    EXPECT_EQ(model.selectedNode()->key, QStringLiteral("KOV"));
    EXPECT_EQ(model.rows()[size_t(model.rowIndex(QStringLiteral("KOV_Rooms")))].text, QStringLiteral("20"));
    // Headless, where no box can be answered, the edits are kept too.
    UserPrompt::install(nullptr);
    EXPECT_FALSE(model.NodeClick(mon));
    // The prompt has to be back before the next click, because with none installed the click is
    // refused and the prepared answer would not be used.
    UserPrompt::install(&prompt);
    prompt.answers = {UserPrompt::Ok};
    EXPECT_TRUE(model.NodeClick(mon));
    EXPECT_EQ(model.selectedNode()->key, QStringLiteral("MON"));
    // Nothing to lose: no question.
    prompt.shown.clear();
    model.NodeClick(model.findNode(QStringLiteral("PARSE")));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_F(ConfEditorModelTest, EditingInPlaceMarksTheRowAndSetsTheButtons)
{
    model.OpenConfNode(Kov, true, 0, false);
    const int rooms = model.rowIndex(QStringLiteral("KOV_Rooms"));
    ASSERT_TRUE(model.EditItem(rooms));
    // The editor offers a list of values beside the free text. A secret gets no such list, as the
    // masking test shows.
    EXPECT_EQ(model.editorValues(), QStringList({"10", "20"}));
    // While a value is being edited, neither Apply nor Save is on offer. They come back with the
    // commit, depending on whether the value then differs from the stored one.
    EXPECT_FALSE(model.applyEnabled());
    EXPECT_FALSE(model.saveEnabled());
    model.setEditorText(QStringLiteral("10"));
    model.CommitValue();
    // Committing 10 over a stored 10 is no change: no mark on the row, Save allowed and nothing to
    // undo.
    EXPECT_FALSE(model.rows()[size_t(rooms)].ghosted);
    EXPECT_TRUE(model.saveEnabled());
    EXPECT_FALSE(model.undoEnabled());

    model.EditItem(rooms);
    model.setEditorText(QStringLiteral("20"));
    model.CommitValue();
    // With 20 over the stored 10 the row is marked as changed. Apply and Undo come on, and Save
    // stays off until the change is either stored or discarded.
    EXPECT_TRUE(model.rows()[size_t(rooms)].ghosted);
    EXPECT_TRUE(model.applyEnabled());
    EXPECT_FALSE(model.saveEnabled());
    EXPECT_TRUE(model.undoEnabled());
    // The document is not touched before Apply.
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Rooms")), QStringLiteral("10"));

    // Escape keeps the value.
    model.EditItem(rooms);
    model.setEditorText(QStringLiteral("99"));
    model.CancelValue();
    // Escape goes back to the last committed text, the pending 20, and not to the 10 in the
    // document.
    EXPECT_EQ(model.rows()[size_t(rooms)].text, QStringLiteral("20"));
}

TEST_F(ConfEditorModelTest, ReadOnlyListOpensOnlyTheConfAllowedRow)
{
    // The flag is written before the node is opened, and the list that is then read shows itself
    // as not changeable in the column header.
    WriteConf(GetGeneralPath(), QStringLiteral("ConfAllowed"), false, QStringLiteral("N"));
    model.OpenConfNode(Kov, true, 0, false);
    EXPECT_EQ(model.valueHeader(), QStringLiteral("Value (not changable)"));
    EXPECT_FALSE(model.EditItem(0));
    model.OpenConfNode(GetGeneralPath(), true, 0, false);
    // This row stays editable even with N in it; otherwise the editor could not be used to allow
    // changes again.
    EXPECT_TRUE(model.EditItem(model.rowIndex(QStringLiteral("ConfAllowed"))));
}

TEST_F(ConfEditorModelTest, ApplyStoresUndoDiscardsAndSaveWritesNoDefinitions)
{
    editValue(Kov, QStringLiteral("KOV_Mode"), QStringLiteral("B"));
    // Undo brings the row back to the A still in the document. Nothing had been stored, so the
    // document needs no repair.
    model.Undo();
    EXPECT_EQ(model.rows()[size_t(model.rowIndex(QStringLiteral("KOV_Mode")))].text, QStringLiteral("A"));
    EXPECT_FALSE(model.ItemHasChanged(QString()));
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Mode")), QStringLiteral("A"));

    editValue(Kov, QStringLiteral("KOV_Mode"), QStringLiteral("B"));
    ASSERT_TRUE(model.StoreItemValues(1));
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Mode")), QStringLiteral("B"));
    EXPECT_TRUE(GetConfChanged());
    // A standard-sheet change restarts nothing and re-reads the node.
    EXPECT_EQ(editorHost.request, 0);
    EXPECT_FALSE(model.ItemHasChanged(QString()));
    // The long tip belongs to the state without a pending main-sheet change. The next test expects
    // the short one once FktLogo is edited, when the right click on Apply does nothing.
    EXPECT_EQ(model.applyToolTip(), ConfEditorModel::ApplyToolTipLong);

    const QString saved = dir.filePath(QStringLiteral("Saved.Xml"));
    // Supplies the answer to the file question in advance, so Save runs through without a dialog.
    host.setSaveFileAnswer(saved);
    ASSERT_TRUE(model.Save());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("KOV_Mode=\"B\""));
    // Definitions sit in the document as CONFIG elements below the nodes they describe. They serve
    // the editor only and must not reach the saved file.
    EXPECT_FALSE(text.contains("CONFIG"));
    // Saving clears the changed flag that the store had set a few lines above.
    EXPECT_FALSE(GetConfChanged());
    // Nothing but the saved file was left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Saved.Xml"}));
}

// FktLogo names the driver type, so changing it makes the old driver node useless. The test
// follows the change from the row through the store to the restart request and the working copy on
// disk.
TEST_F(ConfEditorModelTest, AMainSheetChangeRestartsWithFreshDefinitionsInAnOwnerOnlyWorkingCopy)
{
    model.OpenConfNode(QStringLiteral("./QOR5/QOR1/PARSE"), true, 0, false);
    ASSERT_TRUE(model.EditItem(model.rowIndex(QStringLiteral("FktLogo"))));
    model.setEditorText(QStringLiteral("CSB"));
    model.CommitValue();
    EXPECT_EQ(model.applyToolTip(), ConfEditorModel::ApplyToolTipShort);
    model.ApplyRightClick(); // not allowed after a main-sheet change
    EXPECT_EQ(attr(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("FktLogo")), QStringLiteral("KOV"));
    ASSERT_TRUE(model.StoreItemValues(1));
    // The store itself has set the request on the host; after the standard-sheet change in the
    // test before, it was still 0.
    EXPECT_EQ(editorHost.request, 29);
    // Only the new type is left of the driver node; the definitions go.
    EXPECT_EQ(attr(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("FktLogo")), QStringLiteral("CSB"));
    // SelectItemList tests false when nothing matches. The KOV node must be gone along with its
    // old type, and no CONFIG element may be left at any depth.
    EXPECT_FALSE(GetConfDoc().SelectItemList(Kov));
    EXPECT_FALSE(GetConfDoc().SelectItemList(QStringLiteral(".//CONFIG")));
    const QFileInfo tmp(GetTmpConfFile());
    ASSERT_TRUE(tmp.exists());
    // Keeps just the read and write bits of group and others and expects none of them set. The
    // owner's bits are left out of the comparison.
    EXPECT_EQ(tmp.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                   | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The test removes the working copy itself. The test of a failed store takes the absence of
    // this file as a sign that nothing was written.
    QFile::remove(GetTmpConfFile());
}

// Walks a password through its stations: editor, row, document and the row read again. The plain
// text may appear in the first one only, while it is typed.
TEST_F(ConfEditorModelTest, SecretsAreShownMaskedAndStoredEnciphered)
{
    model.OpenConfNode(Dbs, true, 0, false);
    const int pwd = model.rowIndex(QStringLiteral("Pwd"));
    ASSERT_GE(pwd, 0);
    EXPECT_EQ(model.rows()[size_t(pwd)].kind, ConfValueKind::Secret);
    ASSERT_TRUE(model.EditItem(pwd));
    // A secret opens with an empty editor instead of the mask, so an empty text on commit means
    // that nothing was typed and the old value stays.
    EXPECT_TRUE(model.editorText().isEmpty());
    EXPECT_TRUE(model.editorValues().isEmpty());
    model.setEditorText(QStringLiteral("hunter2"));
    model.CommitValue();
    EXPECT_EQ(ConfEditorModel::shownValue(model.rows()[size_t(pwd)]), ConfDeclarer::MaskedValue());
    ASSERT_TRUE(model.StoreItemValues(2));
    const QString stored = attr(Dbs, QStringLiteral("Pwd"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("MorCryptPB|"))) << stored.toStdString();
    // The test checks the prefix and then deciphers the stored text, so it does not depend on the
    // exact cipher text.
    EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), QStringLiteral("hunter2"));
    // The store reads the node anew, so the row is looked up again instead of reusing the earlier
    // index.
    EXPECT_EQ(ConfEditorModel::shownValue(model.rows()[size_t(model.rowIndex(QStringLiteral("Pwd")))]),
              ConfDeclarer::MaskedValue());
    // Leaving the secret's editor empty keeps it.
    model.EditItem(model.rowIndex(QStringLiteral("Pwd")));
    model.CommitValue();
    EXPECT_FALSE(model.ItemHasChanged(QString()));
}

// A masked value differs from a secret in what an empty editor means. The mask text stands for
// untouched, so an emptied field is a real change and clears the key.
TEST_F(ConfEditorModelTest, AnEmptiedAuthKeyIsStoredEmptyAndAnUntouchedOneIsKept)
{
    const QString stored = EncryptText(QStringLiteral("old-key"), GetDefCryptParam(), CryptForm_Base64);
    // The value and its definition both have to exist before OpenConfNode, which builds the rows
    // from them.
    WriteConf(Kov, QStringLiteral("QorAuthKey"), true, stored);
    QString e;
    ConfDeclarer(DeclarePolicy::Editor)
        .AddConfNode({Variant(stored)}, QStringLiteral("QorAuthKey"), Kov, ConfSheetSpec, e,
                     QStringLiteral("Empty it to have a new key built"), stored, Variant(), Variant(), false,
                     ConfValueKind::Masked);
    model.OpenConfNode(Kov, true, 0, false);
    const int key = model.rowIndex(QStringLiteral("QorAuthKey"));
    ASSERT_GE(key, 0);
    // Opening and leaving the field as it is keeps the key.
    ASSERT_TRUE(model.EditItem(key));
    // The editor opens with the mask text and not with the key or its cipher text. Committing
    // exactly this text counts as no change.
    EXPECT_EQ(model.editorText(), ConfDeclarer::MaskedValue());
    model.CommitValue();
    EXPECT_FALSE(model.ItemHasChanged(QString()));
    // Emptying it stores it empty, not enciphered and not kept.
    ASSERT_TRUE(model.EditItem(key));
    model.setEditorText(QString());
    model.CommitValue();
    EXPECT_TRUE(model.ItemHasChanged(QStringLiteral("QorAuthKey")));
    ASSERT_TRUE(model.StoreItemValues(2));
    EXPECT_TRUE(attr(Kov, QStringLiteral("QorAuthKey")).isEmpty());
    // A new key typed in is stored enciphered.
    ASSERT_TRUE(model.EditItem(model.rowIndex(QStringLiteral("QorAuthKey"))));
    // After the key was stored empty there is nothing to mask, so the editor opens empty.
    EXPECT_TRUE(model.editorText().isEmpty());
    model.setEditorText(QStringLiteral("new-key"));
    model.CommitValue();
    ASSERT_TRUE(model.StoreItemValues(2));
    EXPECT_EQ(DecryptText(attr(Kov, QStringLiteral("QorAuthKey")), GetDefCryptParam()), QStringLiteral("new-key"));
}

// An item is protected either by its declared kind or by the place and key it has. HostPwd is
// protected below WCF but not below TCP_C, so the key alone does not decide, and
// GlobalDbsConnect12 shows that numbers of two digits match as well.
TEST_F(ConfEditorModelTest, ProtectedItemsByDeclarationAndByPlace)
{
    struct Case { const char *tag; const char *key; ConfValueKind kind; bool expected; };
    const Case cases[] = {
        {"./QOR5/QOR1/PARSE/KOV", "KOV_Secret", ConfValueKind::Secret, true},
        {"./QOR5/QOR1/PARSE/KOV", "KOV_Rooms", ConfValueKind::Plain, false},
        {"./QOR5/GENERAL/GlobalDbsConnect12", "Pwd", ConfValueKind::Plain, true},
        {"./QOR5/GENERAL/ErrorEMail", "PassWord", ConfValueKind::Plain, true},
        {"./QOR5/QOR2/COMM/WCF", "HostPwd", ConfValueKind::Plain, true},
        {"./QOR5/QOR2/COMM/TCP_C", "HostPwd", ConfValueKind::Plain, false},
        {"./QOR5/QOR2/PARSE/ZVT", "QorAuthKey", ConfValueKind::Plain, true},
    };
    for (const Case &c : cases) {
        // The check needs only tag, key and kind, so the row is filled by hand and no node has to
        // be opened.
        ConfItemRow row;
        row.tag = QString::fromLatin1(c.tag);
        row.key = QString::fromLatin1(c.key);
        row.kind = c.kind;
        EXPECT_EQ(ConfEditorModel::IsProtectedItem(row), c.expected) << c.tag << " " << c.key;
    }
}

// The store must be all or nothing. KOV_Rooms comes first and could be written, KOV_Mode then
// fails, and the value already written has to go back from 20 to 10.
TEST_F(ConfEditorModelTest, AStoreThatFailsHalfWayLeavesTheDocumentAsItWas)
{
    model.OpenConfNode(Kov, true, 0, false);
    model.EditItem(model.rowIndex(QStringLiteral("KOV_Rooms")));
    model.setEditorText(QStringLiteral("20"));
    model.CommitValue();
    model.EditItem(model.rowIndex(QStringLiteral("KOV_Mode")));
    model.setEditorText(QStringLiteral("B"));
    model.CommitValue();
    // The second row's attribute vanishes behind the editor's back.
    DeleteConf(Kov, QStringLiteral("KOV_Mode"));
    // Clears the flag after the test's own changes, so that a flag found set at the end could only
    // come from the failed store.
    SetConfChanged(false);
    // The snapshot is taken after the attribute was deleted, so the expected state is the one the
    // store found, without KOV_Mode.
    const QString before = GetConfDoc().Xml(false, false);
    prompt.shown.clear();
    EXPECT_FALSE(model.StoreItemValues(1));
    EXPECT_EQ(GetConfDoc().Xml(false, false), before);
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Rooms")), QStringLiteral("10"));
    EXPECT_FALSE(GetConfChanged());
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith(QStringLiteral("Nothing was stored: ")));
    EXPECT_FALSE(QFileInfo::exists(GetTmpConfFile()));
}

TEST_F(ConfEditorModelTest, RenameCloneAndDeleteMarksReachTheDocumentWhenStored)
{
    model.OpenConfNode(Kov, true, 0, false);
    // The second argument chooses between renaming with false and cloning with true. Either way
    // the new name is typed into the same editor and taken over by ApplyItemName.
    model.EditItemName(model.rowIndex(QStringLiteral("KOV_Mode")), false);
    EXPECT_EQ(model.nameEditorText(), QStringLiteral("KOV_Mode"));
    model.setNameEditorText(QStringLiteral("KOV_Rooms"));
    // KOV_Rooms is already a key of this node, so the name is refused. The editor stays usable,
    // and the next name is accepted without starting again.
    EXPECT_FALSE(model.ApplyItemName());
    EXPECT_EQ(prompt.shown.last(), QStringLiteral("Key is not explicit"));
    model.setNameEditorText(QStringLiteral("KOV_Style"));
    ASSERT_TRUE(model.ApplyItemName());
    // The row keeps its place and only its name shows the pending change. The document has
    // KOV_Mode until the store.
    EXPECT_EQ(model.rows()[1].name, QStringLiteral("KOV_Style(Renamed)"));

    model.EditItemName(model.rowIndex(QStringLiteral("KOV_Rooms")), true);
    model.setNameEditorText(QStringLiteral("KOV_Beds"));
    ASSERT_TRUE(model.ApplyItemName());
    // The clone is appended as the last row and takes its value, 10, from the row it was made of.
    EXPECT_EQ(model.rows().back().name, QStringLiteral("KOV_Beds(Cloned)"));
    ASSERT_TRUE(model.StoreItemValues(2));
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Style")), QStringLiteral("A"));
    EXPECT_FALSE(ConfExist(Kov, QStringLiteral("KOV_Mode")));
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Beds")), QStringLiteral("10"));
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Rooms")), QStringLiteral("10"));
    // The clone gets a definition of its own, with the new key in the tooltip. Without a
    // definition it would not be a declared item when the list is read again.
    EXPECT_EQ(attr(Kov + QStringLiteral("/CONFIG/KOV_Beds"), QStringLiteral("ToolTip")),
              QStringLiteral("The KOV_Beds count"));
    // The list is read anew: clones were stored before renames.
    EXPECT_EQ(rowKeys(), QStringList({"KOV_Rooms", "KOV_Beds", "KOV_Style"}));

    // Deleting only marks the row; the attribute leaves the document with the store that follows.
    model.DeleteItem(model.rowIndex(QStringLiteral("KOV_Beds")));
    ASSERT_TRUE(model.StoreItemValues(2));
    EXPECT_FALSE(ConfExist(Kov, QStringLiteral("KOV_Beds")));
    EXPECT_EQ(rowKeys(), QStringList({"KOV_Rooms", "KOV_Style"}));
}

// The number passed to OpenConfNode decides the caption. It is not always shown as given: 91 comes
// out as 187.
TEST_F(ConfEditorModelTest, AnErrorOpeningNamesTheErrorInTheCaption)
{
    model.OpenConfNode(QStringLiteral("./QOR5/QOR1/PARSE"), true, Config_ElementNotFound, false);
    EXPECT_TRUE(model.openedOnError());
    EXPECT_EQ(model.caption(), GetErrName(Config_ElementNotFound)
                                   + QStringLiteral("(83) Error occured, verify incorrect settings in \"Driver\""));
    model.OpenConfNode(QStringLiteral("./QOR5/QOR1/PARSE"), true, 91, false);
    EXPECT_TRUE(model.caption().contains(QStringLiteral("(187)")));
    // A path that is not in the document raises an error instead of leaving the editor on the node
    // shown before.
    EXPECT_THROW(model.OpenConfNode(QStringLiteral("./QOR5/QOR9/PARSE"), true, 0, false), RaisedError);
}

// The next number is one past the last numbered object in document order, the free number one past
// the largest. For QOR1, QOR5, QOR2 these are 3 and 6. Without a numbered object both are -1.
TEST_F(ConfEditorModelTest, NextNodeNumberFollowsTheLastObjectAndTheFreeNumberThePastLargest)
{
    struct Case
    {
        const char *objects;
        qint32 next;
        qint32 free;
    };
    // Names without a number, such as QORX or QOR, are passed over even in last place, and the
    // prefix is matched with its case: with QOR7, QORX, qor9 both results are 8.
    const Case cases[] = {{"<QOR1/><QOR3/><QOR2/>", 3, 4}, {"<QOR1/><QOR2/><QOR5/>", 6, 6},
                          {"<QOR1/><QOR5/><QOR2/>", 3, 6}, {"<PMS1/>", -1, -1},
                          {"<QORX/><QOR/><QOR7/>", 8, 8},  {"<QOR7/><QORX/><qor9/>", 8, 8}};
    for (const Case &c : cases) {
        GetConfDoc().LoadXml(QStringLiteral("<QOR5>") + QString::fromLatin1(c.objects) + QStringLiteral("</QOR5>"));
        EXPECT_EQ(ConfEditorModel::GetNextNodeNum(QStringLiteral("./QOR5/*"), QStringLiteral("QOR")), c.next)
            << c.objects;
        EXPECT_EQ(ConfEditorModel::GetFreeNodeNum(QStringLiteral("./QOR5/*"), QStringLiteral("QOR")), c.free)
            << c.objects;
    }
    EXPECT_EQ(ConfEditorModel::GetObjNameOfPath(QStringLiteral("./QOR5/QOR12/PARSE/KOV")), QStringLiteral("QOR12"));
    EXPECT_EQ(ConfEditorModel::GetObjNameOfPath(QStringLiteral("./QOR5/GENERAL")), QStringLiteral("GENERAL"));
    // The object is the element directly below the root, so the root path alone has no object
    // name.
    EXPECT_EQ(ConfEditorModel::GetObjNameOfPath(QStringLiteral("./QOR5")), QString());
}

// A node's number is read from the configuration file; one past the top of
// 32 bits is the overflow error, never a wrapped, negative number.
TEST_F(ConfEditorModelTest, NodeNumberAtTheTopOf32BitsIsTheOverflowError)
{
    struct Case
    {
        const char *objects;
        qint32 next; // 0: the overflow error
        qint32 free;
    };
    // 2147483646 still has a successor that fits, 2147483647; that one has none. With QOR1 in last
    // place the next number is simply 2, while the free number still goes by the largest and
    // overflows.
    const Case cases[] = {{"<QOR2147483646/>", 2147483647, 2147483647},
                          {"<QOR2147483647/>", 0, 0},
                          {"<QOR2147483647/><QOR1/>", 2, 0}};
    for (const Case &c : cases) {
        // The checks inside the lambda carry no text of their own, so the trace names the objects
        // of the failing case.
        SCOPED_TRACE(c.objects);
        GetConfDoc().LoadXml(QStringLiteral("<QOR5>") + QString::fromLatin1(c.objects) + QStringLiteral("</QOR5>"));
        // The call is passed as a function so that it runs inside the try block. As a plain
        // argument it would throw before the lambda was entered.
        const auto expect = [](qint32 wanted, const std::function<qint32()> &get) {
            if (wanted != 0) {
                EXPECT_EQ(get(), wanted);
                return;
            }
            try {
                get();
                // Reached only when the call returned a number instead of raising the error.
                ADD_FAILURE() << "no overflow error";
            } catch (const RaisedError &e) {
                EXPECT_EQ(e.number(), System_Overflow);
            }
        };
        expect(c.next, [] { return ConfEditorModel::GetNextNodeNum(QStringLiteral("./QOR5/*"), QStringLiteral("QOR")); });
        expect(c.free, [] { return ConfEditorModel::GetFreeNodeNum(QStringLiteral("./QOR5/*"), QStringLiteral("QOR")); });
    }
}

// The insert proposal steps past the names taken; past the top of 32 bits it
// is the overflow error.
TEST_F(ConfEditorModelTest, InsertProposalPastTheTopOf32BitsIsTheOverflowError)
{
    // The last object is 2147483646, so the first candidate is 2147483647. That name is taken, and
    // stepping on would leave the 32-bit range.
    load(QStringLiteral("<QOR5><GENERAL ConfAllowed=\"Y\"/><QOR1/><QOR2147483647/><QOR2147483646/></QOR5>"));
    ConfEditorModel fresh(&editorHost);
    ASSERT_TRUE(fresh.Init());
    fresh.OpenConfNode(GetRootPath(), true, 0, false);
    try {
        // InsertNode runs while the failure text is being built. If it throws, as expected, no
        // failure is recorded and control goes to the catch block; if it returns, the text shows
        // the name it proposed.
        ADD_FAILURE() << "no overflow error: " << fresh.InsertNode().toStdString();
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), System_Overflow);
    }
    QFile::remove(GetTmpConfFile());
}

TEST_F(ConfEditorModelTest, InsertProposesOnePastTheLastObjectAndCloneANameNoObjectHas)
{
    load(QStringLiteral("<QOR5><GENERAL ConfAllowed=\"Y\"/><QOR1/><QOR5/><QOR2/><PMS1/></QOR5>"));
    model.OpenConfNode(GetRootPath(), true, 0, false);
    // The last object is QOR2, so QOR3 is proposed although QOR5 exists. The clone below goes past
    // the largest number instead and becomes QOR6.
    EXPECT_EQ(model.InsertNode(), QStringLiteral("QOR3"));
    model.NodeClick(model.root());
    model.OpenConfNode(QStringLiteral("./QOR5/QOR1"), true, 0, false);
    ASSERT_TRUE(model.CloneNode());
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/QOR6")));
    QFile::remove(GetTmpConfFile());
}

TEST_F(ConfEditorModelTest, InsertNeverProposesANameAnObjectHas)
{
    // The search starts one past the last numbered object and moves up over names in use. With 1,
    // 3, 4, 9, 2 it starts at 3, finds 3 and 4 taken and gives QOR5. QOR01 counts as number 1, so
    // the last case starts at 2 and gives QOR3.
    struct Case
    {
        const char *objects;
        const char *proposal;
    };
    // One past the last object while that name is free, else the next
    // number no object has.
    const Case cases[] = {{"<QOR1/><QOR3/><QOR2/>", "QOR4"},
                          {"<QOR1/><QOR3/><QOR4/><QOR9/><QOR2/>", "QOR5"},
                          {"<QOR1/><QOR5/><QOR2/>", "QOR3"},
                          {"<QOR2/><PMS1/>", "QOR3"},
                          {"<QOR1/><PMS1/>", "QOR2"},
                          {"<QOR1/><QOR2/><QOR9/><QORX/><QOR01/>", "QOR3"}};
    for (const Case &c : cases) {
        load(QStringLiteral("<QOR5><GENERAL ConfAllowed=\"Y\"/>") + QString::fromLatin1(c.objects)
             + QStringLiteral("</QOR5>"));
        // Each case gets a model of its own, set up after the load, so no tree or unfinished
        // insert from the case before plays a part.
        ConfEditorModel fresh(&editorHost);
        ASSERT_TRUE(fresh.Init());
        fresh.OpenConfNode(GetRootPath(), true, 0, false);
        EXPECT_EQ(fresh.InsertNode(), QString::fromLatin1(c.proposal)) << c.objects;
    }
    QFile::remove(GetTmpConfFile());
}

TEST_F(ConfEditorModelTest, NodeCommandsInsertCloneAndDelete)
{
    model.NodeClick(model.root());
    const auto rootMenu = model.NodeMenuState(model.root());
    EXPECT_TRUE(rootMenu.insertNode);
    // The root takes new nodes but cannot be deleted. Below a device the declared PARSE is
    // protected from deletion, while the locked Odd may be removed.
    EXPECT_FALSE(rootMenu.deleteNode);
    model.NodeClick(model.findNode(QStringLiteral("QOR1")));
    EXPECT_FALSE(model.NodeMenuState(model.findNode(QStringLiteral("PARSE"))).deleteNode);
    EXPECT_TRUE(model.NodeMenuState(model.findNode(QStringLiteral("Odd"))).deleteNode);

    model.OpenConfNode(GetRootPath(), true, 0, false);
    // Inserting takes two steps: InsertNode puts a provisional node into the tree and proposes its
    // name, FinishInsert checks the name and writes the node to the document.
    EXPECT_EQ(model.InsertNode(), QStringLiteral("QOR2"));
    ASSERT_TRUE(model.FinishInsert(QStringLiteral("QOR2")));
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/QOR2")));
    EXPECT_EQ(editorHost.request, 29);
    // A name that is taken is refused and the new node leaves the tree.
    model.OpenConfNode(GetRootPath(), true, 0, false);
    model.InsertNode();
    EXPECT_FALSE(model.FinishInsert(QStringLiteral("PMS1")));
    // After the refusal the selection must be back on the root, as the provisional node it stood
    // on no longer exists.
    EXPECT_EQ(model.selectedNode(), model.root());

    model.OpenConfNode(QStringLiteral("./QOR5/QOR1"), true, 0, false);
    // Reset so that the request found afterwards is known to come from the clone and not from the
    // insert before.
    editorHost.request = 0;
    ASSERT_TRUE(model.CloneNode());
    EXPECT_EQ(editorHost.request, 29);
    // The document now has QOR1 and QOR2, so the clone becomes QOR3. It takes over the whole
    // subtree, down to the values of the driver node.
    EXPECT_EQ(attr(QStringLiteral("./QOR5/QOR3/PARSE/KOV"), QStringLiteral("KOV_Rooms")), QStringLiteral("10"));
    EXPECT_FALSE(GetConfDoc().SelectItemList(QStringLiteral(".//CONFIG")));

    // Cloning has removed the definitions from the document. They are declared anew so that PMS1
    // can be opened as a known node.
    declareAll();
    model.OpenConfNode(QStringLiteral("./QOR5/PMS1"), true, 0, false);
    prompt.answers = {UserPrompt::Cancel};
    EXPECT_FALSE(model.DeleteNode());
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/PMS1")));
    prompt.answers = {UserPrompt::Ok};
    ASSERT_TRUE(model.DeleteNode());
    // Deletion takes another way than insert and clone: it counts one termination on the host and
    // sets a different request.
    EXPECT_EQ(editorHost.terminations, 1);
    EXPECT_EQ(editorHost.request, 4);
    EXPECT_FALSE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/PMS1")));
    QFile::remove(GetTmpConfFile());
}

TEST_F(ConfEditorModelTest, RefreshReReadsOnlyTheNodeOnShow)
{
    model.OpenConfNode(Kov, true, 0, false);
    WriteConf(Kov, QStringLiteral("KOV_Rooms"), false, QStringLiteral("30"));
    // A refresh for a path other than the selected node changes nothing on show, so the row keeps
    // 10 although the document already has 30.
    model.RefreshConfNode(QStringLiteral("./QOR5/QOR1/PARSE"));
    EXPECT_EQ(model.rows()[0].text, QStringLiteral("10"));
    model.RefreshConfNode(Kov);
    EXPECT_EQ(model.rows()[0].text, QStringLiteral("30"));
    // Refreshing must not act like a click on the open node, which would close it.
    EXPECT_TRUE(model.selectedNode()->expanded);
}

} // namespace

namespace {

TEST_F(ConfEditorModelTest, ItemMenuKeepsDeclaredNamesAndRefusesASecondClone)
{
    struct Case { const char *path; const char *key; bool rename; };
    const Case cases[] = {{"./QOR5/GENERAL", "ConfAllowed", false},
                          {"./QOR5/QOR1", "ObjCaption", false},
                          {"./QOR5/QOR1/PARSE", "FktLogo", false},
                          {"./QOR5/QOR1/PARSE/KOV", "KOV_Rooms", true},
                          {"./QOR5/GENERAL/GlobalDbsConnect1", "Dsn", false}};
    for (const Case &c : cases) {
        model.OpenConfNode(QString::fromLatin1(c.path), true, 0, false);
        const auto menu = model.ItemMenuState(model.rowIndex(QString::fromLatin1(c.key)));
        EXPECT_TRUE(menu.edit) << c.key;
        EXPECT_EQ(menu.rename, c.rename) << c.key;
        // Rename and delete go together: a fixed name may not be removed either, so one expected
        // value serves both checks.
        EXPECT_EQ(menu.del, c.rename) << c.key;
    }
    const auto none = model.ItemMenuState(-1);
    // Index -1 stands for no row, and none of the row commands may be offered for it.
    EXPECT_FALSE(none.edit || none.del || none.rename || none.clone);

    model.OpenConfNode(Kov, true, 0, false);
    model.CloneItem(0);
    model.setNameEditorText(QStringLiteral("KOV_Beds"));
    ASSERT_TRUE(model.ApplyItemName());
    // A row with a pending new name may not be cloned or deleted.
    const auto pending = model.ItemMenuState(model.rowIndex(QStringLiteral("KOV_Rooms(Cloned)")));
    // Until the store the pending clone can only have its new name corrected; its key still refers
    // to KOV_Rooms, the row it came from.
    EXPECT_FALSE(pending.clone);
    EXPECT_FALSE(pending.del);
    EXPECT_TRUE(pending.rename);
    prompt.shown.clear();
    model.CloneItem(0);
    EXPECT_EQ(prompt.shown, QStringList({"Item cannot be cloned twice before applying the change"}));
    // KOV_Rooms, KOV_Mode and the one clone. The refused second attempt has added no row.
    EXPECT_EQ(model.rows().size(), 3u);
}

TEST_F(ConfEditorModelTest, SortingByEitherColumnAndBack)
{
    model.OpenConfNode(Kov, true, 0, false);
    model.ColumnClick(ConfEditorModel::SortColumn::Param);
    EXPECT_EQ(rowKeys(), QStringList({"KOV_Mode", "KOV_Rooms"}));
    EXPECT_TRUE(model.ItemMenuState(0).sortParamChecked);
    model.ColumnClick(ConfEditorModel::SortColumn::Value);
    EXPECT_EQ(rowKeys(), QStringList({"KOV_Rooms", "KOV_Mode"})); // "10" before "A"
    EXPECT_TRUE(model.ItemMenuState(0).sortValueChecked);
    model.ColumnClick(ConfEditorModel::SortColumn::Value);
    // A second click on the same column ends the sorting. Here the order by value and the
    // document's order are the same, so the row keys alone would not show the difference.
    EXPECT_EQ(model.sortColumn(), ConfEditorModel::SortColumn::None);
    EXPECT_EQ(rowKeys(), QStringList({"KOV_Rooms", "KOV_Mode"}));
}

// A guest check-in schema of the PMS link: two attributes with sample
// values, the namespace, and one the action records do not know.
const char *const GuestInSchema =
    "<Schema name=\"GuestInSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
    "<ElementType name=\"GuestIn\" model=\"closed\">"
    "<AttributeType name=\"RoomNum\" required=\"yes\"/><attribute type=\"RoomNum\"/>"
    "<AttributeType name=\"GuestName\"/><attribute type=\"GuestName\"/>"
    "<AttributeType name=\"NoSuchThing\"/><attribute type=\"NoSuchThing\"/>"
    "</ElementType></Schema>";

TEST_F(ConfEditorModelTest, DefaultSimAttrsAreProposedOnceAndStoredWithDefinitions)
{
    // The node starts with GuestName only, so of the attributes in the schema RoomNum is the one
    // left to propose.
    GetConfDoc().LoadXml(QStringLiteral("<QOR5><GENERAL ConfAllowed=\"Y\"><SimAttrDef GuestName=\"Smith\"/>"
                                        "</GENERAL></QOR5>"));
    ConfDeclarer d(DeclarePolicy::Editor);
    QString e;
    const QList<Variant> folder{Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))};
    d.AddConfNode(folder, QStringLiteral("General"), GetGeneralPath(), ConfFolder, e, QString(), QString(), Variant(),
                  Variant(), false);
    d.AddConfNode(folder, QStringLiteral("Simulation"), GetSimAttrPath(), ConfFolder, e, QString(), QString(),
                  Variant(), Variant(), false);
    d.AddConfNode({Variant(QStringLiteral("Smith"))}, QStringLiteral("GuestName"), GetSimAttrPath(), ConfSheetStd, e,
                  QString(), QStringLiteral("Smith"), Variant(), Variant(), false);
    // The same schema goes into both sets, so each attribute is met twice. This lets the test
    // check that RoomNum is nevertheless added once.
    editorHost.schemas = [](XmlDocClass &out, XmlDocClass &in) {
        QString error;
        EXPECT_EQ(out.AddSchemaCache(QString::fromLatin1(GuestInSchema), &error), 0) << error.toStdString();
        EXPECT_EQ(in.AddSchemaCache(QString::fromLatin1(GuestInSchema), &error), 0) << error.toStdString();
        return true;
    };
    model.OpenConfNode(GetSimAttrPath(), true, 0, false);
    EXPECT_TRUE(model.ItemMenuState(0).simAttrs);
    prompt.shown.clear();
    model.CreateSimAttrs();
    // RoomNum once (both sets use it), GuestName not (the node has it).
    EXPECT_EQ(rowKeys(), QStringList({"GuestName", "RoomNum(Added)"}));
    // The unknown attribute is reported once for each set; unlike the added rows, the messages are
    // not merged.
    EXPECT_EQ(prompt.shown.filter(QStringLiteral("NoSuchThing")).size(), 2) << prompt.shown.join(u'|').toStdString();
    EXPECT_TRUE(model.applyEnabled());
    // The sample value is not fixed by the test. It only has to be there and to arrive in the
    // document unchanged.
    const QString sample = model.rows()[1].text;
    EXPECT_FALSE(sample.isEmpty());
    ASSERT_TRUE(model.StoreItemValues(2));
    EXPECT_EQ(attr(GetSimAttrPath(), QStringLiteral("RoomNum")), sample);
    EXPECT_EQ(attr(GetSimAttrPath() + QStringLiteral("/CONFIG/RoomNum"), QStringLiteral("XmlConfAttrType")),
              QStringLiteral("4"));
    // After the store the row is read back as a normal one, without the mark for an added item.
    EXPECT_EQ(rowKeys(), QStringList({"GuestName", "RoomNum"}));
}

} // namespace

namespace {

class ParseConfigImport : public ConfEditorModelTest
{
protected:
    // The file has the same name on each call, so a later source in a test replaces the one
    // before.
    QString source(const QString &xml) { return writeFile(QStringLiteral("Other.Xml"), xml); }
    void openDriver()
    {
        model.OpenConfNode(QStringLiteral("./QOR5/QOR1/PARSE"), true, 0, false);
        model.selectRow(model.rowIndex(QStringLiteral("FktLogo")));
    }
};

TEST_F(ParseConfigImport, TakesValuesOfTheSameTypeWhereBothHaveThem)
{
    openDriver();
    // Only the KOV_Rooms of QOR1 can be taken over: this document has no QOR2 or QOR3, and QOR3
    // has another driver type besides.
    const QString file = source(QStringLiteral(
        "<QOR5><QOR1><PARSE FktLogo=\"KOV\" Other=\"x\"><KOV KOV_Rooms=\"77\" KOV_New=\"1\"/><Extra A=\"1\"/>"
        "</PARSE></QOR1><QOR2><PARSE FktLogo=\"KOV\"><KOV KOV_Mode=\"B\"/></PARSE></QOR2>"
        "<QOR3><PARSE FktLogo=\"CSB\"><KOV KOV_Mode=\"C\"/></PARSE></QOR3></QOR5>"));
    ASSERT_TRUE(model.ImportParseConfig(file));
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Rooms")), QStringLiteral("77"));
    // Only what both have: no new attribute, no new element, and QOR2's
    // values belong to a QOR2 this file does not have.
    EXPECT_FALSE(ConfExist(Kov, QStringLiteral("KOV_New")));
    EXPECT_FALSE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/QOR1/PARSE/Extra")));
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Mode")), QStringLiteral("A"));
    EXPECT_FALSE(ConfExist(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("Other")));
    EXPECT_TRUE(GetConfChanged());
    EXPECT_TRUE(model.applyRed());
    EXPECT_TRUE(model.applyEnabled());
    // The import writes straight into the document, so there are no pending rows for Undo to
    // discard. Apply is lit all the same, since the running program does not yet work with the new
    // values.
    EXPECT_FALSE(model.undoEnabled());
}

TEST_F(ParseConfigImport, ReportsASourceWithoutAUsableDriver)
{
    openDriver();
    // Four ways to fail: a PARSE without a type, a driver of another type, the right type without
    // its driver element, and a file that breaks off and cannot be parsed. The messages are
    // compared by their beginning, as more text follows.
    struct Case { const char *xml; const char *message; };
    const Case cases[] = {
        {"<QOR5><QOR1><PARSE/></QOR1></QOR5>", "ParseConfig not found in "},
        {"<QOR5><QOR1><PARSE FktLogo=\"CSB\"><CSB A=\"1\"/></PARSE></QOR1></QOR5>",
         "No valid ParseConfig found for \"KOV\" in "},
        {"<QOR5><QOR1><PARSE FktLogo=\"KOV\"/></QOR1></QOR5>", "No valid ParseConfig found for \"KOV\" in "},
        {"<QOR5><QOR1>", "Error on open file: "},
    };
    const QString before = GetConfDoc().Xml(false, false);
    for (const Case &c : cases) {
        prompt.shown.clear();
        EXPECT_FALSE(model.ImportParseConfig(source(QString::fromLatin1(c.xml)))) << c.xml;
        ASSERT_EQ(prompt.shown.size(), 1) << c.xml;
        EXPECT_TRUE(prompt.shown.first().startsWith(QString::fromLatin1(c.message)))
            << prompt.shown.first().toStdString();
    }
    // None of the four failed imports may have touched the document.
    EXPECT_EQ(GetConfDoc().Xml(false, false), before);
}

} // namespace

namespace {

// Waiting for the user's change runs on the virtual clock: the user's steps
// are posted to the loop the wait lets run.
class WaitOnChangeTest : public ConfEditorModelTest
{
protected:
    VirtualEventLoop loop;
    // Declared after the loop and so destroyed before it, which keeps the scope from outliving the
    // loop it points to.
    ScopedEventLoop scope{&loop};
};

TEST_F(WaitOnChangeTest, OkWithoutAChangeEndsTheWaitAndTheStateTimerRunsAgain)
{
    bool timerDuringWait = true;
    // The step has to be posted before OpenConfNode, because that call returns only when the wait
    // has ended.
    loop.post([&] {
        timerDuringWait = editorHost.stateTimer;
        EXPECT_TRUE(model.waitingOnChange());
        model.Ok();
    });
    model.OpenConfNode(Kov, true, 0, true, QStringLiteral("Check the rooms"));
    // The flag began as true, so false proves that the step ran and that the state timer stood
    // still during the wait.
    EXPECT_FALSE(timerDuringWait);
    EXPECT_TRUE(editorHost.stateTimer);
    EXPECT_FALSE(model.waitingOnChange());
}

TEST_F(WaitOnChangeTest, AChangeIsWaitedForUntilApplied)
{
    int step = 0;
    // The function posts itself again through a reference to its own variable. It stays alive long
    // enough because the posted steps run inside OpenConfNode below.
    std::function<void()> user = [&] {
        ++step;
        if (step == 1) {
            model.EditItem(model.rowIndex(QStringLiteral("KOV_Rooms")));
            model.setEditorText(QStringLiteral("20"));
            model.CommitValue();
        } else if (step == 3) {
            model.Apply();
        }
        // The first step edits, the second does nothing and the third applies. The empty second
        // step shows that a change merely entered does not end the wait.
        if (step < 3)
            loop.post(user);
    };
    loop.post(user);
    model.OpenConfNode(Kov, true, 0, true);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(attr(Kov, QStringLiteral("KOV_Rooms")), QStringLiteral("20"));
}

TEST_F(WaitOnChangeTest, AShutDownRequestOrAClosedWindowEndsTheWait)
{
    loop.post([&] { editorHost.request = 2; });
    model.OpenConfNode(Kov, true, 0, true);
    EXPECT_FALSE(model.waitingOnChange());
    // Cleared so that the second wait does not end on the old request; this time hiding the window
    // has to end it.
    editorHost.request = 0;
    loop.post([&] { model.setVisible(false); });
    model.OpenConfNode(Kov, true, 0, true);
    EXPECT_FALSE(model.waitingOnChange());
}

// QueryUnload returns true when the closing is refused and false when it may go ahead. The test
// takes the close box, a hidden main window and an unattended program end in turn.
TEST_F(ConfEditorModelTest, ClosingHidesTheWindowAndSavesWhatChanged)
{
    model.OpenConfNode(Kov, true, 0, false);
    // The close box only hides the window.
    EXPECT_TRUE(model.QueryUnload(0));
    EXPECT_FALSE(model.visible());
    // Without a main window on show nothing closes.
    model.setVisible(true);
    // This is the main window's visibility, not the editor's. With it off, the call refuses and
    // leaves the editor window as it is.
    editorHost.visible = false;
    EXPECT_TRUE(model.QueryUnload(1));
    EXPECT_TRUE(model.visible());
    // The program ending unattended saves the changed configuration.
    editorHost.visible = true;
    editorHost.unattendedRun = true;
    WriteConf(Kov, QStringLiteral("KOV_Rooms"), true, QStringLiteral("30"));
    EXPECT_FALSE(model.QueryUnload(1));
    // Read from the configuration file itself: at an unattended end the changes are saved there
    // without asking, and the changed flag is cleared.
    QFile file(confFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("KOV_Rooms=\"30\""));
    EXPECT_FALSE(GetConfChanged());
}

} // namespace
