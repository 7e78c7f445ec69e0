"""The settings page: launch at login, the update check with a mandatory
version, and the language, as a user meets them."""
import os

from scenario import scenario
from velquin_ui import wait

AUTOSTART = "开机自启"
SIDEBAR_ZH = ["连接", "节点", "统计", "设置", "联系我们", "我的"]
SIDEBAR_EN = ["Connect", "Servers", "Stats", "Settings", "Contact us", "Account"]
# The tray menu's labels are fixed Chinese texts in every language.
TRAY_MENU = ["显示主界面", None, "退出"]


def open_settings(ui):
    bar = ui.find("page tab list", "导航")
    ui.press(None, "设置", within=bar)
    ui.find("heading", "设置")


def autostart_entry(s):
    return os.path.join(s.desktop.env["XDG_CONFIG_HOME"], "autostart", "velquin.desktop")


def switch_shows(ui, name, on):
    wait(lambda: ui.checked(ui.find("check box", name)) == on,
         f"the switch {name!r} {'on' if on else 'off'}")


@scenario
def launch_at_login_adds_and_removes_the_autostart_entry(s):
    s.store_session()
    ui = s.launch()
    open_settings(ui)
    # A first start launches at login.
    entry = autostart_entry(s)
    switch_shows(ui, AUTOSTART, True)
    wait(lambda: os.path.exists(entry), "the autostart entry of a first start")

    ui.press("check box", AUTOSTART)
    wait(lambda: not os.path.exists(entry), "the autostart entry to go")
    switch_shows(ui, AUTOSTART, False)

    ui.press("check box", AUTOSTART)
    wait(lambda: os.path.exists(entry), "the autostart entry again")
    switch_shows(ui, AUTOSTART, True)
    launcher = os.path.join(os.path.abspath(s.desktop.bin_dir), "velquin-launchling")
    with open(entry, encoding="utf-8") as f:
        lines = f.read().splitlines()
    assert f'Exec="{launcher}"' in lines, f"the entry does not start the launcher: {lines}"


def keys_taken(ui, dialog, *keys):
    """Presses the keys, then Tab, and waits for Tab to move the focus onto the
    dialog's button: the keys before it have been handled by then."""
    button = ui.find("push button", "下载更新", within=dialog)
    ui.focus_window()
    ui.key(*keys, "Tab")
    wait(lambda: ui.focused(button) or not ui.shows("dialog", dialog.name),
         "the keys to be handled")


@scenario
def mandatory_update_cannot_be_dismissed(s):
    s.desktop.start_status_notifier_host()
    opened = s.desktop.record_opened_urls()
    s.store_session()
    s.server.publish_version("9.0.0", False, "Faster connects.")
    ui = s.launch()
    open_settings(ui)
    # The update check is the page's last row but one, below the fold.
    ui.scroll_over(ui.find("check box", "开机自启"))
    # Esc dismisses an update that is not mandatory.
    ui.press(None, "检查更新")
    dialog = ui.find("dialog", "发现新版本 v9.0.0")
    ui.find(None, "Faster connects.", within=dialog)
    ui.find("push button", "稍后", within=dialog)
    ui.focus_window()
    ui.key("Escape")
    ui.wait_gone("dialog", "发现新版本 v9.0.0")

    s.server.publish_version("9.1.0", True, "Security fixes.")
    ui.press(None, "检查更新")
    title = "发现新版本 v9.1.0"
    dialog = ui.find("dialog", title)
    ui.find(None, "Security fixes.", within=dialog)
    assert not ui.shows("push button", "稍后"), "a mandatory update can be put off"
    keys_taken(ui, dialog, "Escape")
    assert ui.shows("dialog", title), "Esc dismissed a mandatory update"

    # Into the tray and back from its menu.
    ui.close_window()
    ui.wait_window(False)
    ui.tray_menu().click("显示主界面")
    ui.wait_window(True)
    dialog = ui.find("dialog", title)
    ui.find(None, "Security fixes.", within=dialog)

    # A click beside it, on the sidebar, then Space for the focused download
    # button: the download opens only when the click left the dialog there.
    keys_taken(ui, dialog)
    beside = ui.find("page tab", "节点").queryComponent().getExtents(0)
    ui.click_at(beside.x + beside.width // 2, beside.y + beside.height // 2)
    ui.key("space")
    url = "https://example.com/velquin-9.1.0.dmg"
    wait(lambda: os.path.exists(opened) and open(opened).read().split() == [url],
         "the download to open")
    ui.wait_gone("dialog", title)
    ui.find("heading", "设置")


@scenario
def language_switch_changes_the_sidebar_and_the_page(s):
    s.desktop.start_status_notifier_host()
    s.store_session()
    ui = s.launch()
    tray = ui.tray_menu()
    assert tray.entries() == TRAY_MENU, f"tray menu: {tray.entries()}"
    open_settings(ui)
    assert ui.checked(ui.find("radio button", "中文")), "Chinese is not marked as the language"

    ui.press("radio button", "EN")
    bar = ui.find("page tab list", "Navigation")
    for entry in SIDEBAR_EN:
        ui.find(None, entry, within=bar)
    ui.find("heading", "Settings")
    ui.find("check box", "Launch at startup")
    ui.find(None, "Check for updates")
    wait(lambda: ui.checked(ui.find("radio button", "EN")), "English marked as the language")
    for text in SIDEBAR_ZH + ["开机自启", "检查更新"]:
        assert not ui.shows(None, text), f"{text!r} still shows in English"
    assert tray.entries() == TRAY_MENU, f"tray menu in English: {tray.entries()}"

    ui.press("radio button", "中文")
    bar = ui.find("page tab list", "导航")
    for entry in SIDEBAR_ZH:
        ui.find(None, entry, within=bar)
    ui.find("heading", "设置")
    ui.find("check box", AUTOSTART)
