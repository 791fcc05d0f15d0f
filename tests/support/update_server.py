#!/usr/bin/env python3
"""Stand-in for the update endpoint, for the unit tests.

Usage: update_server.py WORKDIR

Listens on 127.0.0.1 at a free port and writes the port to WORKDIR/port. The first
path segment names the answer (see ANSWERS); each request must be exactly
"GET /<answer>/version.php?product=Vindrel HTTP/1.1" or it gets a 400. Every request
line is appended to WORKDIR/requests.log as "REQUEST <line>", and a client that
hangs up on the stalled answer as "CLOSED <answer>". The server ends when its parent
does, or after five minutes at most.
"""

import http.server
import os
import select
import sys
import threading
import time

LIMIT = 64 * 1024


def padded_object(size):
    """A valid JSON object with version 0.2.0 that is exactly `size` bytes long."""
    head, tail = '{"version":"0.2.0","pad":"', '"}'
    return (head + "x" * (size - len(head) - len(tail)) + tail).encode()


# name: (status, body, extra headers, send Content-Length)
ANSWERS = {
    "padded": (200, b'{"version":" 0.2.0 "}', {}, True),
    "numeric": (200, b'{"version":1}', {}, True),
    "rc": (200, b'{"version":"0.1.9-rc1"}', {}, True),
    "same": (200, b'{"version":"0.1.8"}', {}, True),
    "empty": (200, b'{"version":""}', {}, True),
    "noversion": (200, b'{"product":"Vindrel"}', {}, True),
    "array": (200, b'["0.2.0"]', {}, True),
    "notjson": (200, b"version 0.2.0", {}, True),
    "status404": (404, b'{"version":"0.2.0"}', {}, True),
    "redirect": (302, b"", {"Location": "/redirected/version.php?product=Vindrel"}, True),
    "redirected": (200, b'{"version":"0.2.0"}', {}, True),
    "atlimit": (200, padded_object(LIMIT), {}, True),
    "overlimit": (200, padded_object(LIMIT + 1), {}, True),
    "overlimitunsized": (200, padded_object(4 * LIMIT), {}, False),
}

DELAYED = "delayed"   # answers 0.2.0 after a second
STALLED = "stalled"   # promises 100 bytes, sends a few, then waits for the client to leave


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, line):
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(line + "\n")
            f.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.log.write("REQUEST " + self.requestline)
        name = self.path.split("/")[1] if self.path.startswith("/") else ""
        expected = "GET /%s/version.php?product=Vindrel HTTP/1.1" % name

        if self.requestline != expected:
            self.answer(400, b"unexpected request line", {}, True)
        elif name == DELAYED:
            time.sleep(1.0)
            self.answer(200, b'{"version":"0.2.0"}', {}, True)
        elif name == STALLED:
            self.stall()
        elif name in ANSWERS:
            self.answer(*ANSWERS[name])
        else:
            self.answer(400, b"unknown answer", {}, True)

    def answer(self, status, body, headers, sized):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        for key, value in headers.items():
            self.send_header(key, value)
        if sized:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def stall(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", "100")
        self.end_headers()
        self.wfile.write(b'{"version":"0.2')
        self.wfile.flush()
        self.close_connection = True
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.1)
            if readable:
                try:
                    if not self.connection.recv(1024):
                        break
                except OSError:
                    break
        self.server.log.write("CLOSED " + STALLED)


def watch_parent(parent):
    started = time.monotonic()
    while os.getppid() == parent and time.monotonic() - started < 300:
        time.sleep(0.2)
    os._exit(0)


def main():
    workdir = sys.argv[1]
    sys.stderr = open(os.path.join(workdir, "server.err"), "a", buffering=1)
    threading.Thread(target=watch_parent, args=(os.getppid(),), daemon=True).start()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.log = Log(os.path.join(workdir, "requests.log"))

    port_file = os.path.join(workdir, "port")
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".tmp", port_file)

    server.serve_forever()


if __name__ == "__main__":
    main()
