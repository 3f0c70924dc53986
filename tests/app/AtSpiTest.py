#!/usr/bin/env python3
"""The program as a screen reader reads it: started on an X display with the accessibility bus
up, read through AT-SPI (pyatspi) from outside the process.

    AtSpiTest.py PROGRAM           checks the rental table and a dialog; exit status 0 or 1
    AtSpiTest.py PROGRAM --tree    prints the tree of the main window and of each dialog

Run by AtSpiTest.sh, which provides the display, the session bus and the accessibility bus.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# The searches shared with the other AT-SPI tests; no byte code is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from AtSpiSearch import find, wait_for  # noqa: E402

RENTALS = [
    ["19.06.2015 15:44:26", "3", "150", "Лыжи", "Иванов Иван Иванович"],
    ["18.06.2015", "12", "1000", "Коньки", "Петрова Анна Сергеевна"],
    ["20.06.2015 9:05:03", "1", "50", "Сноуборд", "Сидоров Пётр Алексеевич"],
]
TYPES = ["Лыжи", "Коньки", "Сноуборд"]
TITLES = ["Дата, время", "Продолжительность", "Цена часа", "Тип инвентаря", "ФИО арендатора"]
MAIN_TITLE = "Прокат спортивного инвентаря"
TABLE_NAME = "Записи аренды"
NO_RENTAL = "нет записи"  # what stands for the spacer row, which is no row of the table


def write_lines(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp1251") + b"\r\n")


class Program:
    """One run of the program in a folder of its own holding the three rentals and the types."""

    def __init__(self, path):
        self.folder = tempfile.TemporaryDirectory()
        write_lines(os.path.join(self.folder.name, "data.txt"), [c for r in RENTALS for c in r])
        write_lines(os.path.join(self.folder.name, "types.txt"), TYPES)
        self.process = subprocess.Popen([os.path.abspath(path)], cwd=self.folder.name)
        self.pid = self.process.pid
        self.app = wait_for(self.find_app)
        if self.app is None:
            self.close()
            raise RuntimeError("the program did not appear on the accessibility bus")

    def find_app(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.pid and app.childCount > 0:
                return app
        return None

    def window(self, role, name=None):
        def find():
            for w in self.app:
                if w is not None and w.getRoleName() == role and (name is None or w.name == name):
                    return w
            return None

        return wait_for(find)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.folder.cleanup()


def states(node):
    wanted = ("focused", "selected", "checked", "modal", "active", "editable", "read only")
    return [s for s in (pyatspi.stateToString(s) for s in node.getState().getStates()) if s in wanted]


def describe(node):
    line = "%s %r" % (node.getRoleName(), node.name)
    try:
        line += " value=%g" % node.queryValue().currentValue
    except NotImplementedError:
        pass
    try:
        text = node.queryText()
        line += " text=%r" % text.getText(0, -1)
    except NotImplementedError:
        pass
    if node.description:
        line += " description=%r" % node.description
    shown = states(node)
    return line + (" [" + ", ".join(shown) + "]" if shown else "")


def dump(node, depth=0):
    print("  " * depth + describe(node))
    if node.getRoleName() == "table":
        table = node.queryTable()
        print("  " * depth + "  rows %d, columns %d" % (table.nRows, table.nColumns))
        print("  " * depth + "  headers: %s" % [table.getColumnHeader(c).name
                                                 for c in range(table.nColumns)])
        for r in range(table.nRows):
            cells = [table.getAccessibleAt(r, c) for c in range(table.nColumns)]
            marks = states(cells[0])
            print("  " * depth + "  row %d: %s%s" % (r, [c.name for c in cells],
                                                      " [" + ", ".join(marks) + "]" if marks else ""))
        return
    for child in node:
        if child is not None:
            dump(child, depth + 1)


def heard_while(steps, seconds=2.5):
    """Runs the steps (functions) a third of a second apart while listening as a screen reader
    does; returns the focus events heard, as the names of the objects that got the focus."""
    heard = []

    def on_focus(event):
        try:
            heard.append(event.source.name)
        except Exception:  # gone already
            heard.append(None)

    pyatspi.Registry.registerEventListener(on_focus, "focus:")
    for i, step in enumerate(steps):
        GLib.timeout_add(300 * (i + 1), lambda step=step: step() and False)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "focus:")
    return heard


def click(node):
    """A real click of the mouse (through XTest) on the middle of an object."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    pyatspi.Registry.generateMouseEvent(x, y, "abs")
    pyatspi.Registry.generateMouseEvent(x, y, "b1c")


