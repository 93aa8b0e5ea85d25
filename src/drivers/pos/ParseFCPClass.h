// The driver of the Fuji Control Center point-of-sale system. Its
// inquiries (A) and postings (T) become PostInquiry and PostRequest with the
// request in PostNum; the PMS's PostList and PostAnswer become the inquiry
// answer of four names and the posting answer. Names the device's character
// set cannot carry unchanged are marked with a configured flag character,
// and a posting to a marked name goes to the room without a name.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseFCPClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseFCPClass(QObject *parent = nullptr);
    ~ParseFCPClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const QString &record, const QString &information);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);

    QChar m_umlautFlag = u' ';
    bool m_formattedNames = true;
    qint32 m_requestType = 4;
};

} // namespace qor
