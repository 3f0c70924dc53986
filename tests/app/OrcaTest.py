#!/usr/bin/env python3
"""What a blind clerk hears: the program driven by real key presses (xdotool) under a window
manager while Orca reads it, each step checked against what Orca said.

    OrcaTest.py PROGRAM SPEECH-LOG            runs the steps; exit status 0 or 1
    OrcaTest.py PROGRAM SPEECH-LOG --print    prints what was heard at each step, checks nothing

SPEECH-LOG is Orca's debug file, which holds every string Orca hands to speech ("SPEECH OUTPUT"
lines). Run by OrcaTest.sh, which provides the display, the window manager, the buses, speech
and Orca itself.
"""
import datetime
import os
import re
import subprocess
import sys
import tempfile
import time

TODAY = datetime.date.today().strftime("%d.%m.%Y")  # the program's regional settings: Russian
RENTALS = [
    ["19.06.2015 15:44:26", "3", "150", "Лыжи", "Иванов Иван Иванович"],
    ["18.06.2015", "12", "1000", "Коньки", "Петрова Анна Сергеевна"],
    # Rented today: the week's summary of "Лыжи" is its duration. Its price is no number, so
    # the sort by price stops with an error box.
    [TODAY, "5", "abc", "Лыжи", "Сидоров Пётр Алексеевич"],
]
TYPES = ["Лыжи", "Коньки", "Сноуборд"]

# A spoken string is followed by its voice at once; the echo of a pressed key ("'табуляция '
# {...}") has a blank between and is left out, as is a spoken character.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?:\{.*\}|None)?$")


class Speech:
    """What Orca said, read from its debug file as it grows."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

    def all(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        return [m.group(1) for m in (SPOKEN.search(line) for line in lines) if m]

    def new(self):
        return self.all()[self.seen:]

    def take(self, until=(), timeout=20.0, quiet=1.2):
        """What is said from now on: once every text in `until` was said (or the timeout), and
        then nothing more for `quiet` seconds. The next take starts after it."""
        end = time.monotonic() + timeout
        heard = self.new()
        while time.monotonic() < end and not all(any(u in h for h in heard) for u in until):
            time.sleep(0.1)
            heard = self.new()
        last, since = len(heard), time.monotonic()
        while time.monotonic() - since < quiet and time.monotonic() < end + quiet:
            time.sleep(0.1)
            heard = self.new()
            if len(heard) != last:
                last, since = len(heard), time.monotonic()
        self.seen += len(heard)
        return heard


def key(name):
    """A real key press, through the X server's test extension."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def write_lines(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp1251") + b"\r\n")


