"""A private desktop for one GUI test: Xvfb, a D-Bus session with the AT-SPI
bus, an unlocked keyring, a throw-away home, a devserver on a free port, and
velquin started against all of them.

Every process started here leads its own process group and is ended by its
id when the desktop closes.
"""
import fcntl
import os
import random
import re
import secrets
import signal
import socket
import subprocess
import tempfile
import time

from deadline import Deadline


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# Display numbers the private desktops take, far above the low numbers that
# Xvfb -displayfd, xvfb-run and a user's own servers begin with.
DISPLAYS = range(1000, 30000)
# A desktop holds a lock on its number's file here from before its server
# starts until after that server has ended, across every test process of
# this machine: a server still ending can remove the socket of the next one
# on its number.
_CLAIMS = os.path.join(tempfile.gettempdir(), "velquin-gui-displays")


def _display_free(number):
    """No server holds or is leaving the number: no lock file, no socket."""
    if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
        return False
    with open("/proc/net/unix", errors="replace") as sockets:
        return f"@/tmp/.X11-unix/X{number}\n" not in sockets.read()


def _claim_display():
    """A free display number and the open file whose lock keeps it ours."""
    os.makedirs(_CLAIMS, exist_ok=True)
    while True:
        number = random.choice(DISPLAYS)
        if not _display_free(number):
            continue
        claim = os.open(os.path.join(_CLAIMS, str(number)), os.O_RDWR | os.O_CREAT, 0o600)
        try:
            fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            os.close(claim)
            continue
        # Looked at again under the lock: another desktop may have ended
        # its server on it just before.
        if _display_free(number):
            return number, claim
        os.close(claim)


