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

    def create_account(self, email, password, device_id=None):
        """Signs up through the API, as the app would, for the device; yields the tokens."""
        device_id = device_id or str(uuid.uuid4())
        self._expect((200, 204), "POST", "/v1/auth/code", {"email": email})
        query = urllib.parse.urlencode({"email": email})
        code = self._expect((200,), "GET", "/admin/code?" + query)["code"]
        device = {"id": device_id, "name": "gui-test", "platform": "linux",
                  "client_version": "0.1.0"}
        return self._expect((200, 201), "POST", "/v1/auth/register",
                            {"email": email, "code": code, "password": password,
                             "device": device})

    def revoke_device(self, device_id):
        """Signs the device out everywhere, as from another device or the operator."""
        self._expect((200, 204), "POST",
                     "/admin/devices/" + urllib.parse.quote(device_id, safe="") + "/revoke")
