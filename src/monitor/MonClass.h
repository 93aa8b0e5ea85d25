// The monitor of one interface object: the time-stamped, coloured lines of
// everything the object does, filtered by the detail level, the state panels
// of its transport, link and reference counters and of the monitor itself,
// the standby levels of a minimised window, and the object's log file, rich
// text saved from the box or plain text appended in short batches, with its
// name template, rotation and automatic saving. It holds no window: a view
// attaches to its box and status bar and mirrors them.
#pragma once

#include "core/LocalClock.h"
#include "core/Variant.h"
#include "monitor/MonBox.h"
#include "monitor/MonSettings.h"
#include "monitor/MonStateBar.h"
#include "monitor/PlainLogFile.h"

#include <QLocale>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

namespace qor {

class MonFileDialog;
class ObjPropertyCol;
class TimerControl;

class MonClass : public QObject
{
    Q_OBJECT
public:
    // Character display modes.
    enum CharMode : qint32 {
        CharModeSystem = 0,         // the system's code page
        CharModeSystemUnicode = 1,  // the same, Unicode of the XML documents kept
        CharModeDriver = 255,       // the driver's code page
        CharModeDriverUnicode = 256 // the same, Unicode kept
    };

    explicit MonClass(QObject *parent = nullptr);
    ~MonClass() override;

    // Sets the monitor up for the object of the collection (its "ObjName",
    // its window "ObjForm", a file dialog "CommonDialog"); true when done.
    // What it opens and loads is appended to the window's property
    // "Caption", which the window restores itself.
    // May run again when the object is initialised again. Throws the
    // RaisedError of a failure with "MonClass/Init/" in front of its source.
    bool Init(ObjPropertyCol &poCol, const MonSettings &settings);
    // The same with the items read from the configuration store; the
    // per-line items are then read again whenever the configuration or the
    // collection has changed since they were last read.
    bool Init(ObjPropertyCol &poCol);
    // New values of the per-line items (detail, formats, reference numbers,
    // hexadecimal display).
    void SetLineSettings(const MonSettings &settings);
    // Writes the closing line, saves the log a last time and closes the
    // plain-text log.
    void Closed();

    qint32 MonInStby() const { return m_standby; }
    // 0 live, 1 panels deferred, 2 panels deferred and nothing to the box.
    void SetMonInStby(qint32 pbMonInStby);

    // Saves the log; an empty name saves to the current log file, an empty
    // label closes with "SaveLog". Failures are handled inside.
    void WriteLog(const QString &psFileName, const QString &psPartLine);
    // Asks for a file name and saves the log there.
    void WriteLogAs();
    // The log file's name; with pbLastLogFile the file the rich-text log
    // was last saved to, where the name has a date placeholder.
    QString LogFileName(bool pbLastLogFile) const;

    // Shows one message of a MonMessType; failures are dropped.
    void Display(qint32 piMessType, const Variant &pvMessValue);
    // Shows an action text of a record or document line, masked first when
    // the object's masking mode asks for it.
    void DisplayMasked(qint32 piMessType, const QString &actionText);
    // The detail level the lines follow now (the monitor node's MonDetail,
    // read again when the configuration changed), and whether a line of a
    // message type shows at a detail level; a program that copies the lines
    // elsewhere (the headless console) filters them the same way.
    qint32 LineDetail();
    static bool ShowsLine(qint32 piMessType, qint32 piDetail);

    // The masking mode kept in the collection under "MonMask"; 0 without one.
    qint32 MonMasking() const;
    void SetMonMasking(qint32 piMonMask);

    // A double-click on a panel of the status bar.
    void moMonStateBar_PanelDblClick(const QString &panelKey);
    // The tick of the automatic-saving timer.
    void moSavLogTimer_Timer();

    MonBox *box() { return &m_box; }
    const MonBox *box() const { return &m_box; }
    MonStateBar *stateBar() { return &m_stateBar; }
    const MonStateBar *stateBar() const { return &m_stateBar; }

    qint32 logType() const { return m_logType; }
    qint32 boxLimit() const { return m_boxLimit; }
    qint32 cutMargin() const { return m_cutMargin; }
    qint32 logLength() const { return m_logLength; }
    qint32 savPeriod() const { return m_savPeriod; }
    qint32 minuteCounter() const { return m_minuteCounter; }
    qint32 charMode() const { return m_charMode; }
    double terminalFontSize() const { return m_terminalSize; }
    double arialFontSize() const { return m_arialSize; }
    TimerControl *savLogTimer() const;
    // The font of the character display mode as "name|size"; empty for an
    // unknown mode.
    QString GetModeFont() const;
    // 255 for the driver's modes, else 0.
    qint32 GetModeCharset() const;