def _tail(path, lines=40):
    try:
        with open(path, errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError as error:
        return f"(unreadable: {error})"


def _read_line(fd, deadline, what):
    """One line written to the pipe fd, within the deadline."""
    os.set_blocking(fd, False)
    data = b""
    while b"\n" not in data:
        try:
            chunk = os.read(fd, 256)
            if not chunk:
                raise RuntimeError(f"{what} closed its pipe before it was ready")
            data += chunk
        except BlockingIOError:
            deadline.check(what)
            time.sleep(0.02)
    os.close(fd)
    return data.split(b"\n", 1)[0].decode().strip()


class Desktop:
    def __init__(self, bin_dir, output_dir, accessibility=True):
        self.bin_dir = bin_dir
        self.accessibility = accessibility
        self.output_dir = output_dir
        os.makedirs(output_dir, exist_ok=True)
        self._root = tempfile.mkdtemp(prefix="velquin-gui-")
        self.home = os.path.join(self._root, "home")
        self._runtime = os.path.join(self._root, "run")
        os.makedirs(self.home)
        os.makedirs(self._runtime, mode=0o700)
        self._processes = []
        self._logs = []
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self._runtime,
            "LANG": "C.UTF-8",
        }
        self.display = None
        self._display_claim = None
        self.devserver_url = None
        self.instance_port = free_port()
        self._apps = 0
        # The log of each velquin started, by process id.
        self.app_logs = {}

    # -- processes ---------------------------------------------------------

    def _start(self, name, argv, pass_fds=(), stdin=None):
        log = open(os.path.join(self.output_dir, f"{name}.log"), "ab")
        self._logs.append(log)
        process = subprocess.Popen(argv, env=self.env, stdin=stdin, stdout=log,
                                   stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                   start_new_session=True)
        self._processes.append(process)
        return process

    def _stop(self, process, grace=5.0):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        elif not os.path.exists(f"/proc/{process.pid}"):
            # The leader is gone while others of its group may live on; the
            # group keeps its number while they do. A process that has the
            # number now is someone else's: its group is left alone.
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def open(self):
        deadline = Deadline(20)
        self._start_display(deadline)
        self._start_session_bus(deadline)
        if self.accessibility:
            self._start_accessibility_bus(deadline)
        self._start_keyring(deadline)
        self._start_devserver(deadline)
        return self

    def close(self):
        for process in reversed(self._processes):
            self._stop(process)
        self._processes.clear()
        # Only now, with our server ended, may another desktop take the number.
        if self._display_claim is not None:
            os.close(self._display_claim)
            self._display_claim = None
        for log in self._logs:
            log.close()
        subprocess.run(["rm", "-rf", self._root], check=False)

    def __enter__(self):
        return self.open()

    def __exit__(self, *exc):
        self.close()

    def _start_display(self, deadline):
        # A number of our own for the whole life of the desktop; one whose
        # server does not come up (another took it meanwhile) is given back.
        while True:
            number, claim = _claim_display()
            display = f":{number}"
            # An X server resets when its last client leaves, and drops whoever
            # connects meanwhile: the probe below, or a helper that looked at
            # the display and left, would leave velquin no display at its start.
            server = self._start("xvfb", ["Xvfb", display, "-screen", "0", "1280x800x24",
                                          "-nolisten", "tcp", "-noreset"])

            def up():
                return server.poll() is not None or self._answers(display)

            while not up():
                deadline.check("Xvfb on " + display)
                time.sleep(0.02)
            if server.poll() is None:
                self.display = display
                self._display_claim = claim
                self.env["DISPLAY"] = display
                return
            self._stop(server)
            self._processes.remove(server)
            os.close(claim)
            deadline.check("a display of our own")

    @staticmethod
    def _answers(display):
        from Xlib import display as xdisplay, error
        try:
            xdisplay.Display(display).close()
            return True
        except (error.DisplayError, error.ConnectionClosedError, OSError):
            return False

    def _start_session_bus(self, deadline):
        read, write = os.pipe()
        self._start("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             f"--print-address={write}"], pass_fds=(write,))
        os.close(write)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(read, deadline, "the D-Bus session")

    def _bus_has(self, name):
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=self.env, capture_output=True, text=True)
        return "boolean true" in result.stdout

    def _start_accessibility_bus(self, deadline):
        self._start("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        deadline.wait_for(lambda: self._bus_has("org.a11y.Bus"), "the AT-SPI bus")

    def _start_keyring(self, deadline):
        keyring = self._start("keyring", ["gnome-keyring-daemon", "--foreground", "--unlock",
                                          "--components=secrets"], stdin=subprocess.PIPE)
        keyring.stdin.write(secrets.token_hex(16).encode())
        keyring.stdin.close()
        deadline.wait_for(lambda: self._bus_has("org.freedesktop.secrets"), "the keyring")

    def _start_devserver(self, deadline, *extra):
        data = os.path.join(self._root, "devserver")
        os.makedirs(data, exist_ok=True)
        argv = [os.path.join(self.bin_dir, "velquin-devserver"), "--port", "0", "--data", data,
                "--no-latency-shaping", "--nodes", "4", *extra]
        self._devserver = server = self._start("devserver", argv)
        pattern = re.compile(r"listening on (http://127\.0\.0\.1:\d+)")
        log = os.path.join(self.output_dir, "devserver.log")

        def listening():
            if server.poll() is not None:
                raise RuntimeError("the devserver ended at start")
            with open(log, errors="replace") as f:
                match = pattern.search(f.read())
            if match:
                self.devserver_url = match.group(1)
            return match is not None

        deadline.wait_for(listening, "the devserver")

    def stop_devserver(self):
        """Stops the devserver, its address kept: velquin's requests then fail
        until restart_devserver("--port", <its port>) brings it back there."""
        self._stop(self._devserver)

    def restart_devserver(self, *extra):
        """Starts the devserver anew with more options (e.g. "--device-limit", "1"),
        keeping its data; call it before velquin is started."""
        self._stop(self._devserver)
        os.remove(os.path.join(self.output_dir, "devserver.log"))
        self.devserver_url = None
        self._start_devserver(Deadline(20), *extra)

    def start_tray(self):
        """A system tray on the display, so that velquin shows its tray icon."""
        self._start("trayer", ["trayer", "--edge", "top", "--align", "right", "--widthtype",
                               "request", "--height", "24"])
        time.sleep(0.5)

    def start_status_notifier_host(self):
        """A tray that takes StatusNotifierItems, whose menus come over D-Bus
        (tray.py reads them); start it before velquin, which looks once."""
        host = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "status_notifier_host.py")
        self._start("tray-host", ["/usr/bin/python3", host])
        Deadline(20).wait_for(lambda: self._bus_has("org.kde.StatusNotifierWatcher"),
                              "the tray host")

    def start_file_chooser_portal(self, answer):
        """A file chooser portal that answers every save with the path answer
        (what it was asked goes to file-chooser-portal.log); start it before
        velquin asks."""
        portal = os.path.join(os.path.dirname(os.path.abspath(__file__)), "file_chooser_portal.py")
        self._start("file-chooser-portal", ["/usr/bin/python3", portal, answer])
        Deadline(20).wait_for(lambda: self._bus_has("org.freedesktop.portal.Desktop"),
                              "the file chooser portal")

    def record_opened_urls(self):
        """An xdg-open that only notes each address it is given, one a line,
        in the file whose path it yields; call it before velquin is started."""
        folder = os.path.join(self._root, "bin")
        os.makedirs(folder, exist_ok=True)
        record = os.path.join(self._root, "opened-urls")
        opener = os.path.join(folder, "xdg-open")
        with open(opener, "w") as f:
            f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{record}'\n")
        os.chmod(opener, 0o755)
        self.env["PATH"] = folder + os.pathsep + self.env["PATH"]
        return record

    # -- the app -----------------------------------------------------------

    def keyring_store(self, key, value):
        """Puts a text into the keyring the way the app's keychain stores it."""
        subprocess.run(["secret-tool", "store", "--label", f"Velquin {key}", "user", key,
                        "server", "Velquin", "type", "plaintext"],
                       input=value.encode(), env=self.env, check=True, timeout=10)

    def keyring_read(self, key):
        """The text the keyring holds under the key, or None."""
        result = subprocess.run(["secret-tool", "lookup", "user", key, "server", "Velquin"],
                                env=self.env, capture_output=True, timeout=10)
        return result.stdout.decode() if result.returncode == 0 else None

    def app_env(self):
        """The environment velquin (or another Qt program) runs in here."""
        env = dict(self.env)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_QUICK_BACKEND": "software",
            "VELQUIN_API_BASE_URL": self.devserver_url,
            "VELQUIN_WEB_BASE_URL": self.devserver_url,
            "VELQUIN_INSTANCE_PORT": str(self.instance_port),
        })
        if self.accessibility:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return env

    def start_velquin(self, *args):
        """Starts velquin; several may run, as a user starting it twice."""
        env = self.app_env()
        self._apps += 1
        log = open(os.path.join(self.output_dir, f"velquin-{self._apps}.log"), "ab")
        self._logs.append(log)
        process = subprocess.Popen([os.path.join(self.bin_dir, "velquin"), *args], env=env,
                                   stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self._processes.append(process)
        self.app_logs[process.pid] = log.name
        return process

    def output_of(self, process):
        """The last lines velquin printed (its own log lines and Qt's messages)."""
        path = self.app_logs.get(process.pid)
        return _tail(path) if path else "(not started here)"

    def stop_velquin(self, process):
        self._stop(process)

    def screen(self):
        """The X display of this desktop; the caller closes it."""
        from x11 import Screen
        return Screen(self.display)

    def screenshot(self, path):
        """Saves the whole screen as a PNG."""
        screen = self.screen()
        try:
            with open(path, "wb") as f:
                f.write(screen.screenshot_png())
        finally:
            screen.close()