def key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


XK_DOWN = 0xFF54
XK_HOME = 0xFF50
XK_ESCAPE = 0xFF1B


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            return action.doAction(i)
    return action.doAction(0)


def open_dialog(program, command, caption, select_row=None):
    main = program.window("frame", MAIN_TITLE)
    if select_row is not None:
        find(main, "table").queryTable().addRowSelection(select_row)
    press(find(main, "push button", command))
    return program.window("dialog", caption)


def tree(path):
    program = Program(path)
    try:
        print("== main window")
        dump(program.window("frame", MAIN_TITLE))
    finally:
        program.close()
    for command, caption, row in (("Добавить запись", "Добавление записи", None),
                                  ("Править запись", "Добавление записи", 1),
                                  ("Типы инвентаря", "Типы инвентаря", None),
                                  ("Показать сводки", "Сводки", None)):
        program = Program(path)
        try:
            dialog = open_dialog(program, command, caption, row)
            print("== %s (%s)" % (caption, command))
            if dialog is None:
                print("no dialog")
            else:
                dump(dialog)
        finally:
            program.close()
    return 0


def check(path):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    program = Program(path)
    try:
        main = program.window("frame", MAIN_TITLE)
        expect(main is not None, "the main window is a frame named %r" % MAIN_TITLE)
        table = find(main, "table")
        expect(table is not None, "the main window holds a table")
        if table is not None:
            expect(table.name == TABLE_NAME, "the table is named %r, not %r" % (TABLE_NAME,
                                                                              table.name))
            t = table.queryTable()
            expect(t.nRows == len(RENTALS) and t.nColumns == 5,
                   "3 rows (the rentals) and 5 columns, not %d and %d" % (t.nRows, t.nColumns))
            headers = [t.getColumnHeader(c).name for c in range(t.nColumns)]
            expect(headers == TITLES, "column headers %s" % headers)
            for r, rental in enumerate(RENTALS):
                row = [t.getAccessibleAt(r, c).name for c in range(t.nColumns)]
                expect(row == rental, "row %d reads %s" % (r, row))
            # A cell's place as a reader works it out: its row and column from its index.
            index = t.getAccessibleAt(1, 2).getIndexInParent()
            place = (t.getRowAtIndex(index), t.getColumnAtIndex(index))
            expect(place == (1, 2) and t.getIndexAt(1, 2) == index,
                   "cell (1, 2) at index %d is at %s" % (index, place))
            # The current row at start, the spacer row, is no rental: its stand-in is focused.
            spacer = table.getChildAtIndex(5)
            expect(spacer is not None and spacer.name == NO_RENTAL and
                   "focused" in states(spacer), "the spacer row's stand-in %r is focused" %
                   (spacer.name if spacer is not None else None))
            expect(t.nSelectedRows == 0, "no rental is selected at start")
            # A cell stands inside the table, where pointing at it finds it.
            cell = t.getAccessibleAt(0, 4)
            box = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            whole = table.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            inside = (box.width > 0 and box.height > 0 and box.x >= whole.x and
                      box.y >= whole.y and box.x + box.width <= whole.x + whole.width)
            expect(inside, "cell (1, 4) at %s inside the table at %s" % (box, whole))
            hit = table.queryComponent().getAccessibleAtPoint(
                box.x + box.width // 2, box.y + box.height // 2, pyatspi.DESKTOP_COORDS)
            expect(hit is not None and hit.name == RENTALS[0][4], "pointing at the cell finds it")
            # Real input: a click on the first rental, the Down key, then "Удалить запись"; a
            # reader hears each new current rental (the first cell of the current row).
            delete = find(main, "push button", "Удалить запись")
            heard = heard_while([lambda: click(t.getAccessibleAt(0, 2)), lambda: key(XK_DOWN),
                                 lambda: press(delete)])
            wanted = [RENTALS[0][0], RENTALS[1][0], RENTALS[2][0]]
            expect([h for h in heard if h in wanted] == wanted,
                   "focus heard on %s, not %s" % (wanted, heard))
            expect(t.nRows == len(RENTALS) - 1 and "focused" in states(t.getAccessibleAt(1, 0)),
                   "after the delete, the rental below the deleted one is current and focused")
            expect(t.nSelectedRows == 1 and t.isRowSelected(1), "and it is the selected row")
            # Home goes back to the spacer row: a reader hears that no rental is chosen.
            heard = heard_while([lambda: key(XK_HOME)], seconds=1.5)
            expect(NO_RENTAL in heard, "focus heard on %r after Home, not %s" % (NO_RENTAL, heard))
            expect(t.nSelectedRows == 0, "no rental is selected after Home")
        # The record editor's picker shows the hour on the 12-hour clock; a reader is told the
        # whole value with the hour of the day, and each field as a child with its value.
        editor = open_dialog(program, "Добавить запись", "Добавление записи")
        picker = find(editor, "spin button", "Дата и время")
        expect(picker is not None, "the editor's picker is a spin button named 'Дата и время'")
        if picker is not None:
            expect(picker.queryText().getText(0, -1) == "2015.06.19 03:44:26",
                   "the picker's text is what it shows")
            expect(picker.description == "год 2015, 19.06.2015 15:44:26",
                   "the picker's description is %r" % picker.description)
            fields = [(c.name, c.queryValue().currentValue) for c in picker
                      if c is not None and c.getRoleName() == "spin button"]
            expect(fields == [("год", 2015), ("месяц", 6), ("день", 19), ("час", 15),
                              ("минута", 44), ("секунда", 26)],
                   "the picker's fields read %s" % fields)
        key(XK_ESCAPE)
        expect(wait_for(lambda: not any(
            w is not None and w.name == "Добавление записи" and
            w.getState().contains(pyatspi.STATE_SHOWING) for w in program.app)),
            "Esc closes the editor")
        dialog = open_dialog(program, "Типы инвентаря", "Типы инвентаря")
        expect(dialog is not None, "the type dialog is a dialog named 'Типы инвентаря'")
        if dialog is not None:
            expect("modal" in states(dialog), "the type dialog is modal")
            expect(find(dialog, "push button", "Сохранить изменения") is not None,
                   "the type dialog's buttons are read")
    finally:
        program.close()
    # A window that a modal dialog blocks refuses a reader's press, as it refuses the mouse and
    # the keys: with the editor open over the first rental, the main window's "Добавить запись",
    # "Удалить запись" and "Типы инвентаря" pressed through AT-SPI open no second dialog and
    # delete nothing (a second editor once opened, and the program died when it closed).
    program = Program(path)
    try:
        editor = open_dialog(program, "Добавить запись", "Добавление записи", select_row=0)
        expect(editor is not None, "the editor opens over the main window")
        main = program.window("frame", MAIN_TITLE)
        table = find(main, "table").queryTable()
        for command in ("Добавить запись", "Удалить запись", "Типы инвентаря"):
            press(find(main, "push button", command))
        time.sleep(1.5)
        shown = [w.name for w in program.app
                 if w is not None and w.getRoleName() == "dialog" and
                 w.getState().contains(pyatspi.STATE_SHOWING)]
        expect(shown == ["Добавление записи"],
               "one dialog shown while the main window is blocked, not %s" % shown)
        expect(table.nRows == len(RENTALS), "no rental deleted under the editor (%d rows)" %
               table.nRows)
        expect(program.process.poll() is None, "the program still runs")
    finally:
        program.close()
    for f in failures:
        print("FAILED:", f)
    print("%d checks failed" % len(failures) if failures else "all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(tree(sys.argv[1]) if "--tree" in sys.argv[2:] else check(sys.argv[1]))
