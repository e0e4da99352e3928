"""Assertions and helpers shared by the end-to-end tests."""

import os
import select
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


def start_reporting(command, env=None, timeout=30.0):
    """Starts a server that writes one line (its display or address) to the
    file descriptor written {fd} in its command, and returns it with that
    line; one that writes no whole line within timeout seconds is ended."""
    read_end, write_end = os.pipe()
    args = [a.replace("{fd}", str(write_end)) for a in command]
    process = subprocess.Popen(args, pass_fds=(write_end,), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    said = b""
    deadline = time.monotonic() + timeout
    try:
        while not said.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise RuntimeError(f"{command[0]} reported nothing within {timeout:.0f} s")
            chunk = os.read(read_end, 256)
            if not chunk:
                raise RuntimeError(f"{command[0]} did not start")
            said += chunk
    except RuntimeError:
        process.kill()
        process.wait()
        raise
    finally:
        os.close(read_end)
    return process, said.decode().strip()


def start_xvfb(screen="1024x768"):
    """A private X server; without -noreset it resets whenever its last client
    leaves, refusing connections for that moment. Returns it and its display."""
    xvfb, number = start_reporting(["Xvfb", "-displayfd", "{fd}", "-noreset", "-screen", "0",
                                    f"{screen}x24", "-nolisten", "tcp"])
    return xvfb, f":{number}"
