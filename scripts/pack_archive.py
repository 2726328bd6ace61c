#!/usr/bin/env python3
"""Writes one data archive from one or more source folders.

Usage: pack_archive.py OUTPUT.zip FOLDER [FOLDER ...]

Members keep their paths relative to their folder; a later folder's file
replaces an earlier one of the same path. Media that are already compressed
(png, jpg, ogg) are stored, everything else is deflated. Timestamps are fixed
so that the same sources always give the same bytes.
"""
import os
import sys
import zipfile

STORED = {".png", ".jpg", ".jpeg", ".ogg"}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    output, folders = sys.argv[1], sys.argv[2:]
    members = {}
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                members[os.path.relpath(path, folder).replace(os.sep, "/")] = path
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    temporary = output + ".tmp"
    with zipfile.ZipFile(temporary, "w") as archive:
        for member, path in sorted(members.items()):
            info = zipfile.ZipInfo(member, date_time=(2026, 1, 1, 0, 0, 0))
            stored = os.path.splitext(member)[1].lower() in STORED
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(path, "rb") as source:
                archive.writestr(info, source.read())
    os.replace(temporary, output)


if __name__ == "__main__":
    main()
