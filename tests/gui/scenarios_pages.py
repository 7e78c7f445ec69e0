"""The nodes and statistics pages, as a user reaches them from the sidebar."""
import os
import re
import time

from scenario import scenario
from velquin_ui import pyatspi, wait

TITLE = "heading"
SEARCH = "搜索国家 / 城市"


def connect_at_launch(s):
    """Turns auto-connect on in the settings a previous run would have stored."""
    folder = os.path.join(s.desktop.home, ".config", "Velquin")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Velquin.conf"), "w", encoding="utf-8") as settings:
        settings.write("[General]\nset_auto_connect=true\n")


def node_tile(name):
    """A node tile: its name and then its latency (or that it is unavailable)."""
    return re.compile(re.escape(name) + r", .+")


@scenario
def search_nodes_and_switch_while_connected(s):
    connect_at_launch(s)
    s.store_session()
    ui = s.launch()
    ui.find(None, re.compile("已连接 .+"), seconds=60)
    ui.press(None, "节点")
    ui.find(TITLE, "节点")
    ui.find("radio button", node_tile("香港"))
    field = ui.type_into("text", SEARCH, "japan")
    # The list changes with the first letter; the field keeps the keyboard.
    wait(lambda: ui.text_of(field) == "japan", "the field to hold the whole word")
    assert ui.focused(field), "the search field lost the keyboard focus"
    wait(lambda: not ui.shows("radio button", node_tile("香港")), "the search to hide Hong Kong")
    ui.find("radio button", node_tile("日本"))
    assert not ui.shows("radio button", node_tile("美国")), "a node that does not match shows"

    ui.press("radio button", node_tile("日本"))
    ui.find(TITLE, "切换到「日本」?")
    ui.press("push button", "取消")
    ui.wait_gone(TITLE, "切换到「日本」?")
    ui.find(TITLE, "节点")

    ui.press("radio button", node_tile("日本"))
    ui.press("push button", "切换")
    ui.find(TITLE, "连接")
    ui.find(None, "已连接 JP", seconds=60)


def expected_figures(s, tokens, device=None):
    """What the page must show for the devserver's usage: the month's download
    and the two weeks' total, as it formats them."""
    path = "/v1/usage?days=30&tz_offset=%d" % (-time.timezone // 60 if not time.daylight
                                               else -time.altzone // 60)
    if device:
        path += "&device=" + device
    status, reply = s.server.request("GET", path, token=tokens["access_token"])
    assert status == 200, f"usage answered {status}"
    points = reply.get("points") or []
    down = sum(int(p.get("bytes_down") or 0) for p in points[-30:])
    gib = 1073741824
    month = (f"{down / 1048576:.1f} MB" if down < gib else f"{down / gib:.1f} GB")
    total = sum(int(p.get("bytes_up") or 0) + int(p.get("bytes_down") or 0)
                for p in points[-14:]) / gib
    return month, f"最近两周流量: {total:.1f} GB"


@scenario
def stats_show_the_usage_of_the_chosen_device(s):
    tokens = s.store_session()
    ui = s.launch()
    ui.press(None, "统计", seconds=60)
    month, chart = expected_figures(s, tokens)
    ui.find(None, chart)
    ui.find(None, "↓ 下行 " + month)

    ui.press(None, "全部设备")
    ui.press(None, "gui-test")
    ui.find(None, "gui-test")
    month, chart = expected_figures(s, tokens, s.device_id)
    ui.find(None, chart)
    ui.find(None, "↓ 下行 " + month)


def tiles_in_order(ui):
    """The names of the node tiles as the grid shows them, row by row."""
    tiles = [t for t in ui.all("radio button", re.compile(r".+, .+"))
             if not t.name.startswith("智能选择")]

    def place(tile):
        x, y, _, _ = tile.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (y, x)
    return [t.name.split(", ")[0] for t in sorted(tiles, key=place)]


def open_nodes(ui):
    ui.press(None, "节点", seconds=60)
    ui.find(TITLE, "节点")
    ui.find("radio button", node_tile("香港"))


@scenario
def favourites_and_order_are_kept(s):
    s.store_session()
    ui = s.launch()
    open_nodes(ui)
    names = tiles_in_order(ui)
    last = names[-1]
    ui.press("check box", "收藏 " + last)
    wait(lambda: tiles_in_order(ui)[0] == last, f"{last} to lead the list")
    wait(lambda: ui.checked(ui.find("check box", "收藏 " + last)), "the star to be on")
    assert tiles_in_order(ui)[1:] == names[:-1], "the other nodes moved"

    # The order is one named group of two choices, the catalogue's first.
    order = ui.find("panel", "排序")
    assert ui.checked(ui.find("radio button", "默认顺序", within=order)), "not in catalogue order"
    ui.press("radio button", "延迟最低", within=order)
    wait(lambda: ui.checked(ui.find("radio button", "延迟最低", within=order)),
         "the latency order chosen")
    assert not ui.checked(ui.find("radio button", "默认顺序", within=order)), "two orders chosen"
    ordered = tiles_in_order(ui)
    assert ordered[0] == last, f"the favourite lost its place: {ordered}"

    # Both are kept for the next start.
    s.quit(ui)
    ui = s.launch()
    open_nodes(ui)
    assert ui.checked(ui.find("radio button", "延迟最低")), "the order was not kept"
    assert ui.checked(ui.find("check box", "收藏 " + last)), "the star was not kept"
    assert tiles_in_order(ui)[0] == last, "the favourite does not lead after a restart"
    ui.press("check box", "收藏 " + last)
    wait(lambda: not ui.checked(ui.find("check box", "收藏 " + last)), "the star to be off")


@scenario
def node_out_of_service_keeps_its_star(s):
    s.store_session()
    down = s.server.nodes()[-1]
    s.server.take_node_down(down["id"])
    ui = s.launch()
    open_nodes(ui)
    name = down["name_zh"]
    tile = ui.find("radio button", name + ", 不可用")
    # The node itself cannot be chosen, its star can.
    assert not ui.usable(tile), "an out-of-service node can be chosen"
    star = ui.find("check box", "收藏 " + name)
    assert ui.usable(star) == {"enabled", "sensitive"}, "the star of a node out of service is dead"
    assert ui.focusable(star), "the keyboard cannot reach the star of a node out of service"
    assert not ui.checked(star), "the star is on before it was pressed"
    others = [n for n in tiles_in_order(ui) if n != name]
    assert tiles_in_order(ui)[0] != name, "the node leads before it has a star"

    ui.press("check box", "收藏 " + name)
    wait(lambda: tiles_in_order(ui)[0] == name, f"{name} to lead the favourites")
    wait(lambda: ui.checked(ui.find("check box", "收藏 " + name)), "the star to be on")
    assert tiles_in_order(ui)[1:] == others, "the other nodes moved"
    assert not ui.usable(ui.find("radio button", name + ", 不可用")), "the starred node can be chosen"
