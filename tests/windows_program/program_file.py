"""What the tests of the Windows program file read from it: the DLLs it imports and the
resource types it carries, as `objdump -p` lists them, and the generated icon's images."""

import os
import struct
import subprocess

# DLLs every Windows installation has; anything else (the compiler's runtime DLLs above all)
# would have to ship beside the program.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "winmm.dll", "comctl32.dll",
    "comdlg32.dll", "ole32.dll", "oleaut32.dll", "shlwapi.dll", "shell32.dll", "advapi32.dll",
    "msvcrt.dll", "imm32.dll", "uxtheme.dll", "dwmapi.dll", "version.dll", "ws2_32.dll",
    "bcrypt.dll", "ntdll.dll", "iphlpapi.dll",
}

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def objdump_private_headers(objdump, program):
    return subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout


def imported_dlls(headers):
    return sorted(line.split("DLL Name:", 1)[1].strip()
                  for line in headers.splitlines() if "DLL Name:" in line)


def resource_types(headers):
    """Type ID -> number of resources of that type, from the .rsrc directory listing: the
    type table's own entries are indented by three spaces, the names below them by five."""
    types = {}
    current = None
    in_resources = False
    for line in headers.splitlines():
        if line.startswith("The .rsrc Resource Directory section"):
            in_resources = True
            continue
        if not in_resources:
            continue
        if not line.strip():
            break
        offset, _, rest = line.partition(" ")
        depth = len(rest) - len(rest.lstrip(" "))
        rest = rest.strip()
        if not rest.startswith("Entry: ID: 0x"):
            continue
        ident = int(rest[len("Entry: ID: 0x"):].split(",")[0], 16)
        if depth == 2:
            current = ident
            types[current] = 0
        elif depth == 4 and current is not None:
            types[current] += 1
    return types


def icon_images(ico_path):
    """The image bytes of each entry of an ICO file."""
    with open(ico_path, "rb") as f:
        data = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert reserved == 0 and kind == 1, "not an icon file"
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append(data[offset:offset + size])
    return images


def utf16(text):
    return text.encode("utf-16-le")


def environment_path(name):
    path = os.environ.get(name, "")
    return path if path and os.path.exists(path) else None
