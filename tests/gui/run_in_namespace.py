#!/usr/bin/python3
"""Runs one GUI scenario (run_scenario.py) inside a network namespace of its
own, with velquin-engined started there, so velquin uses the system-wide
mode without ever touching this machine's own network. Root only; exits
with 77 (skipped) otherwise.

    run_in_namespace.py AREA SCENARIO --bin BUILD/bin --out FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from run_scenario import parse_arguments

SKIPPED = 77


def namespaces_refused():
    """Why root cannot make a namespace with transparent proxy rules here (a
    container without the right, a kernel without TPROXY), or None."""
    name = f"vqprobe{os.getpid()}"
    made = subprocess.run(["ip", "netns", "add", name], capture_output=True, text=True)
    if made.returncode != 0:
        return "this machine does not let root make a network namespace: " + made.stderr.strip()
    rule = ("table inet velquin_probe {\n chain pre {\n"
            "  type filter hook prerouting priority mangle;\n"
            "  meta l4proto tcp tproxy ip to 127.0.0.1:9\n }\n}\n")
    try:
        loaded = subprocess.run(["ip", "netns", "exec", name, "nft", "-f", "-"], input=rule,
                                capture_output=True, text=True)
    finally:
        subprocess.run(["ip", "netns", "delete", name], capture_output=True)
    if loaded.returncode != 0:
        return "this kernel takes no transparent proxy rule: " + loaded.stderr.strip()
    return None


def main():
    args = parse_arguments()
    if os.geteuid() != 0:
        print("skipped: the system-wide scenarios build a network namespace, which needs root")
        return SKIPPED
    refused = namespaces_refused()
    if refused:
        print(f"skipped: {refused}")
        return SKIPPED

    name = f"vqgui{os.getpid()}"
    state = tempfile.mkdtemp(prefix="velquin-gui-")
    socket = os.path.join(state, "engine.sock")
    log = open(os.path.join(state, "velquin-engined.log"), "wb")
    subprocess.run(["ip", "netns", "add", name], check=True)
    service = None
    try:
        subprocess.run(["ip", "-n", name, "link", "set", "lo", "up"], check=True)
        service = subprocess.Popen(
            ["ip", "netns", "exec", name, os.path.join(args.bin, "velquin-engined"),
             "--namespace-only", "--group=", "--socket", socket, "--state-dir", state],
            stdout=log, stderr=subprocess.STDOUT)
        for _ in range(100):
            if os.path.exists(socket) or service.poll() is not None:
                break
            time.sleep(0.05)
        if not os.path.exists(socket):
            print("the engine service did not start", file=sys.stderr)
            return 1
        here = os.path.dirname(os.path.abspath(__file__))
        return subprocess.run(
            ["ip", "netns", "exec", name, "/usr/bin/python3", os.path.join(here, "run_scenario.py"),
             args.area, args.scenario, "--bin", args.bin, "--out", args.out],
            env=dict(os.environ, VELQUIN_ENGINE_SOCKET=socket)).returncode
    finally:
        if service:
            service.terminate()
            try:
                service.wait(10)
            except subprocess.TimeoutExpired:
                service.kill()
        # Whatever else still runs in the namespace goes with it.
        pids = subprocess.run(["ip", "netns", "pids", name], capture_output=True, text=True)
        for pid in pids.stdout.split():
            try:
                os.kill(int(pid), 9)
            except ProcessLookupError:
                pass
        subprocess.run(["ip", "netns", "delete", name])
        log.close()
        if os.path.isdir(args.out):
            shutil.copy(log.name, args.out)
        shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
