// The monitor of an interface object and its log file.
#include "monitor/MonClass.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/CollectionRoutines.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "core/TimerControl.h"
#include "core/UserSettings.h"
#include "monitor/ActionTextMasking.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonClassInternal.h"
#include "monitor/MonDateFormat.h"
#include "monitor/MonFileDialog.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "monitor/MonLogFile.h"
#include "monitor/MonRtfLog.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <filesystem>
#include <utility>

namespace qor {

using namespace monclass;

namespace {

const QString kCommState = QStringLiteral("CommState");
const QString kLinkState = QStringLiteral("LinkState");
const QString kTimerName = QStringLiteral("timMonSavLog");
const QString kReInit = QStringLiteral("ReInit");
const QString kShutDown = QStringLiteral("ShutDown");
const QString kAutoSaveLog = QStringLiteral("AutoSaveLog");
// Compared with "greater than" in loadLastLog, so a file of exactly 10,000,000 bytes is still
// loaded and one byte more is not.
constexpr qint64 kMaxLoadBytes = 10000000;
// Shared by the label and the dashes; with the blank between them a closing line is 70 characters
// long, unless the label alone is longer than 69.
constexpr qint32 kClosingLineWidth = 69;

// A configuration number (detail level, character mode, save period): the
// number the setting begins with, rounded; one no 32-bit number holds counts
// as a setting without a number does, 0.
qint32 configNumber(const QString &setting)
{
    return RoundToInteger<qint32>(LeadingNumber(setting)).value_or(0);
}

// A number with a fixed count of decimals and the regional separator.
QString fixedText(double value, int decimals)
{
    // The 'f' format writes a point and no group separators whatever the locale, so the
    // replacement can touch nothing but the decimal point.
    QString text = QString::number(value, 'f', decimals);
    return text.replace(u'.', RegionalSettings::current().decimalSeparator);
}

bool fileExists(const QString &name)
{
    return QFileInfo(LocalLogPath(name)).isFile();
}

// A missing file has size 0, so the length checks treat it as a log that has not outgrown its
// limit.
qint64 fileSize(const QString &name)
{
    return QFileInfo(LocalLogPath(name)).size();
}

// Makes just the last level of the folder, whose parent must already exist. The result of mkdir is
// not looked at here.
void createFolder(const QString &name)
{
    const QString folder = LogFolderOf(name);
    if (!folder.isEmpty() && !QDir(LocalLogPath(folder)).exists())
        QDir().mkdir(LocalLogPath(folder));
}

// The source stays empty because Init puts its own prefix in front. The three texts go into one
// arg call, so a "%1" inside a file name is not taken for a placeholder.
RaisedError fileError(const QString &what, const QString &name, const QString &reason)
{
    return RaisedError(Err_Global, QString(), QStringLiteral("%1 \"%2\": %3").arg(what, name, reason));
}

} // namespace

MonClass::MonClass(QObject *parent) : QObject(parent)
{
    m_plainLog.setWriteHandler([this](qsizetype written, qsizetype lost) { plainLogWritten(written, lost); });
}

// Members declared after m_plainLog, such as m_onLogFailure, are destroyed before it, so the write
// handler must have run for the last time by the end of this body.
MonClass::~MonClass()
{
    // The waiting lines are written, and a failure told, while the monitor
    // is whole.
    m_plainLog.close();
}

qint32 MonClass::CutMargin(qint32 boxLimit)
{
    // A limit of zero or below, such as -1 for a rich-text log without a length, gives a margin of
    // 0.
    const qint32 half = boxLimit > 0 ? boxLimit / 2 : 0;
    // The logarithm is 0 or negative for a limit of 8000 or less.
    if (boxLimit <= 8000)
        return half;
    // A limit of 100000 gives 50000 / ln(12.5), about 19796. Just above 8000 the logarithm is
    // close to 0 and the quotient huge: for 8001 the upper bound holds the margin at 4000.
    return *RoundToIntegerWithin<qint32>(boxLimit * 0.5 / std::log(boxLimit / 8000.0), 0, half);
}

TimerControl *MonClass::savLogTimer() const
{
    return m_savLogTimer.data();
}

// Empty until Init has set the collection; the settings path and the log name are both built from
// it.
QString MonClass::objName() const
{
    return m_col ? GetColItem(*m_col, QStringLiteral("ObjName")).toString() : QString();
}

QString MonClass::settingsAppName() const
{
    return QStringLiteral("Qor5_Settings\\") + m_settings.confFileName;
}

qint32 MonClass::detailLevel() const
{
    // Asked for every line; the setting rarely changes. The text kept is
    // mostly the very text of the setting, which compares at once; an equal
    // text read again is kept instead.
    if (!m_detailText.isNull() && sameTextData(m_settings.monDetail, m_detailText))
        return m_detailNumber;
    // The null check is needed because a null QString equals an empty one. While the setting
    // itself is null, the number is worked out again on each call.
    if (m_detailText.isNull() || m_settings.monDetail != m_detailText)
        m_detailNumber = configNumber(m_settings.monDetail);
    m_detailText = m_settings.monDetail;
    return m_detailNumber;
}

// Works through a dynamic property, so the monitor needs no knowledge of the window's type. m_form
// is a QPointer and turns null when the window is destroyed; the text is then dropped.
void MonClass::appendCaption(const QString &text)
{
    if (m_form)
        m_form->setProperty("Caption", m_form->property("Caption").toString() + text);
}

// ---- Init ----

bool MonClass::Init(ObjPropertyCol &poCol)
{
    MonSettings settings;
    // The try covers the reading alone, since the other Init adds the same prefix to its own
    // errors and would otherwise have it doubled.
    try {
        settings = ReadMonSettings(poCol);
    } catch (const RaisedError &e) {
        throw e.withSource(QStringLiteral("MonClass/Init/"));
    }
    Init(poCol, settings);
    // Must follow the call, because the other Init clears this flag. If that Init throws, the flag
    // stays false and the line items are not read again.
    m_lineItemsFromConf = true;
    return true;
}

bool MonClass::Init(ObjPropertyCol &poCol, const MonSettings &settings)
{
    // Holds text just while the log file is being opened, so that an error raised in that stretch
    // names the file in its description; later errors go out without it.
    QString openStep;
    // Settings handed in by a caller must not be replaced by those of the configuration, so
    // refreshLineSettings is switched off here.
    m_lineItemsFromConf = false;
    m_lineItemsRead = false;
    try {
        // The collection and the controls taken from it.
        m_col = &poCol;
        m_settings = settings;
        m_form = GetColItem(poCol, QStringLiteral("ObjForm")).objectValue();
        m_dialog = poCol.object<MonFileDialog>(QStringLiteral("CommonDialog"));

        // Log type, box limit and log length; the cut margin.
        m_logType = StrToLogType(settings.logFileType);
        m_logLength = settings.logLength;
        // A rich-text log is saved from the box, so its configured length limits the box. A
        // plain-text log grows in its file, and the box gets a fixed limit.
        m_boxLimit = m_logType == LogTypeRtf ? settings.logLength : 100000;
        m_cutMargin = CutMargin(m_boxLimit);

        // Template, log folder and masking mode.
        StoreLogFileName(false, settings.logFileName);
        // Needs the template stored just before, from which LogFileName builds the name.
        // WriteLogAs later offers this folder as the starting place.
        m_logFolder = LogFolderOf(LogFileName(false));
        SetMonMasking(MonMaskNone);

        // Caption and the plain-text log.
        const QString current = LogFileName(false);
        openStep = QStringLiteral("OpenLogFile: \"%1\"").arg(current);
        appendCaption(QStringLiteral(" Opening \"%1\"").arg(current));
        if (m_logType != LogTypeRtf) {
            createFolder(current);
            // On a repeated Init the former log may still be open, perhaps under another name, so
            // it is closed before the new one is opened.
            m_plainLog.close();
            m_plainLog.open(LocalLogPath(current));
        } else {
            m_plainLog.close();
        }
        openStep.clear();

        // Character display mode and fonts.
        fixCharMode();
        // Tries out sizes on the box itself and leaves it in the last font tried, so the font for
        // the character mode has to be set after this call.
        fixFontSizes();
        m_box.setFontCharset(GetModeCharset());
        if (GetModeCharset() == 255)
            m_box.setFont(kTerminal, m_terminalSize, false);
        else
            m_box.setFont(kArial, m_arialSize, false);
        m_box.setInsertBold(false);
        m_box.setInsertColor(MonColor());

        // The panels.
        ShowCommState(-3);
        ShowLinkState(-4);
        ShowRefNum(QStringLiteral("0|0"));
        // The picture set here marks the panel as prepared, so a repeated Init that finds it
        // leaves the lamp and the recorded times alone.
        if (m_stateBar.panel(kMonState)->picture.isEmpty()) {
            m_stateBar.setPicture(kMonState, kLmpOn);
            ShowMonState(MonStateReset, 0);
        }
        m_stateBar.setVisible(kMonState, settings.monShowState == u"Y");

        // The last rich-text log; automatic saving.
        bool tooLong = false;
        bool corrupted = false;
        // Comes before the "Init MonClass" line so that the new session's line stands below the
        // text of the old log.
        loadLastLog(tooLong, corrupted);
        setUpSaveTimer();

        // The closing line.
        QString done = QStringLiteral("-->done");
        if (tooLong)
            done = QStringLiteral("-->done (LogFile too long, not loaded)");
        else if (corrupted)
            done = QStringLiteral("-->done (corrupted LogFile detceted)");
        Display(MonMessLvl3, QStringLiteral("Init MonClass") + done);
        return true;
    } catch (const RaisedError &e) {
        QString description = e.description();
        if (!openStep.isEmpty())
            description += QStringLiteral(" (%1)").arg(openStep);
        throw RaisedError(e.number(), QStringLiteral("MonClass/Init/") + e.source(), description);
    }
}

// Copies the per-line items and nothing else; file name, fonts and save period stay as Init took
// them. After an Init from the configuration store, the next read by refreshLineSettings replaces
// these values.
void MonClass::SetLineSettings(const MonSettings &settings)
{
    m_settings.monDetail = settings.monDetail;
    m_settings.monDateFormat = settings.monDateFormat;
    m_settings.monTimeFormat = settings.monTimeFormat;
    m_settings.monRefNum = settings.monRefNum;
    m_settings.monType = settings.monType;
}

void MonClass::fixCharMode()
{
    const qint32 configured = configNumber(m_settings.monCharSet);
    // The two system modes are taken as configured; the code page below matters just for the other
    // numbers.
    if (configured == CharModeSystem || configured == CharModeSystemUnicode) {
        m_charMode = configured;
        return;
    }
    if (m_settings.parseCharSet.trimmed().isEmpty()) {
        m_charMode = configured;
        return;
    }
    const qint32 cp = configNumber(m_settings.parseCharSet);
    // The code page decides between driver and system, the configured mode whether Unicode is
    // kept. With page 850 the modes 255 and 256 stay as they are; with page 1252 they become 0 and
    // 1. Another number, such as 5, counts as a Unicode mode.
    const bool driverPage = (cp >= CP_Iso646First && cp <= CP_Iso646Last) || (cp >= 437 && cp <= 950) || cp == 20127;
    if (driverPage)
        m_charMode = configured == CharModeDriver ? CharModeDriver : CharModeDriverUnicode;
    else
        m_charMode = configured == CharModeDriver ? CharModeSystem : CharModeSystemUnicode;
}

// Asks for one point more at a time until the box reports a size other than the first, as a font
// may not exist in each size asked for. If nothing changes up to a request of 100, the starting
// size is returned. The box is left in the last font tried.
double MonClass::GrowFontSize(const QString &fontName, double size)
{
    m_box.setFont(fontName, size, false);
    const double before = m_box.fontSize();
    double next = before;
    while (next <= 99) {
        next += 1;
        m_box.setFont(fontName, next, false);
        if (m_box.fontSize() != before)
            break;
    }
    return m_box.fontSize();
}

void MonClass::fixFontSizes()
{
    // These are the sizes for "S", and they also remain for a setting that is neither a known
    // letter nor a number between 0 and 100.
    m_terminalSize = 6;
    m_arialSize = 8;
    const QString &size = m_settings.monFontSize;
    if (size == u"S")
        return;
    if (size == u"M" || size == u"L") {
        m_terminalSize = GrowFontSize(kTerminal, 6);
        m_arialSize = GrowFontSize(kArial, 8);
        // "L" is two steps up: the second search starts from the size the first one found.
        if (size == u"L") {
            m_terminalSize = GrowFontSize(kTerminal, m_terminalSize);
            m_arialSize = GrowFontSize(kArial, m_arialSize);
        }
        return;
    }
    const std::optional<double> n = RegionalSettings::current().readNumber(size);
    if (n && *n > 0 && *n < 100) {
        m_box.setFont(kTerminal, *n, false);
        // The size is read back instead of taking the number itself, since the box may settle on a
        // different one.
        m_terminalSize = m_box.fontSize();
        m_box.setFont(kArial, *n, false);
        m_arialSize = m_box.fontSize();
    }
}

QString MonClass::GetModeFont() const
{
    if (m_charMode == CharModeDriver || m_charMode == CharModeDriverUnicode)
        return kTerminal + u'|' + shortestText(m_terminalSize);
    if (m_charMode == CharModeSystem || m_charMode == CharModeSystemUnicode)
        return kArial + u'|' + shortestText(m_arialSize);
    return QString();
}

qint32 MonClass::GetModeCharset() const
{
    return m_charMode == CharModeDriver || m_charMode == CharModeDriverUnicode ? 255 : 0;
}

void MonClass::loadLastLog(bool &tooLong, bool &corrupted)
{
    const QString last = LogFileName(true);
    // A box that already holds text is left alone, so a repeated Init does not load the old log a
    // second time.
    if (m_logType != LogTypeRtf || m_box.length() != 0 || !fileExists(last))
        return;
    const qint64 size = fileSize(last);
    if (size > kMaxLoadBytes) {
        tooLong = true;
        return;
    }
    appendCaption(QStringLiteral(" Loading \"%1\" (%2MB)").arg(last, fixedText(size / kMegabyte, 2)));
    QFile file(LocalLogPath(last));
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("Cannot read the last log file"), last, file.errorString());
    const QByteArray data = file.readAll();
    QString text;
    QList<MonRun> runs;
    if (ReadRtfLog(data, text, runs)) {
        m_box.load(text, runs);
    } else {
        // The file's bytes are still shown as plain text without formatting, and Init mentions the
        // problem in its closing line.
        corrupted = true;
        m_box.load(DecodeFromCodePage(data, -1), {});
    }
    m_box.setInsertFont(m_box.fontName(), m_box.fontSize());
    // Ends the last loaded line, so that the first new line does not run on from it.
    m_box.append(QStringLiteral("\r\n"));
}

