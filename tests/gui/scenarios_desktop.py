"""The private desktop itself: what a scenario relies on when many run at once."""
import os
import signal
import subprocess

from deadline import Deadline
from desktop import Desktop, _claim_display
from scenario import scenario


# Tells which signals reach it, once its handlers are in place; SIGURG comes
# after SIGTERM when both wait, so it marks the end of what was sent before.
STRANGER = """
import signal, sys, time
for number, name in ((signal.SIGTERM, "term"), (signal.SIGURG, "urg")):
    signal.signal(number, lambda *_, name=name: print(name, flush=True))
print("ready", flush=True)
for _ in range(600):
    time.sleep(0.1)
"""


def _spawn_with_pid(pid):
    """Starts a stranger as a session leader with the given process id, as a
    busy machine hands out a freed number again; None when the kernel does not
    let us choose."""
    try:
        with open("/proc/sys/kernel/ns_last_pid", "w") as last:
            last.write(str(pid - 1))
    except OSError:
        return None
    process = subprocess.Popen(["/usr/bin/python3", "-c", STRANGER], stdout=subprocess.PIPE,
                               text=True, start_new_session=True)
    if process.pid != pid:
        process.kill()
        process.wait()
        return None
    return process


@scenario
def a_number_given_out_again_is_left_alone(s):
    desktop = s.desktop
    ended = desktop._start("short", ["true"])
    ended.wait()
    # Another test's server, say, now has the number of the one that ended.
    stranger = None
    for _ in range(20):
        stranger = _spawn_with_pid(ended.pid)
        if stranger is not None:
            break
    if stranger is None:
        print("skipped: the process number could not be chosen (needs root)")
        return
    try:
        assert stranger.stdout.readline() == "ready\n"
        desktop._stop(ended)
        os.kill(stranger.pid, signal.SIGURG)
        heard = []
        while not heard or heard[-1] != "urg":
            heard.append(stranger.stdout.readline().strip())
        assert "term" not in heard, "ending the desktop's process signalled a stranger's group"
    finally:
        stranger.kill()
        stranger.wait()


@scenario
def a_failed_start_shows_what_velquin_said(s):
    number, claim = _claim_display()
    try:
        # A display nobody serves: velquin ends before its first frame.
        s.desktop.env["DISPLAY"] = f":{number}"
        try:
            s.launch()
        except AssertionError as error:
            assert "could not connect to display" in str(error), str(error)
        else:
            raise AssertionError("velquin started without a display")
    finally:
        os.close(claim)


@scenario
def the_display_outlives_its_clients(s):
    # A display of its own, with no other client than ours.
    bare = Desktop(s.desktop.bin_dir, os.path.join(s.desktop.output_dir, "bare"))
    try:
        bare._start_display(Deadline(20))
        from Xlib import X, Xatom, display as xdisplay
        first = xdisplay.Display(bare.display)
        mark = first.intern_atom("_VELQUIN_MARK")
        first.screen().root.change_property(mark, Xatom.STRING, 8, b"kept", X.PropModeReplace)
        first.sync()
        # The last client leaves; the next one must find the same server.
        first.close()
        second = xdisplay.Display(bare.display)
        try:
            value = second.screen().root.get_full_property(
                second.intern_atom("_VELQUIN_MARK"), Xatom.STRING)
            assert value is not None and value.value == b"kept", \
                "the display was reset when its last client left"
        finally:
            second.close()
    finally:
        bare.close()
