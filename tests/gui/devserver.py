"""The devserver's client API and admin surface, as far as the GUI tests
set up accounts and act as another device or an operator."""
import json
import urllib.error
import urllib.parse
import urllib.request
import uuid


class DevServer:
    def __init__(self, base_url):
        self.base_url = base_url

    def request(self, method, path, body=None, token=None):
        """(status, JSON object) of one request; error statuses do not raise."""
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base_url + path, data=data, method=method)
        request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, timeout=15) as reply:
                status, payload = reply.status, reply.read()
        except urllib.error.HTTPError as error:
            status, payload = error.code, error.read()
        try:
            return status, json.loads(payload or b"{}")
        except ValueError:
            return status, {}

    def _expect(self, wanted, method, path, body=None, token=None):
        status, reply = self.request(method, path, body, token)
        if status not in wanted:
            raise AssertionError(f"{method} {path} answered {status}: {reply}")
        return reply

    def sign_up_code(self, email):
        """The last sign-up code the devserver sent to the address."""
        query = urllib.parse.urlencode({"email": email})
        return self._expect((200,), "GET", "/admin/code?" + query)["code"]

    def nodes(self):
        """The nodes with their listener state and open connections."""
        return self._expect((200,), "GET", "/admin/nodes")["nodes"]

    def stop_node(self, node_id):
        """Stops a node's listener, which drops its connections."""
        self._expect((200, 204), "POST",
                     "/admin/nodes/" + urllib.parse.quote(node_id, safe="") + "/stop")

    def take_node_down(self, node_id):
        """Marks a node out of service in the catalogue, as the operator does."""
        self._expect((200,), "POST",
                     "/admin/nodes/" + urllib.parse.quote(node_id, safe="") + "/down")

    def create_account(self, email, password, device_id=None):
        """Signs up through the API, as the app would, for the device; yields the tokens."""
        device_id = device_id or str(uuid.uuid4())
        self._expect((200, 204), "POST", "/v1/auth/code", {"email": email})
        code = self.sign_up_code(email)
        return self._expect((200, 201), "POST", "/v1/auth/register",
                            {"email": email, "code": code, "password": password,
                             "device": _device(device_id, "gui-test", "linux")})

    def sign_in(self, email, password, device_id, name, platform):
        """Signs in as another device of the account; yields the tokens."""
        return self._expect((200,), "POST", "/v1/auth/login",
                            {"email": email, "password": password,
                             "device": _device(device_id, name, platform)})

    def devices(self, token):
        """The account's devices, as the devices screen gets them."""
        return self._expect((200,), "GET", "/v1/me/devices", token=token)["devices"]

    def publish_version(self, version, force_update, notes):
        """Publishes a release, as the operator does."""
        self._expect((200,), "POST", "/admin/version",
                     {"version": version, "force_update": force_update, "release_notes": notes,
                      "download_urls": {"macos": f"https://example.com/velquin-{version}.dmg"}})

    def revoke_device(self, device_id):
        """Signs the device out everywhere, as from another device or the operator."""
        self._expect((200, 204), "POST",
                     "/admin/devices/" + urllib.parse.quote(device_id, safe="") + "/revoke")


def _device(device_id, name, platform):
    return {"id": device_id, "name": name, "platform": platform, "client_version": "0.1.0"}
