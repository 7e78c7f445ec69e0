#!/usr/bin/env python3
"""Start-up and idle benchmark of velquin against a bare Qt Quick window.

Runs each program several times, alternating, under the same display and
scene-graph backend, and reports medians and the ratios velquin / bare:
  - time from process start to the first frame of the window,
  - peak resident memory (the kernel's high-water mark at exit),
  - CPU time used by velquin while hidden in the tray and idle.

Usage: bench/startup.py [build/release/bin] [--runs N]
With no DISPLAY it starts Xvfb itself. The backend defaults to Qt Quick's
software renderer; set QT_QUICK_BACKEND to compare another one.
"""
import os
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def environment(home):
    env = dict(os.environ)
    env.setdefault("QT_QUICK_BACKEND", "software")
    env["VELQUIN_TRACE_STARTUP"] = "1"
    env["VELQUIN_INSTANCE_PORT"] = str(free_port())
    env["HOME"] = home
    return env


def run_once(program, args=()):
    """Yields (ms to first frame, peak KiB) of one run."""
    with tempfile.TemporaryDirectory() as home:
        start = time.monotonic_ns()
        process = subprocess.Popen([program, *args], env=environment(home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        first_frame = None
        deadline = time.monotonic() + 30
        for line in process.stderr:
            if line.startswith("first-frame-ns="):
                first_frame = int(line.split("=", 1)[1])
                break
            if time.monotonic() > deadline:
                break
        time.sleep(0.3)  # let the first frames settle, as a user would see them
        process.send_signal(signal.SIGTERM)
        process.stderr.close()
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = 0
        if first_frame is None:
            raise RuntimeError(f"{program} showed no frame")
        return (first_frame - start) / 1e6, usage.ru_maxrss


def idle_cpu(program, seconds=5.0):
    """CPU seconds velquin uses while hidden (started with --autostart) and idle."""
    with tempfile.TemporaryDirectory() as home:
        process = subprocess.Popen([program, "--autostart"], env=environment(home),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(2.0)
        tick = os.sysconf("SC_CLK_TCK")

        def cpu():
            with open(f"/proc/{process.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / tick

        before = cpu()
        time.sleep(seconds)
        used = cpu() - before
        process.send_signal(signal.SIGTERM)
        process.wait()
        return used


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    runs = 7
    if "--runs" in sys.argv:
        runs = int(sys.argv[sys.argv.index("--runs") + 1])
    bin_dir = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "build", "release", "bin")
    velquin = os.path.join(bin_dir, "velquin")
    bare = os.path.join(bin_dir, "velquin-bench-bare-window")

    xvfb = None
    if not os.environ.get("DISPLAY"):
        display = ":97"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = display
        time.sleep(1.0)
        print(f"no display: started Xvfb on {display}")
    try:
        results = {"velquin": [], "bare": []}
        run_once(bare)  # warm the file cache for both
        run_once(velquin)
        for _ in range(runs):
            results["bare"].append(run_once(bare))
            results["velquin"].append(run_once(velquin))
        idle = idle_cpu(velquin)
    finally:
        if xvfb:
            xvfb.terminate()

    def median(name, index):
        return statistics.median(r[index] for r in results[name])

    frame_v, frame_b = median("velquin", 0), median("bare", 0)
    mem_v, mem_b = median("velquin", 1), median("bare", 1)
    print(f"backend: {os.environ.get('QT_QUICK_BACKEND', 'software')}, runs: {runs}")
    print(f"first frame  velquin {frame_v:7.1f} ms   bare {frame_b:7.1f} ms   ratio {frame_v / frame_b:.2f} (target <= 1.10)")
    print(f"peak memory  velquin {mem_v / 1024:7.1f} MiB  bare {mem_b / 1024:7.1f} MiB  ratio {mem_v / mem_b:.2f} (target <= 1.30)")
    print(f"idle CPU while hidden: {idle:.2f} s over 5 s (target 0)")


if __name__ == "__main__":
    main()
