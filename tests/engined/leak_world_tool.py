"""The site's servers and the client's requests of the leak tests' world.

backend ADDRESS PORT  HTTP on ADDRESS:PORT answering the asker's address (the
                    app's backend, reachable while the kill switch holds)
serve ADDRESS...    on each address: HTTP on port 80 ("/generate_204" answers
                    204, "/bytes/N" N bytes, anything else the asker's address), a UDP echo on
                    port 7 that answers the asker's address, and DNS on port 53
                    answering "whoami.site.example" with the asker's address
                    (A or AAAA) and "site.example" with the first addresses.
fetch URL           GET; prints the body, exit 1 on failure
udp HOST PORT       one datagram; prints the answer, exit 1 without one
resolve NAME        the system's resolver (getaddrinfo, IPv4); prints the
                    first address, exit 1 on failure
Every wait is bounded by a short limit so a blocked request fails fast.
"""
import http.server
import socket
import socketserver
import struct
import sys
import threading
import urllib.request

LIMIT = 2.0


def dns_answer(query, asker, site):
    ident, flags, qdcount = struct.unpack(">HHH", query[:6])
    if qdcount != 1:
        return None
    at, labels = 12, []
    while query[at]:
        labels.append(query[at + 1 : at + 1 + query[at]].decode().lower())
        at += 1 + query[at]
    qtype, _ = struct.unpack(">HH", query[at + 1 : at + 5])
    question = query[12 : at + 5]
    name = ".".join(labels)
    want = {1: socket.AF_INET, 28: socket.AF_INET6}.get(qtype)
    answers = []
    if name == "whoami.site.example":
        answers = [asker]
    elif name == "site.example":
        answers = site
    data = [socket.inet_pton(want, a) for a in answers if want and (":" in a) == (want == socket.AF_INET6)]
    header = struct.pack(">HHHHHH", ident, 0x8180, 1, len(data), 0, 0)
    records = b"".join(struct.pack(">HHHIH", 0xC00C, qtype, 1, 5, len(d)) + d for d in data)
    return header + question + records


class Web4(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


class Web6(Web4):
    address_family = socket.AF_INET6


class Asker(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = self.client_address[0].encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def backend(address, port):
    server = (Web6 if ":" in address else Web4)((address, int(port)), Asker)
    print("serving", flush=True)
    server.serve_forever()


def serve(addresses):
    class Web(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path.startswith("/bytes/"):
                size = int(self.path[len("/bytes/") :])
                self.send_response(200)
                self.send_header("Content-Length", str(size))
                self.end_headers()
                chunk = b"v" * (1 << 20)
                while size > 0:
                    self.wfile.write(chunk[: min(size, len(chunk))])
                    size -= len(chunk)
                return
            body = b"" if self.path == "/generate_204" else self.client_address[0].encode()
            self.send_response(204 if self.path == "/generate_204" else 200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    def udp_loop(sock, answer):
        while True:
            data, peer = sock.recvfrom(4096)
            reply = answer(data, peer[0])
            if reply:
                sock.sendto(reply, peer)

    site = list(addresses)
    for address in addresses:
        family = socket.AF_INET6 if ":" in address else socket.AF_INET
        web = (Web6 if family == socket.AF_INET6 else Web4)((address, 80), Web)
        threading.Thread(target=web.serve_forever, daemon=True).start()
        for port, answer in ((7, lambda d, a: a.encode()), (53, lambda d, a: dns_answer(d, a, site))):
            sock = socket.socket(family, socket.SOCK_DGRAM)
            sock.bind((address, port))
            threading.Thread(target=udp_loop, args=(sock, answer), daemon=True).start()
    print("serving", flush=True)
    threading.Event().wait()


def main():
    command, args = sys.argv[1], sys.argv[2:]
    try:
        if command == "serve":
            serve(args)
        elif command == "backend":
            backend(*args)
        elif command == "fetch":
            print(urllib.request.urlopen(args[0], timeout=LIMIT).read().decode())
        elif command == "udp":
            family = socket.AF_INET6 if ":" in args[0] else socket.AF_INET
            sock = socket.socket(family, socket.SOCK_DGRAM)
            sock.settimeout(LIMIT)
            sock.sendto(b"ping", (args[0], int(args[1])))
            print(sock.recvfrom(4096)[0].decode())
        elif command == "resolve":
            print(socket.getaddrinfo(args[0], 80, socket.AF_INET, socket.SOCK_STREAM)[0][4][0])
        else:
            return 2
    except Exception as error:
        print(type(error).__name__, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
