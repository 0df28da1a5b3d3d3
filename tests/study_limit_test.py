"""bench/study_limit's groups against scenario-sweep summary --group-by.

Both make the same grid of 200 tiny tasks; every figure study_limit prints
(_n, _mean and _sd of its eight figures) must equal summary's to 12
significant digits, and _n and the counts exactly, group by group in the
grid's order. study_limit derives the seeds and computes the figures on its
own, so this also checks that the limit is the sweep's arithmetic.

Usage: study_limit_test.py SCENARIO_SWEEP STUDY_LIMIT
"""
import csv
import io
import os
import subprocess
import sys
import tempfile

SEEDS, WAKEUPFOR, DATASIZE = 4, 10, 5
SIMTIME, EVERY, NODES = "2000", "100", "10"
TOLERANCE = float(os.environ.get("STUDY_LIMIT_TOLERANCE", "1e-12"))


def close(a, b):
    if a == "" or b == "":
        return a == b
    x, y = float(a), float(b)
    return x == y or abs(x - y) <= TOLERANCE * max(abs(x), abs(y))


def main():
    sweep, limit = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        grid = os.path.join(work, "grid.txt")
        out = os.path.join(work, "out")
        subprocess.run([sweep, "init", grid], check=True)
        subprocess.run([sweep, "run", "--grid", grid, "--out", out,
                        "--no-documents", "-j", "4", f"seed=1..{SEEDS}",
                        f"simtime={SIMTIME}", f"wakeupevery={EVERY}",
                        f"wakeupfor=1..{WAKEUPFOR}", f"n_nodes={NODES}",
                        f"datasize=1..{DATASIZE}"],
                       check=True, stdout=subprocess.DEVNULL)
        summary = subprocess.run([sweep, "summary", out, "--group-by",
                                  "--format", "csv"], check=True,
                                 capture_output=True, text=True).stdout
    ours = subprocess.run([limit, str(SEEDS), str(WAKEUPFOR), str(DATASIZE),
                           SIMTIME, EVERY, NODES, "3"], check=True,
                          capture_output=True, text=True).stdout
    theirs = list(csv.DictReader(io.StringIO(summary)))
    mine = list(csv.DictReader(io.StringIO(ours)))
    faults = []
    if len(theirs) != len(mine) or len(mine) != WAKEUPFOR * DATASIZE:
        faults.append(f"{len(mine)} groups against summary's {len(theirs)}")
    met = 0
    for row, (a, b) in enumerate(zip(mine, theirs)):
        for column, value in a.items():
            exact = column.endswith("_n") or column in (
                "wakeupfor", "datasize", "documents")
            same = value == b[column] if exact else close(value, b[column])
            if not same:
                faults.append(f"group {row} (wakeupfor={a['wakeupfor']} "
                              f"datasize={a['datasize']}): {column} "
                              f"{value} against summary's {b[column]}")
        met += a["first_meeting_mean_n"] not in ("", "0")
    # The grid must exercise meetings, or half the figures compare nothing.
    if met < len(mine) // 2:
        faults.append(f"only {met} groups have a first meeting")
    for fault in faults[:int(os.environ.get("STUDY_LIMIT_SHOW", "20"))]:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
