#!/usr/bin/env python3
"""reproducible_zip.py ZIP FOLDER EPOCH: writes ZIP with the files of FOLDER
under FOLDER's name, sorted by name, each dated EPOCH (UTC, seconds), with
fixed attributes and no extra fields, so that the same files always give the
same bytes."""
import os
import sys
import time
import zipfile


def main():
    archive, folder, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    # A zip date is local time with two-second steps, from 1980 on.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    top = os.path.basename(os.path.normpath(folder))
    names = sorted(
        os.path.relpath(os.path.join(path, name), folder)
        for path, _, files in os.walk(folder)
        for name in files
    )
    with zipfile.ZipFile(archive + ".part", "w") as out:
        for name in names:
            entry = zipfile.ZipInfo(f"{top}/{name}", date_time)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0  # MS-DOS attributes: what Windows reads
            entry.external_attr = 0x20  # "archive", nothing else
            with open(os.path.join(folder, name), "rb") as data:
                out.writestr(entry, data.read(), compresslevel=9)
    os.replace(archive + ".part", archive)


if __name__ == "__main__":
    main()
