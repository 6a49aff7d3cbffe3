"""Sums a process's resident memory from /proc/PID/smaps by kind of mapping.

  python3 smaps_summary.py PID

Kinds: the program file's code, its read-only data (the embedded files live there) and its
writable data; heap; other anonymous memory (thread stacks included); JACK's shared segment,
which is the server's and not counted as the program's own; shared libraries; other files
(fonts, caches, locales).
"""

import os
import re
import sys

KINDS = ("code", "embedded", "data", "heap", "anonymous", "libraries", "files", "jack")
HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S{4}) \S+ \S+ \d+\s*(.*)$")


def kind_of(perms, path, program):
    if path == program:
        if "x" in perms:
            return "code"
        return "data" if "w" in perms else "embedded"
    if path == "[heap]":
        return "heap"
    if path == "" or path.startswith("[anon") or path == "[stack]":
        return "anonymous"
    if path.startswith("/dev/shm/jack"):
        return "jack"
    if path.startswith("["):  # vdso, vvar, vsyscall
        return "files"
    if ".so" in os.path.basename(path):
        return "libraries"
    return "files"


def summarize(pid):
    """KiB resident per kind, and "own": everything but JACK's segment."""
    program = os.readlink("/proc/%d/exe" % pid)
    totals = dict.fromkeys(KINDS, 0)
    kind = None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            header = HEADER.match(line)
            if header:
                perms, path = header.group(1), header.group(2).strip()
                kind = kind_of(perms, path.removesuffix(" (deleted)"), program)
            elif line.startswith("Rss:") and kind is not None:
                totals[kind] += int(line.split()[1])
    totals["own"] = sum(totals[k] for k in KINDS if k != "jack")
    return totals


def describe(totals):
    parts = ["own %.1f MiB" % (totals["own"] / 1024)]
    parts += ["%s %.1f" % (k, totals[k] / 1024) for k in KINDS]
    return ", ".join(parts) + " (MiB)"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(describe(summarize(int(sys.argv[1]))))


if __name__ == "__main__":
    main()