void MonClass::setUpSaveTimer()
{
    // A plain-text log with length -1 is never rotated and its lines are appended as they come, so
    // it needs no timer.
    const bool saves = m_logType == LogTypeRtf || m_logLength != -1;
    if (!saves) {
        // The connection and the pointer are given up before the control leaves the collection, so
        // neither refers to a removed timer.
        QObject::disconnect(m_timerConnection);
        m_savLogTimer = nullptr;
        RemoveCtrl(kTimerName, *m_col);
        return;
    }
    RuntimeControl *control = AddCtrl(kTimerName, TimerControl::ClassId, *m_col, m_savLogTimer.data());
    auto *timer = qobject_cast<TimerControl *>(control);
    if (!timer)
        throw RaisedError(System_ObjNothing, QString(),
                          QStringLiteral("The control \"%1\" is no timer").arg(kTimerName));
    // Connects a given timer once. A second connection after a repeated Init would count each
    // minute twice in moSavLogTimer_Timer.
    if (timer != m_savLogTimer || !m_timerConnection) {
        QObject::disconnect(m_timerConnection);
        m_timerConnection = connect(timer, &TimerControl::tick, this, &MonClass::moSavLogTimer_Timer);
    }
    m_savLogTimer = timer;
    // One tick a minute; the save period is counted in these ticks.
    timer->setInterval(60000);
    timer->setEnabled(true);
    // A plain-text log that is already over its limit is rotated at once instead of after the
    // first save period.
    if (m_logType != LogTypeRtf && m_logLength > -1 && fileSize(LogFileName(false)) > m_logLength)
        WriteLog(QString(), kAutoSaveLog);
    m_savPeriod = configNumber(m_settings.savPeriod);
}

