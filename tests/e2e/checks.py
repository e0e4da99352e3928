"""Assertions and helpers shared by the end-to-end tests."""

import os
import subprocess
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


def start_reporting(command, env=None):
    """Starts a server that writes one line (its display or address) to the
    file descriptor written {fd} in its command, and returns it with that line."""
    read_end, write_end = os.pipe()
    args = [a.replace("{fd}", str(write_end)) for a in command]
    process = subprocess.Popen(args, pass_fds=(write_end,), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        line = pipe.readline().strip()
    if not line:
        process.kill()
        raise RuntimeError(f"{command[0]} did not start")
    return process, line


def start_xvfb(screen="1024x768"):
    """A private X server; without -noreset it resets whenever its last client
    leaves, refusing connections for that moment. Returns it and its display."""
    xvfb, number = start_reporting(["Xvfb", "-displayfd", "{fd}", "-noreset", "-screen", "0",
                                    f"{screen}x24", "-nolisten", "tcp"])
    return xvfb, f":{number}"
