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
    /* The PMS terminal name (UTF-8), or null. */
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
/* Receipts of card-payment and room-equipment replies go to the printer;
 * without one they are reported as not printed. */
int qb_set_printer(qb_busi *busi, const qb_printer *printer);
/* The state of the host's channel: 0 Sync, -1 Asyn, -2 Off. */
int qb_channel_state(qb_busi *busi, int32_t comm_state);
/* One record that arrived from the interface server. */
int qb_channel_receive(qb_busi *busi, const char *record);
int qb_set_log_folder(qb_busi *busi, const char *folder);

int qb_connect(qb_busi *busi, int32_t qor_num);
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
int32_t qb_reply_get_count(qb_busi *busi);
const char *qb_reply_get_name(qb_busi *busi, int32_t index);
int32_t qb_action_get_count(qb_busi *busi);
const char *qb_action_get_name(qb_busi *busi, int32_t index);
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

/* Lets pending timer and socket events of the library run. */
void qb_process_events(void);

#ifdef __cplusplus
}
#endif

#endif
