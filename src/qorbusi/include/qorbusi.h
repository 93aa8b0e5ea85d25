/* The C interface of the workstation library libqorbusi.so.3: one opaque
 * handle per interface connection, UTF-8 texts, a tagged value for
 * parameters, and callbacks for the connection's five events. Texts that the
 * library returns stay valid until the next call on the same handle.
 *
 * Members answer 1 for done and 0 for not done; the reason is then in the
 * handle's error (qb_err_number, qb_err_msg). All calls of one handle belong
 * to one thread. A host without a Qt event loop calls qb_process_events()
 * regularly. */
#ifndef QORBUSI_H
#define QORBUSI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qb_busi qb_busi;

typedef enum qb_kind { QB_EMPTY = 0, QB_NULL = 1, QB_BOOL = 2, QB_INT = 3, QB_DOUBLE = 4, QB_TEXT = 5 } qb_kind;

/* A tagged value: the member named by kind holds it. */
typedef struct qb_value
{
    qb_kind kind;
    int64_t integer;  /* QB_BOOL (0 or 1) and QB_INT */
    double number;    /* QB_DOUBLE */
    const char *text; /* QB_TEXT, UTF-8 */
} qb_value;

/* The events of a connection; any callback may be null. */
typedef struct qb_events
{
    void *user;
    void (*change_link_state)(void *user, int16_t link_state);
    void (*change_comm_state)(void *user, int32_t comm_state);
    void (*change_schema)(void *user);
    void (*qor_error)(void *user, int32_t number);
    void (*get_reply)(void *user, const char *reply_name, const char *reply_xml);
} qb_events;

/* What the host answers for the library; a missing callback denies. */
typedef struct qb_host_services
{
    void *user;
    /* The PMS terminal name (UTF-8), or null when it cannot be found (the
     * workstation log is then not used). */
    const char *(*terminal_name)(void *user);
    /* A message box of the library: text, style bits (16 error, 48 warning,
     * 1 OK and Cancel ...) and title; the answer (1 OK, 2 Cancel, 6 Yes,
     * 7 No). Without it the library answers Cancel and shows nothing. */
    int (*prompt)(void *user, const char *text, int style, const char *title);
    /* 1 when the PMS user holds the named right; without it, denied. */
    int (*user_right)(void *user, const char *right);
    /* A named setting of the workstation (UTF-8), or null. */
    const char *(*setting)(void *user, const char *name);
} qb_host_services;

/* A channel that the host carries: send answers 1 when it took the record. */
typedef struct qb_channel
{
    void *user;
    int (*send)(void *user, const char *record, int sync_rec);
} qb_channel;

/* The workstation's printing of receipts: text, the printer that the
 * interface's IPRN row names, and a title; 1 when printed. */
typedef struct qb_printer
{
    void *user;
    int (*print_receipt)(void *user, const char *text, const char *printer, const char *title);
} qb_printer;

qb_busi *qb_create(void);
void qb_destroy(qb_busi *busi);
int qb_set_events(qb_busi *busi, const qb_events *events);
int qb_set_host_services(qb_busi *busi, const qb_host_services *services);
/* The database of the interface tables: driver "QSQLITE" (database = the
 * file, optionally followed by " user=<name>", the database user that the
 * interface server works as) or "QPSQL" (database = connection options
 * "host=... dbname=... user=..." with the password taken from password,
 * which may be null). */
int qb_open_database(qb_busi *busi, const char *driver, const char *database, const char *password);
int qb_set_channel(qb_busi *busi, const qb_channel *channel);
/* Receipts of card-payment and room-equipment replies go to the host's
 * printing; without it (or with a null printer) the library prints them
 * itself, laid out by their format bits with the paper bin and size of the
 * interface's printer row, on the installed printer that the row names, or,
 * with the workstation setting "ReceiptPdfFolder", into a PDF file of that
 * folder named after the printer. */
int qb_set_printer(qb_busi *busi, const qb_printer *printer);
/* The state of the host's channel: 0 Sync, -1 Asyn, -2 Off. */
int qb_channel_state(qb_busi *busi, int32_t comm_state);
/* One record that arrived from the interface server. */
int qb_channel_receive(qb_busi *busi, const char *record);
/* Asks for the workstation log QorBusi_<computer>[<terminal>].Log in this
 * folder (without it: the setting "LogfileDirDefault", else the current
 * folder, and written only when "Write Log" is checked). */
int qb_set_log_folder(qb_busi *busi, const char *folder);

/* Init: the database given by qb_open_database is connected, the active
 * interfaces are read and the form of the host's third argument is taken.
 * fast_mode 1 is the array form: upper_bound is the array's upper bound,
 * options its element 2 (a Boolean, "0"/"1" or words joined by "|": WebMode,
 * NoIcon, NoBal, NoIprn) and reply_xml_only its element 3 (replies reach the
 * host without their typed record); either may be null when absent.
 * fast_mode 0 is the fallback form of older hosts: no PMS interface object
 * (every user counts as entitled to authorise a connection) and a balloon at
 * every qb_connect. The ICFG_ID of every active interface, ascending, goes
 * into active_qor (at most active_qor_size of them) and their number into
 * *active_qor_count. 0 without a database or when the ICFG query failed. */
int qb_init(qb_busi *busi, int fast_mode, int32_t upper_bound, const qb_value *options,
            const qb_value *reply_xml_only, int32_t *active_qor, int32_t active_qor_size,
            int32_t *active_qor_count);
