"""Scenarios of the GUI tests and what each one gets.

A scenario is a function taking a Session, registered with @scenario in a
scenarios_<area>.py file and named in tests/gui/CMakeLists.txt:

    @scenario
    def first_launch_shows_sign_in(s):
        ui = s.launch()
        ui.find("push button", "登录")

run_scenario.py gives each scenario a fresh Session: its own display, D-Bus
session with the AT-SPI bus, keyring, home folder and devserver.
"""
import uuid

from desktop import free_port
from devserver import DevServer
from velquin_ui import VelquinUi

SCENARIOS = {}


def scenario(function):
    SCENARIOS[function.__name__] = function
    return function


class Session:
    def __init__(self, desktop):
        self.desktop = desktop
        self.server = DevServer(desktop.devserver_url)
        self.device_id = None
        # Every velquin launched, for the report of a failure.
        self.uis = []

    def launch(self, *args):
        """Starts velquin and waits until its accessibility tree is there.
        The instance port was free when picked, but a test running beside
        this one may take it first: then velquin starts again on another."""
        for attempt in range(3):
            process = self.desktop.start_velquin(*args)
            ui = VelquinUi(self.desktop, process)
            self.uis.append(ui)
            try:
                ui.application()
                return ui
            except AssertionError as error:
                if attempt == 2 or "is taken by another program" not in str(error):
                    raise
                self.uis.remove(ui)
                self.desktop.instance_port = free_port()

    def launch_home(self):
        """Starts velquin over a stored session, waits for the home shell's
        sidebar and gives the window the keyboard."""
        self.store_session()
        ui = self.launch()
        ui.find("page tab list", "导航")
        ui.take_keyboard()
        return ui

    def start(self, *args):
        """Starts velquin without waiting for it (a second instance that hands over and ends)."""
        return self.desktop.start_velquin(*args)

    def restart_devserver(self, *args):
        """The devserver started anew with more options, its data kept."""
        self.desktop.restart_devserver(*args)
        self.server = DevServer(self.desktop.devserver_url)

    def quit(self, ui):
        """Ends velquin the way the system asks an application to quit."""
        self.desktop.stop_velquin(ui.process)

    def store_session(self, email="mei@example.com", password="tunnel-lizard"):
        """Signs up on the devserver for a new device and leaves its session in the
        keyring, as a user who signed in on an earlier run has it."""
        self.device_id = str(uuid.uuid4())
        tokens = self.server.create_account(email, password, self.device_id)
        keys = {"velquin_device_id": self.device_id,
                "velquin_access_token": tokens["access_token"],
                "velquin_refresh_token": tokens["refresh_token"],
                "velquin_last_email": email,
                "velquin_onboarded": "1"}
        for key, value in keys.items():
            self.desktop.keyring_store(key, value)
        return tokens
