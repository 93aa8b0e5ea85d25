// The interface server's handlers of charges from devices (PostSimple and
// PostRequest): the posting destination, the no-post and credit-limit
// checks, the split into posting lines with their department codes, the
// booking of every line in one transaction with the posting key that keeps
// a repeated posting from being booked twice, the call history, and the
// PostAnswer to the device.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

#include <functional>

namespace qor {

class ParseSvrClass;
class SvrPostInquiry;
class XmlDocClass;

class SvrPostingHandlers
{
public:
    using ContextSource = std::function<SvrLookupContext()>;
    // Delivers an answer (a Qor_Gbl_Action named Qor_Out_Action_PostAnswer)
    // to the device side.
    using AnswerSink = std::function<void(ActionValue &answer)>;

    SvrPostingHandlers(ContextSource context, AnswerSink answer, XmlDocClass *outSchemas = nullptr);

    // The inquiry whose post lists postings by item number are matched
    // against; without one such postings are refused.
    void setPostInquiry(SvrPostInquiry *inquiry) { m_inquiry = inquiry; }

    bool PostSimple_I(ActionValue &rec);
    bool PostRequest_I(ActionValue &rec);
    // The destination of a posting; false with the split's answer status
    // set (and reported) when none was found.
    bool GetPostDest(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split, ActionValue &answer);

    // The key under which a posting is remembered once booked; empty for a
    // posting without a time, check or sequence number to tell repeats by.
    static QString PostingKey(qint32 qorNum, const ActionValue &rec);

private:
    bool answerStored(const SvrLookupContext &ctx, const QString &key, ActionValue &answer);
    bool ensureKeyTable(const SvrLookupContext &ctx);
    bool book(const SvrLookupContext &ctx, ActionValue &copy, SvrPostSplit &split, qint32 startLine, bool difference,
              const QString &key, const QString &clearText);
    bool bookLine(const SvrLookupContext &ctx, ActionValue &copy, SvrPostSplit &split, qint32 line);

    ContextSource m_context;
    AnswerSink m_answer;
    XmlDocClass *m_outSchemas = nullptr;
    bool m_keyTableChecked = false;
    SvrPostInquiry *m_inquiry = nullptr;
};

// Plugs the posting handlers into the server's device handlers.
void RegisterPostingHandlers(ParseSvrClass &server);

} // namespace qor
