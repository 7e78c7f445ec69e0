"""The window, the root flow and the home shell, as a user reaches them."""
from scenario import scenario
from velquin_ui import wait

SIDEBAR = ["连接", "节点", "统计", "设置", "联系我们"]
TITLE = "heading"


def is_dark(ui):
    return ui.window_luminance() < 96


def is_light(ui):
    return ui.window_luminance() > 160


def show_home(ui):
    """Waits for the desktop shell: every sidebar entry and the account card."""
    for entry in SIDEBAR + ["我的"]:
        ui.find(None, entry)


@scenario
def first_launch_shows_sign_in(s):
    ui = s.launch()
    ui.wait_window(True)
    ui.find("push button", "登录")
    assert not ui.shows(None, "连接"), "the home shell shows without a session"


@scenario
def stored_session_shows_home(s):
    s.store_session()
    ui = s.launch()
    show_home(ui)
    ui.find(TITLE, "连接")
    assert not ui.shows("push button", "登录"), "the sign-in screen shows with a session"


@scenario
def sidebar_reaches_every_view(s):
    s.store_session()
    ui = s.launch()
    show_home(ui)
    for entry in SIDEBAR[1:] + SIDEBAR[:1]:
        ui.press(None, entry)
        ui.find(TITLE, entry)
    ui.press(None, "我的")
    ui.find(TITLE, "我的")
    ui.press(None, "我的设备")
    ui.find(TITLE, "我的设备")
    ui.press("push button", "返回")
    ui.find(TITLE, "我的")
    ui.wait_gone(TITLE, "我的设备")


@scenario
def theme_switch_flips_the_appearance(s):
    s.store_session()
    ui = s.launch()
    show_home(ui)
    wait(lambda: is_light(ui), "the light appearance at start")
    switch = ui.find("push button", "切换到深色")
    switch.queryAction().doAction(0)
    wait(lambda: is_dark(ui), "the dark appearance")
    ui.press("push button", "切换到浅色")
    wait(lambda: is_light(ui), "the light appearance again")


@scenario
def closing_hides_and_second_launch_shows(s):
    ui = s.launch()
    ui.wait_window(True)
    ui.close_window()
    ui.wait_window(False)
    assert ui.process.poll() is None, "closing the window ended velquin"
    second = s.start()
    wait(lambda: second.poll() is not None, "the second launch to hand over and end")
    assert second.returncode == 0, f"the second launch ended with {second.returncode}"
    ui.wait_window(True)


@scenario
def revoked_device_is_signed_out(s):
    s.store_session()
    ui = s.launch()
    show_home(ui)
    s.server.revoke_device(s.device_id)
    # The validity check runs every 15 seconds.
    ui.find(None, "此设备已被强制下线", seconds=45)
    ui.find(None, "你的账号在其他设备上将此设备强制退出,需要重新登录。")
    ui.press("push button", "重新登录")
    ui.find("push button", "登录")
    ui.wait_gone(None, "此设备已被强制下线")
    assert not ui.shows(None, "连接"), "the home shell stays after the sign-out"
