"""What the window says when something did not work, and what a screen
reader hears of controls that cannot be used: never a failure shown as
success."""
import os
import re

from scenario import scenario
from velquin_ui import wait

NONE = set()
BOTH = {"enabled", "sensitive"}


def usable_becomes(ui, node, states, what):
    wait(lambda: ui.usable(node) == states, f"{what} heard as {sorted(states) or 'disabled'}")


@scenario
def disabled_buttons_are_disabled_for_screen_readers(s):
    ui = s.launch()
    log_in = ui.find("push button", "登录")
    assert ui.usable(log_in) == NONE, f"log-in with empty fields is heard as {ui.usable(log_in)}"

    ui.press("page tab", "注册")
    send = ui.find("push button", "发送验证码")
    assert ui.usable(send) == NONE, f"send code without an e-mail is heard as {ui.usable(send)}"
    following = ui.find("push button", "下一步")
    assert ui.usable(following) == NONE, f"next before a code is heard as {ui.usable(following)}"
    ui.type_into("text", "邮箱", "mei@example.com")
    usable_becomes(ui, send, BOTH, "send code with an e-mail")
    assert ui.usable(following) == NONE, "next before a code became usable"

    ui.press("page tab", "登录")
    log_in = ui.find("push button", "登录")
    assert ui.usable(log_in) == NONE, "log-in without a password is heard as usable"
    ui.type_into("password text", None, "tunnel-lizard")
    usable_becomes(ui, log_in, BOTH, "log-in with both fields")


@scenario
def failed_usage_says_so_and_tries_again(s):
    tokens = s.store_session()
    port = s.desktop.devserver_url.rsplit(":", 1)[1]
    s.desktop.stop_devserver()
    ui = s.launch()
    ui.press(None, "统计", seconds=60)
    ui.find(None, "加载失败,请重试")
    assert not ui.shows(None, re.compile(r".*0\.0 (MB|h).*")), \
        f"a failed request shows figures: {ui.names()}"

    s.restart_devserver("--port", port)
    ui.press("push button", "重试")
    ui.wait_gone(None, "加载失败,请重试")
    status, reply = s.server.request("GET", "/v1/me", token=tokens["access_token"])
    assert status == 200, f"the devserver came back answering {status}"
    ui.find(None, re.compile(r"最近两周流量: \d+\.\d GB"))
    ui.find(None, re.compile(r"↓ 下行 \d+\.\d (MB|GB)"))


@scenario
def web_user_centre_opens_over_loopback(s):
    opened = s.desktop.record_opened_urls()
    s.store_session()
    ui = s.launch()
    bar = ui.find("page tab list", "导航", seconds=60)
    ui.press(None, "设置", within=bar)
    ui.find("heading", "设置")
    ui.press(None, "用户中心(网页)")
    origin = re.escape(s.desktop.devserver_url)
    signed_in = re.compile(origin + r"/sso\?t=[^&\s]+&redirect=%2F")
    wait(lambda: os.path.exists(opened) and
         [line for line in open(opened).read().split() if signed_in.fullmatch(line)],
         "the web user centre to open signed in")
