#!/usr/bin/env python3
"""Two scripted PMS workstations on the message queues of a running interface
server, written straight against MQTT 5 (paho-mqtt): each announces itself
with a synchronous LinkPmsConf and waits for its LinkAlive; then the first
sends one request and both listen a while longer. Every message of the server
is receipted as a workstation library would.

Usage: mqtt_interface_workstations.py PORT USER PASSWORD SERVER_QUEUE REQUEST
Prints "ALIVE <station>" once a station got its LinkAlive and
"DATA <station> <label> <body>" for every message of the server; exits 0
when the first station got an answer to its request (the element named
after "Request" with "Reply"), 2 when something did not come in time. Its
waits are multiplied by QOR_TEST_WAIT_FACTOR when that is set (a slower build).
"""
import os
import sys
import threading
import time

import paho.mqtt.client as mqtt
from paho.mqtt.packettypes import PacketTypes
from paho.mqtt.properties import Properties

port, user, password, server_queue, request = sys.argv[1:6]
HOST = "127.0.0.1"
STATIONS = ["PMS_WS1", "PMS_WS2"]
RECEIVED = "16384"
PATIENCE = max(1.0, float(os.environ.get("QOR_TEST_WAIT_FACTOR") or 1))

lock = threading.Lock()
alive = {name: threading.Event() for name in STATIONS}
subscribed = {name: threading.Event() for name in STATIONS}
answered = threading.Event()
reply_root = "<" + request.split()[0].lstrip("<").replace("Request", "Reply")


def own(name):
    return "DIRECT=OS:%s\\private$\\%s" % (HOST, name)


def props(**user_props):
    p = Properties(PacketTypes.PUBLISH)
    p.UserProperty = list(user_props.items())
    return p


def send(client, name, body, ident):
    p = props(label="SyncData", **{"class": "0"}, admin=own(name), id=ident, receipt="1", recoverable="1")
    p.MessageExpiryInterval = 3
    client.publish("qor5/q/" + server_queue, body.encode("utf-8"), qos=1, properties=p)


def make(name):
    def on_message(client, userdata, msg):
        values = dict(msg.properties.UserProperty) if hasattr(msg.properties, "UserProperty") else {}
        if msg.topic != "qor5/q/" + name:
            return
        body = msg.payload.decode("utf-8")
        with lock:
            print("DATA %s %s %s" % (name, values.get("label"), body), flush=True)
        client.publish("qor5/r/" + server_queue, b"", qos=1,
                       properties=props(label=values.get("label", ""), **{"class": RECEIVED},
                                        response=own(name), id=values.get("id", "")))
        if body.startswith("<LinkAlive"):
            if not alive[name].is_set():
                with lock:
                    print("ALIVE %s" % name, flush=True)
            alive[name].set()
        if name == STATIONS[0] and (body.startswith(reply_root + " ") or body.startswith(reply_root + "/")):
            answered.set()

    client = mqtt.Client(client_id=name, protocol=mqtt.MQTTv5)
    client.username_pw_set(user, password)
    client.on_message = on_message
    client.on_subscribe = lambda c, u, mid, granted, p=None: subscribed[name].set()
    client.on_connect = lambda c, u, f, rc, p=None: c.subscribe([("qor5/q/" + name, 1), ("qor5/r/" + name, 1)])
    client.connect(HOST, int(port))
    client.loop_start()
    return client


def stamp():
    now = time.localtime()
    return 'Date="%s" Time="%s"' % (time.strftime("%y%m%d", now), time.strftime("%H%M%S", now))


clients = {name: make(name) for name in STATIONS}
ok = all(subscribed[name].wait(10 * PATIENCE) for name in STATIONS)
for number, name in enumerate(STATIONS, start=11):
    if ok:
        send(clients[name], name, '<LinkPmsConf %s WSNum="%d" DefRef3="13.14.0"/>' % (stamp(), number),
             "%s-login" % name)
        ok = alive[name].wait(30 * PATIENCE)
if ok:
    send(clients[STATIONS[0]], STATIONS[0], request, "%s-request" % STATIONS[0])
    ok = answered.wait(30 * PATIENCE)
    # Time for a stray copy to reach the other station.
    time.sleep(2 * PATIENCE)
for client in clients.values():
    client.loop_stop()
    client.disconnect()
sys.exit(0 if ok else 2)