    // The characters by which the box may pass its limit before its oldest
    // text is cut, so that it is cut in large steps: half the limit divided
    // by the natural logarithm of limit / 8000, never more than half the
    // limit.
    static qint32 CutMargin(qint32 boxLimit);

    // Told once when the plain-text log stops taking lines (a full disk),
    // with the reason, as the batch that holds the first refused line is
    // written; lines go on into the box meanwhile.
    void setLogFailureHandler(std::function<void(const QString &)> handler) { m_onLogFailure = std::move(handler); }

private:
    void plainLogWritten(qsizetype written, qsizetype lost);
    void WriteMonLine(qint32 messType, const Variant &value);
    void AppendToBox(const QString &line);
    void AppendToBox(const MonLineParts &line);
    void AppendToBox(MonLineParts &&line);
    // The line's time stamp "[date/time]" of the reading, made again only
    // when it shows something else.
    const QString &timeStamp(qint64 nowMs);
    // The texts of the reference counters: "#first/second" of a line and
    // the panel's.
    struct RefNumTexts
    {
        QPair<qint16, qint16> values;
        QString line;
        QString panel;
    };
    const RefNumTexts &refNumTexts();
    void ShowCommState(qint32 value);
    void ShowLinkState(qint32 value);
    void ShowRefNum(const QString &value);
    void ShowMonState(qint32 type, double value);
    bool RaiseMaxTime(double &longest, double newTime);
    double GrowFontSize(const QString &fontName, double size);
    void StoreLogFileName(bool pbLastLogFile, const QString &name);
    void writeClosingLine(const QString &label);
    void saveRichLog(const QString &fileName);
    void savePlainLog(const QString &fileName, const QString &partLine);
    void loadLastLog(bool &tooLong, bool &corrupted);
    void setUpSaveTimer();
    void appendCaption(const QString &text);
    void fixCharMode();
    void fixFontSizes();
    QString objName() const;
    QString settingsAppName() const;
    qint32 detailLevel() const;
    void refreshLineSettings();

    ObjPropertyCol *m_col = nullptr;
    QPointer<QObject> m_form;
    QPointer<MonFileDialog> m_dialog;
    MonSettings m_settings;
    mutable QString m_detailText; // the detail setting detailLevel last read
    LocalClock m_clock;
    mutable qint32 m_detailNumber = 0;
    bool m_lineItemsFromConf = false;
    // The revisions of the collection and of the configuration for which
    // the per-line items were last read.
    bool m_lineItemsRead = false;
    quint64 m_lineColRevision = 0;
    quint64 m_lineConfRevision = 0;
    MonBox m_box;
    MonStateBar m_stateBar;
    PlainLogFile m_plainLog;
    // Lines the plain-text log refused since it last took one.
    qint64 m_unwrittenLines = 0;
    std::function<void(const QString &)> m_onLogFailure;
    QPointer<TimerControl> m_savLogTimer;
    QMetaObject::Connection m_timerConnection;

    qint32 m_logType = -1;
    qint32 m_boxLimit = 100000;
    qint32 m_cutMargin = 0;
    qint32 m_logLength = -1;
    qint32 m_savPeriod = 0;
    QString m_logTemplate;
    QString m_logFolder;
    qint32 m_charMode = CharModeSystem;
    double m_terminalSize = 6;
    double m_arialSize = 8;
    qint32 m_standby = 0;
    qint16 m_refNum1 = 0;
    qint16 m_refNum2 = 0;

    // The texts of the last line and panels, kept while they stay the same.
    QString m_stamp;
    qint64 m_stampKey = 0;
    bool m_stampValid = false;
    bool m_stampFraction = false;
    QString m_stampDateFormat;
    QString m_stampTimeFormat;
    QString m_stampTimeSeparator;
    QString m_stampDecimalSeparator;
    QLocale m_stampLocale;
    static constexpr int kRefNumTexts = 4;
    RefNumTexts m_refNumTexts[kRefNumTexts];
    int m_nextRefNumTexts = 0;
    QString m_commStateText;
    qint32 m_commStateShown = 0;
    QString m_linkStateText;
    qint32 m_linkStateShown = 0;

    // State record.
    qint32 m_minuteCounter = 0;
    QString m_deferredRefNum;
    QString m_deferredCommState;
    QString m_deferredLinkState;
    double m_boxSizeMb = 0;
    double m_maxCutTime = 0;
    double m_maxSaveTime = 0;
};

} // namespace qor
