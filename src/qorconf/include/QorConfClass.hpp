// The configuration-definition library's class for C++ callers, over the C
// interface of libqorconf.so.1 (nothing else of the library is needed).
// Members answer true when the node passed its checks and hand the completed
// document back in psConfXml; LastErr describes the last recorded error.
#pragma once

#include "qorconf.h"

#include <cstdint>
#include <new>
#include <string>

class QorConfClass
{
public:
    struct ErrObject
    {
        int32_t Number = 0;
        std::string Source;
        std::string Description;
    };

    QorConfClass() : m_conf(qc_create())
    {
        if (!m_conf)
            throw std::bad_alloc();
    }
    ~QorConfClass() { qc_destroy(m_conf); }
    QorConfClass(const QorConfClass &) = delete;
    QorConfClass &operator=(const QorConfClass &) = delete;

    bool GetVersion(std::string &psVersion)
    {
        const char *version = nullptr;
        if (!qc_get_version(m_conf, &version))
            return false;
        psVersion = version;
        return true;
    }
    // An empty text keeps the document this object holds.
    bool ConfGblNode(std::string &psConfXml, bool pbShowFixedErrors)
    {
        return done(qc_conf_gbl_node(m_conf, psConfXml.c_str(), pbShowFixedErrors), psConfXml);
    }
    // The node members do not read psConfXml; they fill it.
    bool ConfObjNode(std::string &psConfXml, const std::string &psObjName, bool pbShowFixedErrors)
    {
        return done(qc_conf_obj_node(m_conf, psObjName.c_str(), pbShowFixedErrors), psConfXml);
    }
    bool ConfMonNode(std::string &psConfXml, const std::string &psObjName, bool pbShowFixedErrors)
    {
        return done(qc_conf_mon_node(m_conf, psObjName.c_str(), pbShowFixedErrors), psConfXml);
    }
    bool ConfParseNode(std::string &psConfXml, const std::string &psObjName, bool pbShowFixedErrors)
    {
        return done(qc_conf_parse_node(m_conf, psObjName.c_str(), pbShowFixedErrors), psConfXml);
    }
    bool ConfProtNode(std::string &psConfXml, const std::string &psObjName, bool pbShowFixedErrors)
    {
        return done(qc_conf_prot_node(m_conf, psObjName.c_str(), pbShowFixedErrors), psConfXml);
    }
    bool ConfCommNode(std::string &psConfXml, const std::string &psObjName, bool pbShowFixedErrors)
    {
        return done(qc_conf_comm_node(m_conf, psObjName.c_str(), pbShowFixedErrors), psConfXml);
    }
    ErrObject LastErr() const
    {
        return {qc_last_err_number(m_conf), qc_last_err_source(m_conf), qc_last_err_description(m_conf)};
    }

private:
    bool done(int passed, std::string &psConfXml)
    {
        psConfXml = qc_conf_xml(m_conf);
        return passed != 0;
    }

    qc_conf *m_conf;
};