// ---- Log-file name ----

void MonClass::StoreLogFileName(bool pbLastLogFile, const QString &name)
{
    if (!pbLastLogFile) {
        m_logTemplate = name;
        return;
    }
    // Stored as an absolute path so that a later run with another working folder still finds the
    // file.
    const QString fullName = QFileInfo(LocalLogPath(name)).absoluteFilePath();
    WriteSettingItem(settingsAppName(), objName() + QStringLiteral("\\LastLogFile"), fullName, 0);
}

QString MonClass::LogFileName(bool pbLastLogFile) const
{
    const QString obj = objName();
    LogNameValues values;
    values.objName = obj;
    values.fktLogo = m_settings.fktLogo.isEmpty() ? MonDefFktLogo(obj.left(3)) : m_settings.fktLogo;
    values.qorFktLogo = m_settings.qorFktLogo.isEmpty() ? MonDefFktLogo(QStringLiteral("QOR")) : m_settings.qorFktLogo;
    const QString name = ReplaceLogNameValues(m_logTemplate, values);
    qsizetype start = 0;
    qsizetype length = 0;
    // Without a date placeholder the current and the last log are the same file, and the stored
    // record is not consulted.
    if (!FindLogDatePlaceholder(name, start, length))
        return name;
    if (!pbLastLogFile)
        return ReplaceLogDatePlaceholder(name, EventLoop::current().now());
    QStringList record;
    if (ReadSettingList(settingsAppName(), obj + QStringLiteral("\\LastLogFile"), record, true) && !record.isEmpty())
        return record.first();
    // With no record the placeholder is still in the name, so loadLastLog will normally find no
    // such file and load nothing.
    return name;
}