/* The list of the last qb_init again (at most size entries); its length. */
int32_t qb_active_qor(qb_busi *busi, int32_t *active_qor, int32_t size);
/* Connects the interface of that ICFG_ID. When a step of qb_init or
 * qb_connect fails unexpectedly (error 0x800400BB), they answer the result
 * reached before that step, where a step whose own answer makes the result
 * counts as failed while it runs, so a failure there answers 0: the ICFG
 * query of either, and qb_connect's IMSQ read, the opening of the channel
 * (a refusal of the channel that the host's callback fails on included)
 * and the schema load. A failure in the steps between the IMSQ read and
 * the opening (the driver's settings, the printer check, the fallback
 * balloon) answers 1, the result reached so far, with no channel open; one
 * in a later step answers what the opening and, once it ran, the schema
 * load answered. Over the host's channel nothing is reached before the
 * opening: a failure before it answers 0. */
int qb_connect(qb_busi *busi, int32_t qor_num);
/* Connect with a text: "LinkEnd<n>" sends a LinkEnd record of request type
 * n over the open link and does nothing else; a number connects that
 * interface; a text ending in digits ("Q12") connects the interface of those
 * digits through the database queue; any other text is reported
 * (0x800400BB). */
int qb_connect_text(qb_busi *busi, const char *qor_num);
int qb_closed(qb_busi *busi);
const char *qb_get_version(qb_busi *busi);
int16_t qb_get_link_state(qb_busi *busi);
int32_t qb_get_comm_state(qb_busi *busi);
/* 1 once a LinkAlive of the interface server named this workstation's
 * database user (the workstation is logged in), 0 before. */
int qb_link_alive_received(qb_busi *busi);
/* The tray menu: the message level (1 to 3), "Save Config" (the settings
 * into the interface's feature field) and the reprint of kept receipt 1
 * (newest) to 3; 1 when done. */
int qb_set_mess_lvl(qb_busi *busi, int16_t level);
/* Start options before qb_connect: "0"/"1" or words joined by "|"
 * (WebMode, NoIcon, NoBal, NoIprn). */
int qb_set_init_options(qb_busi *busi, const char *options);
/* The installed printers for the printer inventory: one line per printer
 * (its device name), each followed by a line per paper bin, a tab and
 * "(<bin>) <name>". */
int qb_set_printer_inventory(qb_busi *busi, const char *inventory);
int qb_save_config(qb_busi *busi);
int qb_reprint_receipt(qb_busi *busi, int16_t index);
/* The server's schemas: -1 (or null) with error 0x80040065 while the link
 * is not LinkAlive (0). */
int32_t qb_reply_get_count(qb_busi *busi);
const char *qb_reply_get_name(qb_busi *busi, int32_t index);
int32_t qb_action_get_count(qb_busi *busi);
const char *qb_action_get_name(qb_busi *busi, int32_t index);
/* The exchange kind of an outgoing action (0 notice, 1 batch start, 2 and 3
 * requests, 3 when an answer is expected); always 1. */
int qb_action_get_type(qb_busi *busi, const char *action_name, int32_t *action_type);

/* The interface: its long description (ICFG_LONGDESC, read at qb_connect),
 * its short description (the FktLogo of the server's link description,
 * empty before it came), its number, and the long description of another
 * active interface (1 when the query ran). Each answers 0 with error
 * 0x80040029 without a database. The texts stay valid as the others. */
int qb_get_icfg_longdesc(qb_busi *busi, const char **descrip);
int qb_get_icfg_shortdesc(qb_busi *busi, const char **descrip);
int qb_get_icfg_id(qb_busi *busi, int32_t *icfg_id);
int qb_get_qor_descr(qb_busi *busi, int32_t qor_num, const char **descrip);
/* Kept for hosts that call it: does nothing and answers 0. */
int qb_get_re_menu(qb_busi *busi);
/* The date-time of a received Date ("yymmdd"; missing leading parts from
 * today) and Time ("hhnnss"; now when missing) as "yyyy-mm-dd hh:mm:ss". */
const char *qb_xml_to_db_date(qb_busi *busi, const qb_value *xml_date, const qb_value *xml_time);
/* Inside get_reply: the type name of the reply's typed record and the text
 * of one of its members; null when the reply comes without its record
 * (reply_xml_only) or the member does not exist. */
const char *qb_reply_action_type(qb_busi *busi);
const char *qb_reply_action_member(qb_busi *busi, const char *member);
int qb_action_set(qb_busi *busi, const char *action_name);
int qb_action_send(qb_busi *busi, const char *action_name);
/* The next parameter's name (null at a failure), its required flag, and
 * the end flag (set with the last parameter). */
const char *qb_param_get_next(qb_busi *busi, int *required, int *eot);
int qb_param_list_reset(qb_busi *busi);
int qb_param_set(qb_busi *busi, const char *param_name, const qb_value *value);

int32_t qb_err_number(qb_busi *busi);
const char *qb_err_source(qb_busi *busi);
const char *qb_err_description(qb_busi *busi);
const char *qb_err_action(qb_busi *busi);
const char *qb_err_msg(qb_busi *busi);
int qb_get_err_event_off(qb_busi *busi, int *event_off);
int qb_set_err_event_off(qb_busi *busi, int event_off);

/* The library's one current key of the machine's store of named values:
 * root by its handle (0x80000002 local machine, 0x80000001 current user,
 * ...), the key's path (one leading and one trailing backslash ignored) and
 * the access mask. 1 when the key exists; qb_close_reg_key ends it. */
int qb_open_reg_key(uint32_t root_key, const char *key_path, uint16_t access);
void qb_close_reg_key(void);
/* In which directions the server's schemas of the connection carry card
 * data: 1 incoming, 2 outgoing. */
int32_t qb_get_link_card_data_mask(qb_busi *busi);

/* Lets pending timer and socket events of the library run. */
void qb_process_events(void);

#ifdef __cplusplus
}
#endif

#endif
