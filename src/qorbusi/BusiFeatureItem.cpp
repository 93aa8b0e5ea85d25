// The library's item of IDRV_FEATURES.
#include "qorbusi/BusiFeatureItem.h"

#include <QStringList>

namespace qor::busi {

namespace {
const QString Prefix = QStringLiteral("Busi_");
}

// In "A|Busi_Mess2_LogOn|B" this finds "Busi_Mess2_LogOn". With several such items the first one
// counts.
QString BusiFeatureItem::ItemOf(const QString &features)
{
    for (const QString &item : features.split(u'|')) {
        if (item.startsWith(Prefix))
            return item;
    }
    return QString();
}

QString BusiFeatureItem::WordOf(const QString &item, const QString &name)
{
    if (item.isEmpty() || name.isEmpty())
        return QString();
    // The prefix is cut off before splitting, so "Busi_" itself is not taken for a word. The match
    // is by beginning, which lets a name find a word that carries a value behind it.
    for (const QString &word : item.mid(Prefix.size()).split(u'_')) {
        if (word.startsWith(name))
            return word;
    }
    return QString();
}

// Level 3 is tested first and wins if an item names both. An empty item gives 1.
qint32 BusiFeatureItem::LevelOf(const QString &item)
{
    if (!WordOf(item, QStringLiteral("Mess3")).isEmpty())
        return 3;
    if (!WordOf(item, QStringLiteral("Mess2")).isEmpty())
        return 2;
    return 1;
}

QString BusiFeatureItem::Build(const Settings &settings)
{
    // A level other than 1 and 3 is written as "Mess2".
    QString item = Prefix + (settings.messLvl == 3   ? QStringLiteral("Mess3")
                             : settings.messLvl == 1 ? QStringLiteral("Mess1")
                                                     : QStringLiteral("Mess2"));
    const auto add = [&](bool on, const char *word) {
        if (on)
            item += u'_' + QString::fromLatin1(word);
    };
    add(settings.logOn, "LogOn");
    add(settings.eventOff, "EvtOff");
    add(settings.waitOnIdle, "WaitS");
    add(settings.noIcon, "NoIcon");
    add(!settings.noIcon && settings.noBalloon, "NoBal");
    add(settings.noIprn, "NoIprn");
    if (!settings.tcpWord.isEmpty())
        item += u'_' + settings.tcpWord;
    return item;
}

QString BusiFeatureItem::Replace(const QString &features, const QString &newItem)
{
    // Splitting an empty text would give one empty item, and the joined list would then begin with
    // "|".
    QStringList items = features.isEmpty() ? QStringList() : features.split(u'|');
    const QString old = ItemOf(features);
    if (!old.isEmpty())
        items.removeOne(old);
    // The new item goes to the end: "A|Busi_Mess2|B" with "Busi_Mess3" becomes "A|B|Busi_Mess3".
    if (newItem != Prefix + QStringLiteral("Mess1"))
        items.append(newItem);
    return items.join(u'|');
}

} // namespace qor::busi
