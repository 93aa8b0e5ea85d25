/* A C host of the workstation library that sees nothing but qorbusi.h: it
 * connects over its own channel, takes the server's link description and
 * schema, runs one action through the parameter walk and gets one reply. */
#include "qorbusi.h"

#include <stdio.h>
#include <string.h>

static char sent[1024];
static int sentSync = -1;
static char replyName[64];
static int linkStarts;
static int boxes;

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
}

#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "%s:%d: %s failed\n", __FILE__, __LINE__, #cond);                                          \
            return 1;                                                                                                  \
        }                                                                                                              \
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

int main(void)
{
    qb_busi *busi = qb_create();
    CHECK(busi != NULL);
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
    qb_channel_receive(busi, schema("GuestInSchema_O"));
    qb_channel_receive(busi, schema("GuestInSchema_I"));
    CHECK(qb_action_get_count(busi) == 1);
    CHECK(strcmp(qb_action_get_name(busi, 0), "GuestIn") == 0);

    CHECK(qb_action_set(busi, "GuestIn"));
    int required = 0, eot = 0;
    const char *first = qb_param_get_next(busi, &required, &eot);
    CHECK(first && strcmp(first, "RoomNum") == 0 && required == 1 && eot == 0);
    qb_value room = {QB_TEXT, 0, 0.0, "101"};
    CHECK(qb_param_set(busi, "RoomNum", &room));
    qb_value number = {QB_INT, 42, 0.0, NULL};
    CHECK(qb_param_set(busi, "GuestName", &number));
    CHECK(qb_action_send(busi, "GuestIn"));
    CHECK(strcmp(sent, "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"42\"/>") == 0);
    CHECK(sentSync == 0);

    /* A GuestIn is no reply the server sends: it is reported, not raised. */
    qb_channel_receive(busi, "<GuestIn xmlns=\"x-schema:GuestInSchema_I\" RoomNum=\"101\"/>");
    CHECK(replyName[0] == '\0');
    CHECK(qb_err_number(busi) == (int32_t)0x80040067);
    /* A record that does not parse is shown to the host's prompt. */
    qb_channel_receive(busi, "<GuestIn");
    CHECK(boxes == 1);
    qb_process_events();

    CHECK(qb_closed(busi));
    CHECK(strncmp(sent, "<LinkEnd ", 9) == 0);
    qb_destroy(busi);
    puts("abi ok");
    return 0;
}