// ---- Saving ----

void MonClass::writeClosingLine(const QString &label)
{
    // "SaveLog(0.05s) " has 15 characters, so 54 dashes follow the blank. qMax keeps the count
    // from going negative for a long label.
    WriteMonLine(MonMessLvl2, label + u' ' + QString(qMax<qsizetype>(0, kClosingLineWidth - label.size()), u'-'));
}

void MonClass::saveRichLog(const QString &fileName)
{
    QString reason;
    if (!WriteLogFileSafely(LocalLogPath(fileName), WriteRtfLog(m_box), &reason))
        throw fileError(QStringLiteral("Cannot save the log file"), fileName, reason);
    // Recorded after the file has been written, so a failed save leaves the record pointing at the
    // earlier log.
    StoreLogFileName(true, fileName);
}

void MonClass::savePlainLog(const QString &fileName, const QString &partLine)
{
    namespace fs = std::filesystem;
    // Closing first puts the waiting lines into the file, so that its size, the rename and the
    // copy below take them in.
    m_plainLog.close();
    const QString current = LogFileName(false);
    if (partLine == kAutoSaveLog && m_logLength > -1) {
        if (fileSize(fileName) > m_logLength) {
            const QString archive = RotatedLogName(fileName, EventLoop::current().now().date());
            // One rename that replaces an archive of the same day of an
            // earlier month: the current log is never lost.
            std::error_code ec;
            fs::rename(fs::path(LocalLogPath(fileName).toStdString()), fs::path(LocalLogPath(archive).toStdString()), ec);
            if (ec)
                throw fileError(QStringLiteral("Cannot rotate the log file"), fileName,
                                QString::fromStdString(ec.message()));
        }
    } else if (fileName != current) {
        // Saving under another name copies the log, and the lines go on in the current file. If
        // the name is the current one, closing and reopening is all the saving needed.
        QFile source(LocalLogPath(current));
        if (!source.open(QIODevice::ReadOnly))
            throw fileError(QStringLiteral("Cannot read the log file"), current, source.errorString());
        QString reason;
        if (!WriteLogFileSafely(LocalLogPath(fileName), source.readAll(), &reason))
            throw fileError(QStringLiteral("Cannot save the log file"), fileName, reason);
    }
    // After a rotation this starts a new file under the old name. The name was worked out afresh
    // above, so a changed date in it moves the lines to the new file from here on.
    m_plainLog.open(LocalLogPath(current));
}

