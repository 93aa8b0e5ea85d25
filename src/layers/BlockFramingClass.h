// The block framing as one set of settings: where a record starts and ends,
// which check it carries and where, whether the peer answers with a lone ACK
// or NAK, how often a record goes out again and the read-char time-out. The
// framings of the drivers (SAE, NHC, PEG, NCS, ...) are these settings plus
// what their devices truly do otherwise.
#pragma once

#include "layers/ProtBlockClass.h"

namespace qor {

// Where the check of a frame stands.
enum class BlockCheckAt {
    None,      // the frame carries no check
    AfterEnd,  // behind the end character (or the data when there is none)
    BeforeEnd, // between the data and the end character
};

struct BlockFramingSettings
{
    // The class name in the error sources ("ProtSAEClass") and the option
    // node of the framing ("LLC_SAE"), which also leads its own sources.
    QString className = {};
    QString optionNode = {};
    // The characters a record may begin with; empty: any. Unless
    // startInData, the first of them frames the record and is not handed up.
    QString startChars = {};
    bool startInData = false;
    // Characters outside a record that are no noise (line ends between
    // records).
    QString quietChars = {};
    // The character that ends a record; none where the frame has a fixed
    // length instead.
    QChar endChar = {};
    qsizetype fixedLength = 0;
    // The end character belongs to the record handed up.
    bool endInData = false;
    BlockCheckAt checkAt = BlockCheckAt::None;
    // Where the checked text begins in the frame (0: with the start
    // character). A check behind the end covers the end character too.
    qsizetype checkFrom = 1;
    // Whether the check characters count towards the maximum record length.
    bool lengthWithCheck = true;
    // An overlong record is reported under the option node's source.
    bool overlongOwnSource = true;
    // An overlong record is shown masked where the link masks what it
    // receives; hidden there altogether with hideOverlongWhenMasked.
    bool maskOverlong = false;
    bool hideOverlongWhenMasked = false;
    // A received record is handed up with the owner's queue held and
    // answered ACK; otherwise it goes up unheld and unanswered.
    bool heldDelivery = true;
    // A wrong check is answered NAK; with badCheckDelivered it is only
    // shown and the record goes up all the same.
    bool nakOnBadCheck = true;
    bool badCheckDelivered = false;
    // The peer answers each record of ours with a lone ACK or NAK.
    bool loneAnswers = false;
    // An ENQ outside a record is shown and answered (EnqAnswer).
    bool answerEnq = false;
    // The ACK and NAK we send are sent with the delivery word as their
    // result (a failed answer stays marked there).
    bool answerIntoDeliverWord = false;
    // A stop request wins over a NAK in the error of an unanswered record.
    bool shutDownFirst = false;
    QString expiredText = QStringLiteral("Send retries expired");
    // The read-char time-out is reported in milliseconds, not seconds.
    bool readCharInMs = false;
    // The reply time-out the owner waits for an answer, in seconds; below 0:
    // the ACK time-out.
    qint16 replyTimeOut = -1;
    // The values before Init reads the framing node (or where it names none).
    QString checkName = {};
    int checkLen = 0;
    qint64 maxDepth = 32;
    qint32 readCharMs = 500;
    double ackTimeOut = 5;
    bool ignoreCheck = false;
    // The poll timer ("tim" + ObjName + "ProtPoll"), started at Init with
    // this interval (0: none); pollOnFrame starts it afresh with every
    // accepted frame. Its tick is PollTick.
    int pollMs = 0;
    bool pollOnFrame = false;
};

class BlockFramingClass : public ProtBlockClass
{
    Q_OBJECT
public:
    ~BlockFramingClass() override;

    qint16 ReplyTimeOut() const override;
    void Received(const QString &psBuffer) override;

    // The frame of a record: start, data, check and end as the settings
    // place them; keepCheck reuses the last check (for the monitor copy).
    QString BuildFrame(const QString &data, bool keepCheck);

protected:
    explicit BlockFramingClass(BlockFramingSettings settings, QObject *parent = nullptr);

    // The parts of a received frame: the data handed up, the text the check
    // is computed over and the check that came.
    struct FrameParts
    {
        QString data;
        QString checked;
        QString check;
    };
    FrameParts SplitFrame(const QString &frame) const;

    // The start of Init: the read-char timer and the basics, the framing's
    // option path, the receive state cleared.
    FramingBasics BeginBlockInit(ObjPropertyCol &poComm);
    // LLC_ACKTimeOut of the option node in seconds; whole seconds (halves to
    // the even number) unless exact.
    void ReadAckTimeOut(bool exact = false);
    // "Init <class>-->done" on the monitor.
    void EndBlockInit();

    void ReadChar(QChar psChar) override;
    // True once the buffer holds a whole frame; a framing may drop a frame
    // that can never complete here.
    virtual bool FrameComplete();
    // A record grown beyond the maximum length is dropped and reported.
    [[noreturn]] void dropOverlong();
    // A whole frame: split, shown, its check and depth tested, handed up held
    // and answered. Errors are reported by the caller.
    void ReadRec(const QString &frame);
    virtual void TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource);
    // A received frame whose check passed (or that carries none).
    virtual void FrameAccepted();
    virtual void PollTick() {}
    // The answer of the refused or accepted record.
    virtual void Answer(char16_t c);
    // The answer to the peer's ENQ.
    virtual char16_t EnqAnswer() const { return Ctl::ACK; }
    void moReadCharTimer_Timer() override;

    // The Send of a framing whose peer answers every record: once the line is
    // free the frame goes out until answered ACK or the attempts are used.
    bool SendAcked(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer);
    // The Send of a framing whose peer does not answer: once the line is
    // free the record goes down in its frame.
    bool SendPlain(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer);
    // The frame of a Send that waits for the peer's answer: an empty record
    // is SendEmpty's, a Send entered again while one waits is refused
    // (shown in its error text as shown); otherwise send() does it.
    bool SendGuarded(const QString &Buffer, qint32 &piResult, const QString &shown, const std::function<bool()> &send);
    // An empty record sent.
    virtual void SendEmpty() {}
    // How often a record goes out at most.
    virtual qint64 SendAttempts();
    // The transmissions of one record; the result is whether the last
    // answer was a NAK.
    virtual bool Transmit(const QString &frame, const QString &monFrame, qint64 attempts, qint32 &piResult);
    // A record answered ACK.
    virtual void SendDone() {}

private:
    bool transmitAcked(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer);

protected:
    // A framing whose check position is configured sets it in its Init.
    BlockFramingSettings m_settings;
    QString m_optionPath;
    qint32 m_readCharMs = 500;
    double m_ackTimeOut = 5;
    bool m_ignoreCheck = false;
    QString m_lastCheck;
    bool m_ackReceived = false;
    bool m_nakReceived = false;
    qint32 m_deliverWord = 0;
    QPointer<TimerControl> m_pollTimer;
};

} // namespace qor
