"""Writes a UTF-8 text as Windows' Notepad reads it right in every version: a byte order mark
and CR LF line ends.

    windows_text.py IN OUT
"""
import sys


def main(source, target):
    with open(source, encoding="utf-8", newline="") as text:
        lines = text.read().replace("\r\n", "\n").split("\n")
    with open(target, "w", encoding="utf-8-sig", newline="\r\n") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main(*sys.argv[1:])