void MonClass::refreshLineSettings()
{
    if (!m_lineItemsFromConf || !m_col)
        return;
    // The items are the configuration's and follow the object's name in
    // the collection: read again only when either has changed since.
    const quint64 colRevision = m_col->revision();
    const quint64 confRevision = GetConfDoc().revision();
    if (m_lineItemsRead && colRevision == m_lineColRevision && confRevision == m_lineConfRevision)
        return;
    ReadMonLineSettings(*m_col, m_settings);
    // Noted after the read has succeeded, so a read that throws is tried again at the next call.
    m_lineItemsRead = true;
    m_lineColRevision = colRevision;
    m_lineConfRevision = confRevision;
}

void MonClass::WriteLog(const QString &psFileName, const QString &psPartLine)
{
    try {
        refreshLineSettings();
    } catch (...) {
        return;
    }
    // Compares texts, not numbers: an empty setting, "0" and "-1" sort no higher than "0" and stop
    // the saving, while "1" lets it go on.
    if (QString::compare(m_settings.monDetail, QStringLiteral("0")) <= 0 || !m_col)
        return;
    try {
        const double start = GetClock();
        const QString fileName = psFileName.isEmpty() ? LogFileName(false) : psFileName;
        createFolder(fileName);
        if (psPartLine == kReInit || psPartLine == kShutDown) {
            // Written before the save so that the rich-text file contains it. A plain-text log
            // takes the line straight away and is not rotated here.
            writeClosingLine(psPartLine);
            if (m_logType == LogTypeRtf)
                saveRichLog(fileName);
            ShowMonState(MonStateSaveTime, GetTimeDiff(start, GetClock()));
            return;
        }
        if (m_logType != LogTypeRtf)
            savePlainLog(fileName, psPartLine);
        else
            saveRichLog(fileName);
        const double elapsed = GetTimeDiff(start, GetClock());
        ShowMonState(MonStateSaveTime, elapsed);
        QString label = HasValue(Variant(psPartLine)) ? psPartLine : QStringLiteral("SaveLog");
        // 0.05 seconds gives "(0.05s) ", 2.34 gives "(2.3s) " and 12.3 gives "(>12.3s) ", with the
        // regional decimal separator.
        if (elapsed < 0.1)
            label += u'(' + fixedText(elapsed, 2);
        else
            label += (elapsed >= 10 ? QStringLiteral("(>") : QStringLiteral("(")) + fixedText(elapsed, 1);
        label += QStringLiteral("s) ");
        // This line carries the time the save took, so it can only follow the save; in a rich-text
        // log it reaches the file with the next one.
        writeClosingLine(label);
    } catch (...) {
        // Nothing is reported; the plain-text lines keep going to the log.
        if (m_logType != LogTypeRtf) {
            // savePlainLog closes the log before the steps that can throw, so it has to be opened
            // again here. A second failure is swallowed too, as WriteLog must not throw.
            try {
                m_plainLog.open(LocalLogPath(LogFileName(false)));
            } catch (...) {
            }
        }
    }
}

