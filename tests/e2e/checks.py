"""Assertions shared by the end-to-end tests."""

import time


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(what, predicate, timeout=15.0):
    """Polls predicate until it gives a true value, which it returns."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)
