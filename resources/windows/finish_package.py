"""Finishes a package written by wixl, so that the same sources give the same
bytes and the shortcut starts the installed file.

wixl stamps every package with a random revision (the package code) and the
time of the build, and writes a shortcut as an advertised one, whose target
is the feature. Here the package code is the one derived from the version,
both times are SOURCE_DATE_EPOCH, and the shortcut points at the file.

Usage: finish_package.py PACKAGE PACKAGE_CODE SOURCE_DATE_EPOCH SHORTCUT FILE_ID
Run with Debian's /usr/bin/python3, which has the libmsi bindings.
"""

import sys

import gi

gi.require_version("Libmsi", "1.0")
from gi.repository import Libmsi  # noqa: E402

# FILETIME counts 100 ns steps from 1601-01-01.
FILETIME_OF_UNIX_EPOCH = 116444736000000000


def main(package, package_code, epoch, shortcut, file_id):
    database = Libmsi.Database.new(package, Libmsi.DbFlags.TRANSACT, None)
    query = Libmsi.Query.new(
        database, f"UPDATE `Shortcut` SET `Target` = '[#{file_id}]' WHERE `Shortcut` = '{shortcut}'")
    query.execute(None)
    query.close()

    summary = Libmsi.SummaryInfo.new(database, 16)
    summary.set_string(Libmsi.Property.UUID, package_code)
    filetime = int(epoch) * 10_000_000 + FILETIME_OF_UNIX_EPOCH
    summary.set_filetime(Libmsi.Property.CREATED_TM, filetime)
    summary.set_filetime(Libmsi.Property.LASTSAVED_TM, filetime)
    summary.persist()
    database.commit()


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit("usage: finish_package.py PACKAGE PACKAGE_CODE SOURCE_DATE_EPOCH SHORTCUT FILE_ID")
    main(*sys.argv[1:])
