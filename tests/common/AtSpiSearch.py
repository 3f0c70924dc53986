"""The searches of the desktop tests that read the program through AT-SPI (tests/app/*.py):
a node of the accessible tree by its role and name, and a wait for what the tree shows only
after a while.
"""
import time


def wait_for(what, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = what()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def find(node, role, name=None):
    if node is None:
        return None
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for child in node:
        hit = find(child, role, name)
        if hit is not None:
            return hit
    return None
