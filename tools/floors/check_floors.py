#!/usr/bin/env python3
"""Fails when a source file includes a header from a higher floor of the house.

Floors, lowest first: each may include its own floor and the ones below it, never above.
"""
import pathlib
import re
import sys

FLOORS = ["platform", "panel", "audio", "cards", "sequencer", "midi", "ui", "app", "plugin"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def main(root: pathlib.Path) -> int:
    rank = {name: i for i, name in enumerate(FLOORS)}
    faults = []
    for floor in FLOORS:
        for path in sorted((root / floor).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in rank and rank[match.group(1)] > rank[floor]:
                    faults.append(f"{path.relative_to(root)}:{number}: {floor}/ includes {match.group(1)}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))
