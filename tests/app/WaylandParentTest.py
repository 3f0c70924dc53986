#!/usr/bin/env python3
"""The question box's parent under a Wayland compositor that activates no window: the program
is driven through AT-SPI (its buttons pressed by their actions, as no key reaches a window
there), and Qt's Wayland requests (WAYLAND_DEBUG) tell which window the box belongs to.

    WaylandParentTest.py PROGRAM FOLDER    exit status 0 or 1

Run by WaylandParentTest.sh, which provides the compositor and the buses.
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

# The searches shared with the other AT-SPI tests; no byte code is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from AtSpiSearch import find, wait_for  # noqa: E402

RENTAL = ["19.06.2015 15:44:26", "3", "150", "Лыжи", "Иванов Иван Иванович"]


def press(node):
    node.queryAction().doAction(0)


def main(program, root):
    folder = os.path.join(root, "folder")
    os.mkdir(folder)
    data = os.path.join(folder, "data.txt")
    with open(data, "wb") as f:
        f.write("".join(c + "\r\n" for c in RENTAL).encode("cp1251"))
    with open(os.path.join(folder, "types.txt"), "wb") as f:
        f.write("Лыжи\r\n".encode("cp1251"))
    log = os.path.join(root, "wayland.log")
    env = dict(os.environ, WAYLAND_DEBUG="client")
    with open(log, "w") as requests:
        process = subprocess.Popen([program], cwd=folder, env=env, stderr=requests)
    failures = []
    try:
        def application():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == process.pid and app.childCount:
                    return app
            return None

        app = wait_for(application)
        save = wait_for(lambda: find(app, "push button", "Сохранить изменения"))
        if save is None:
            print("FAILED: the main window's save button was not found")
            return 1
        # Another program's change, dated ahead so that it tells whatever the clock.
        with open(data, "ab") as f:
            f.write(b"x\r\n")
        later = time.time() + 10
        os.utime(data, (later, later))
        before = open(data, "rb").read()
        press(save)
        no = wait_for(lambda: find(app, "push button", "Нет"))
        if no is None:
            failures.append("no question box with \"Нет\" after the save")
        else:
            press(no)
            time.sleep(1)
        if open(data, "rb").read() != before:
            failures.append("\"Нет\" wrote the register")
    finally:
        process.terminate()
        process.wait(10)
    text = open(log, encoding="utf-8", errors="replace").read()
    # The box is the window titled with the program's name; the main window has its own title.
    title = re.escape(os.path.basename(program))
    boxes = set(re.findall(r"xdg_toplevel@(\d+)\.set_title\(\"%s\"\)" % title, text))
    parented = {m.group(1) for m in re.finditer(
        r"xdg_toplevel@(\d+)\.set_parent\(xdg_toplevel@\d+\)", text)}
    if not boxes:
        failures.append("no window titled %r (the question box) was made" %
                        os.path.basename(program))
    elif not boxes & parented:
        failures.append("the question box was given no parent (set_parent)")
    for f in failures:
        print("FAILED:", f)
    print("%d checks failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(os.path.abspath(sys.argv[1]), sys.argv[2]))
