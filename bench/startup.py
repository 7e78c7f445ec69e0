#!/usr/bin/python3
"""Start-up and idle benchmark of velquin against a bare Qt Quick window.

Everything runs in a private desktop (tests/gui/desktop.py): Xvfb, a D-Bus
session with an unlocked keyring and a devserver, with Qt Quick's software
renderer. velquin and the bare window (velquin-bench-bare-window) are started
alternately, several times each, and the medians compared:

  - time from process start to the first frame of the first real screen a
    signed-out user sees (the sign-in screen, with its Chinese text; the app
    prints the clock at that frame when VELQUIN_TRACE_STARTUP is set), against
    the bare window's first frame;
  - peak resident memory (the kernel's high-water mark at exit);

then, signed in with a stored session, the CPU time velquin uses while idle
on the home shell with the window shown, and with it hidden.

Usage: bench/startup.py [build/release/bin] [--runs N]  (default 15)
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gui"))

from deadline import Deadline  # noqa: E402
from desktop import Desktop  # noqa: E402


# Each start begins on a quiet desktop, as a user's does. Started at once
# after the other program ends, a start shares the processors with the X
# server and the session bus still tearing that one down, which slowed
# velquin's first frame by 10 to 30 ms in back-to-back runs.
QUIET_BEFORE_START = 1.0


def run_once(desktop, program, markers):
    """(ms from start to each marked frame..., peak KiB) of one run."""
    time.sleep(QUIET_BEFORE_START)
    env = desktop.app_env()
    env["VELQUIN_TRACE_STARTUP"] = "1"
    start = time.monotonic_ns()
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    frames = {}
    for line in process.stderr:
        name = line.split("=", 1)[0]
        if name in markers:
            frames[name] = int(line.split("=", 1)[1])
            if len(frames) == len(markers):
                break
    time.sleep(0.3)  # the first frames settle, as a user would see them
    process.send_signal(signal.SIGTERM)
    process.stderr.close()
    _, _, usage = os.wait4(process.pid, 0)
    process.returncode = 0
    missing = [m for m in markers if m not in frames]
    if missing:
        raise RuntimeError(f"{program} printed no {missing[0]}")
    return tuple((frames[m] - start) / 1e6 for m in markers) + (usage.ru_maxrss,)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_cpu(pid, seconds):
    """CPU seconds used over the given time, once a quiet second has passed
    (start-up work such as the first latency probes is over)."""
    def quiet():
        before = cpu_seconds(pid)
        time.sleep(1.0)
        return cpu_seconds(pid) - before < 0.02

    Deadline(30).wait_for(quiet, "a quiet second", poll=0)
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return cpu_seconds(pid) - before


def idle_phases(desktop, velquin, seconds):
    """Idle CPU on the home shell, shown and then hidden, signed in."""
    import scenario
    session = scenario.Session(desktop)
    session.store_session()
    ui = session.launch()
    ui.find(None, "连接")
    shown = idle_cpu(ui.process.pid, seconds)
    ui.close_window()
    ui.wait_window(False)
    hidden = idle_cpu(ui.process.pid, seconds)
    session.quit(ui)
    return shown, hidden


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    runs = 15
    if "--runs" in sys.argv:
        runs = int(sys.argv[sys.argv.index("--runs") + 1])
    here = os.path.dirname(os.path.abspath(__file__))
    bin_dir = args[0] if args else os.path.join(here, "..", "build", "release", "bin")
    velquin = os.path.join(bin_dir, "velquin")
    bare = os.path.join(bin_dir, "velquin-bench-bare-window")
    idle_seconds = 10

    with tempfile.TemporaryDirectory() as logs:
        with Desktop(bin_dir, os.path.join(logs, "start"), accessibility=False) as desktop:
            results = {"velquin": [], "bare": []}
            bare_marks = ["first-frame-ns"]
            velquin_marks = ["first-screen-ns", "sign-in-complete-ns"]
            run_once(desktop, bare, bare_marks)  # warm the file cache for both
            run_once(desktop, velquin, velquin_marks)
            for _ in range(runs):
                results["bare"].append(run_once(desktop, bare, bare_marks))
                results["velquin"].append(run_once(desktop, velquin, velquin_marks))
        with Desktop(bin_dir, os.path.join(logs, "idle")) as desktop:
            os.environ.update(desktop.env)
            shown, hidden = idle_phases(desktop, velquin, idle_seconds)

    def median(name, index):
        return statistics.median(r[index] for r in results[name])

    frame_v, frame_b = median("velquin", 0), median("bare", 0)
    # Each velquin start against the bare start just before it: the two
    # shared the machine's state of the moment, so their ratio drifts less
    # than the medians do from run to run.
    pairs = sorted(v[0] / b[0] for v, b in zip(results["velquin"], results["bare"]))
    quartiles = statistics.quantiles(pairs, n=4)
    complete_v = median("velquin", 1)
    mem_v, mem_b = median("velquin", 2), median("bare", 1)
    print(f"backend: software, runs: {runs}")
    print(f"first frame  sign-in {frame_v:7.1f} ms   bare {frame_b:7.1f} ms   "
          f"ratio {frame_v / frame_b:.2f} (target <= 1.10)")
    print(f"first frame, start by start: median ratio {statistics.median(pairs):.2f}, "
          f"middle half {quartiles[0]:.2f} to {quartiles[2]:.2f}")
    print(f"sign-in hero, card and caption made: {complete_v:7.1f} ms "
          f"(ratio {complete_v / frame_b:.2f})")
    print(f"peak memory  velquin {mem_v / 1024:7.1f} MiB  bare {mem_b / 1024:7.1f} MiB  "
          f"ratio {mem_v / mem_b:.2f} (target <= 1.30)")
    print(f"idle CPU on the home shell, shown:  {shown * 1000:.0f} ms over {idle_seconds} s "
          f"({shown / idle_seconds:.2%}, target 0)")
    print(f"idle CPU on the home shell, hidden: {hidden * 1000:.0f} ms over {idle_seconds} s "
          f"({hidden / idle_seconds:.2%}, target 0)")


if __name__ == "__main__":
    main()
