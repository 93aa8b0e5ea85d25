// The one place where a configuration item is declared: it tests the stored
// value of an attribute, writes the item's default when the value is missing
// or fails the test, and records the item's definition (sheet, help text,
// suggested values) in the in-memory CONFIG element beside the node, from
// which the configuration editor builds its tree and pickers. The editor and
// the configuration-definition library both declare through this class; they
// differ only in two details, chosen by the policy.
#pragma once

#include "core/Variant.h"

#include <QList>
#include <QString>

namespace qor {

// Item kinds (a bit set): a folder is exactly 1; the sheet is the first of
// Dbs, Spec, Main, Std that is set; Init marks the initial sheet.
enum XmlConfAttrType : qint32 {
    ConfFolder = 1,
    ConfSheetSpec = 2,
    ConfSheetStd = 4,
    ConfSheetMain = 8,
    ConfSheetInit = 0x10,
    ConfSheetDbs = 0x20,
};

// Editor: a value is tested as a number when neither the first nor the last
// suggested value is a text, and a missing node is reported with the
// configuration file's name. Library: only the first suggested value counts,
// and a missing node is reported against "ConfigXml".
enum class DeclarePolicy { Editor, Library };

// A secret item (a password) is stored enciphered in the configuration's
// protected form; its definition suggests only the stored value, so no
// plain secret stands in the document, and messages show it masked. A masked
// item is stored as its routine gives it (already enciphered, or a
// placeholder) and only shown masked.
enum class ConfValueKind { Plain, Secret, Masked };

class ConfDeclarer
{
public:
    explicit ConfDeclarer(DeclarePolicy policy = DeclarePolicy::Editor);
    virtual ~ConfDeclarer() = default;

    DeclarePolicy policy() const { return m_policy; }

    // Takes the shared configuration document as the one declared on.
    virtual bool Init();

    // Declares a folder (kind 1) or an item at the node psXPath. Returns 0,
    // Config_ElementNotFound (the node was missing and has been created; an
    // item is then not declared), or the value test's Config_AttrNotFound or
    // Config_InvValue (the default has been written and the configuration
    // marked changed). psErrDesc receives the description of a nonzero
    // result and is left alone otherwise.
    qint32 AddConfNode(const QList<Variant> &psItems, const QString &psItemName, const QString &psXPath,
                       qint32 piXmlConfAttrType, QString &psErrDesc, const QString &psToolTipTxt,
                       const Variant &psDefaultVal, const Variant &pvMinVal, const Variant &pvMaxVal,
                       bool pbCompareByItems, ConfValueKind valueKind = ConfValueKind::Plain);

    // The sheet image of an item kind ("SheetStdInit", ...); empty without a
    // sheet bit.
    static QString SheetImage(qint32 piXmlConfAttrType);
    // Whether the suggested values ask for the numeric test under a policy.
    static bool NumericTest(const QList<Variant> &items, DeclarePolicy policy);
    // How a secret value is shown.
    static QString MaskedValue();

    // Whether items leave their definitions (sheet, help text, suggested
    // values) in the document. The running program turns this off: it only
    // needs the values and the folders' CONFIG marks (which tell declared
    // nodes from stale ones), and the definitions of hundreds of objects
    // cost more memory than the objects themselves. The editor and the
    // configuration library declare with it on (the default).
    static void SetDefinitionsRecorded(bool recorded);
    static bool DefinitionsRecorded();

private:
    qint32 declareFolder(const QList<Variant> &items, const QString &name, const QString &path, QString &errDesc,
                         const QString &toolTip);
    qint32 declareItem(const QList<Variant> &items, const QString &name, const QString &path, qint32 kind,
                       QString &errDesc, const QString &toolTip, const Variant &defaultVal, const Variant &minVal,
                       const Variant &maxVal, bool compareByItems, ConfValueKind valueKind);
    // Selects the node, or creates it below its parent and reports it missing.
    bool selectOrCreateNode(const QString &path, QString &errDesc);
    void recordDefinition(const QString &path, const QString &name, qint32 kind, const QString &toolTip,
                          const QList<QString> &values, ConfValueKind valueKind);

    DeclarePolicy m_policy;
};

} // namespace qor
