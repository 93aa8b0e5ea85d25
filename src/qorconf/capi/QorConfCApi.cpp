// The C interface of the configuration-definition library over
// ConfLibrarySession. No exception leaves it.
#include "qorconf.h"

#include "core/RunGuarded.h"
#include "qorconf/ConfLibrarySession.h"

#include <QByteArray>
#include <QString>

#include <cstring>

// Keeps one ConfLibrarySession behind each handle and turns its QString results into C strings. An
// exported call runs its body through answer, so an exception becomes that call's error return
// and, given a handle, its recorded error. The node calls store the session's text in xml, which
// qc_conf_xml then hands out. Returned pointers point into the handle's byte arrays, so they go
// stale when the same array is next assigned or the handle is destroyed. Except in qc_create and
// qc_destroy, a null handle gives 0 or an empty text.
struct qc_conf
{
    qor::ConfLibrarySession session;
    QByteArray xml;
    QByteArray version;
    QByteArray source;
    QByteArray description;
};

namespace {

// What a member raised becomes the handle's last error and the member gives
// its own error return: nothing crosses into the caller.
template <typename Result, typename Body> Result answer(qc_conf *conf, const char *member, Result failed, Body body)
{
    return qor::GuardedResult(failed, body, [&](const qor::RaisedError &failure) {
        // Without a handle, as in qc_create and qc_destroy, the caller sees just the failed value.
        // qc_destroy must pass null, because its handle may already be deleted here.
        if (conf)
            conf->session.RecordFailure(QString::fromLatin1(member), failure);
    });
}

using NodeMember = bool (qor::ConfLibrarySession::*)(QString &, const QString &, bool);

int runNode(qc_conf *conf, const char *name, NodeMember member, const char *objName, int showFixedErrors)
{
    return answer(conf, name, 0, [&] {
        if (!conf)
            return 0;
        QString text;
        const bool passed
            = (conf->session.*member)(text, QString::fromUtf8(objName ? objName : ""), showFixedErrors != 0);
        // Stored before the verdict is looked at, so a node that fails its checks still shows its
        // text. If the member throws, xml keeps the earlier text.
        conf->xml = text.toUtf8();
        return passed ? 1 : 0;
    });
}

} // namespace

extern "C" {

qc_conf *qc_create(void)
{
    return answer<qc_conf *>(nullptr, "Create", nullptr, [] { return new qc_conf{}; });
}

void qc_destroy(qc_conf *conf)
{
    answer(nullptr, "Destroy", 0, [&] {
        delete conf;
        return 1;
    });
}

int qc_get_version(qc_conf *conf, const char **version)
{
    return answer(conf, "GetVersion", 0, [&] {
        if (!conf || !version)
            return 0;
        // Held in the handle because the caller gets a bare pointer; a local array would be gone
        // on return.
        conf->version = qor::ConfLibrarySession::Version().toUtf8();
        *version = conf->version.constData();
        return 1;
    });
}

int qc_conf_gbl_node(qc_conf *conf, const char *conf_xml, int show_fixed_errors)
{
    return answer(conf, "ConfGblNode", 0, [&] {
        if (!conf)
            return 0;
        QString text;
        if (conf_xml) {
            // The length is looked at before anything is converted, so an
            // oversized text costs no copy; the session refuses it.
            const size_t length = strnlen(conf_xml, QC_MAX_CONF_XML_BYTES + 1);
            // The scan stops one byte past the limit: 33554432 bytes are accepted, 33554433 are
            // refused.
            if (length > QC_MAX_CONF_XML_BYTES) {
                QString kept;
                conf->session.RefuseOversized(kept);
                conf->xml = kept.toUtf8();
                return 0;
            }
            text = QString::fromUtf8(conf_xml, qsizetype(length));
        }
        // text goes in as the caller's document and comes back as the text to store.
        const bool passed = conf->session.ConfGblNode(text, show_fixed_errors != 0);
        conf->xml = text.toUtf8();
        return passed ? 1 : 0;
    });
}

int qc_conf_obj_node(qc_conf *conf, const char *obj_name, int show_fixed_errors)
{
    return runNode(conf, "ConfObjNode", &qor::ConfLibrarySession::ConfObjNode, obj_name, show_fixed_errors);
}

int qc_conf_mon_node(qc_conf *conf, const char *obj_name, int show_fixed_errors)
{
    return runNode(conf, "ConfMonNode", &qor::ConfLibrarySession::ConfMonNode, obj_name, show_fixed_errors);
}

int qc_conf_parse_node(qc_conf *conf, const char *obj_name, int show_fixed_errors)
{
    return runNode(conf, "ConfParseNode", &qor::ConfLibrarySession::ConfParseNode, obj_name, show_fixed_errors);
}

int qc_conf_prot_node(qc_conf *conf, const char *obj_name, int show_fixed_errors)
{
    return runNode(conf, "ConfProtNode", &qor::ConfLibrarySession::ConfProtNode, obj_name, show_fixed_errors);
}

int qc_conf_comm_node(qc_conf *conf, const char *obj_name, int show_fixed_errors)
{
    return runNode(conf, "ConfCommNode", &qor::ConfLibrarySession::ConfCommNode, obj_name, show_fixed_errors);
}

const char *qc_conf_xml(qc_conf *conf)
{
    return answer<const char *>(conf, "ConfXml", "", [&]() -> const char * {
        if (!conf)
            return "";
        // xml is null on a fresh handle, so the session's own document is fetched once; later
        // calls return the stored bytes.
        if (conf->xml.isNull())
            conf->xml = conf->session.document().toUtf8();
        return conf->xml.constData();
    });
}

int32_t qc_last_err_number(qc_conf *conf)
{
    return answer<int32_t>(conf, "LastErrNumber", 0, [&] { return conf ? conf->session.LastErrNumber() : 0; });
}

const char *qc_last_err_source(qc_conf *conf)
{
    return answer<const char *>(conf, "LastErrSource", "", [&]() -> const char * {
        if (!conf)
            return "";
        // Source and description have separate arrays, so fetching one leaves the pointer to the
        // other valid; QorConfClass::LastErr fetches both in one expression.
        conf->source = conf->session.LastErrSource().toUtf8();
        return conf->source.constData();
    });
}

const char *qc_last_err_description(qc_conf *conf)
{
    return answer<const char *>(conf, "LastErrDescription", "", [&]() -> const char * {
        if (!conf)
            return "";
        conf->description = conf->session.LastErrDescription().toUtf8();
        return conf->description.constData();
    });
}

} // extern "C"
