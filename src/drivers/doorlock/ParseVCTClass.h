// The driver of the VCT lock server, reached as a TCP client over the
// "LLC_VCT" framing: a login at link start, then key requests, key deletes
// and key reads as text blocks of RS-tagged fields with a fixed tail, one
// request in flight per key encoder. The server's answers carry a result
// code and, for the encoder they name, become the KeyAnswer or the KeyRead
// reply of the request outstanding there. A request for a busy encoder is
// answered "BY", or waits its turn in the encoder's queue when the
// blocked-encoder option is "L".
#pragma once

#include "drivers/doorlock/EncoderLockDriver.h"

namespace qor {

class ParseVCTClass : public EncoderLockDriver
{
    Q_OBJECT
public:
    explicit ParseVCTClass(QObject *parent = nullptr);
    ~ParseVCTClass() override;

    // The line with the licence code of a login answer and the track data
    // of key records masked.
    QString GetMonMask(const Variant &psBuffer) override;

    // The value of the first RS-separated item that begins with the tag.
    static bool GetFieldByTag(const QString &text, QChar tag, QString &value);
    // Each whole group of four bit characters as one hexadecimal digit.
    static QString BitStrToHex(const QString &bits);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void sendTaken(qint32 &piResult) override;
    bool schemaCondition(const QString &name) const override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    enum class Kind { Request, Delete, Read };
    void takeRequest(Kind kind, qint32 &piResult);
    // Builds and sends the record of the request in m_xmlOut, or refuses a
    // card request it cannot build.
    void sendRequest(Kind kind, qint32 &piResult);
    QString keyRequestBlock(bool &valid);
    QString keyDeleteBlock();
    QString keyReadBlock();
    QString tail(const QString &command, bool withUser);
    // Answers the request in m_xmlOut at once; asTheLocks raises it as the
    // lock server's answers are raised, else with its texts as they stand.
    void reply(Kind kind, const QString &status, const QString &text = QString(), bool asTheLocks = false);
    void keyAnswer(const QString &record, qint32 type);
    QString roomType(const QString &code) const;
    QString userGroup(const QString &code) const;
    // The check-in time and whether it overrides the function letter.
    std::pair<QString, bool> checkInTime();
    QString loginRecord() const;
    // The record with its secrets masked for the monitor.
    QString masked(const QString &record) const;
    bool personaMode() const { return m_mode == 1; }

    qint32 m_mode = 0;
    qint32 m_recordFormat = 2;
    qint32 m_cardType = 0;
    bool m_hotelId = false;
    bool m_pmsId = true;
    bool m_printField = false;
    bool m_sendKeyDelete = false;
    bool m_useTrack1 = true;
    bool m_useTrack2 = true;
    bool m_diagInfo = false;
    bool m_binaryData = false;
    QString m_licence;
};

} // namespace qor
