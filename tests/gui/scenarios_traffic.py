"""Real traffic through the real engine: a download through the desktop's
proxy settings while connected, and those settings put back exactly on
disconnect, on quit and after a crash."""
import http.server
import os
import re
import signal
import socket
import subprocess
import threading
import time
import urllib.request

from scenario import scenario
from velquin_ui import wait

CONNECT = "点击连接"
OFF = "未连接 · 轻点连接"
ON = "已连接 · 网络已加密"
# A user's own proxy, set before velquin ever ran.
OWN_PROXY = {
    ("org.gnome.system.proxy", "mode"): "'manual'",
    ("org.gnome.system.proxy.http", "host"): "'proxy.example.org'",
    ("org.gnome.system.proxy.http", "port"): "3128",
    ("org.gnome.system.proxy", "ignore-hosts"): "['localhost', '10.0.0.0/8']",
}


def gsettings(s, *args):
    result = subprocess.run(["gsettings", *args], env=s.desktop.env, capture_output=True,
                            text=True, timeout=10)
    assert result.returncode == 0, f"gsettings {args}: {result.stderr}"
    return result.stdout.strip()


def proxy_settings(s):
    return {key: gsettings(s, "get", *key) for key in
            [*OWN_PROXY, ("org.gnome.system.proxy.socks", "host"),
             ("org.gnome.system.proxy.socks", "port")]}


def set_own_proxy(s):
    for (schema, key), value in OWN_PROXY.items():
        gsettings(s, "set", schema, key, value)
    return proxy_settings(s)


def connect(ui):
    ui.find("heading", "连接")
    ui.press("push button", CONNECT)
    ui.find("label", ON, seconds=30)


def engine_of(app_pid):
    """The pid of the v2ray velquin runs as its child, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if name == "v2ray" and int(fields[1]) == app_pid:
            return int(entry)
    return None


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class SlowDownloads(http.server.ThreadingHTTPServer):
    """Serves /bytes/N slowly (about 1 MiB/s) so the speed row has time to show
    it, and remembers who asked."""

    def __init__(self):
        self.peers = []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.peers.append(self.client_address[0])
                size = int(self.path.rsplit("/", 1)[1])
                self.send_response(200)
                self.send_header("Content-Length", str(size))
                self.end_headers()
                chunk = b"v" * 65536
                sent = 0
                while sent < size:
                    piece = chunk[:size - sent]
                    self.wfile.write(piece)
                    sent += len(piece)
                    time.sleep(0.06)

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def url(self, size):
        return f"http://127.0.0.1:{self.server_address[1]}/bytes/{size}"


@scenario
def download_through_the_system_proxy_moves_the_speed_row(s):
    s.store_session()
    ui = s.launch()
    connect(ui)
    # What the desktop now tells applications, as they read it.
    assert gsettings(s, "get", "org.gnome.system.proxy", "mode") == "'manual'"
    host = gsettings(s, "get", "org.gnome.system.proxy.socks", "host").strip("'")
    port = int(gsettings(s, "get", "org.gnome.system.proxy.socks", "port"))
    assert host == "127.0.0.1" and port > 0, (host, port)

    web = SlowDownloads()
    size = 4 * 1024 * 1024
    result = {}

    def download():
        started = time.monotonic()
        completed = subprocess.run(
            ["curl", "-s", "-o", "/dev/null", "-w", "%{size_download}",
             "--socks5-hostname", f"{host}:{port}", web.url(size)],
            capture_output=True, text=True, timeout=60)
        result["bytes"] = int(completed.stdout or 0)
        result["seconds"] = time.monotonic() - started

    fetch = threading.Thread(target=download)
    fetch.start()
    # The download row shows real speed while the bytes flow.
    ui.find("label", re.compile(r"下载 (\d+\.\d KB/s|\d+\.\d MB/s)"), seconds=15)
    fetch.join()
    assert result.get("bytes") == size, result
    # It came from a node (each leaves from a loopback address of its own), not direct.
    assert web.peers and all(peer.startswith("127.0.1.") for peer in web.peers), web.peers
    web.shutdown()


@scenario
def disconnect_and_quit_put_the_proxy_settings_back(s):
    before = set_own_proxy(s)
    s.store_session()
    ui = s.launch()
    connect(ui)
    assert gsettings(s, "get", "org.gnome.system.proxy.socks", "host") == "'127.0.0.1'"
    ui.press("push button", CONNECT)
    ui.find("label", OFF)
    assert proxy_settings(s) == before, proxy_settings(s)

    connect(ui)
    assert proxy_settings(s) != before
    s.quit(ui)
    assert proxy_settings(s) == before, proxy_settings(s)


@scenario
def killed_app_leaves_no_engine_and_the_next_start_restores(s):
    before = set_own_proxy(s)
    s.store_session()
    ui = s.launch()
    connect(ui)
    engine = wait(lambda: engine_of(ui.process.pid), "the app's engine")
    os.kill(ui.process.pid, signal.SIGKILL)
    ui.process.wait(10)
    wait(lambda: not alive(engine), "the engine to die with the app", seconds=10)
    # The crash left them pointing at the dead port; the next start puts them back.
    assert proxy_settings(s) != before
    again = s.launch()
    again.find("heading", "连接")
    wait(lambda: proxy_settings(s) == before, "the user's own proxy settings back")
