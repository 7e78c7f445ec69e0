"""Signing up and in, onboarding, the device limit, the connect page and the
notices of a hidden window, as a user meets them."""
import os
import re
import time
import uuid

from scenario import scenario
from velquin_ui import wait

EMAIL = "mei@example.com"
PASSWORD = "tunnel-lizard"
CONNECT = "点击连接"
OFF = "未连接 · 轻点连接"
ON = "已连接 · 网络已加密"
RECONNECTING = "网络波动，正在重连…"
FAILED = "连接失败,请重试"


def reach_connect_page(ui):
    ui.find("heading", "连接")
    ui.find("push button", CONNECT)


def sign_in(ui, password=PASSWORD):
    """The log-in tab, with the e-mail prefilled or typed."""
    email = ui.find("text", "邮箱")
    if ui.text_of(email) != EMAIL:
        ui.type_into("text", "邮箱", EMAIL)
    ui.type_into("password text", None, password)
    ui.press("push button", "登录")


def log_of(s, ui):
    path = os.path.join(s.desktop.output_dir, f"velquin-{s.uis.index(ui) + 1}.log")
    with open(path, errors="replace") as f:
        return f.read()


@scenario
def sign_up_and_onboarding_reach_the_connect_page(s):
    ui = s.launch()
    ui.press("page tab", "注册")
    email = ui.type_into("text", "邮箱", EMAIL)
    before = ui.settled_extents(email)
    code_field = ui.find("text", "邮箱验证码")
    code_before = ui.settled_extents(code_field)
    ui.press("push button", "发送验证码")
    ui.find("label", "验证码已发送至 " + EMAIL)
    ui.find("push button", "重新发送")
    # The notice opens room under the e-mail; the form above it stays put
    # (the field narrows, as "Resend" is shorter than "Send code").
    assert ui.settled_extents(code_field)[1] > code_before[1], "the notice took no room"
    after = ui.extents(email)
    assert after[:2] == before[:2], f"the e-mail field moved: {before} -> {after}"
    code = s.server.sign_up_code(EMAIL)
    ui.type_into("text", "邮箱验证码", code)
    ui.press("push button", "下一步")
    ui.find("push button", "改邮箱")
    ui.type_into("password text", None, PASSWORD)
    ui.press("push button", "创建账户")
    for step in ["下一步", "允许并继续", "开始使用"]:
        ui.press("push button", step)
    reach_connect_page(ui)
    assert s.desktop.keyring_read("velquin_onboarded") == "1", "onboarding was not stored"


@scenario
def session_ended_elsewhere_then_signed_in_again(s):
    s.store_session(EMAIL, PASSWORD)
    ui = s.launch()
    reach_connect_page(ui)
    s.server.revoke_device(s.device_id)
    # The validity check asks first; a request refused before it signs out at once.
    wait(lambda: ui.shows("push button", "重新登录") or ui.shows("page tab", "登录"),
         "the forced sign-out", seconds=60)
    if ui.shows("push button", "重新登录"):
        ui.press("push button", "重新登录")
    ui.find("page tab", "登录")
    wait(lambda: ui.text_of(ui.find("text", "邮箱")) == EMAIL, "the last e-mail prefilled")
    sign_in(ui)
    reach_connect_page(ui)
    assert not ui.shows("push button", "跳过"), "onboarding shown a second time"


@scenario
def connect_shows_live_latency_and_disconnects(s):
    s.store_session(EMAIL, PASSWORD)
    ui = s.launch()
    reach_connect_page(ui)
    ui.find("label", OFF)
    off = ui.settled_extents(ui.find("push button", CONNECT))
    ui.press("push button", CONNECT)
    ui.find("label", ON)
    ui.find("label", re.compile(r"延迟 \d+ ms"))
    ui.find("label", re.compile(r"下载 .+"))
    # The speed row fades in where its room was kept: the button stays put.
    on = ui.settled_extents(ui.find("push button", CONNECT))
    assert on == off, f"the connect button moved when connected: {off} -> {on}"
    ui.press("push button", CONNECT)
    ui.find("label", OFF)
    ui.wait_gone("label", re.compile(r"延迟 .*"))


