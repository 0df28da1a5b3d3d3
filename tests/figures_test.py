"""scenario-view's figures against an independent computation from their
definitions in docs/guide.md, over generated and hand-made documents: every
per-node and summary figure, with and without --min-overlap and --span, and
-j and --keep-going against one file at a time.

Usage: figures_test.py SCENARIO_VIEW SCENARIOS
"""
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile

VIEW, SCENARIOS = sys.argv[1], sys.argv[2]


def merge(starts, lengths):
    """The wake-ups' union: sorted, overlapping or touching ones joined."""
    merged = []
    for begin, end in sorted((s, s + l) for s, l in zip(starts, lengths)):
        if merged and begin <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], end)
        else:
            merged.append([begin, end])
    return merged


def within(merged, begin, end):
    return sum(max(0.0, min(e, end) - max(b, begin)) for b, e in merged)


def stretches(a, b):
    """The pieces of positive length of two unions' intersection, in order."""
    pieces = []
    for ab, ae in a:
        for bb, be in b:
            lo, hi = max(ab, bb), min(ae, be)
            if hi > lo:
                pieces.append((lo, hi))
    return sorted(pieces)


def nearest_rank(values, p):
    ordered = sorted(values)
    return ordered[max(1, math.ceil(p * len(ordered) - 1e-12)) - 1]


def expected(doc, min_overlap=0.0, span=None):
    """Rows and summary of a document, from the definitions."""
    nodes = doc["nodes"]
    sender = next((n for n in nodes.values() if n["is_sender"]), None)
    sender_merged = merge(sender["wake_ts"], sender["wake_duration"]) if sender else []
    rows = []
    for key, n in nodes.items():
        merged = merge(n["wake_ts"], n["wake_duration"])
        last_end = max((e for _, e in merged), default=0.0)
        row = {"node": key, "sender": n["is_sender"], "wakeups": len(n["wake_ts"]),
               "awake": sum(e - b for b, e in merged), "last_end": last_end,
               "merged": merged, "power": None}
        row["duty_cycle"] = within(merged, 0, last_end) / last_end if last_end > 0 else 0.0
        if "power_on" in n and "power_off" in n:
            row["power"] = (n["power_on"], n["power_off"])
        pieces = stretches(merged, sender_merged)
        meetings = [p for p in pieces if p[1] - p[0] >= min_overlap]
        row["shared"] = sum(e - b for b, e in pieces)
        row["meetings"] = sum(
            1 for s, l in zip(n["wake_ts"], n["wake_duration"])
            if any(min(s + l, e) > max(s, b) for b, e in meetings))
        row["met"] = bool(meetings)
        if meetings:
            row["first"] = meetings[0][0]
            waits = [max(0.0, meetings[0][0])]
            waits += [meetings[i][0] - meetings[i - 1][1] for i in range(1, len(meetings))]
            row["longest"] = max(waits)
        # The stretch from the last meeting's end (from 0 without one, or
        # when it ends before 0) to the span's end, known below.
        row["open_from"] = max(0.0, meetings[-1][1]) if meetings else 0.0
        rows.append(row)
    s_span = span if span is not None else max([0.0] + [r["last_end"] for r in rows])
    for r in rows:
        if r["power"]:
            on, off = r["power"]
            a = within(r["merged"], 0, s_span)
            r["energy"] = a * on + (s_span - a) * off
            # None for a first meeting that starts before 0.
            if r["met"] and not r["sender"] and r["first"] >= 0:
                f = r["first"]
                a = within(r["merged"], 0, f)
                r["to_first"] = a * on + (f - a) * off
            # The energy to discovery: to the first meeting when it starts
            # by the span's end (0 before 0), else the whole span's.
            if not r["sender"]:
                if r["met"] and r["first"] <= s_span:
                    f = max(0.0, r["first"])
                    a = within(r["merged"], 0, f)
                    r["to_discovery"] = a * on + (f - a) * off
                else:
                    r["to_discovery"] = r["energy"]
    receivers = [r for r in rows if not r["sender"]]
    met = [r for r in receivers if r["met"]]
    powered = [r for r in receivers if r["power"]]
    discovered = [r for r in powered if "to_first" in r]
    summary = {
        "nodes": len(rows), "receivers": len(receivers),
        "wakeups": sum(r["wakeups"] for r in rows),
        "awake": sum(r["awake"] for r in rows),
        "mean_duty_cycle": sum(r["duty_cycle"] for r in rows) / len(rows) if rows else None,
        "shared_with_sender": sum(r["shared"] for r in receivers),
        "meetings": sum(r["meetings"] for r in receivers),
        "receivers_met": len(met), "span": s_span,
    }
    for name, field in (("first_meeting", "first"), ("longest_wait", "longest")):
        values = [r[field] for r in met]
        summary[name + "_mean"] = sum(values) / len(values) if values else None
        summary[name + "_median"] = nearest_rank(values, 0.5) if values else None
        summary[name + "_p95"] = nearest_rank(values, 0.95) if values else None
        summary[name + "_max"] = max(values) if values else None
    summary["mean_energy"] = (sum(r["energy"] for r in powered) / len(powered)
                              if powered else None)
    summary["mean_power"] = (summary["mean_energy"] / s_span
                             if powered and s_span > 0 else None)
    summary["mean_energy_to_first_meeting"] = (
        sum(r["to_first"] for r in discovered) / len(discovered) if discovered else None)
    summary["receivers_powered"] = len(powered)
    summary["mean_energy_to_discovery"] = (
        sum(r["to_discovery"] for r in powered) / len(powered) if powered else None)
    node_rows = []
    for r in rows:
        receiver = not r["sender"]
        node_rows.append({
            "node": r["node"], "sender": "true" if r["sender"] else "false",
            "wakeups": r["wakeups"], "awake": r["awake"], "duty_cycle": r["duty_cycle"],
            "shared_with_sender": r["shared"] if receiver else None,
            "meetings": r["meetings"] if receiver else None,
            "first_meeting": r["first"] if receiver and r["met"] else None,
            "longest_wait": r["longest"] if receiver and r["met"] else None,
            "longest_wait_open": (max(r.get("longest", 0.0), s_span - r["open_from"], 0.0)
                                  if receiver else None),
            "span": s_span,
            "energy": r.get("energy"),
            "mean_power": r["energy"] / s_span if r["power"] and s_span > 0 else None,
            "energy_to_first_meeting": r.get("to_first"),
        })
    return node_rows, summary


