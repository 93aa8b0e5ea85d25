/* A C caller of the configuration-definition library that sees nothing but
 * qorconf.h: it completes the default document, has a missing object's
 * first item reported, finds a broken text refused, and checks that two
 * handles keep their own documents. */
#include "qorconf.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures;

static void check(int ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    qc_conf *conf = qc_create();
    qc_conf *other = qc_create();
    const char *version = NULL;
    check(conf != NULL && other != NULL, "handles are created");

    check(qc_get_version(conf, &version) == 1 && version && strchr(version, '.') != NULL, "version text");
    check(qc_last_err_number(conf) == 0, "no error before any call");

    /* An empty text completes the default document. */
    check(qc_conf_gbl_node(conf, "", 0) == 1, "general node of the default document passes");
    check(strstr(qc_conf_xml(conf), "<GENERAL ") != NULL, "the general node has its attributes");
    check(strstr(qc_conf_xml(conf), "<CONFIG ") != NULL, "the document carries its definitions");
    check(strncmp(qc_conf_xml(conf), "<?xml", 5) != 0, "no XML declaration");

    /* A missing object is created; with the raise flag its first item is
     * reported as not found and already holds its default. */
    check(qc_conf_obj_node(conf, "QOR2", 1) == 0, "the missing object's first item fails");
    check(qc_last_err_number(conf) == 84, "reported as attribute not found");
    check(strcmp(qc_last_err_source(conf), "QorConf/ConfObjNode/DefObjCol/DefQorObject") == 0,
          "source names the member and the routine");
    check(
        strstr(qc_last_err_description(conf), "-Description: Attribute not found in XmlConfig - XmlPath:<./QOR5/QOR2/")
            != NULL,
        "the description names the document");
    check(strstr(qc_conf_xml(conf), "<QOR2 ") != NULL, "the object node was created with its first item");
    check(qc_conf_obj_node(conf, "QOR2", 0) == 1, "a silent run repairs the rest");
    check(qc_last_err_number(conf) == 84, "a passing call keeps the last error");

    /* The driver node gets the library's default type on each side. */
    /* The Ludra link's interface number has no default: the call reports it. */
    check(qc_conf_parse_node(conf, "PMS1", 0) == 0, "driver node of PMS1 lacks its Ludra number");
    check(qc_last_err_number(conf) == 85, "reported as the missing interface number");
    check(strstr(qc_conf_xml(conf), "FktLogo=\"LUDRA\"") != NULL, "a PMS object defaults to the Ludra link");
    check(qc_conf_parse_node(conf, "QOR1", 0) == 1, "driver node of QOR1");
    check(strstr(qc_conf_xml(conf), "FktLogo=\"SIM\"") != NULL, "a device object defaults to the simulator");

    /* The other handle still holds the default document. */
    check(qc_conf_obj_node(other, "QOR1", 0) == 1, "other handle's object node");
    check(strstr(qc_conf_xml(other), "QOR2") == NULL, "the other handle does not see this handle's object");

    /* Texts that cannot be used. */
    check(qc_conf_gbl_node(other, "<QOR5><QOR1>", 0) == 0, "a broken text is refused");
    check(qc_last_err_number(other) == 141, "as an XML error");
    check(qc_conf_gbl_node(other, "<QOR5><QOR1/></QOR5>", 0) == 0, "a root without PMS1 is refused");
    check(strstr(qc_last_err_description(other), " (On parse \"<QOR5><QOR1/></QOR5>\")") != NULL,
          "the refusal quotes the text");
    check(strstr(qc_last_err_source(other), "QorConf/ConfGblNode/OpenConf") != NULL, "source names OpenConf");

    {
        char *huge = malloc(QC_MAX_CONF_XML_BYTES + 2);
        check(huge != NULL, "allocation");
        if (huge) {
            memset(huge, ' ', QC_MAX_CONF_XML_BYTES + 1);
            huge[QC_MAX_CONF_XML_BYTES + 1] = '\0';
            check(qc_conf_gbl_node(conf, huge, 0) == 0, "an oversized text is refused");
            check(qc_last_err_number(conf) == 141, "as an XML error");
            check(strstr(qc_conf_xml(conf), "<QOR2 ") != NULL, "and the document stays as it was");
            free(huge);
        }
    }

    qc_destroy(other);
    qc_destroy(conf);
    if (failures)
        return 1;
    puts("qorconf C interface: all checks passed");
    return 0;
}
