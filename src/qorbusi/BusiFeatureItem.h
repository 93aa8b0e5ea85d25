// The workstation library's own item in the interface's shared feature
// field IDRV_FEATURES ("Busi_" and its "_"-separated words): what the words
// switch on, and the item written back when the user saves the tray menu's
// settings.
#pragma once

#include <QString>

namespace qor::busi {

class BusiFeatureItem
{
public:
    struct Settings
    {
        qint32 messLvl = 1;
        bool logOn = false;
        bool eventOff = false;
        bool waitOnIdle = false;
        bool noIcon = false;
        bool noBalloon = false;
        bool noIprn = false;
        // The "TCP/..." word as it was read, kept unchanged.
        QString tcpWord;
    };

    // The library's item of a feature list, or empty.
    static QString ItemOf(const QString &features);
    // The first word of the item that begins with the name.
    static QString WordOf(const QString &item, const QString &name);
    // The message level the item names: 3, 2, else 1.
    static qint32 LevelOf(const QString &item);
    // "Busi_Mess<n>" and the words for the settings that are on, in their
    // fixed order.
    static QString Build(const Settings &settings);
    // The list with its old library item replaced by the new one; a
    // default item ("Busi_Mess1" alone) is not written.
    static QString Replace(const QString &features, const QString &newItem);
};

} // namespace qor::busi