MAIN = "Прокат спортивного инвентаря"  # the main window's title, heard once at start
# The steps: each key pressed with what it is followed by (the next key waits for it, so that
# no key reaches a window still opening or closing), and what must be heard after the step's
# last key (each text within one of the utterances) and what must not (whole utterances).
STEPS = [
    ("start", [], ["Записи аренды", "таблица с 3 строками", "нет записи"], []),
    ("Down in the table", [("Down", None)], RENTALS[0], []),
    ("where am I", [("KP_Enter", None)], ["строка 1 из 3"], []),
    ("Home in the table", [("Home", None)], ["нет записи"], []),
    # The field shows the hour on the 12-hour clock: a reader hears the whole value as the
    # regional settings write it, the hour that of the day, and the current field.
    ("the editor's date-time field on focus",
     [("Tab", "Добавить запись"), ("space", None)],
     ["Добавление записи", "Дата и время 2015.06.19 03:44:26", "год 2015, 19.06.2015 15:44:26"],
     ["выделен"]),
    ("the date-time field after Up", [("Up", None)], ["2016.06.19 03:44:26"], []),
    # A move between the fields is heard as the field's name and value, not as a selection.
    ("the date-time field's hour",
     [("Right", "месяц 6"), ("Right", "день 19"), ("Right", None)], ["час 15"],
     ["выделен", "не выделен"]),
    ("the date-time field's hour after Up", [("Up", None)], ["16"], []),
    ("the date-time field's minute", [("Right", None)], ["минута 44"], ["выделен"]),
    # The price goes up to the value the duration has: once heard as a stale "1".
    ("a spin edit after Up",
     [("Tab", "Продолжительность"), ("Up", "11"), ("Tab", "Цена часа"), ("Up", None)],
     ["11"], ["1"]),
    # A closed drop-down list tells the item that Down or Up chose.
    ("a type chosen in the editor's closed list",
     [("Tab", "Тип инвентаря"), ("Down", None)], ["Лыжи"], []),
    # The result alone, without the dialog's name and title before it.
    ("the summary's result",
     [("Escape", "Добавить запись"), ("shift+Tab", "таблица"), ("shift+Tab", "Показать сводки"),
      ("space", "Сводки"),
      ("Tab", "За неделю"), ("Tab", "Тип инвентаря"), ("Down", None),
      ("shift+Tab", "За неделю"), ("shift+Tab", "Показать сводки"), ("space", None)],
     ["уведомление 5"], ["Сводки диалог Среднее время аренды"]),
    ("the sort chosen in the closed list",
     [("alt+F4", "Показать сводки"), ("shift+Tab", "По убыванию"), ("shift+Tab", "По дате и времени"),
      ("Down", "По продолжительности"), ("Down", None)],
     ["По цене"], []),
    ("an error box", [("shift+Tab", "Сортировать"), ("space", None)],
     ["prokat", "'abc' is not a valid integer value.", "OK"], []),
    # A labelled drop-down says its chosen item on focus and with Where Am I.
    ("a labelled drop-down's chosen item on focus",
     [("space", "Сортировать")] + [("shift+Tab", None)] * 6 + [("Down", RENTALS[0][0]),
      ("Tab", "Добавить запись"), ("Tab", "Типы инвентаря"), ("Tab", "Править запись"),
      ("space", "Добавление записи"), ("Tab", "Продолжительность"), ("Tab", "Цена часа"),
      ("Tab", None)],
     ["Тип инвентаря", "Лыжи"], []),
    ("a labelled drop-down's chosen item with where am I", [("KP_Enter", None)],
     ["Тип инвентаря", "Лыжи"], []),
    # A name field is read once, whole, with its selection: not its selection first.
    ("a name field on Tab", [("Tab", None)], ["ФИО арендатора", RENTALS[0][4] + " выделен"],
     [RENTALS[0][4]]),
    # The calendar says its month and year when it opens and when they change, each day as a
    # date.
    ("the calendar's month on opening",
     [("Escape", "Править запись"), ("shift+Tab", "Типы инвентаря"),
      ("shift+Tab", "Добавить запись"), ("space", "Добавление записи"), ("alt+Down", None)],
     ["июнь 2015"], []),
    ("the calendar's day", [("Right", None)], ["20 июня 2015"], []),
    ("the calendar's next month", [("Page_Down", None)], ["20 июля 2015"], []),
    # After Delete the reader hears the rental that is now current.
    ("the rental current after Delete",
     [("Escape", "Дата и время"), ("Escape", "Добавить запись"), ("Tab", "Типы инвентаря"),
      ("Tab", "Править запись"), ("Tab", "Удалить запись"), ("space", None)],
     [", ".join(RENTALS[1])], []),
    # After the type dialog's delete, no neighbour is named as if it were selected.
    ("the type dialog's delete",
     [("shift+Tab", "Править запись"), ("shift+Tab", "Типы инвентаря"),
      ("space", "Типы инвентаря"), ("Down", None), ("Down", TYPES[0]),
      ("Tab", None), ("Tab", "Добавить"), ("Tab", "Удалить"), ("space", None)],
     ["Удалён тип %s, ни один не выбран" % TYPES[1]], [TYPES[2], TYPES[2] + "."]),
]


def run(program, log, printing):
    folder = tempfile.TemporaryDirectory()
    write_lines(os.path.join(folder.name, "data.txt"), [c for r in RENTALS for c in r])
    write_lines(os.path.join(folder.name, "types.txt"), TYPES)
    speech = Speech(log)
    # Orca is ready once it has said so.
    if not speech.take(until=["Чтение с экрана включено"], timeout=60, quiet=0.5):
        print("FAILED: Orca said nothing")
        return 1
    process = subprocess.Popen([os.path.abspath(program)], cwd=folder.name)
    failures = []
    try:
        for i, (name, pressed, wanted, unwanted) in enumerate(STEPS):
            before = []  # what the keys before the last one made heard
            if i == 0:
                heard = speech.take(until=["таблица"], timeout=60)
            for k, (name_of_key, then) in enumerate(pressed):
                key(name_of_key)
                if k < len(pressed) - 1:
                    before += speech.take(until=[then] if then else [], quiet=0.4)
                else:
                    heard = speech.take(until=wanted)
            if printing:
                print("%s: %s" % (name, " | ".join(before + ["->"] + heard if before else heard)))
                continue
            missing = [w for w in wanted if not any(w in h for h in heard)]
            spurious = [u for u in unwanted if u in heard]
            if missing or spurious:
                failures.append("%s: heard %s%s%s" % (
                    name, heard, "; missing %s" % missing if missing else "",
                    "; not wanted %s" % spurious if spurious else ""))
            if name == "start":
                title = sum(h.count(MAIN) for h in heard)
                if title != 1:
                    failures.append("start: the window's title heard %d times in %s" %
                                    (title, heard))
        key("Escape")  # closes the type dialog
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        folder.cleanup()
    for f in failures:
        print("FAILED:", f)
    if not printing:
        print("%d steps failed" % len(failures) if failures else "all steps passed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(sys.argv[1], sys.argv[2], "--print" in sys.argv[3:]))
