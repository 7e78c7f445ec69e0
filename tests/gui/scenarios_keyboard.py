"""The app driven by the keyboard alone, as a user who cannot use a mouse
drives it, heard through the accessibility tree: Tab in reading order, Enter
to act, Esc to close."""
from scenario import scenario
from velquin_ui import wait

EMAIL = "mei@example.com"
PASSWORD = "tunnel-lizard"
SIDEBAR = ["连接", "节点", "统计", "设置", "联系我们", "我的"]
MENU = "更多操作"


@scenario
def sign_in_by_keyboard_alone(s):
    s.server.create_account(EMAIL, PASSWORD)
    s.desktop.keyring_store("velquin_onboarded", "1")
    ui = s.launch()
    ui.find("page tab", "登录")
    ui.take_keyboard()
    # Typing starts in the empty e-mail field, without a Tab.
    ui.wait_focus("text", "邮箱")
    ui.type_focused(EMAIL)
    # Enter in the e-mail moves on to the password, Enter there signs in.
    ui.key("Return")
    ui.wait_focus("password text", None)
    ui.type_focused(PASSWORD)
    ui.key("Return")
    # The sidebar's entries are tabs, the current one selected, in reading order.
    ui.find("page tab list", "导航")
    passed = ui.tab_to("page tab", "我的")
    assert [name for _, name in passed] == SIDEBAR, passed
    assert ui.selected(ui.find("page tab", "连接")), "the connect tab is not the selected one"


@scenario
def connect_page_connects_in_one_chord(s):
    ui = s.launch_home()
    button = ui.find("push button", "点击连接")
    assert "Ctrl+Enter" in button.description, "the button does not name its shortcut"
    ui.key("ctrl+Return")
    ui.find("label", "已连接 · 网络已加密")
    ui.key("ctrl+Return")
    ui.find("label", "未连接 · 轻点连接")


@scenario
def device_menu_opens_and_closes_by_keyboard(s):
    ui = s.launch_home()
    ui.tab_to("page tab", "我的")
    ui.key("Return")
    ui.find("heading", "我的")
    ui.tab_to("list item", "我的设备")
    ui.key("Return")
    ui.find("heading", "我的设备")
    ui.tab_to("push button", MENU)
    assert ui.focus_holder().description == "gui-test", \
        "the menu button does not say whose menu it opens"

    # Enter opens the menu on its first row; Esc closes it and the keyboard
    # is back on the button.
    ui.key("Return")
    ui.wait_focus("menu item", "重命名")
    ui.key("Escape")
    ui.wait_gone("menu item", "重命名")
    ui.wait_focus("push button", MENU)

    # The row's dialog traps Tab; Esc closes it, and the keyboard is back again.
    ui.key("Return")
    ui.wait_focus("menu item", "重命名")
    ui.key("Return")
    inside = ui.all(within=ui.find("dialog", "重命名"))
    for _ in range(4):
        ui.key("Tab")
        wait(lambda: ui.focus_holder() in inside, "the focus to stay in the dialog", seconds=5)
    ui.key("Escape")
    ui.wait_gone("dialog", "重命名")
    ui.wait_focus("push button", MENU)
