// The workstation library's class for C++ hosts, over the C interface of
// libqorbusi.so.3 (nothing else of the library is needed). Members answer
// true for done and hand their values back through their arguments, as the
// library's public class does; a host overrides the five event members.
#pragma once

#include "qorbusi.h"

#include <cstdint>
#include <string>
#include <vector>

// Wraps one C handle of the library in an object whose lifetime is the handle's. Calls go down
// through members that turn strings into C texts and C answers into bool, copying returned texts
// into the caller's strings. Events come back up through callbacks that recover the object from
// their user pointer and call its virtual members. The object holds nothing but the handle, so the
// current action, the parameter position and the last error live in the library. The database form
// of Init comes before the ActiveQor form, and Connect follows.
class QorBusiClass
{
public:
    QorBusiClass() : m_busi(qb_create())
    {
        // The raw object address goes to the library, so the object must stay where it is while
        // the handle lives. An event during this constructor would reach the empty base versions,
        // as the derived part does not exist yet.
        qb_events events{};
        events.user = this;
        // A lambda without captures converts to a plain C function pointer; written inside the
        // class, it may also call the protected event members.
        events.change_link_state = [](void *u, int16_t s) { static_cast<QorBusiClass *>(u)->ChangeLinkState(s); };
        events.change_comm_state = [](void *u, int32_t s) { static_cast<QorBusiClass *>(u)->ChangeCommState(s); };
        events.change_schema = [](void *u) { static_cast<QorBusiClass *>(u)->ChangeSchema(); };
        events.qor_error = [](void *u, int32_t n) { static_cast<QorBusiClass *>(u)->QorError(n); };
        events.get_reply
            = [](void *u, const char *name, const char *xml) { static_cast<QorBusiClass *>(u)->GetReply(name, xml); };
        qb_set_events(m_busi, &events);
    }
    // The derived part is already gone when this runs, so an event raised by qb_destroy would land
    // in the empty base versions, not in the host's overrides.
    virtual ~QorBusiClass() { qb_destroy(m_busi); }
    // A copy would destroy the same handle twice, and its events would still go to the first
    // object. Deleting the copy members also rules out moving.
    QorBusiClass(const QorBusiClass &) = delete;
    QorBusiClass &operator=(const QorBusiClass &) = delete;

