/* A C host of the workstation library that sees nothing but qorbusi.h (and
 * SQLite, to lay out its interface tables): it calls every public member
 * through the shared library, with one case per error the members report,
 * then connects over its own channel, takes the server's link description
 * and schema, runs one action through the parameter walk and gets one
 * reply. */
#include "qorbusi.h"

#include <sqlite3.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char sent[1024];
static int sentSync = -1;
static char replyName[64];
static char replyType[64];
static char replyRoom[16];
static int linkStarts;
static int boxes;
static qb_busi *replying;

static int hostPrompt(void *user, const char *text, int style, const char *title)
{
    (void)user;
    (void)style;
    (void)title;
    if (strstr(text, "Error in XmlDocument:") == text)
        ++boxes;
    return 1;
}

static int channelSend(void *user, const char *record, int syncRec)
{
    (void)user;
    strncpy(sent, record, sizeof sent - 1);
    sentSync = syncRec;
    return 1;
}

static void onLinkState(void *user, int16_t state)
{
    (void)user;
    if (state == -1)
        ++linkStarts;
}

static void onReply(void *user, const char *name, const char *xml)
{
    (void)user;
    (void)xml;
    strncpy(replyName, name, sizeof replyName - 1);
    /* A text the library hands out lasts until its next call: each is
       copied before the next is asked for. */
    const char *type = qb_reply_action_type(replying);
    strncpy(replyType, type ? type : "(none)", sizeof replyType - 1);
    const char *room = qb_reply_action_member(replying, "RoomNum");
    strncpy(replyRoom, room ? room : "(none)", sizeof replyRoom - 1);
}

#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "%s:%d: %s failed\n", __FILE__, __LINE__, #cond);                                          \
            return 1;                                                                                                  \
        }                                                                                                              \
    } while (0)

/* The error a member left: its number and the start of its source. */
#define CHECK_ERR(busi, number, source)                                                                                \
    do {                                                                                                               \
        CHECK(qb_err_number(busi) == (int32_t)(number));                                                               \
        CHECK(strncmp(qb_err_source(busi), (source), strlen(source)) == 0);                                            \
    } while (0)

static const char *schema(const char *name)
{
    static char text[1024];
    snprintf(text, sizeof text,
             "<Schema name=\"%s\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
             "<AttributeType name=\"RoomNum\" required=\"yes\"/><AttributeType name=\"GuestName\"/>"
             "<ElementType name=\"GuestIn\" content=\"empty\" model=\"closed\">"
             "<attribute type=\"RoomNum\"/><attribute type=\"GuestName\"/></ElementType></Schema>",
             name);
    return text;
}

static const char *keyAnswerSchema(void)
{
    return "<Schema name=\"KeyAnswerSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
           "<AttributeType name=\"RoomNum\"/><ElementType name=\"KeyAnswer\" content=\"empty\" model=\"closed\">"
           "<attribute type=\"RoomNum\"/></ElementType></Schema>";
}

