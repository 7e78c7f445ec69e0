"""The system-wide mode: velquin with the engine service, inside the network
namespace that run_in_namespace.py made for the scenario (never the
machine's own), as a user connects and disconnects."""
import os
import re
import subprocess

from scenario import scenario
from scenarios_settings import open_settings
from scenarios_traffic import CONNECT, OFF, connect
from velquin_ui import wait

WHOLE_MACHINE = "当前为全局模式:保护本机全部流量"


def service_rules():
    """Whether the service's firewall table is there, in this namespace."""
    return subprocess.run(["nft", "list", "table", "inet", "velquin"],
                          capture_output=True).returncode == 0


@scenario
def connect_and_disconnect_through_the_engine_service(s):
    s.desktop.env["VELQUIN_ENGINE_SOCKET"] = os.environ["VELQUIN_ENGINE_SOCKET"]
    s.store_session()
    ui = s.launch()
    open_settings(ui)
    ui.find(None, re.compile(".*" + re.escape(WHOLE_MACHINE) + ".*"))
    ui.press(None, "连接", within=ui.find("page tab list", "导航"))
    connect(ui)
    # A fresh start has the kill switch on: the service's rules are in force.
    wait(service_rules, "the service's firewall rules")
    ui.press("push button", CONNECT)
    ui.find("label", OFF)
    wait(lambda: not service_rules(), "no rule left after the disconnect")