@scenario
def device_limit_release_reaches_home(s):
    s.restart_devserver("--device-limit", "1")
    other = str(uuid.uuid4())
    s.server.create_account(EMAIL, PASSWORD, other)
    s.desktop.keyring_store("velquin_onboarded", "1")
    ui = s.launch()
    sign_in(ui)
    ui.find(None, "设备数已达上限")
    ui.find("label", "你的套餐最多 1 台设备，请移除一台以继续。")
    ui.find("list item", re.compile(r".*, 本机"))
    ui.find("list item", re.compile(r"gui-test, 最后在线 .*"))
    ui.press("push button", "移除 gui-test")
    reach_connect_page(ui)
    token = s.desktop.keyring_read("velquin_access_token")
    _, reply = s.server.request("GET", "/v1/me/devices", token=token)
    left = [d["uuid"] for d in reply.get("devices", [])]
    assert other not in left and len(left) == 1, f"devices left: {left}"


@scenario
def hidden_window_tells_of_a_drop(s):
    s.desktop.start_tray()
    s.store_session(EMAIL, PASSWORD)
    ui = s.launch()
    reach_connect_page(ui)
    ui.press("push button", CONNECT)
    ui.find("label", ON)
    ui.close_window()
    ui.wait_window(False)
    # The node of the tunnel, as the app logged its attempt.
    region = wait(lambda: (re.findall(r"\[Connect\] _connect node=(\w+)", log_of(s, ui)) or [None])[-1],
                  "the tunnel's node")
    tunnel = next(n for n in s.server.nodes() if n["region"] == region)
    s.server.stop_node(tunnel["id"])
    # The drop, then the reconnect that cannot open a tunnel to a stopped node.
    for notice in [RECONNECTING, FAILED]:
        wait(lambda: "[Tray] notice: " + notice in log_of(s, ui), f"the notice {notice!r}")
    assert "notice (no tray)" not in log_of(s, ui), "no tray to show the notice"
    # The tray's balloon shows the latest.
    ui.find(None, FAILED, seconds=4)
    # One notice per event.
    time.sleep(1)
    for notice in [RECONNECTING, FAILED]:
        assert log_of(s, ui).count("[Tray] notice: " + notice) == 1, f"{notice!r} told twice"


def devserver_log(s):
    with open(os.path.join(s.desktop.output_dir, "devserver.log"), errors="replace") as f:
        return f.read()


@scenario
def cancel_ends_a_stuck_attempt(s):
    s.store_session(EMAIL, PASSWORD)
    # No node answers: the attempt would wait out its whole limit.
    for node in s.server.nodes():
        s.server.stop_node(node["id"])
    ui = s.launch()
    reach_connect_page(ui)
    off = ui.settled_extents(ui.find("push button", CONNECT))
    ui.press("push button", CONNECT)
    ui.find("label", "连接中…")
    ui.find("push button", "取消")
    # The cancel opens under the caption; the button above it stays put.
    connecting = ui.settled_extents(ui.find("push button", CONNECT))
    assert connecting == off, f"the connect button moved while connecting: {off} -> {connecting}"
    ui.press("push button", "取消")
    ui.find("label", OFF, seconds=5)
    ui.wait_gone("push button", "取消", seconds=5)
    wait(lambda: re.search(r"POST /v1/nodes/[^/ ]+/disconnect 200", devserver_log(s)),
         "the backend to hear the disconnect")
    log = log_of(s, ui)
    assert "attempt cancelled by the user" in log, "the cancel is not in the log"
    # A cancel is no failure: no message, nothing for the watchdog.
    time.sleep(1)
    assert not ui.shows(None, FAILED), "the cancel was told as a failure"
    assert "[Watchdog]" not in log_of(s, ui), "the watchdog took the cancel for a drop"


@scenario
def connect_stopped_by_the_device_limit_resumes(s):
    s.restart_devserver("--device-limit", "1")
    s.store_session(EMAIL, PASSWORD)
    # Another device signs in too: the account is over its limit.
    s.server.sign_in(EMAIL, PASSWORD, str(uuid.uuid4()), "mei-phone", "ios")
    ui = s.launch()
    reach_connect_page(ui)
    ui.press("push button", CONNECT)
    ui.find(None, "设备数已达上限")
    region = wait(lambda: (re.findall(r"\[Connect\] _connect node=(\w+)", log_of(s, ui)) or [None])[-1],
                  "the attempt's node")
    ui.press("push button", "移除 mei-phone")
    # Back home, the interrupted connect goes on to the same node.
    reach_connect_page(ui)
    ui.find("label", ON, seconds=60)
    attempts = re.findall(r"\[Connect\] (?:_connect node=|resuming the connect to )(\w+)",
                          log_of(s, ui))
    assert attempts[-1] == region, f"resumed to another node: {attempts}"
    assert any("resuming the connect" in line for line in log_of(s, ui).splitlines()), \
        "the connect was not resumed"
