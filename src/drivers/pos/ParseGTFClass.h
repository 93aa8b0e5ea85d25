// The driver of the GTF point-of-sale systems. The register asks for the
// guests of a room (ANF) and posts checks to a room (VBR); both become
// PostInquiry and PostRequest with the whole record in PostNum, and the
// PMS's PostList or PostAnswer, which return PostNum unchanged, become one
// answer record (ANT) for the register. The driver keeps nothing between a
// request and its answer.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseGTFClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseGTFClass(QObject *parent = nullptr);
    ~ParseGTFClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void answerList(qint32 &piResult);
    void answerPosting(qint32 &piResult);
    void sendAnswer(const QString &postNum, const QString &status, const QString &text, qint32 &piResult);
};

} // namespace qor
