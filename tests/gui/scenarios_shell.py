"""The window, the root flow and the home shell, as a user reaches them."""
from scenario import scenario
from velquin_ui import wait

SIDEBAR = ["连接", "节点", "统计", "设置", "联系我们"]
ACCOUNT = "我的"
TITLE = "heading"
SIGN_IN = "登录"
TRAY_MENU = ["显示主界面", None, "退出"]


def is_dark(ui):
    return ui.window_luminance() < 96


def is_light(ui):
    return ui.window_luminance() > 160


def sidebar(ui, seconds=30):
    return ui.find("page tab list", "导航", seconds)


def show_home(ui):
    """Waits for the desktop shell: every sidebar entry and the account card;
    yields the sidebar."""
    bar = sidebar(ui)
    for entry in SIDEBAR + [ACCOUNT]:
        ui.find(None, entry, within=bar)
    return bar


def shows_sign_in(ui):
    """The sign-in screen, or while it is not built its placeholder, is shown."""
    ui.find(None, SIGN_IN)


@scenario
def first_launch_shows_sign_in(s):
    ui = s.launch()
    ui.wait_window(True)
    shows_sign_in(ui)
    assert not ui.shows("page tab list", "导航"), "the home shell shows without a session"


@scenario
def stored_session_shows_home(s):
    s.store_session()
    ui = s.launch()
    show_home(ui)
    ui.find(TITLE, "连接")
    assert not ui.shows(None, SIGN_IN), "the sign-in screen shows with a session"


@scenario
def sidebar_reaches_every_view(s):
    s.store_session()
    ui = s.launch()
    bar = show_home(ui)
    for entry in SIDEBAR[1:] + SIDEBAR[:1] + [ACCOUNT]:
        ui.press(None, entry, within=bar)
        ui.find(TITLE, entry)


@scenario
def devices_view_leads_back_to_the_account(s):
    s.store_session()
    ui = s.launch()
    bar = show_home(ui)
    ui.press(None, ACCOUNT, within=bar)
    ui.find(TITLE, ACCOUNT)
    assert not ui.shows("push button", "返回"), "the account page has a way back"
    # The account page leads to the devices.
    ui.press(None, "我的设备")
    ui.find(TITLE, "我的设备")
    ui.press("push button", "返回")
    ui.find(TITLE, ACCOUNT)
    ui.wait_gone(TITLE, "我的设备")


@scenario
def theme_switch_flips_the_appearance(s):
    s.store_session()
    ui = s.launch()
    show_home(ui)
    wait(lambda: is_light(ui), "the light appearance at start")
    ui.press("push button", "切换到深色外观")
    wait(lambda: is_dark(ui), "the dark appearance")
    ui.press("push button", "切换到浅色外观")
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
def panel_that_starts_later_gets_the_tray_icon(s):
    s.store_session()
    ui = s.launch("--autostart")
    assert not ui.window_shown(), "a start at log-in showed the window"
    # The panel comes up after the app, as it often does at log-in.
    s.desktop.start_status_notifier_host()
    tray = ui.tray_menu()
    assert tray.entries() == TRAY_MENU, f"tray menu: {tray.entries()}"
    tray.click("显示主界面")
    ui.wait_window(True)
    show_home(ui)


@scenario
def hidden_start_without_a_tray_shows_the_window(s):
    s.store_session()
    ui = s.launch("--autostart")
    # Nobody could reach an app with no window and no icon.
    ui.wait_window(True, seconds=40)
    show_home(ui)
    # An XEmbed tray that comes after that still gets the icon.
    s.desktop.start_tray()
    wait(ui.tray_icon_docked, "the icon in the tray")


@scenario
def revoked_device_is_signed_out(s):
    s.store_session()
    ui = s.launch()
    show_home(ui)
    s.server.revoke_device(s.device_id)
    # The validity check runs every 15 seconds.
    ui.find("dialog", "此设备已被强制下线", seconds=45)
    ui.find("label", "你的账号在其他设备上将此设备强制退出,需要重新登录。")
    ui.press("push button", "重新登录")
    shows_sign_in(ui)
    ui.wait_gone("dialog", "此设备已被强制下线")
    assert not ui.shows("page tab list", "导航"), "the home shell stays after the sign-out"