void MonClass::WriteLogAs()
{
    try {
        if (!m_dialog || !m_col)
            return;
        const QString folder = QDir::currentPath();
        MonFileDialog::SaveRequest request;
        request.title = QStringLiteral("Save the QOR5 Log File");
        request.initialFolder = m_logFolder;
        request.fileName = LogFileName(false);
        request.filter = m_logType == LogTypeRtf ? QStringLiteral("QOR5 LogFile (*.rtf)|*.rtf")
                                                 : QStringLiteral("QOR5 LogFile (*.txt)|*.txt");
        request.overwritePrompt = true;
        const bool shown = m_dialog->showSave(request);
        // A file dialog can change the working folder, on which relative log names depend, so the
        // folder from before is set again.
        QDir::setCurrent(folder);
        if (shown)
            WriteLog(request.fileName, QString());
    } catch (...) {
    }
}

void MonClass::Closed()
{
    // Shown before the save so that the line is still part of the saved log.
    Display(MonMessLvl3, QStringLiteral("Close MonClass -->done"));
    WriteLog(QString(), (MonStartStopReq() & StartStopReqRestart) ? kReInit : kShutDown);
    if (m_logType != LogTypeRtf)
        m_plainLog.close();
}

void MonClass::moSavLogTimer_Timer()
{
    if (m_savPeriod < 1)
        return;
    ++m_minuteCounter;
    // With a period of 5 the fifth tick saves and the count starts again at 0. A period below 1
    // turns automatic saving off without counting.
    if (m_minuteCounter >= m_savPeriod) {
        WriteLog(QString(), kAutoSaveLog);
        m_minuteCounter = 0;
    }
}

// ---- Standby and masking ----

void MonClass::SetMonInStby(qint32 pbMonInStby)
{
    if (pbMonInStby == 0 && m_standby > 0) {
        // Order matters in both branches: the message is displayed while the monitor counts as
        // live, so the level is cleared before it here and set after it below. A change from one
        // standby level straight to another is ignored.
        m_standby = 0;
        Display(MonStandBy, 0);
    } else if (pbMonInStby != 0 && m_standby == 0) {
        Display(MonStandBy, pbMonInStby);
        m_standby = pbMonInStby;
    }
}

qint32 MonClass::MonMasking() const
{
    if (!m_col)
        return 0;
    const Variant mask = GetColItem(*m_col, QStringLiteral("MonMask"));
    // Rounded as the masking routines read the same item.
    if (!mask.isNumber() && !mask.isText())
        return 0;
    return RoundToInteger<qint32>(mask).value_or(0);
}

void MonClass::SetMonMasking(qint32 piMonMask)
{
    // The mode is kept in the collection instead of a field, so the masking routines read the same
    // value. Before Init there is no collection and the call does nothing.
    if (m_col)
        SetColItem(*m_col, Variant(int(piMonMask)), QStringLiteral("MonMask"));
}

} // namespace qor
