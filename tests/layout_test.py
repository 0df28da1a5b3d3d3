"""CONTRIBUTING.md's layout names the units of the build's folders: every
unit of every folder's list (scenarios_folder(... UNITS ...) in its
CMakeLists.txt), in that folder's part of the layout, and no unit that is
in none of them.

Usage: layout_test.py CONTRIBUTING.md UNITS_FILE

UNITS_FILE is the build's units.txt: a line "FOLDER: UNIT UNIT ..." per
folder built, and "not built: FOLDER ..." for those left out of this build.
In CONTRIBUTING.md, the section "## Layout" holds a part "### `FOLDER/`..."
per folder, each unit a line "- `UNIT`: its one job".
"""
import re
import sys

FOLDER = re.compile(r"^### `([a-z_]+)/`")
UNIT = re.compile(r"^- `([A-Za-z0-9_]+)`:")


def build_units(path):
    """Returns the folders' units and the folders not built."""
    units, not_built = {}, set()
    with open(path) as f:
        for line in f:
            name, _, words = line.rstrip("\n").partition(": ")
            if name == "not built":
                not_built.update(words.split())
            elif name:
                units[name] = words.split()
    return units, not_built


def layout_units(path):
    """Returns the units CONTRIBUTING.md's layout names, by folder, each
    with its line number."""
    named, folder, in_layout = {}, None, False
    with open(path) as f:
        for number, line in enumerate(f, 1):
            if line.startswith("## "):
                in_layout = line.strip() == "## Layout"
                folder = None
                continue
            if not in_layout:
                continue
            heading = FOLDER.match(line)
            if heading:
                folder = heading.group(1)
                named.setdefault(folder, [])
                continue
            if line.startswith("### "):
                folder = None
                continue
            unit = UNIT.match(line)
            if unit and folder:
                named[folder].append((unit.group(1), number))
    return named


def main():
    contributing, units_file = sys.argv[1], sys.argv[2]
    units, not_built = build_units(units_file)
    named = layout_units(contributing)
    if not units:
        print(f"{units_file}: no folder's units", file=sys.stderr)
        return 1
    faults = []
    for folder, listed in units.items():
        here = [u for u, _ in named.get(folder, [])]
        if folder not in named:
            faults.append(f"CONTRIBUTING.md's layout has no part "
                          f"\"### `{folder}/`\" for the folder {folder}/, "
                          f"whose units are: {' '.join(listed)}")
            continue
        for unit in listed:
            if unit not in here:
                faults.append(f"{folder}/{unit} (in {folder}/CMakeLists.txt) "
                              f"is missing from CONTRIBUTING.md's layout, "
                              f"under ### `{folder}/`")
        seen = set()
        for unit, number in named[folder]:
            if unit in seen:
                faults.append(f"CONTRIBUTING.md:{number}: {folder}/{unit} "
                              f"is named twice")
            seen.add(unit)
            if unit not in listed:
                also = [f for f, l in units.items() if unit in l]
                where = (f" (it is a unit of {also[0]}/)" if also else "")
                faults.append(f"CONTRIBUTING.md:{number}: {folder}/{unit} is "
                              f"not a unit of {folder}/CMakeLists.txt{where}")
    for folder in sorted(set(named) - set(units)):
        if folder in not_built:
            print(f"{folder}/: not built here, its units not checked")
            continue
        for unit, number in named[folder]:
            faults.append(f"CONTRIBUTING.md:{number}: {folder}/{unit}: "
                          f"{folder}/ is not a folder of the build")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        return 1
    print(f"CONTRIBUTING.md's layout: the {sum(map(len, units.values()))} "
          f"units of {len(units)} folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
