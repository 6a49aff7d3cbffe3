#!/usr/bin/env python3
"""Fails when the core library holds process-wide mutable state that is not on the list below.

A plugin host runs many machines in one process, so a machine's state lives in the objects
its floors own. What stays process-wide is listed here, each with why; anything else in a
writable data section of the library (`objdump -t`) fails the check, unless its source
declares it const or constexpr (compilers put some constants with addresses in writable
sections). An entry that no longer exists fails too, so the list stays true.

    check_state.py LIBRARY SOURCE_ROOT [OBJDUMP]
"""
import pathlib
import re
import subprocess
import sys

ALLOWED = {
    # The decoded panel pictures: loaded once at start-up, then read by every machine.
    "quillmark::ElementImages": "panel/ElementImages.cpp",
    # The decoded card, hole and slot-front pictures: the same, for the card slot.
    "quillmark::(anonymous namespace)::pictures": "ui/CardInsertion.cpp",
    # Rows looked up once in the constant layout table (thread-safe static initialisation).
    "quillmark::LineControls(int)::rows": "sequencer/PanelState.cpp",
    "quillmark::(anonymous namespace)::StepKeys()::rows": "sequencer/StepPlayback.cpp",
    "quillmark::(anonymous namespace)::SlotFrontRow()::row": "ui/CardInsertion.cpp",
}

PRODUCT_FOLDERS = ["plugin", "app", "ui", "midi", "sequencer", "cards", "audio", "panel"]
WRITABLE = re.compile(r"^\.(bss|data|tbss|tdata)(\.|$)")
MEMBER = re.compile(r"^(?P<object>\S+\.o):\s+file format")


def writable_objects(library: str, objdump: str, members: set):
    """(object file, demangled symbol) of every data object in a writable section; the
    library's object files are added to members."""
    listing = subprocess.run([objdump, "-t", "-C", library], check=True, capture_output=True, text=True).stdout
    current = None
    for line in listing.splitlines():
        member = MEMBER.match(line)
        if member:
            current = member.group("object")
            members.add(current)
            continue
        # "address flags section<TAB>size name": the flags have gaps, the tab does not move.
        head, tab, tail = line.partition("\t")
        if not tab or " O " not in head:
            continue
        section = head.split()[-1]
        size_and_name = tail.split(None, 1)
        name = size_and_name[1] if len(size_and_name) == 2 else ""
        # Hidden symbols (the libraries are built for the plugin's shared object) say so first.
        name = name.removeprefix(".hidden ")
        if not WRITABLE.match(section) or ".rel.ro" in section:
            continue
        if not name.startswith("quillmark::"):
            continue
        yield current, name


def declared_constant(root: pathlib.Path, object_file: str, symbol: str) -> bool:
    source_name = object_file[: -len(".o")] if object_file.endswith(".o") else object_file
    identifier = re.split(r"::", re.sub(r"\(.*?\)", "", symbol))[-1]
    identifier = re.sub(r"\[.*$", "", identifier)
    declaration = re.compile(r"\b(constexpr|const)\b[^;(]*\b" + re.escape(identifier) + r"\s*[{=\[;]")
    for folder in PRODUCT_FOLDERS:
        for path in (root / folder).rglob(source_name):
            if any(declaration.search(line) for line in path.read_text(encoding="utf-8").splitlines()):
                return True
    return False


def main(library: str, root: pathlib.Path, objdump: str) -> int:
    found = set()
    faults = []
    members = set()
    for object_file, symbol in writable_objects(library, objdump, members):
        if symbol in ALLOWED:
            found.add(symbol)
            continue
        if declared_constant(root, object_file, symbol):
            continue
        faults.append(f"{object_file}: {symbol} is process-wide mutable state; a machine's part should own it")
    for symbol in sorted(set(ALLOWED) - found):
        # A library without the entry's source (the plugin's own) cannot hold it.
        if pathlib.Path(ALLOWED[symbol]).name + ".o" not in members:
            continue
        faults.append(f"{ALLOWED[symbol]}: {symbol} is allowed here but no longer exists; take it off the list")
    for fault in faults:
        print(fault)
    print(f"process-wide state: {len(found)} allowed objects, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3] if len(sys.argv) == 4 else "objdump"))
