#!/usr/bin/env python3
"""A scripted PMS workstation on the message queues, written straight against
MQTT 5 (paho-mqtt), so that the server's queue transport is checked against
the wire and not against its own client: it announces itself with a
synchronous LinkPmsConf, prints the server's receipt and the server's answer,
and sends the receipt of that answer back.

Usage: mqtt_workstation_peer.py PORT USER PASSWORD HOST SERVER_QUEUE STATION_QUEUE
Prints lines "RECEIPT <class> <response queue>" and "DATA <label> <body>";
exits 0 when both came, 2 after ten seconds without them.
"""
import sys
import threading

import paho.mqtt.client as mqtt
from paho.mqtt.packettypes import PacketTypes
from paho.mqtt.properties import Properties

port, user, password, host, server_queue, station_queue = sys.argv[1:7]
own = "DIRECT=OS:%s\\private$\\%s" % (host, station_queue)
done = threading.Event()
seen = {"receipt": False, "data": False}


def props(**user_props):
    p = Properties(PacketTypes.PUBLISH)
    p.UserProperty = list(user_props.items())
    return p


def on_message(client, userdata, msg):
    values = dict(msg.properties.UserProperty) if hasattr(msg.properties, "UserProperty") else {}
    if msg.topic == "qor5/r/" + station_queue:
        print("RECEIPT %s %s" % (values.get("class"), values.get("response")), flush=True)
        seen["receipt"] = True
    elif msg.topic == "qor5/q/" + station_queue:
        print("DATA %s %s" % (values.get("label"), msg.payload.decode("utf-8")), flush=True)
        client.publish("qor5/r/" + server_queue, b"", qos=1,
                       properties=props(label=values.get("label", ""), **{"class": "16384"},
                                        response=own, id=values.get("id", "")))
        seen["data"] = True
    if seen["receipt"] and seen["data"]:
        done.set()


def on_subscribe(client, userdata, mid, granted, properties=None):
    p = props(label="SyncData", **{"class": "0"}, admin=own, id="peer-1", receipt="1", recoverable="1")
    p.MessageExpiryInterval = 3
    client.publish("qor5/q/" + server_queue, '<LinkPmsConf DefRef3="13.14.0"/>'.encode("utf-8"), qos=1,
                   properties=p)


client = mqtt.Client(client_id=station_queue, protocol=mqtt.MQTTv5)
client.username_pw_set(user, password)
client.on_message = on_message
client.on_subscribe = on_subscribe
client.on_connect = lambda c, u, f, rc, p=None: c.subscribe(
    [("qor5/q/" + station_queue, 1), ("qor5/r/" + station_queue, 1)])
client.connect("127.0.0.1", int(port))
client.loop_start()
ok = done.wait(10)
client.loop_stop()
client.disconnect()
sys.exit(0 if ok else 2)
