"""Waiting with a limit: every wait in the GUI tests polls a condition and
gives up with a message once its deadline has passed."""
import time


class Timeout(AssertionError):
    pass


class Deadline:
    def __init__(self, seconds):
        self._end = time.monotonic() + seconds
        self.seconds = seconds

    def expired(self):
        return time.monotonic() >= self._end

    def check(self, what):
        if self.expired():
            raise Timeout(f"no {what} within {self.seconds} s")

    def wait_for(self, condition, what, poll=0.05):
        """Polls condition until it yields a true value, which it returns."""
        while True:
            value = condition()
            if value:
                return value
            self.check(what)
            time.sleep(poll)


def wait_for(condition, what, seconds=30, poll=0.05):
    return Deadline(seconds).wait_for(condition, what, poll)