    // The database of the interface tables and the host's channel.
    bool Init(const std::string &driver, const std::string &database, const char *password = nullptr)
    {
        return qb_open_database(m_busi, driver.c_str(), database.c_str(), password) != 0;
    }
    // Init's third argument: the array form (fast mode) with its upper bound,
    // the option text (element 2) and the reply form (element 3); the active
    // interfaces come back in piActiveQor (element 0 of the array).
    struct ActiveQor
    {
        bool fastMode = true;
        // At the default of 1 neither options nor replyXmlOnly is handed over, whatever they hold.
        int32_t upperBound = 1;
        std::string options;
        bool replyXmlOnly = false;
        std::vector<int32_t> activeQor;
    };
    bool Init(ActiveQor &piActiveQor)
    {
        qb_value options{};
        options.kind = QB_TEXT;
        options.text = piActiveQor.options.c_str();
        qb_value replyXmlOnly{};
        replyXmlOnly.kind = QB_BOOL;
        replyXmlOnly.integer = piActiveQor.replyXmlOnly ? 1 : 0;
        int32_t count = 0;
        // The upper bound decides which elements count as present: 1 passes two nulls, 2 passes
        // the options only, 3 passes both. The null list of size 0 makes this call deliver just
        // the number of interfaces.
        const bool done = qb_init(m_busi, piActiveQor.fastMode ? 1 : 0, piActiveQor.upperBound,
                                  piActiveQor.upperBound > 1 ? &options : nullptr,
                                  piActiveQor.upperBound > 2 ? &replyXmlOnly : nullptr, nullptr, 0, &count)
                          != 0;
        // Storage must exist before the library fills it: a count of 3 gives three zeros that the
        // next call overwrites. Old entries are dropped, and zero or less leaves an empty list.
        // This also happens when done is false.
        piActiveQor.activeQor.assign(std::size_t(count > 0 ? count : 0), 0);
        qb_active_qor(m_busi, piActiveQor.activeQor.data(), count);
        return done;
    }
    bool Connect(int32_t piQorNum) { return qb_connect(m_busi, piQorNum) != 0; }
    bool Connect(const std::string &piQorNum) { return qb_connect_text(m_busi, piQorNum.c_str()) != 0; }
    bool GetIcfgLongdesc(std::string &psDescrip) { return text(qb_get_icfg_longdesc, psDescrip); }
    bool GetIcfgShortdesc(std::string &psDescrip) { return text(qb_get_icfg_shortdesc, psDescrip); }
    bool GetIcfgId(int32_t &piIcfgId) { return qb_get_icfg_id(m_busi, &piIcfgId) != 0; }
    bool GetQorDescr(int32_t piQorNum, std::string &psDescrip)
    {
        const char *descrip = nullptr;
        if (!qb_get_qor_descr(m_busi, piQorNum, &descrip))
            return false;
        // A null text with a successful answer becomes an empty string; after a failure psDescrip
        // keeps its old value.
        psDescrip = descrip ? descrip : "";
        return true;
    }
    bool GetReMenu() { return qb_get_re_menu(m_busi) != 0; }
    bool ActionGetType(const std::string &psActionName, int32_t &piActionType)
    {
        return qb_action_get_type(m_busi, psActionName.c_str(), &piActionType) != 0;
    }
    // "yyyy-mm-dd hh:mm:ss" of a received Date and Time.
    std::string XmlToDbDate(const std::string &pvXmlDate, const std::string &pvXmlTime)
    {
        qb_value date{};
        // The kind, not the text, marks a part as missing: an empty date or time goes out as
        // QB_EMPTY, for which the library fills in today or now.
        date.kind = pvXmlDate.empty() ? QB_EMPTY : QB_TEXT;
        date.text = pvXmlDate.c_str();
        qb_value time{};
        time.kind = pvXmlTime.empty() ? QB_EMPTY : QB_TEXT;
        time.text = pvXmlTime.c_str();
        const char *when = qb_xml_to_db_date(m_busi, &date, &time);
        return when ? when : "";
    }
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
    // In which directions the server's schemas carry card data: 1 incoming,
    // 2 outgoing.
    bool GetLinkCardDataMask(int32_t &piMask)
    {
        piMask = qb_get_link_card_data_mask(m_busi);
        return true;
    }
    bool ReplyGetCount(int32_t &piCount) { return count(qb_reply_get_count(m_busi), piCount); }
    bool ReplyGetName(int32_t piReplyNum, std::string &psReplyName)
    {
        return name(qb_reply_get_name(m_busi, piReplyNum), psReplyName);
    }
    bool ActionGetCount(int32_t &piCount) { return count(qb_action_get_count(m_busi), piCount); }
    bool ActionGetName(int32_t piActionNum, std::string &psActionName)
    {
        return name(qb_action_get_name(m_busi, piActionNum), psActionName);
    }
    bool ActionSet(const std::string &psActionName) { return qb_action_set(m_busi, psActionName.c_str()) != 0; }
    bool ActionSend(const std::string &psActionName) { return qb_action_send(m_busi, psActionName.c_str()) != 0; }
    bool ParamGetNext(std::string &psParam, bool &pbRequired, bool &pbEot)
    {
        int required = 0;
        // pbEot travels both ways, so a walk starts with it false. With two parameters the second
        // call returns a valid name together with true: use the name before testing the flag. On
        // failure no argument changes, so a loop must also stop on false.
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
        // Values always travel as text, so "5" is sent as QB_TEXT and not as QB_INT.
        value.kind = QB_TEXT;
        value.text = psValue.c_str();
        return qb_param_set(m_busi, psParamName.c_str(), &value) != 0;
    }
    int32_t ErrNumber() const { return qb_err_number(m_busi); }
    // Returning a copy lets a host combine several error texts, since the library's own pointer
    // holds only until the next call on the handle.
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
    // Both strings are temporaries made for this one call; an override must copy what it wants to
    // keep.
    virtual void GetReply(const std::string &, const std::string &) {}

private:
    bool text(int (*member)(qb_busi *, const char **), std::string &out)
    {
        const char *value = nullptr;
        if (!member(m_busi, &value))
            return false;
        out = value ? value : "";
        return true;
    }
    static bool count(int32_t value, int32_t &out)
    {
        // A negative number is the library's failure answer (-1 while the link is not alive) and
        // leaves out unchanged; 0 is a valid count.
        if (value < 0)
            return false;
        out = value;
        return true;
    }
    static bool name(const char *value, std::string &out)
    {
        if (!value)
            return false;
        out = value;
        // An empty name also answers false, but unlike null it has already overwritten out.
        return !out.empty();
    }

    qb_busi *m_busi;
};
