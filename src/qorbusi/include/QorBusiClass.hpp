// The workstation library's class for C++ hosts, over the C interface of
// libqorbusi.so.3 (nothing else of the library is needed). Members answer
// true for done and hand their values back through their arguments, as the
// library's public class does; a host overrides the five event members.
#pragma once

#include "qorbusi.h"

#include <cstdint>
#include <string>

class QorBusiClass
{
public:
    QorBusiClass() : m_busi(qb_create())
    {
        qb_events events{};
        events.user = this;
        events.change_link_state = [](void *u, int16_t s) { static_cast<QorBusiClass *>(u)->ChangeLinkState(s); };
        events.change_comm_state = [](void *u, int32_t s) { static_cast<QorBusiClass *>(u)->ChangeCommState(s); };
        events.change_schema = [](void *u) { static_cast<QorBusiClass *>(u)->ChangeSchema(); };
        events.qor_error = [](void *u, int32_t n) { static_cast<QorBusiClass *>(u)->QorError(n); };
        events.get_reply
            = [](void *u, const char *name, const char *xml) { static_cast<QorBusiClass *>(u)->GetReply(name, xml); };
        qb_set_events(m_busi, &events);
    }
    virtual ~QorBusiClass() { qb_destroy(m_busi); }
    QorBusiClass(const QorBusiClass &) = delete;
    QorBusiClass &operator=(const QorBusiClass &) = delete;

    // The database of the interface tables and the host's channel.
    bool Init(const std::string &driver, const std::string &database, const char *password = nullptr)
    {
        return qb_open_database(m_busi, driver.c_str(), database.c_str(), password) != 0;
    }
    bool Connect(int32_t piQorNum) { return qb_connect(m_busi, piQorNum) != 0; }
    bool Closed() { return qb_closed(m_busi) != 0; }
    bool GetVersion(std::string &psVersion)
    {
        psVersion = qb_get_version(m_busi);
        return true;
    }
    bool GetLinkState(int16_t &piState)
    {
        piState = qb_get_link_state(m_busi);
        return true;
    }
    bool GetCommState(int32_t &piState)
    {
        piState = qb_get_comm_state(m_busi);
        return true;
    }
    bool ReplyGetCount(int32_t &piCount)
    {
        piCount = qb_reply_get_count(m_busi);
        return true;
    }
    bool ReplyGetName(int32_t piReplyNum, std::string &psReplyName)
    {
        psReplyName = qb_reply_get_name(m_busi, piReplyNum);
        return !psReplyName.empty();
    }
    bool ActionGetCount(int32_t &piCount)
    {
        piCount = qb_action_get_count(m_busi);
        return true;
    }
    bool ActionGetName(int32_t piActionNum, std::string &psActionName)
    {
        psActionName = qb_action_get_name(m_busi, piActionNum);
        return !psActionName.empty();
    }
    bool ActionSet(const std::string &psActionName) { return qb_action_set(m_busi, psActionName.c_str()) != 0; }
    bool ActionSend(const std::string &psActionName) { return qb_action_send(m_busi, psActionName.c_str()) != 0; }
    bool ParamGetNext(std::string &psParam, bool &pbRequired, bool &pbEot)
    {
        int required = 0;
        int eot = pbEot ? 1 : 0;
        const char *name = qb_param_get_next(m_busi, &required, &eot);
        if (!name)
            return false;
        psParam = name;
        pbRequired = required != 0;
        pbEot = eot != 0;
        return true;
    }
    bool ParamListReset() { return qb_param_list_reset(m_busi) != 0; }
    bool ParamSet(const std::string &psParamName, const std::string &psValue)
    {
        qb_value value{};
        value.kind = QB_TEXT;
        value.text = psValue.c_str();
        return qb_param_set(m_busi, psParamName.c_str(), &value) != 0;
    }
    int32_t ErrNumber() const { return qb_err_number(m_busi); }
    std::string ErrSorce() const { return qb_err_source(m_busi); }
    std::string ErrDescr() const { return qb_err_description(m_busi); }
    std::string ErrAction() const { return qb_err_action(m_busi); }
    std::string ErrMsg() const { return qb_err_msg(m_busi); }
    bool GetErrEventOff(bool &pbEventOff)
    {
        int off = 0;
        qb_get_err_event_off(m_busi, &off);
        pbEventOff = off != 0;
        return true;
    }
    bool SetErrEventOff(bool pbEventOff) { return qb_set_err_event_off(m_busi, pbEventOff ? 1 : 0) != 0; }

    // The C handle, for the members of the C interface that have no twin here
    // (the host's channel, the host services, the log folder).
    qb_busi *handle() const { return m_busi; }

protected:
    virtual void ChangeLinkState(int16_t) {}
    virtual void ChangeCommState(int32_t) {}
    virtual void ChangeSchema() {}
    virtual void QorError(int32_t) {}
    virtual void GetReply(const std::string &, const std::string &) {}

private:
    qb_busi *m_busi;
};
