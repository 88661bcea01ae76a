#!/usr/bin/env python3
"""Fails when the manual page's options differ from what `flipbook -help` prints: each option's
name, the word for its value and its description, in the same order.

    man_page_test.py BINARY MAN_PAGE
"""
import re
import subprocess
import sys


def help_options(binary):
    """(name, value word, description) for every option -help lists."""
    text = subprocess.run([binary, "-help"], capture_output=True, text=True, check=True).stderr
    return re.findall(r"^  -(\S+)(?: (\S+))?\n    \t(.*)$", text, re.MULTILINE)


def man_options(page):
    """The same, from the OPTIONS section's .TP entries; -h and -help stand apart."""
    with open(page, encoding="utf-8") as text:
        section = text.read().split(".SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0]
    entries = re.findall(r'^\.TP\n\.BR? \\-(\S+)(?: " (\S+)")?\n(.*)$', section, re.MULTILINE)
    entries += re.findall(r'^\.TP\n\.BI \\-(\S+) " (\S+)"\n(.*)$', section, re.MULTILINE)
    order = {name: section.index(f"\\-{name}") for name, _, _ in entries}
    return sorted((entry for entry in entries if entry[0] not in ("h", "help")),
                  key=lambda entry: order[entry[0]])


def main():
    binary, page = sys.argv[1:3]
    expected, found = help_options(binary), man_options(page)
    if not expected:
        sys.exit(f"{binary} -help listed no options")
    if found != expected:
        for name, value, description in sorted(set(expected) ^ set(found)):
            only = "-help" if (name, value, description) in expected else "the page"
            where = f"only in {only}"
            print(f"{where}: -{name} {value}: {description}")
        if set(found) == set(expected):
            print("the manual page lists the options in another order")
        return 1
    print(f"the manual page lists the {len(found)} options of -help")
    return 0


if __name__ == "__main__":
    sys.exit(main())
