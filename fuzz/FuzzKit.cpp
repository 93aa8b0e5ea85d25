// The shared stage of the fuzz targets.
#include "FuzzKit.h"

#include "core/ConfStoreHost.h"
#include "core/UserPrompt.h"
#include "core/VirtualEventLoop.h"
#include "xml/XmlConfigModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace qorfuzz {

// Turns raw input bytes into text and sets up, once per process, the surroundings in which the
// fuzz targets run. The configuration is one XML text, joined from small templates while the
// program's statics are initialised. Prepare writes it to a temporary file and opens it, after
// putting a virtual event loop and a prompt without dialogs in place. It also leaves a pointer to
// the loop in virtualLoop, through which Settle moves the clock, so Settle has an effect only
// after Prepare has run.
QString Utf8Text(const std::uint8_t *data, std::size_t size)
{
    // Malformed sequences are replaced or dropped in decoding, so this text need not encode back
    // to the bytes it came from.
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Latin-1 maps each byte to the character of the same value, so nothing is lost or rejected: byte
// 0xE9 becomes U+00E9, where UTF-8 would find an incomplete sequence. The explicit size keeps NUL
// bytes in the text, which Messages depends on.
QString DeviceText(const std::uint8_t *data, std::size_t size)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Empty parts are kept: two NULs in a row give an empty message between them, and an empty text
// gives a list with one empty message. Callers must therefore check before they look at a first
// character, as DriveLink does.
QStringList Messages(const QString &text)
{
    return text.split(QChar(0));
}

namespace {

// Answers at once whatever is asked, so a message box raised by the code under test cannot stop
// the run to wait for a user.
class SilentPrompt : public qor::UserPrompt
{
public:
    int messageBox(const QString &, int, const QString &) override { return NoBox; }
};

// Builds one link object as XML. Both arguments are used twice: obj as opening and closing tag,
// fktLogo as an attribute value and as the name of the child element with the settings. For QOR1
// and KOVA_PBX that gives a QOR1 element whose PARSE node names KOVA_PBX and holds a KOVA_PBX
// child. Nothing is escaped, so both must be valid element names.
QString KovaObject(const QString &obj, const QString &fktLogo)
{
    return QStringLiteral("<%1><PARSE FktLogo=\"%2\" ParseCharSet=\"-1\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" "
                          "InLineSchema=\"N\"><%2 PackReRights=\"Y\" PostInfoFix=\"7\" DataResyncOption=\"0\"/>"
                          "</PARSE><COMM Layer1=\"TCP_SVR\"/></%1>")
        .arg(obj, fktLogo);
}

// The same shape as KovaObject with the logo fixed to XML, so the object name is all that varies.
QString XmlObject(const QString &obj)
{
    return QStringLiteral("<%1><PARSE FktLogo=\"XML\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\"><XML DataResyncOption=\"0\"/>"
                          "</PARSE><COMM Layer1=\"TCP_SVR\"/></%1>")
        .arg(obj);
}

// An object whose framing node holds the general defaults of one framing.
QString FramingObject(const QString &obj, const QString &layer2, const QString &checkSum, const QString &own)
{
    // The layer name serves as the Layer2 value and as the child element's name, so the two cannot
    // drift apart. The last argument is pasted in as finished attribute text, quotes included; an
    // empty one leaves a child without attributes. All four values are filled in by a single arg
    // call, so a percent sign inside one of them would not be taken for a placeholder.
    return QStringLiteral("<%1><PROT Layer2=\"%2\" CheckSum=\"%3\" RecBuffTimeOut=\"500\" RecMaxLength=\"4000\" "
                          "MaxStackCount=\"4\" ReInit_On_ExpEnq=\"N\"><%2 %4/></PROT></%1>")
        .arg(obj, layer2, checkSum, own);
}

// One element per framing, joined as siblings without a root, which Config adds later. The element
// names are those the framing target looks up through Objects, so a name changed here must change
// there too. The replace after FCME acts on that one object, since a member call binds tighter
// than the plus; it puts a PARSE node before PROT. Its search text ends in a space, so the closing
// PROT tag does not match.
const QString Framings
    = FramingObject(
          QStringLiteral("FBMP"), QStringLiteral("LLC_BMP"), QStringLiteral("LRC"),
          QStringLiteral("BMP_MinimumLengthForChecksum=\"0\" BMP_UseETXforChecksum=\"Y\" "
                         "BMP_UseSTXforChecksum=\"N\" BMP_CheckSumPos=\"0\" BMP_IgnoreChecksum=\"N\" "
                         "BMP_IgnoreENQWhileSending=\"N\" BMP_SendENQ=\"1\" BMP_SendLeadingZero=\"0\" "
                         "BMP_SendTrailingZero=\"0\" BMP_AnswerENQWithNAK=\"0\" BMP_StartRetriesWithENQ=\"0\" "
                         "BMP_IgnoreNAKs=\"N\" LLC_ENQTimeOut=\"3000\" LLC_ACKTimeOut=\"3000\" "
                         "LLC_DataTimeOut=\"8000\" LLC_ENQRetries=\"4\" BMP_AddDLEtoCtrlChars=\"T\" "
                         "BMP_SupportEmbeddedACK=\"Y\" BMP_SupportACKsInRecord=\"1\" BMP_ACKAnswerDelay=\"0\" "
                         "BMP_PostACKDelay=\"0\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
                         "LLC_SendRetries=\"3\" BMP_IgnoreRecsWhileWaitForACK=\"N\""))
      + FramingObject(QStringLiteral("FBSC"), QStringLiteral("LLC_BSC"), QStringLiteral("LRC"),
                      QStringLiteral("LLC_AlternatingACK=\"Y\" LLC_MasterSlave=\"S\" LLC_ENQTimeOut=\"5000\" "
                                     "LLC_ACKTimeOut=\"5000\" LLC_DataTimeOut=\"10000\" LLC_ENQRetries=\"3\" "
                                     "BSC_SyncCharacterList=\"\""))
      + FramingObject(QStringLiteral("FFDX"), QStringLiteral("LLC_FDX"), QStringLiteral("LRC"),
                      QStringLiteral("LLC_ACKTimeOut=\"3000\" LLC_ENQTimeOut=\"3000\" LLC_ACKValidity=\"4000\" "
                                     "LLC_XONTimeout=\"10000\" LLC_ENQRetries=\"3\" LLC_SendRetries=\"3\" "
                                     "FDX_PostACKDelay=\"0\""))
      + FramingObject(QStringLiteral("FHDX"), QStringLiteral("LLC_HDX"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("HDX_CheckSumPos=\"0\" HDX_IgnoreChecksum=\"N\" LLC_ACK_Mode=\"1\" "
                                     "HDX_AnswerENQWithNAK=\"1\" HDX_StartRetriesWithENQ=\"1\" LLC_ENQTimeOut=\"5000\" "
                                     "LLC_ENQRetries=\"3\""))
      + FramingObject(QStringLiteral("FBLK"), QStringLiteral("LLC_BLK"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("BLK_CheckSumPos=\"0\" BLK_IgnoreChecksum=\"N\" BLK_SendStartCharacter=\"4\" "
                                     "BLK_SendStopCharacter=\"4\" BLK_ReceiveStartCharacter=\"4\" "
                                     "BLK_ReceiveStopCharacter=\"4\" BLK_Remove_STX=\"1\" BLK_InitialDelay=\"0\" "
                                     "BLK_InterbyteDelay=\"0\" BLK_ReceiveOnTimeout=\"N\" BLK_AllowEmptyRecords=\"N\""))
      + FramingObject(QStringLiteral("FJIS"), QStringLiteral("LLC_JIS"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("JIS_ENQ_String=\"48;32;5\" JIS_Record_Header=\"48;32;15\" "
                                     "JIS_AnswerRVIWithEOT=\"Y\" JIS_CheckForTrailingENQs=\"Y\" "
                                     "JIS_IncomingRecord_RemoveHeader=\"0\" LLC_ENQTimeOut=\"5000\" "
                                     "LLC_ENQRetries=\"3\""))
      + FramingObject(QStringLiteral("FACOM"), QStringLiteral("LLC_ACOM"), QStringLiteral("CKS_DTW"),
                      QStringLiteral("LLC_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"5000\" LLC_SendRetries=\"3\" "
                                     "ACOM_StartupMode=\"0\" ACOM_XOFF_ACK=\"0\""))
      + FramingObject(QStringLiteral("FDTW"), QStringLiteral("LLC_DTW"), QStringLiteral("CKS_DTW"), QString())
      + FramingObject(QStringLiteral("FSLVCDR"), QStringLiteral("LLC_SLVCDR"), QStringLiteral("CKS_XOR"), QString())
      + FramingObject(
          QStringLiteral("FSLB"), QStringLiteral("LLC_SLB"), QStringLiteral("CKS_DTW"),
          QStringLiteral("LLC_IgnoreChecksum=\"N\" LLC_TimeOutWaitingForACK=\"1000\" LLC_SendRetries=\"2\""))
      + FramingObject(
          QStringLiteral("FUNI"), QStringLiteral("LLC_UNI"), QStringLiteral("CKS_XOR"),
          QStringLiteral("UNI_StartCharacter=\"2\" UNI_StartCharList=\"\" UNI_StopCharacter=\"3\" "
                         "UNI_RecordLength=\"-1\" UNI_SendStartCharList=\"2\" UNI_SendStopCharList=\"3\" "
                         "UNI_CheckSumPos=\"0\" LLC_IgnoreChecksum=\"Y\" UNI_EnablePolling=\"L\" "
                         "UNI_PollingSequence=\"5\" UNI_PollingTimeout=\"2000\" UNI_AnswerENQWithACK=\"Y\" "
                         "UNI_AnswerRecordWithACK=\"Y\" UNI_UseACKDefinition=\"N\" UNI_ENQ_ACKDefinition=\"6\" "
                         "UNI_Record_ACKDefinition=\"6\" LLC_TimeOutWaitingForACK=\"3000\" "
                         "UNI_ACKAnswerDelay=\"20\" UNI_Remove_STX_ETX=\"3\""))
      + FramingObject(QStringLiteral("FNKT"), QStringLiteral("LLC_NKT"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("NKT_IgnoreChecksum=\"N\" NKT_PollingTimeout=\"1000\" LLC_SendRetries=\"3\" "
                                     "LLC_ACKTimeOut=\"3000\" NKT_SendENQ=\"1\" LLC_ENQRetries=\"3\" "
                                     "LLC_ENQTimeOut=\"3000\" NKT_Use_EOT_like_ACK=\"1\""))
      + FramingObject(QStringLiteral("FSAE"), QStringLiteral("LLC_SAE"), QStringLiteral("CKS_SAE"),
                      QStringLiteral("SAE_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\""))
      + FramingObject(QStringLiteral("FEBP"), QStringLiteral("LLC_EBP"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("EBP_CheckSumPos=\"1\" EBP_AnswerENQWithNAK=\"1\" LLC_ENQTimeOut=\"3000\" "
                                     "LLC_ENQRetries=\"2\""))
      + FramingObject(QStringLiteral("FS20"), QStringLiteral("LLC_S20"), QStringLiteral("CKS_NONE"), QString())
      + FramingObject(QStringLiteral("FBGT"), QStringLiteral("LLC_BGT"), QStringLiteral("CKS_NONE"), QString())
      + FramingObject(QStringLiteral("FERI"), QStringLiteral("LLC_ERI"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("ERI_IgnoreChecksum=\"N\" ERI_PollingTimeout=\"2000\" LLC_SendRetries=\"2\" "
                                     "LLC_ACKTimeOut=\"1000\" LLC_ENQTimeOut=\"1000\""))
      + FramingObject(QStringLiteral("FN2I"), QStringLiteral("LLC_N2I"), QStringLiteral("CKS_NONE"),
                      QStringLiteral("LLC_ACKTimeOut=\"1000\" N2I_ACK_NAK_Handling=\"Y\" LLC_SendRetries=\"1\" "
                                     "N2I_PollingTimeout=\"2000\""))
      + FramingObject(QStringLiteral("FDAS"), QStringLiteral("LLC_DAS"), QStringLiteral("CKS_DAS"),
                      QStringLiteral("LLC_IgnoreChecksum=\"N\" LLC_TimeOutWaitingForACK=\"1000\" LLC_ENQRetries=\"2\""))
      + FramingObject(QStringLiteral("FHSK"), QStringLiteral("LLC_HSK"), QStringLiteral("CKS_NONE"),
                      QStringLiteral("LLC_SendRetries=\"3\""))
      + FramingObject(QStringLiteral("FTP2"), QStringLiteral("LLC_TP2"), QStringLiteral("CKS_NONE"), QString())
      + FramingObject(QStringLiteral("FMTX"), QStringLiteral("LLC_MTX"), QStringLiteral("CKS_NONE"),
                      QStringLiteral("LLC_ACKTimeOut=\"1000\" LLC_SendRetries=\"2\""))
      + FramingObject(QStringLiteral("FPEG"), QStringLiteral("LLC_PEG"), QStringLiteral("CKS_NONE"),
                      QStringLiteral("LLC_ACKTimeOut=\"1000\" LLC_SendRetries=\"2\""))
      + FramingObject(QStringLiteral("FRC2"), QStringLiteral("LLC_RC2"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("LLC_EOTENQTimeOut=\"2000\" LLC_AlternatingACK=\"Y\" LLC_ENQRetries=\"2\""))
      + FramingObject(QStringLiteral("FM18"), QStringLiteral("LLC_M18"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("M18_IgnoreChecksum=\"N\""))
      + FramingObject(QStringLiteral("FM1G"), QStringLiteral("LLC_M1G"), QStringLiteral("CKS_NONE"),
                      QStringLiteral("LLC_ACKTimeOut=\"1000\" LLC_SendRetries=\"1\""))
      // The CME framing reads the type of the object's driver node: CME
      // takes XML records.
      + FramingObject(QStringLiteral("FCME"), QStringLiteral("LLC_CME"), QStringLiteral("CKS_NONE"),
                      QStringLiteral("LLC_ENQTimeOut=\"3000\" LLC_ACKTimeOut=\"3000\" LLC_ENQRetries=\"2\" "
                                     "CME_ENQPollingTime=\"5\" LLC_SendRetries=\"2\""))
            .replace(QStringLiteral("<PROT "), QStringLiteral("<PARSE FktLogo=\"CME\"/><PROT "))
      + FramingObject(QStringLiteral("FNCS"), QStringLiteral("LLC_NCS"), QStringLiteral("CKS_NCS"),
                      QStringLiteral("LLC_ACKTimeOut=\"1000\" LLC_ENQTimeOut=\"1000\" LLC_ENQRetries=\"2\" "
                                     "LLC_SendRetries=\"2\""))
      + FramingObject(QStringLiteral("FMNS"), QStringLiteral("LLC_MNS"), QStringLiteral("CKS_NONE"),
                      QStringLiteral("MNS_POS_Interface_ID=\"23555\""))
      + FramingObject(QStringLiteral("FAOM"), QStringLiteral("LLC_AOM"), QStringLiteral("CKS_AXOR"),
                      QStringLiteral("AOM_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"1000\""))
      + FramingObject(QStringLiteral("FWSW"), QStringLiteral("LLC_WSW"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("LLC_IgnoreChecksum=\"N\""))
      + FramingObject(QStringLiteral("FNHC"), QStringLiteral("LLC_NHC"), QStringLiteral("CKS_XOR"),
                      QStringLiteral("NHC_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"1000\" LLC_SendRetries=\"1\""))
      + FramingObject(QStringLiteral("FHCZ"), QStringLiteral("LLC_HCZ"), QStringLiteral("CKS_HCZ"),
                      QStringLiteral("LLC_ACKTimeOut=\"1000\" HCZ_ENQValidityTimeOut=\"2000\" LLC_SendRetries=\"2\""))
      + FramingObject(QStringLiteral("FPRN"), QStringLiteral("LLC_PRN"), QStringLiteral("N"),
                      QStringLiteral("PRN_LineCount=\"2\" PRN_LineEndCharacter=\"13;10\" PRN_Sync_Sequence=\"C\" "
                                     "PRN_RecordLength=\"200\" PRN_EnablePolling=\"Y\" PRN_PollingTimeout=\"1000\""));

// The character framings and the TCP framing, whose own settings all have
// defaults.
const QString CharFramings =
    FramingObject(QStringLiteral("FSTD"), QStringLiteral("STD"), QStringLiteral("LRC"), QString())
    + FramingObject(QStringLiteral("FISO"), QStringLiteral("ISO"), QStringLiteral("LRC"), QString())
    + FramingObject(QStringLiteral("FVXC"), QStringLiteral("VXCV24"), QStringLiteral("LRC"), QString())
    + FramingObject(QStringLiteral("FN"), QStringLiteral("N"), QStringLiteral("LRC"),
                    QStringLiteral("EnqAckHandling=\"Y\""))
    + FramingObject(QStringLiteral("FTCP"), QStringLiteral("LLC_CAX"), QStringLiteral("LRC"), QString());

// Puts everything under the single root that XML requires. Statics in one source file are
// initialised from top to bottom, so this must stay below Framings and CharFramings; placed above
// them it would read strings not yet constructed.
const QString Config = QStringLiteral("<QOR5>") + Framings + CharFramings + KovaObject(QStringLiteral("QOR1"), QStringLiteral("KOVA_PBX"))
                       + KovaObject(QStringLiteral("PMS1"), QStringLiteral("KOVA")) + XmlObject(QStringLiteral("QOR2"))
                       + XmlObject(QStringLiteral("PMS2"))
                       + QStringLiteral("<PMS3><PARSE FktLogo=\"LUDRA\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\">"
                                        "<LUDRA Enable_UTF8=\"Y\" QorNum=\"3\" CcDecSeparator=\".\" CcMerchantId=\"\" "
                                        "MaxTrack2Length=\"-1\" QorCryptMeth=\"RsaAes|RsaPad:OAEP\"/></PARSE>"
                                        "<COMM Layer1=\"TCP_SVR\"/></PMS3><GENERAL/></QOR5>");

} // namespace

namespace {
// Null until Prepare has run. It owns nothing: the loop is a static inside Prepare, and this
// pointer is how Settle reaches it.
qor::VirtualEventLoop *virtualLoop = nullptr;
}

// Moves the virtual clock forward, so a minute of timeouts costs no minute of real waiting.
// Targets call it while their driver and sink still exist, because the work it runs may call into
// them.
void Settle(int ms)
{
    if (virtualLoop)
        virtualLoop->advance(ms);
}

// Targets call this at the start of each input, but only the first call does the work. The objects
// made here are static because later inputs go on using them after this function has returned.
// They are destroyed at exit in reverse order, so the scope goes before the loop it refers to, and
// the loop before the application.
void Prepare()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work begins, so a call that came back here during the setup would return at
    // once.
    done = true;
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // must last as long as the application. The name is a writable array because argv holds
    // pointers to non-const char, and the list ends with a null pointer by convention.
    static int argc = 1;
    static char name[] = "qor5-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // The application exists before the loop, and the loop is in place before the configuration is
    // opened, so code that asks for the current loop from then on gets virtual time.
    static qor::VirtualEventLoop loop;
    static qor::ScopedEventLoop scope(&loop);
    virtualLoop = &loop;
    // Installed by address, so the prompt has to outlive this call. It goes in before the
    // configuration is opened, in case opening raises a question.
    static SilentPrompt prompt;
    qor::UserPrompt::install(&prompt);
    // The directory is deleted together with this object; being static, it keeps the configuration
    // file on disk until the process ends.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    QFile file(path);
    // Opening for writing alone also empties the file. The text goes out as UTF-8, the encoding
    // XML assumes when there is no declaration, as here.
    if (file.open(QIODevice::WriteOnly))
        file.write(Config.toUtf8());
    // Closing flushes the buffered text to disk. It must come before OpenConf, which reads the
    // file by its path and could otherwise find it empty or cut short.
    file.close();
    // The store host and the configuration module are both given the same path, so neither points
    // to a configuration outside the temporary directory.
    qor::ConfStoreHost::current().setConfigXmlName(false, path);
    qor::OpenConf(path);
    qor::SetConfFileName(path);
    // Comes last, so the first input starts with the configuration marked unchanged, whatever the
    // calls above did to that mark.
    qor::SetConfChanged(false);
}

} // namespace qorfuzz
