"""The contact page's help for support, as a user hands it over."""
import os
import re
import socket
import stat

from scenario import scenario
from velquin_ui import wait

EMAIL = "lin@example.com"
PASSWORD = "ferry-at-dawn"
NEW_NAME = "Lin's Study Laptop"


def sign_up(s, ui):
    """Signs up through the window; yields the e-mailed code."""
    ui.press("page tab", "注册")
    ui.type_into("text", "邮箱", EMAIL)
    ui.press("push button", "发送验证码")
    code = wait(lambda: _code(s), "the sign-up code")
    ui.type_into("text", "邮箱验证码", code)
    ui.press("push button", "下一步")
    ui.type_into("password text", None, PASSWORD)
    ui.press("push button", "创建账户")
    for step in ["下一步", "允许并继续", "开始使用"]:
        ui.press("push button", step)
    ui.find("push button", "点击连接")
    return code


def _code(s):
    try:
        return s.server.sign_up_code(EMAIL)
    except AssertionError:
        return None


def rename_this_device(ui):
    ui.press(None, "我的")
    ui.press(None, "我的设备")
    row = ui.find("list item", re.compile(r".+, 本机, .+"))
    old = row.name.split(", ")[0]
    ui.press(None, "更多操作", within=row)
    ui.press("menu item", "重命名")
    dialog = ui.find("dialog", "重命名")
    ui.type_into("text", "设备名称", NEW_NAME, replace=True)
    ui.press(None, "保存", within=dialog)
    ui.find("list item", re.compile(re.escape(NEW_NAME) + r", 本机, .+"))
    return old


@scenario
def exported_diagnostics_hold_no_secrets(s):
    target = os.path.join(s.desktop.output_dir, "velquin-diagnostics.txt")
    s.desktop.start_file_chooser_portal(target)
    opened = s.desktop.record_opened_urls()
    ui = s.launch()
    code = sign_up(s, ui)
    ui.press("push button", "点击连接")
    ui.find("label", "已连接 · 网络已加密", seconds=60)
    old_name = rename_this_device(ui)

    ui.press(None, "联系我们")
    reach_the_contacts(ui, opened)
    ui.press("push button", "复制")
    ui.find(None, "诊断信息已复制")
    ui.press("push button", "导出诊断信息")
    wait(lambda: os.path.exists(target), "the exported file")
    ui.find(None, "诊断信息已导出")
    with open(target, encoding="utf-8") as f:
        report = f.read()

    # What support needs is there.
    for line in ["connection: VpnPhase.on", "kill switch: on", "language: zh",
                 "--- log of this run ---"]:
        assert line in report, f"{line!r} missing from the report"
    assert re.search(r"^engine: V2Ray \d", report, re.M), "no engine version in the report"
    assert "[Connect] _connect node=" in report, "the run's log is not in the report"
    # Nothing of the account is.
    # Six digits: only as a number of its own, not inside a longer one.
    assert not re.search(r"(?<!\d)" + code + r"(?!\d)", report), "the report holds the code"
    secrets = {"e-mail": EMAIL, "password": PASSWORD,
               "device name": NEW_NAME, "first device name": old_name,
               "access token": s.desktop.keyring_read("velquin_access_token"),
               "refresh token": s.desktop.keyring_read("velquin_refresh_token"),
               "device id": s.desktop.keyring_read("velquin_device_id")}
    if len(socket.gethostname()) >= 4:
        secrets["host name"] = socket.gethostname()
    for what, secret in secrets.items():
        assert secret, f"no {what} to look for"
        assert secret not in report, f"the report holds the {what}"
    assert os.stat(target).st_mode & 0o077 == 0, "the report is readable by others"

    sign_out_asks_first(ui)


def reach_the_contacts(ui, opened):
    """Each channel opens what it names, and its address can be copied."""
    for channel, link in [("Telegram, @velquin_support", "https://t.me/velquin_support"),
                          ("LINE, @velquin", "https://line.me/R/ti/p/%40velquin"),
                          ("邮箱客服, support@velquin.example", "mailto:support@velquin.example")]:
        ui.press("push button", channel)
        wait(lambda: os.path.exists(opened) and link in open(opened).read().split(),
             f"{link} opened")
    ui.press("push button", "复制 LINE")
    ui.find(None, "已复制 @velquin")


def sign_out_asks_first(ui):
    """Signing out while connected asks first; cancel keeps the connection."""
    ui.press(None, "我的")
    ui.press(None, "退出登录")
    dialog = ui.find("dialog", "退出登录？")
    ui.find(None, "退出登录会断开当前的连接。", within=dialog)
    ui.press("push button", "取消", within=dialog)
    ui.wait_gone("dialog", "退出登录？")
    ui.press(None, "连接")
    ui.find("label", "已连接 · 网络已加密")

    ui.press(None, "我的")
    ui.press(None, "退出登录")
    dialog = ui.find("dialog", "退出登录？")
    ui.press("push button", "退出登录", within=dialog)
    ui.find("push button", "登录")


@scenario
def diagnostics_saved_through_the_app_dialog(s):
    """With no file chooser portal on the session bus, the app's own save
    dialog asks, in the app's language, and a screen reader can fill it in."""
    s.store_session()
    ui = s.launch()
    ui.press(None, "联系我们", seconds=60)
    ui.press("push button", "导出诊断信息")
    dialog = ui.find("dialog", "导出诊断信息")
    field = ui.find("text", "文件名称(N)：", within=dialog)
    assert ui.text_of(field).startswith("velquin-diagnostics-"), "no name is suggested"
    ui.type_into("text", "文件名称(N)：", "for-support.txt", replace=True)
    wait(lambda: ui.text_of(field) == "for-support.txt", "the typed name in the field")
    ui.press("push button", "保存(S)", within=dialog)
    target = os.path.join(s.desktop.home, "for-support.txt")
    wait(lambda: os.path.exists(target), "the saved file")
    ui.find(None, "诊断信息已导出")
    ui.wait_gone("dialog", "导出诊断信息")
    with open(target, encoding="utf-8") as f:
        report = f.read()
    for line in ["language: zh", "--- log of this run ---"]:
        assert line in report, f"{line!r} missing from the saved report"
    assert stat.S_IMODE(os.stat(target).st_mode) == 0o600, "the report is not the user's alone"
