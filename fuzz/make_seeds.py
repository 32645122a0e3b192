#!/usr/bin/env python3
"""Writes a small seed corpus for every fuzz entry point.

usage: make_seeds.py OUT_DIR [PACKET_STORE]

OUT_DIR/<fuzzer>/ receives a few well-formed inputs per reader. When PACKET_STORE (a recorded
ObjsFrame packet store) is given, its first records are used as realistic seeds too.
"""
import json
import os
import struct
import sys


def varint(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def field_varint(number, value):
    return varint(number << 3) + varint(value)


def field_bytes(number, payload):
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def field_float(number, value):
    return varint(number << 3 | 5) + struct.pack("<f", value)


def floats(values):
    return b"".join(struct.pack("<f", v) for v in values)


def store(records):
    return struct.pack("<i", len(records)) + b"".join(
        struct.pack("<I", len(r)) + r for r in records)


def read_store(path, limit):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<i", data, 0)[0]
    at, out = 4, []
    for _ in range(min(count, limit)):
        n = struct.unpack_from("<I", data, at)[0]
        out.append(data[at + 4:at + 4 + n])
        at += 4 + n
    return out


def objs_frame(frame_id, entries):
    body = field_varint(1, frame_id) + field_varint(4, 1) + field_varint(5, len(entries))
    for obj_id, motion, raw in entries:
        contour = (field_bytes(1, floats([1, 2, 3, 4])) + field_varint(2, 3) +
                   field_bytes(3, floats([0.5] * 6)) + field_bytes(4, varint(2) + varint(1)))
        entry = (field_varint(1, obj_id) + field_varint(4, 3) + field_varint(5, 1) +
                 field_bytes(9, floats(motion)) + field_bytes(10, floats([1, 2, 3, 0] * 2)) +
                 field_bytes(11, contour) +
                 field_bytes(12, field_bytes(1, floats([0, 0, 9, 9])) +
                             field_bytes(2, floats([1, 2, 0.9]))) +
                 field_bytes(13, field_bytes(5, floats([1, 2, 3, 4]))) +
                 field_bytes(16, floats(raw)))
        body += field_bytes(6, entry)
    return body


def dns_name(text):
    out = b""
    for label in text.strip(".").split("."):
        out += bytes([len(label)]) + label.encode()
    return out + b"\x00"


def dns_record(owner, rtype, rdata):
    return owner + struct.pack(">HHIH", rtype, 0x8001, 120, len(rdata)) + rdata


def dns_response():
    service = dns_name("_mocap._tcp.local.")
    header_len = 12
    question = service + struct.pack(">HH", 12, 1)
    instance_at = header_len + len(question)
    # PTR answer whose owner points back at the question name (offset 12).
    ptr_owner = b"\xc0\x0c"
    instance = dns_name("Studio._mocap._tcp.local.")
    answers = dns_record(ptr_owner, 12, instance)
    instance_ptr = struct.pack(">H", 0xC000 | (instance_at + len(ptr_owner) + 10))
    host = dns_name("studio-host.local.")
    answers += dns_record(instance_ptr, 33, struct.pack(">HHH", 0, 0, 5570) + host)
    answers += dns_record(instance_ptr, 16, b"\x07path=/a\x06v=1.00")
    answers += dns_record(host, 1, bytes([192, 168, 1, 20]))
    answers += dns_record(host, 1, bytes([169, 254, 7, 7]))
    header = struct.pack(">HHHHHH", 0, 0x8400, 1, 5, 0, 0)
    return header + question + answers


def hand_frame(version):
    record_size = 293 if version == 4 else 280
    out = b"QHND" + bytes([version]) + struct.pack("<d", 12.5) + bytes([2])
    for side in (0, 1):
        rec = bytearray(record_size)
        rec[0] = side
        struct.pack_into("<f", rec, 1, 0.9)
        rec[5] = 16
        struct.pack_into("<H", rec, 6, 0xFFFF if side == 0 else 0x00F0)
        for j in range(16):
            struct.pack_into("<4f", rec, 8 + 16 * j, 0.0, 0.0, 0.0, 1.0 if j % 2 else 2.0)
        struct.pack_into("<4f", rec, 264, 0.5, 0.5, 0.5, 0.5)
        if version == 4:
            rec[280] = 1
            struct.pack_into("<3f", rec, 281, 0.1, 1.2, 0.3)
        out += bytes(rec)
    return out


def controller_frame():
    out = bytearray(137)
    out[0:4] = b"QCTL"
    out[4] = 2
    struct.pack_into("<d", out, 17, 3.25)
    for at in (25, 81):
        out[at] = 5
        struct.pack_into("<3f", out, at + 1, 0.1, 0.2, 0.3)
        struct.pack_into("<f", out, at + 29, 0.75)
        out[at + 39] = 2
        struct.pack_into("<4f", out, at + 40, 0.0, 0.0, 0.0, 1.0)
    return bytes(out)


def point_cloud(count, scale, records):
    packed = b"".join(struct.pack("<hhhh", x, y, z, 0) for x, y, z in records)
    return (field_varint(1, 7) + field_varint(4, count) + field_float(6, scale) +
            field_bytes(7, packed))


def point_batch(stride, records, empty=False, extra=b""):
    packed = b"".join(floats(r) + b"\xee" * (stride - 12) for r in records) + extra
    info = field_varint(1, stride) + (field_varint(2, 1) if empty else b"")
    return field_bytes(2, info) + field_bytes(3, packed)


def stream_input(selector, fpf, rows, fids):
    f32 = b"TQRX" + struct.pack("<iI", fpf, rows) + floats([0.25 * i for i in range(fpf * rows)])
    fid = b"TQRX" + struct.pack("<I", rows) + b"".join(struct.pack("<I", f) for f in fids)
    return bytes([selector]) + struct.pack("<I", len(f32)) + f32 + fid


def state(joints, actor="actor", wrap=False):
    calibration = {"ACTOR": actor, "OFFSETS": [0.01 * i for i in range(3 * (joints - 1))]}
    doc = {"CFG": {"CALIBRATION": calibration}} if wrap else {"CALIBRATION": calibration}
    return json.dumps(doc).encode()


def calibration(newline="\n"):
    rows = ["1, 0, 0, 0", "0, 1, 0, 1.5", "0, 0, 1, -3", "0, 0, 0, 1"]
    lines = ["pose.row%d = %s" % (i, r) for i, r in enumerate(rows)]
    lines += ["fx = 965.77", "fy = 965.2", "cx = 719.5", "cy = 539.5", "k1 = -0.05", "k2 = 0.01",
              "p1 = 0", "p2 = 0"]
    return newline.join(lines).encode()


def listing(entries):
    return json.dumps({"files": [{"name": n, "size": 10, "stamp": "2024-01-02T03:04:05Z", "order": k}
                                 for n, k in entries]}).encode()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    real = read_store(sys.argv[2], 2) if len(sys.argv) > 2 else []
    small = objs_frame(100, [(1, [0.5] * 4, [0.25] * 3), (2, [], [1.0])])
    seeds = {
        "fuzz_packet_store": [store([small]), store([small, b""]), store([b"\x08\x01"])],
        "fuzz_foundation_packet_store": [store([small]), store([]), store([b"", b"\x08\x01"])],
        "fuzz_objs_frame": [small, objs_frame(5, [])],
        "fuzz_link_arrays": [small],
        "fuzz_stream_file": [stream_input(4, 3, 2, [10, 11]), stream_input(2, 1, 3, [1, 5, 6]),
                             stream_input(0, 672, 1, [42])],
        "fuzz_postprocessor_state": [b"\x02" + state(55), b"\x00" + state(22, wrap=True),
                                     b"\x01" + state(25), b"\x00" + b'{"CALIBRATION":{"ACTOR":"a"}}',
                                     b"\x02" + b'{"RESET":["CALIBRATION"]}'],
        "fuzz_server_discovery": [dns_response(), dns_response() + b"\xff\xfe\xfd\xfc" +
                                  dns_response()],
        "fuzz_hand_datagram": [hand_frame(3), hand_frame(4), controller_frame()],
        "fuzz_local_service_reply": [b"\x00" + json.dumps({"version": "1", "identity": "x"}).encode(),
                                     b"\x0b" + listing([("a.log", 2), ("b.log", 1)]),
                                     b"\x0c" + json.dumps({"name": "a.log", "content": "line\n"}).encode(),
                                     b"\x10" + json.dumps({"record": {"a": 1, "e": -2}, "entries": [{"a": "x"}],
                                                            "text": "t", "a": 3, "b": 4}).encode()],
        "fuzz_service_file_listing": [listing([("service-%02d.log" % i, i) for i in range(1, 13)]),
                                      listing([("b.log", 5), ("a.log", 5), ("../x", 0)]),
                                      b'{"files":[]}'],
        "fuzz_calibration_text": [calibration(), calibration("\r\n"),
                                  calibration().replace(b"1, 0, 0, 0", b"1,,0,0,5")],
        "fuzz_status_report": [b"STREAM: Live | port 14043\r\nSending: 60 fps\r\nTarget: h | p\nRate: 1 | 2\n"
                               b"Format: f\nBones: 55\nDevices: a b0000 | c d1111", b"short\n\nx", b""],
        "fuzz_release_list": [json.dumps([{"version": "3.1.0", "enabled": True, "url": "https://x/i.run",
                                             "notes": "n", "service_min": "1.0.0", "service_max": "1.9.0"},
                                            {"version": "2.4.0.7", "enabled": True}, {"version": "x"}]).encode(),
                               b"[]", b"[1, null, {}]"],
        "fuzz_web_token": [b"eyJhbGciOiJub25lIn0.eyJleHAiOjE3MDAwMDAwMjl9.c2ln",
                           b"a.eyJleHAiOjE3MDAwMDAxMDAgfQ.b", b"one.two", b""],
        "fuzz_callback_query": [b"studio://signed-in?state=00ff&tokens=%7B%22access_token%22%3A%22a.b.c%22%2C"
                                b"%22refresh_token%22%3A%22d.e.f%22%7D", b"state=1&state=2&x", b"%zz=%4"],
        "fuzz_picture_check": [bytes([0x89]) + b"PNG\r\n\x1a\n", bytes([0xff, 0xd8, 0xff, 0xe0])],
        "fuzz_stored_queue": [json.dumps({"value": ["{\"time\": \"t\"}", "b"]}, indent=4).encode(),
                              b'{"value": [1, null, "x"]}', b'{"value": "text"}', b"[]"],
        "fuzz_point_cloud": [point_cloud(3, 100.0, [(1, 2, 3), (-4, 5, -6), (32767, -32768, 0)]),
                             point_cloud(9, 0.5, [(1, 1, 1)])],
        "fuzz_point_message": [point_cloud(3, 100.0, [(100, -200, 300), (-4, 5, -6), (32767, -32768, 0)]),
                               point_cloud(2, 0.0, [(1, 0, -1), (0, 0, 0)]),
                               point_cloud(9, 1.0, [(1, 1, 1)])],
        "fuzz_point_batch": [point_batch(16, [(1.0, 2.0, 3.0), (-4.0, 5.0, -6.0)], extra=b"\x01\x02"),
                             point_batch(12, [(0.5, 0.5, 0.5)], empty=True),
                             point_batch(12, [])],
    }
    for record in real:
        seeds["fuzz_packet_store"].append(store([record]))
        seeds["fuzz_foundation_packet_store"].append(store([record]))
        seeds["fuzz_objs_frame"].append(record)
        seeds["fuzz_link_arrays"].append(record)
    for name, inputs in seeds.items():
        folder = os.path.join(out_dir, name)
        os.makedirs(folder, exist_ok=True)
        for i, data in enumerate(inputs):
            with open(os.path.join(folder, "seed-%02d" % i), "wb") as f:
                f.write(data)
    print("seeds written under", out_dir)


if __name__ == "__main__":
    main()