def same(got, want):
    if want is None:
        return got == ""
    if isinstance(want, str):
        return got == want
    if got == "":
        return False
    g = float(got)
    return g == want or abs(g - want) <= 1e-9 * max(1.0, abs(want))


def view(args):
    result = subprocess.run([VIEW] + args, capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


def check(name, path, doc, options, failures):
    extra = []
    if options.get("min_overlap"):
        extra += ["--min-overlap", str(options["min_overlap"])]
    if options.get("span"):
        extra += ["--span", str(options["span"])]
    rows, summary = expected(doc, options.get("min_overlap", 0.0), options.get("span"))
    status, out, err = view(["stats", "--format", "csv"] + extra + [path])
    if status != 0:
        failures.append(f"{name}: status {status}: {err}")
        return
    got_rows = list(csv.DictReader(io.StringIO(out)))
    if len(got_rows) != len(rows):
        failures.append(f"{name}: {len(got_rows)} rows, expected {len(rows)}")
        return
    for got, want in zip(got_rows, rows):
        for column, value in want.items():
            if not same(got[column], value):
                failures.append(f"{name}: {want['node']} {column}: {got[column]!r}, "
                                f"expected {value!r}")
    # JSON carries the same text for every figure as CSV: the shortest that
    # reads back (null where CSV is empty).
    status, out, err = view(["stats", "--format", "json"] + extra + [path])
    as_text = json.loads(out, parse_float=str, parse_int=str)["files"][0]["nodes"]
    for got, node in zip(got_rows, as_text):
        for column, value in node.items():
            text = {None: "", True: "true", False: "false"}.get(value, value)
            if isinstance(value, str) and column == "node":
                text = value
            if got[column] != text:
                failures.append(f"{name}: JSON {node['node']} {column}: {value!r}, "
                                f"CSV {got[column]!r}")
    status, out, err = view(["stats", "--summary", "--format", "csv"] + extra + [path])
    got = next(csv.DictReader(io.StringIO(out)))
    for column, value in summary.items():
        if not same(got[column], value):
            failures.append(f"{name}: summary {column}: {got[column]!r}, expected {value!r}")


def hand_made():
    """Documents that the generator never makes."""
    def node(sender, starts, lengths, power=(2.5, 0.5)):
        n = {"is_sender": sender, "wake_ts": starts, "wake_duration": lengths}
        if power:
            n["power_on"], n["power_off"] = power
        return n
    return {
        "zero-length sender wake-up inside a node's": {"nodes": {
            "s": node(True, [3], [0]), "n": node(False, [0], [5])}},
        "overlapping, unsorted, zero-length": {"nodes": {
            "s": node(True, [20, 0, 10, 10], [4, 4, 4, 2]),
            "a": node(False, [12, 2, 5, 30, 7], [6, 6, 6, 0, 0]),
            "b": node(False, [4, 14], [6, 6])}},
        "before 0": {"nodes": {
            "s": node(True, [-10, 5], [20, 3]),
            "a": node(False, [-8, 6], [4, 10]),
            "c": node(False, [-5], [2]), "d": node(False, [6], [4])}},
        "no sender": {"nodes": {
            "a": node(False, [0, 3], [2, 2]), "b": node(False, [1], [1], None)}},
        "no node": {"nodes": {}},
        "a node without wake-ups, one without power": {"nodes": {
            "s": node(True, [0.5, 9.25], [2.75, 1.5]), "e": node(False, [], []),
            "p": node(False, [1, 9], [1, 2], None), "q": node(False, [69.24], [23.5])}},
        "short and long stretches": {"nodes": {
            "s": node(True, [0, 10, 20, 30], [1, 5, 0.5, 8]),
            "a": node(False, [0, 8, 19, 29], [10, 10, 10, 10]),
            "b": node(False, [10.5, 31], [0.25, 6])}},
    }


def main():
    failures = []
    work = tempfile.mkdtemp()
    documents = {}
    for name, doc in hand_made().items():
        documents[name] = doc
    for seed, simtime, every, awake, nodes in ((1, 200, 10, 4, 5), (7, 1000, 20, 3, 12),
                                               (3, 500, 7, 7, 4), (11, 5000, 100, 10, 30)):
        args = [SCENARIOS, str(seed), str(simtime), str(every), str(awake), str(nodes),
                "true", "false", "0.25", "2.5", "0.00002", "1.5e-7", "32", "250kbps",
                "16", "0.5"]
        documents[f"generated {seed}"] = json.loads(subprocess.run(
            args, capture_output=True, text=True, check=True).stdout)
    paths = []
    for i, (name, doc) in enumerate(documents.items()):
        path = os.path.join(work, f"d{i}.json")
        with open(path, "w") as f:
            json.dump(doc, f)
        paths.append(path)
        for options in ({}, {"min_overlap": 1}, {"min_overlap": 2.5}, {"span": 50}):
            check(f"{name} {options}", path, doc, options, failures)

    # Two senders are refused.
    two = os.path.join(work, "two.json")
    with open(two, "w") as f:
        json.dump({"nodes": {"s": {"is_sender": True, "wake_ts": [], "wake_duration": []},
                             "t": {"is_sender": True, "wake_ts": [], "wake_duration": []}}}, f)
    status, out, err = view(["stats", two])
    if status != 2 or out or "a second node marked as sender" not in err:
        failures.append(f"two senders: status {status}, {err!r}")

    # -j and --keep-going give the rows of one file at a time.
    bad = os.path.join(work, "bad.json")
    with open(bad, "w") as f:
        f.write("{\"nodes\": [")
    one_at_a_time = "".join(
        view(["stats", "--format", "csv", "--no-header", "-H", p])[1] for p in paths)
    for jobs in ("1", "4", "15"):
        status, out, err = view(["stats", "--format", "csv", "--no-header", "-j", jobs] + paths)
        if status != 0 or out != one_at_a_time:
            failures.append(f"-j {jobs}: not the rows of one file at a time")
        status, out, err = view(["stats", "--format", "csv", "--no-header", "--keep-going",
                                 "-j", jobs] + paths[:3] + [bad] + paths[3:])
        if status != 2 or out != one_at_a_time or err.count("\n") != 1 or bad not in err:
            failures.append(f"--keep-going -j {jobs}: status {status}, {err!r}")
    status, out, err = view(["stats", "-j", "4"] + paths[:2] + [bad])
    if status != 2 or out:
        failures.append(f"a bad file without --keep-going: status {status}, {len(out)} bytes")

    for failure in failures:
        print("FAIL", failure)
    checked = len(documents) * 4 + 8
    print(f"{checked - len(set(f.split(':')[0] for f in failures))} passed, "
          f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
