#!/usr/bin/python3
"""Runs one GUI scenario in a private desktop.

    run_scenario.py AREA SCENARIO --bin BUILD/bin --out FOLDER

AREA names tests/gui/scenarios_AREA.py. The folder receives the logs of every
process and, on failure, a screenshot (SCENARIO.png) and the names of every
element shown then.
"""
import argparse
import importlib
import os
import shutil
import sys
import traceback

from desktop import Desktop


def parse_arguments():
    """AREA SCENARIO --bin BUILD/bin --out FOLDER"""
    parser = argparse.ArgumentParser()
    parser.add_argument("area")
    parser.add_argument("scenario")
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True)
    return parser.parse_args()


def main():
    args = parse_arguments()

    shutil.rmtree(args.out, ignore_errors=True)
    with Desktop(args.bin, args.out) as desktop:
        # pyatspi finds the accessibility bus through this session.
        os.environ.update(desktop.env)
        import scenario
        importlib.import_module("scenarios_" + args.area)
        run = scenario.SCENARIOS[args.scenario]
        session = scenario.Session(desktop)
        try:
            run(session)
        except Exception:
            traceback.print_exc()
            shot = os.path.join(args.out, args.scenario + ".png")
            desktop.screenshot(shot)
            print(f"screenshot: {shot}", file=sys.stderr)
            for ui in session.uis:
                print(f"shown by velquin {ui.process.pid}: {describe(ui)}", file=sys.stderr)
                print(f"velquin {ui.process.pid} said:\n{desktop.output_of(ui.process)}",
                      file=sys.stderr)
            return 1
    print(f"{args.area}/{args.scenario}: passed")
    return 0


def describe(ui):
    try:
        return [(node.getRoleName(), node.name) for node in ui.all()]
    except Exception as error:  # the app may be gone
        return f"unreadable ({error})"


if __name__ == "__main__":
    sys.exit(main())
