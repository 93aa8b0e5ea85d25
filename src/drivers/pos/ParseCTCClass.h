// The driver of the CTC point-of-sale system. Its numbered messages (a
// length, a reference, STX, a type) carry inquiries (11) and postings (12 to
// 14); they become PostInquiry and PostRequest with the whole message in
// PostNum, and the PMS's PostList and PostAnswer, which return it, become
// the reply of the same reference: a guest list, a refusal or the posting's
// acceptance or refusal.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseCTCClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCTCClass(QObject *parent = nullptr);
    ~ParseCTCClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void post(const QString &message, const QString &type);
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    void sendReply(const QString &request, const QString &body, qint32 &piResult);
};

} // namespace qor
