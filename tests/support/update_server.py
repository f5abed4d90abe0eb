#!/usr/bin/python3
"""A stand-in for the update server: HTTPS on one address, one answer for every request.

The answer is set by the options: status, extra headers, body (from a file), how the body is framed
(Content-Length, or ended by closing the connection) and how it is trickled (pieces with delays), or
no answer at all; the handshake can be held back.
Every request line and its headers are appended to the log as one JSON line. The server writes
the ready file once it listens, and runs until it is killed.
"""
import argparse
import json
import socket
import ssl
import threading
import time


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--address", default="127.0.0.1")
    p.add_argument("--port", type=int, default=443)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--status", type=int, default=200)
    p.add_argument("--header", action="append", default=[])
    p.add_argument("--body-file")
    p.add_argument("--framing", choices=["length", "close"], default="length")
    # Trickling: PIECE bytes at a time, DELAY seconds apart; TAIL seconds before the end of the body.
    p.add_argument("--piece", type=int, default=0)
    p.add_argument("--delay", type=float, default=0.0)
    p.add_argument("--tail", type=float, default=0.0)
    p.add_argument("--tls10-only", action="store_true")
    # Seconds each connection waits, once accepted, before its TLS handshake.
    p.add_argument("--handshake-delay", type=float, default=0.0)
    # The request is read and logged, and never answered (the connection stays open).
    p.add_argument("--no-answer", action="store_true")
    # An answer served at this other path (what a followed redirect would fetch).
    p.add_argument("--other-path")
    p.add_argument("--other-body-file")
    return p.parse_args()


def read_head(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
        if len(data) > 65536:
            return None
    return data.split(b"\r\n\r\n", 1)[0].decode("latin-1")


def main():
    args = parse_args()
    body = b""
    if args.body_file:
        with open(args.body_file, "rb") as f:
            body = f.read()
    other = b""
    if args.other_body_file:
        with open(args.other_body_file, "rb") as f:
            other = f.read()

    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    if args.tls10_only:
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        ctx.minimum_version = ssl.TLSVersion.TLSv1
        ctx.maximum_version = ssl.TLSVersion.TLSv1

    log_lock = threading.Lock()

    def log(entry):
        with log_lock, open(args.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    def serve(raw):
        if args.handshake_delay:
            time.sleep(args.handshake_delay)
        try:
            conn = ctx.wrap_socket(raw, server_side=True)
        except (ssl.SSLError, OSError) as e:
            log({"tls_error": str(e)})
            raw.close()
            return
        try:
            head = read_head(conn)
            if head is None:
                return
            lines = head.split("\r\n")
            method, path, _ = (lines[0].split(" ") + ["", "", ""])[:3]
            headers = [l.split(":", 1) for l in lines[1:] if ":" in l]
            log({"time": time.time(), "method": method, "path": path,
                 "headers": {k.strip().lower(): v.strip() for k, v in headers}})
            if args.no_answer:
                while conn.recv(4096):
                    pass
                return
            payload, status = body, args.status
            if args.other_path and path == args.other_path:
                payload, status = other, 200
            reason = {200: "OK", 301: "Moved Permanently", 302: "Found", 404: "Not Found"}.get(status, "Status")
            out = ["HTTP/1.1 %d %s" % (status, reason), "Content-Type: application/json"]
            out += args.header
            if args.framing == "length":
                out.append("Content-Length: %d" % len(payload))
            out.append("Connection: close")
            conn.sendall(("\r\n".join(out) + "\r\n\r\n").encode("latin-1"))
            if args.piece > 0:
                for i in range(0, len(payload), args.piece):
                    if i:
                        time.sleep(args.delay)
                    conn.sendall(payload[i:i + args.piece])
            else:
                conn.sendall(payload)
            if args.tail:
                time.sleep(args.tail)
        except (ssl.SSLError, OSError) as e:
            log({"send_error": str(e)})
        finally:
            try:
                conn.close()
            except OSError:
                pass

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((args.address, args.port))
    listener.listen(16)
    with open(args.ready, "w") as f:
        f.write("ready\n")
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(raw,), daemon=True).start()


if __name__ == "__main__":
    main()