/* Interface tables of two active interfaces (3 and 7) and an inactive one. */
static int makeTables(const char *file)
{
    sqlite3 *db = NULL;
    if (sqlite3_open(file, &db) != SQLITE_OK)
        return 0;
    const char *statements
        = "CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), ICFG_ACTIVE INTEGER, "
          "ICFG_STATUS INTEGER);"
          "INSERT INTO ICFG VALUES (3, 'Pay TV', 1, 0);"
          "INSERT INTO ICFG VALUES (5, 'Retired', 0, 0);"
          "INSERT INTO ICFG VALUES (7, 'Front desk', 1, 0);"
          "CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400));"
          "INSERT INTO IDRV VALUES (7, 'Busi_Mess1');"
          "CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, ISCH_NAME VARCHAR(80), "
          "ISCH_DATA TEXT);"
          "INSERT INTO ISCH VALUES (1, 7, 'LinkDescription', '<LinkDescription FktLogo=\"XML_SERV\"/>');";
    char *error = NULL;
    const int ok = sqlite3_exec(db, statements, NULL, NULL, &error) == SQLITE_OK;
    if (error)
        fprintf(stderr, "%s\n", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

/* The members that need the interface tables, called without them. */
static int withoutDatabase(void)
{
    qb_busi *busi = qb_create();
    const char *text = NULL;
    int32_t number = 0;
    CHECK(!qb_get_icfg_longdesc(busi, &text));
    CHECK_ERR(busi, 0x80040029, "QorBusi/GetIcfgLongdesc");
    CHECK(strcmp(qb_err_description(busi), "Database not connect") == 0);
    CHECK(!qb_get_icfg_shortdesc(busi, &text));
    CHECK_ERR(busi, 0x80040029, "QorBusi/GetIcfgShortdesc");
    CHECK(!qb_get_icfg_id(busi, &number));
    CHECK_ERR(busi, 0x80040029, "QorBusi/GetIcfgId");
    CHECK(!qb_get_qor_descr(busi, 3, &text));
    CHECK_ERR(busi, 0x80040029, "QorBusi/GetQorDescr");
    int32_t active[4];
    int32_t count = -1;
    CHECK(!qb_init(busi, 1, 1, NULL, NULL, active, 4, &count));
    CHECK(count == 0);
    /* A text without digits at its end names no interface. */
    CHECK(!qb_connect_text(busi, "Front"));
    CHECK_ERR(busi, 0x800400BB, "QorBusi/Connect/");
    qb_destroy(busi);
    return 0;
}

/* Init and the descriptions on real interface tables. */
static int withDatabase(void)
{
    char file[] = "/tmp/qorbusi_abi_XXXXXX";
    const int fd = mkstemp(file);
    CHECK(fd >= 0);
    close(fd);
    CHECK(makeTables(file));

    qb_busi *busi = qb_create();
    qb_channel channel = {NULL, channelSend};
    CHECK(qb_set_channel(busi, &channel));
    CHECK(qb_open_database(busi, "QSQLITE", file, NULL));
    qb_value options = {QB_TEXT, 0, 0.0, "NoIprn|NoBal"};
    qb_value replyXmlOnly = {QB_BOOL, 1, 0.0, NULL};
    int32_t active[4] = {0, 0, 0, 0};
    int32_t count = 0;
    CHECK(qb_init(busi, 1, 3, &options, &replyXmlOnly, active, 4, &count));
    CHECK(count == 2 && active[0] == 3 && active[1] == 7);
    CHECK(qb_active_qor(busi, NULL, 0) == 2);

    CHECK(qb_channel_state(busi, -1));
    CHECK(qb_connect(busi, 7));
    const char *text = NULL;
    CHECK(qb_get_icfg_longdesc(busi, &text) && strcmp(text, "Front desk") == 0);
    CHECK(qb_get_icfg_shortdesc(busi, &text) && strcmp(text, "XML_SERV") == 0);
    int32_t id = 0;
    CHECK(qb_get_icfg_id(busi, &id) && id == 7);
    CHECK(qb_get_qor_descr(busi, 3, &text) && strcmp(text, "Pay TV") == 0);
    /* An inactive interface has no description; the query still ran. */
    CHECK(qb_get_qor_descr(busi, 5, &text) && strcmp(text, "") == 0);
    /* The link came from the tables: the schema walk is open. */
    CHECK(qb_action_get_count(busi) == 0);

    /* "LinkEnd<n>" only sends the record over the open link. */
    CHECK(qb_channel_state(busi, 0));
    sent[0] = '\0';
    CHECK(qb_connect_text(busi, "LinkEnd7"));
    CHECK(strncmp(sent, "<LinkEnd Date=\"", 15) == 0 && strstr(sent, " RequestType=\"7\"/>") != NULL);
    CHECK(sentSync == 1);
    CHECK(qb_get_icfg_id(busi, &id) && id == 7);

    /* Replies come without their typed record: the host asked for XML only. */
    replying = busi;
    qb_events events;
    memset(&events, 0, sizeof events);
    events.get_reply = onReply;
    CHECK(qb_set_events(busi, &events));
    qb_channel_receive(busi, keyAnswerSchema());
    qb_channel_receive(busi, "<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" RoomNum=\"12\"/>");
    CHECK(strcmp(replyName, "KeyAnswer") == 0 && strcmp(replyType, "(none)") == 0);

    qb_closed(busi);
    qb_destroy(busi);

    /* The fallback form hands the list back as well. */
    busi = qb_create();
    CHECK(qb_open_database(busi, "QSQLITE", file, NULL));
    CHECK(qb_init(busi, 0, 0, NULL, NULL, active, 1, &count));
    CHECK(count == 2 && active[0] == 3);
    qb_destroy(busi);
    unlink(file);
    return 0;
}

int main(void)
{
    if (withoutDatabase() || withDatabase())
        return 1;

    qb_busi *busi = qb_create();
    CHECK(busi != NULL);
    replying = busi;
    qb_events events;
    memset(&events, 0, sizeof events);
    events.change_link_state = onLinkState;
    events.get_reply = onReply;
    CHECK(qb_set_events(busi, &events));
    qb_channel channel = {NULL, channelSend};
    CHECK(qb_set_channel(busi, &channel));
    qb_host_services services;
    memset(&services, 0, sizeof services);
    services.prompt = hostPrompt;
    CHECK(qb_set_host_services(busi, &services));

    CHECK(strcmp(qb_get_version(busi), "9.0.0") == 0);
    CHECK(qb_get_re_menu(busi) == 0);
    int32_t type = -1;
    CHECK(qb_action_get_type(busi, "GuestIn", &type) && type == 0);
    CHECK(qb_action_get_type(busi, "KeyRequest", &type) && type == 3);
    CHECK(qb_action_get_type(busi, "NoSuchAction", &type) && type == 8);
    qb_value date = {QB_TEXT, 0, 0.0, "291231"};
    qb_value time = {QB_TEXT, 0, 0.0, "083005"};
    CHECK(strcmp(qb_xml_to_db_date(busi, &date, &time), "2029-12-31 08:30:05") == 0);

    /* Before Connect the link is not allowed. */
    qb_channel_receive(busi, "<LinkDescription FktLogo=\"XML_SERV\"/>");
    CHECK(qb_err_number(busi) == (int32_t)0x80040065);
    CHECK(strcmp(qb_err_description(busi), "undef. state LinkAllow=\"-2\"/LinkState=\"-2\"  for \"LinkDescription\" ")
          == 0);

    CHECK(qb_channel_state(busi, 0));
    CHECK(qb_connect(busi, 7));
    CHECK(qb_get_comm_state(busi) == 0);
    qb_channel_receive(busi, "<LinkDescription FktLogo=\"XML_SERV\"/>");
    CHECK(linkStarts == 1);
    CHECK(qb_get_link_state(busi) == -1);
    qb_channel_receive(busi, schema("GuestInSchema_O"));
    qb_channel_receive(busi, schema("GuestInSchema_I"));
    qb_channel_receive(busi, keyAnswerSchema());

    /* The schema walk waits for the server's LinkAlive. */
    CHECK(qb_action_get_count(busi) == -1);
    CHECK_ERR(busi, 0x80040065, "QorBusi/ActionGetCount");
    CHECK(strcmp(qb_err_description(busi), "Parser not connect, LinkState=\"LinkStart\"") == 0);
    CHECK(qb_action_get_name(busi, 0) == NULL);
    CHECK_ERR(busi, 0x80040065, "QorBusi/ActionGetName");
    CHECK(qb_reply_get_count(busi) == -1);
    CHECK_ERR(busi, 0x80040065, "QorBusi/ReplyGetCount");
    CHECK(qb_reply_get_name(busi, 0) == NULL);
    CHECK_ERR(busi, 0x80040065, "QorBusi/ReplyGetName");
    qb_channel_receive(busi, "<LinkAlive/>");
    CHECK(qb_link_alive_received(busi));
    CHECK(qb_get_link_state(busi) == 0);
    CHECK(qb_action_get_count(busi) == 1);
    CHECK(strcmp(qb_action_get_name(busi, 0), "GuestIn") == 0);
    CHECK(qb_reply_get_count(busi) == 2);
    CHECK(strcmp(qb_reply_get_name(busi, 1), "KeyAnswer") == 0);

    CHECK(qb_action_set(busi, "GuestIn"));
    int required = 0, eot = 0;
    const char *first = qb_param_get_next(busi, &required, &eot);
    CHECK(first && strcmp(first, "RoomNum") == 0 && required == 1 && eot == 0);
    CHECK(qb_param_list_reset(busi));
    first = qb_param_get_next(busi, &required, &eot);
    CHECK(first && strcmp(first, "RoomNum") == 0);
    qb_value room = {QB_TEXT, 0, 0.0, "101"};
    CHECK(qb_param_set(busi, "RoomNum", &room));
    qb_value number = {QB_INT, 42, 0.0, NULL};
    CHECK(qb_param_set(busi, "GuestName", &number));
    CHECK(qb_action_send(busi, "GuestIn"));
    CHECK(strcmp(sent, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"42\"/>") == 0);
    CHECK(sentSync == 0);
    /* An action the library does not carry is refused, nothing is sent. */
    sent[0] = '\0';
    CHECK(!qb_action_send(busi, "NoSuchAction"));
    CHECK_ERR(busi, 0x80040067, "QorBusi/ActionSend");
    CHECK(sent[0] == '\0');

    /* A reply reaches the host with its typed record. */
    qb_channel_receive(busi, "<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" RoomNum=\"12\"/>");
    CHECK(strcmp(replyName, "KeyAnswer") == 0);
    CHECK(strcmp(replyType, "Qor_In_Action_KeyAnswer") == 0 && strcmp(replyRoom, "12") == 0);
    CHECK(qb_reply_action_type(busi) == NULL);

    /* A GuestIn is no reply the server sends: it is reported, not raised. */
    replyName[0] = '\0';
    qb_channel_receive(busi, "<GuestIn xmlns=\"x-schema:GuestInSchema_I\" RoomNum=\"101\"/>");
    CHECK(replyName[0] == '\0');
    CHECK(qb_err_number(busi) == (int32_t)0x80040067);
    CHECK(strlen(qb_err_msg(busi)) > 0);
    CHECK(strcmp(qb_err_action(busi), "") == 0);
    /* A record that does not parse is shown to the host's prompt. */
    qb_channel_receive(busi, "<GuestIn");
    CHECK(boxes == 1);
    qb_process_events();

    int off = 1;
    CHECK(qb_get_err_event_off(busi, &off) && off == 0);
    CHECK(qb_set_err_event_off(busi, 1));
    CHECK(qb_get_err_event_off(busi, &off) && off == 1);

    CHECK(qb_closed(busi));
    CHECK(strncmp(sent, "<LinkEnd ", 9) == 0);
    qb_destroy(busi);
    puts("abi ok");
    return 0;
}
