/* The C interface of the configuration-definition library libqorconf.so.1:
 * one opaque handle per caller, UTF-8 texts. A handle keeps its own
 * configuration document: qc_conf_gbl_node loads a text into it, the node
 * members check and complete one node of an object in it, and every member
 * leaves the whole completed document, with its CONFIG definition nodes, in
 * qc_conf_xml. Texts that the library returns stay valid until the next call
 * on the same handle.
 *
 * Members answer 1 when the node passed its checks and 0 when not; the
 * reason is then the handle's last error (qc_last_err_*). Handles may be used
 * from several threads; the calls are serialised inside the library. */
#ifndef QORCONF_H
#define QORCONF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qc_conf qc_conf;

/* The largest configuration text qc_conf_gbl_node takes, in bytes. */
#define QC_MAX_CONF_XML_BYTES ((size_t)32 * 1024 * 1024)

/* A new handle on the document "<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>";
 * null when out of memory. */
qc_conf *qc_create(void);
void qc_destroy(qc_conf *conf);

/* The library's version, major.minor.revision; 1. */
int qc_get_version(qc_conf *conf, const char **version);

/* Loads conf_xml (null or "" keeps the handle's document) and checks and
 * completes the general node. With show_fixed_errors 0 every failing item is
 * repaired silently; otherwise the first repaired item is reported. */
int qc_conf_gbl_node(qc_conf *conf, const char *conf_xml, int show_fixed_errors);

/* Check and complete one node of the object obj_name ("QOR1", "PMS2", ...):
 * the object node, its monitor, driver, framing or transport node. */
int qc_conf_obj_node(qc_conf *conf, const char *obj_name, int show_fixed_errors);
int qc_conf_mon_node(qc_conf *conf, const char *obj_name, int show_fixed_errors);
int qc_conf_parse_node(qc_conf *conf, const char *obj_name, int show_fixed_errors);
int qc_conf_prot_node(qc_conf *conf, const char *obj_name, int show_fixed_errors);
int qc_conf_comm_node(qc_conf *conf, const char *obj_name, int show_fixed_errors);

/* The handle's document as the last member left it (characters above 127 as
 * character references, no XML declaration). */
const char *qc_conf_xml(qc_conf *conf);

/* The last recorded error: its number (81 invalid value, 83 element not
 * found, 84 attribute not found, 141 XML, 187 other; 0 while none), its
 * source and its message text. */
int32_t qc_last_err_number(qc_conf *conf);
const char *qc_last_err_source(qc_conf *conf);
const char *qc_last_err_description(qc_conf *conf);

#ifdef __cplusplus
}
#endif

#endif
