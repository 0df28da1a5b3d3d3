"""Generated documents validate against the published schema; broken ones do not.

Usage: /usr/bin/python3 tests/schema_test.py BINARY SCHEMA
Runs with Debian's python3-jsonschema.
"""
import copy
import json
import subprocess
import sys

import jsonschema

EXAMPLE = ["7", "25", "10", "4", "2", "true", "false", "0", "2.5", "0.00002",
           "1.5e-7", "32", "250kbps", "16", "0.5"]


def generate(binary, changes):
    args = list(EXAMPLE)
    for position, text in changes.items():
        args[position - 1] = text
    out = subprocess.run([binary] + args, check=True, capture_output=True).stdout
    return json.loads(out)


def main():
    binary, schema_path = sys.argv[1], sys.argv[2]
    with open(schema_path) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failures = 0

    valid = {
        "ordinary": {},
        "no node": {5: "0"},
        "eleven nodes": {5: "11"},
        "empty schedules": {2: "0"},
        "sizes of -1": {12: "-1", 14: "-1", 1: "-2147483648"},
        "escaped bitrate": {13: "a \"quoted\"\\ \t\x01 é / bitrate"},
        "digits as bitrate": {13: "250000"},
        "wrapped starts": {2: "4e9", 3: "3000000000", 4: "-1", 5: "1"},
    }
    for name, changes in valid.items():
        errors = list(validator.iter_errors(generate(binary, changes)))
        if errors:
            failures += 1
            print(f"FAIL {name}: {errors[0].message}")

    base = generate(binary, {})
    broken = []
    missing = copy.deepcopy(base)
    del missing["latency"]
    broken.append(("a missing member", missing))
    missing_in_node = copy.deepcopy(base)
    del missing_in_node["nodes"]["on1"]["wake_duration"]
    broken.append(("a missing node member", missing_in_node))
    number_bitrate = copy.deepcopy(base)
    number_bitrate["bitrate"] = 250000
    broken.append(("a number where a string belongs", number_bitrate))
    leading_zero = copy.deepcopy(base)
    leading_zero["nodes"]["on01"] = leading_zero["nodes"].pop("on1")
    broken.append(("a key on01", leading_zero))
    extra = copy.deepcopy(base)
    extra["nodes"]["on0"]["colour"] = "red"
    broken.append(("a member of another name", extra))
    fraction = copy.deepcopy(base)
    fraction["nodes"]["on0"]["wake_ts"][0] = 2.5
    broken.append(("a start that is not whole", fraction))
    too_big = copy.deepcopy(base)
    too_big["hint_size"] = 4294967296
    broken.append(("a hint_size above 2^32 - 1", too_big))
    for name, document in broken:
        if validator.is_valid(document):
            failures += 1
            print(f"FAIL {name}: accepted")

    total = len(valid) + len(broken)
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
