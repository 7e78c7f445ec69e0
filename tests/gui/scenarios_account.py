"""The devices screen of the account page, as a user manages the devices
signed in to the account."""
import re
import uuid

from scenario import scenario

EMAIL = "mei@example.com"
PASSWORD = "tunnel-lizard"
MORE = "更多操作"


def device_row(name):
    """A device's row: its name, then what is known of it."""
    return re.compile(re.escape(name) + r", .+")


def open_devices(ui):
    bar = ui.find("page tab list", "导航")
    ui.press(None, "我的", within=bar)
    ui.press(None, "我的设备")
    ui.find("heading", "我的设备")


def open_menu(ui, name):
    row = ui.find("list item", device_row(name))
    ui.press(None, MORE, within=row)


@scenario
def rename_one_device_and_remove_another(s):
    s.store_session(EMAIL, PASSWORD)
    studio, phone = str(uuid.uuid4()), str(uuid.uuid4())
    s.server.sign_in(EMAIL, PASSWORD, studio, "Studio Mac", "macos")
    phone_tokens = s.server.sign_in(EMAIL, PASSWORD, phone, "Old Phone", "ios")
    ui = s.launch()
    open_devices(ui)
    ui.find("list item", re.compile(r"gui-test, 本机, .+"))

    open_menu(ui, "Studio Mac")
    ui.press("menu item", "重命名")
    dialog = ui.find("dialog", "重命名")
    ui.type_into("text", "设备名称", "Living room", replace=True)
    ui.press(None, "保存", within=dialog)
    ui.find("list item", device_row("Living room"))
    ui.wait_gone("list item", device_row("Studio Mac"))

    open_menu(ui, "Old Phone")
    ui.press("menu item", "清除登录信息")
    dialog = ui.find("dialog", "清除登录信息「Old Phone」")
    ui.press(None, "清除登录信息", within=dialog)
    ui.wait_gone("list item", device_row("Old Phone"))
    ui.find("list item", device_row("Living room"))

    token = s.desktop.keyring_read("velquin_access_token")
    names = {device["uuid"]: device["name"] for device in s.server.devices(token)}
    assert names.get(studio) == "Living room", f"devices on the server: {names}"
    assert phone not in names, f"the removed device is still listed: {names}"
    status, _ = s.server.request("GET", "/v1/me", token=phone_tokens["access_token"])
    assert status == 401, f"the removed device is still signed in ({status})"
