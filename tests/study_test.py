#!/usr/bin/env python3
"""scenario-sweep summary and plot against an independent computation.

A small sweep (one task made to fail) is summarised per task and in groups
over seeds; every figure checked here is worked out again from the per-node
rows of `scenario-view stats --format csv`, from the figures' definitions:
means over the receivers that met, the mean, sample standard deviation and
Student's 95% interval over the group's documents, nearest-rank percentiles
pooled over the group's receivers. The pictures must be well-formed SVG.

Usage: study_test.py SCENARIO-SWEEP SCENARIO-VIEW SCENARIOS
"""
import csv
import re
import io
import json
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import xml.dom.minidom
import xml.parsers.expat
import zlib

SWEEP, VIEW, GENERATOR = sys.argv[1:4]


def incomplete_beta(a, b, x):
    """The regularized incomplete beta I_x(a, b), by Lentz's evaluation of
    its continued fraction."""
    if x <= 0 or x >= 1:
        return max(0.0, min(1.0, x))
    if x > (a + 1) / (a + b + 2):
        return 1 - incomplete_beta(b, a, 1 - x)
    tiny = 1e-300
    front = math.exp(math.lgamma(a + b) - math.lgamma(a) - math.lgamma(b)
                     + a * math.log(x) + b * math.log1p(-x)) / a
    c, d = 1.0, 1 / (1 - (a + b) * x / (a + 1) or tiny)
    h = d
    for m in range(1, 100000):
        for aa in (m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)),
                   -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))):
            d = 1 / (1 + aa * d or tiny)
            c = 1 + aa / c or tiny
            h *= d * c
        if abs(d * c - 1) < 1e-16:
            break
    return front * h


def t975(df):
    """Student's t at 0.975 with df degrees of freedom: bisection on the
    doubles for P(T > t) = I_{df/(df+t^2)}(df/2, 1/2) / 2 = 0.025."""
    low, high = 0.0, 20.0
    while low < (low + high) / 2 < high:
        mid = (low + high) / 2
        if incomplete_beta(df / 2, 0.5, df / (df + mid * mid)) / 2 > 0.025:
            low = mid
        else:
            high = mid
    return low


T975 = {df: t975(df) for df in range(1, 200)}
MIN_OVERLAP = "2"  # so that no receiver of wakeupfor 1 ever meets
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def close(a, b):
    if a is None or b is None:
        return a is None and b is None
    return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12)


def number(text):
    return float(text) if text != "" else None


def product_limit(times, censored_at):
    """Kaplan-Meier: (time, survival) after each distinct time of `times`
    (first meetings), with a receiver censored at each of `censored_at`;
    censored receivers at a time of meetings are still at risk there."""
    at_risk, survival, steps = len(times) + len(censored_at), 1.0, []
    for t in sorted(set(times) | set(censored_at)):
        met_here = times.count(t)
        if met_here:
            survival *= 1 - met_here / at_risk
            steps.append((t, survival))
        at_risk -= met_here + censored_at.count(t)
    return steps


def survival(steps, t):
    return ([1.0] + [s for time, s in steps if time <= t])[-1]


def area_to(steps, limit):
    """The area under the survival from 0 to `limit`: a rectangle per step."""
    edges = [0.0] + [time for time, _ in steps if time < limit] + [limit]
    return sum((edges[i + 1] - edges[i]) * survival(steps, edges[i]) for i in range(len(edges) - 1))


def to_discovery(node, span):
    """A receiver's energy to discovery from scenario-view's row over
    [0, span]: to its first meeting when that starts by the span's end (0
    before 0), else its energy over the span, censored there."""
    first = node["first_meeting"]
    if first != "" and float(first) <= span:
        return (0.0 if float(first) < 0 else float(node["energy_to_first_meeting"])), False
    return float(node["energy"]), True


def energy_quantiles(pairs):
    """The Kaplan-Meier median and p95 of (energy, censored) pairs."""
    steps = product_limit([e for e, c in pairs if not c], [e for e, c in pairs if c])
    return (next((t for t, s in steps if s <= 0.5 + 1e-12), None),
            next((t for t, s in steps if s <= 0.05 + 1e-12), None))


def wilson(k, n, z=1.959963984540054):
    p = k / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z / (1 + z * z / n) * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    return max(0.0, centre - half), min(1.0, centre + half)


def nearest_rank(values, percent):
    values = sorted(values)
    rank = (percent * len(values) + 99) // 100
    return values[max(rank, 1) - 1]


work = tempfile.mkdtemp()
os.chdir(work)
with open("flaky.sh", "w") as f:
    # The first of the matching tasks to make the folder "failed" fails; mkdir
    # is atomic, so two of them running at once cannot both fail.
    f.write('#!/bin/sh\nif [ "$5" = 7 ] && [ "$4" = 3 ] && [ -e fail-one ] && mkdir failed 2>/dev/null; then\n'
            '  echo "scenarios: made to fail" >&2; exit 2\nfi\n'
            'exec "%s" "$@"\n' % GENERATOR)
os.chmod("flaky.sh", 0o755)
open("fail-one", "w").close()
subprocess.run([SWEEP, "init", "grid.txt"], check=True)
grid = ["--grid", "grid.txt", "--generator", "./flaky.sh", "simtime=2000",
        "seed=1..6", "wakeupfor=1,3", "n_nodes=4,7", "-j", "4"]
SEEDS = 6
# STUDY=large: the study of 5 duty cycles x 3 node counts x 200 seeds, and no
# task made to fail.
LARGE = os.environ.get("STUDY") == "large"
if LARGE:
    SEEDS = 200
    grid = ["--grid", "grid.txt", "simtime=100000", "wakeupevery=100", "seed=1..200",
            "wakeupfor=1,2,5,10,20", "n_nodes=10,20,50"]
run = subprocess.run([SWEEP, "run", "--out", "study"] + grid,
                     capture_output=True, text=True)
check(run.returncode == (0 if LARGE else 2), "one task should fail: %r" % run.stderr)

summary = subprocess.run([SWEEP, "summary", "--format", "csv", "--min-overlap",
                          MIN_OVERLAP, "study"], capture_output=True, text=True)
tasks = list(csv.DictReader(io.StringIO(summary.stdout)))
if not LARGE:
    check(summary.returncode == 2, "summary with a failed task: status %d" % summary.returncode)
    check("no figures: " in summary.stderr and ": failed: scenarios: made to fail" in summary.stderr,
          "the failed task is not named: %r" % summary.stderr)
    check(len(tasks) == 24, "summary rows: %d" % len(tasks))
    check(sum(t["status"] == "failed" for t in tasks) == 1, "one failed row")

# Per task, from scenario-view's per-node rows over [0, simtime].
figures = {}
for task in tasks:
    if task["status"] != "ok":
        check(task["first_meeting_mean"] == "", "a failed task has no figures")
        continue
    rows = subprocess.run([VIEW, "stats", "--format", "csv", "--span", task["simtime"],
                           "--min-overlap", MIN_OVERLAP, "study/" + task["file"]],
                          capture_output=True, text=True, check=True).stdout
    receivers = [r for r in csv.DictReader(io.StringIO(rows)) if r["sender"] == "false"]
    met = [r for r in receivers if r["first_meeting"] != ""]
    mine = {
        "receivers_met": float(len(met)),
        "first_meeting_mean": statistics.fmean(float(r["first_meeting"]) for r in met) if met else None,
        "mean_energy": statistics.fmean(float(r["energy"]) for r in receivers),
        "first": [float(r["first_meeting"]) for r in met],
        "receivers": len(receivers),
        "span": float(task["simtime"]),
        "open": [float(r["longest_wait_open"]) for r in receivers],
        "energies": [to_discovery(r, float(task["simtime"])) for r in receivers],
    }
    energies = mine["energies"]
    mine["mean_energy_to_discovery"] = statistics.fmean(e for e, _ in energies) if energies else None
    mine["receivers_powered"] = float(len(energies))
    median, p95 = energy_quantiles(energies)
    for name, expected in (("mean_energy_to_discovery", mine["mean_energy_to_discovery"]),
                           ("receivers_powered", mine["receivers_powered"]),
                           ("energy_to_discovery_km_median", median),
                           ("energy_to_discovery_km_p95", p95)):
        check(close(number(task[name]), expected),
              "%s %s: %s, not %s" % (task["file"], name, task[name], expected))
    # longest_wait_open over every receiver: scenario-view's per-node figure.
    opens = mine["open"]
    for name, expected in (("mean", statistics.fmean(opens) if opens else None),
                           ("median", nearest_rank(opens, 50) if opens else None),
                           ("p95", nearest_rank(opens, 95) if opens else None),
                           ("max", max(opens) if opens else None)):
        check(close(number(task["longest_wait_open_" + name]), expected),
              "%s longest_wait_open_%s: %s, not %s" % (task["file"], name,
                                                     task["longest_wait_open_" + name], expected))
    mine["duty_cycle"] = float(task["wakeupfor"]) / float(task["wakeupevery"])
    figures[task["file"]] = (task, mine)
    for name in ("receivers_met", "first_meeting_mean", "mean_energy", "duty_cycle"):
        check(close(number(task[name]), mine[name]), "%s %s: %s, not %s" % (task["file"], name, task[name], mine[name]))

BY_TIME = 500
grouped = subprocess.run([SWEEP, "summary", "--group-by", "--by-time", str(BY_TIME), "--format",
                          "csv", "--min-overlap", MIN_OVERLAP, "study"], capture_output=True,
                         text=True)
groups = list(csv.DictReader(io.StringIO(grouped.stdout)))
check(len(groups) == (15 if LARGE else 4), "groups: %d" % len(groups))
for group in groups:
    members = [m for t, m in figures.values()
               if t["wakeupfor"] == group["wakeupfor"] and t["n_nodes"] == group["n_nodes"]]
    check(int(group["documents"]) == len(members), "documents of a group")
    check(int(group["without_figures"]) == SEEDS - len(members), "without_figures of a group")
    for name in ("receivers_met", "first_meeting_mean", "mean_energy", "mean_energy_to_discovery"):
        values = [m[name] for m in members if m[name] is not None]
        mean = statistics.fmean(values) if values else None
        sd = statistics.stdev(values) if len(values) > 1 else None
        ci = T975[len(values) - 1] * sd / math.sqrt(len(values)) if sd is not None else None
        check(int(group[name + "_n"]) == len(values), "group %s_n" % name)
        for suffix, expected in (("_mean", mean), ("_sd", sd), ("_ci95", ci)):
            got = number(group[name + suffix])
            check(close(got, expected),
                  "group %s/%s %s: %s, not %s" % (group["wakeupfor"], group["n_nodes"],
                                                  name + suffix, group[name + suffix], expected))
    pooled = [v for m in members for v in m["first"]]
    check(close(number(group["first_meeting_pooled_median"]), nearest_rank(pooled, 50) if pooled else None),
          "pooled median")
    check(close(number(group["first_meeting_pooled_p95"]), nearest_rank(pooled, 95) if pooled else None),
          "pooled p95")
    pooled_open = [v for m in members for v in m["open"]]
    for percent in (50, 95):
        name = "longest_wait_open_pooled_" + ("median" if percent == 50 else "p95")
        check(close(number(group[name]), nearest_rank(pooled_open, percent) if pooled_open else None),
              "group %s: %s" % (name, group[name]))
    # Discovery over all receivers: one not met by simtime censored there.
    span = min(m["span"] for m in members)
    events = [v for m in members for v in m["first"] if v <= m["span"]]
    censored = [m["span"] for m in members
                for _ in range(m["receivers"] - sum(v <= m["span"] for v in m["first"]))]
    n = len(events) + len(censored)
    steps = product_limit(events, censored)
    low, high = wilson(len(events), n)
    median = next((t for t, s in steps if s <= 0.5 + 1e-12), None)
    p95 = next((t for t, s in steps if s <= 0.05 + 1e-12), None)
    where = "group %s/%s" % (group["wakeupfor"], group["n_nodes"])
    for name, expected in (("pooled_n", len(pooled)), ("receivers", n), ("discovered", len(events)),
                           ("discovered_share", len(events) / n), ("discovered_low95", low),
                           ("discovered_high95", high), ("first_meeting_km_median", median),
                           ("first_meeting_km_p95", p95),
                           ("first_meeting_rmst", area_to(steps, span)),
                           ("discovered_by_%d" % BY_TIME, 1 - survival(steps, BY_TIME))):
        check(close(number(group[name]), expected),
              "%s %s: %s, not %s" % (where, name, group[name], expected))
    # The energy to discovery pooled over the group's receivers.
    for name, expected in zip(("energy_to_discovery_km_median", "energy_to_discovery_km_p95"),
                              energy_quantiles([p for m in members for p in m["energies"]])):
        check(close(number(group[name]), expected),
              "%s %s: %s, not %s" % (where, name, group[name], expected))
    check(close(number(group["duty_cycle"]), float(group["wakeupfor"]) / float(group["wakeupevery"])),
          "a group's duty cycle")

# Both readings meet here: groups whose curve falls to half, and groups
# (wakeupfor 1: few meet) whose median is beyond the span.
check({g["first_meeting_km_median"] == "" for g in groups} == {True, False},
      "the Kaplan-Meier medians: %r" % [g["first_meeting_km_median"] for g in groups])

# The intervals, worked out again: Greenwood's from the pooled receivers,
# and the resampling of whole documents from its documented definition
# (SplitMix64 seeded by FNV-1a of the parameters but the seed that the
# group's documents share, each draw the high half of next * n, ranks
# ceil(0.025 B) and ceil(0.975 B) of B = 1000).
Z = 1.959963984540054
MASK = (1 << 64) - 1
PARAMETERS = ("simtime", "wakeupevery", "wakeupfor", "n_nodes", "extended", "hint", "poff",
              "pon", "prx", "ptx", "datasize", "bitrate", "hintsize", "latency")


def counted_steps(events, censored):
    """Kaplan-Meier as (time, survival, at risk, met) after each event time."""
    met, leaving = {}, {}
    for t in events:
        met[t] = met.get(t, 0) + 1
        leaving[t] = leaving.get(t, 0) + 1
    for t in censored:
        leaving[t] = leaving.get(t, 0) + 1
    at_risk, s, steps = len(events) + len(censored), 1.0, []
    for t in sorted(leaving):
        d = met.get(t, 0)
        if d:
            s *= 0 if d >= at_risk else 1 - d / at_risk
            steps.append((t, s, at_risk, d))
        at_risk -= leaving[t]
    return steps


def greenwood_sum(steps, t):
    return sum(math.inf if d >= n else d / (n * (n - d)) for time, _, n, d in steps if time <= t)


def band(s, total):
    if s == 0:
        return 0.0, 0.0
    half = Z * s * math.sqrt(total)
    return max(0.0, s - half), min(1.0, s + half)


def greenwood_time(steps, share):
    low = high = None
    for time, s, _, _ in steps:
        lo, hi = band(s, greenwood_sum(steps, time))
        if low is None and lo <= 1 - share + 1e-12:
            low = time
        if hi <= 1 - share + 1e-12:
            high = time
            break
    return low, high


def greenwood_mean(steps, limit):
    plain = [(t, s) for t, s, _, _ in steps]
    mean = area_to(plain, limit)
    var = 0.0
    for t, s, n, d in steps:
        if t >= limit or d >= n:
            continue
        after = mean - area_to(plain, t)
        var += after * after * d / (n * (n - d))
    half = Z * math.sqrt(var)
    return max(0.0, mean - half), min(limit, mean + half)


def splitmix(state):
    state = (state + 0x9E3779B97F4A7C15) & MASK
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return state, z ^ (z >> 31)


def fnv(text):
    h = 0xCBF29CE484222325
    for byte in text.encode():
        h = ((h ^ byte) * 0x100000001B3) & MASK
    return h


def resampled(docs, key, limit, share, by):
    """Percentile ends of the time to `share`, the restricted mean and the
    share discovered by `by`, None for a time not reached."""
    state, n, times, means, bys = fnv(key), len(docs), [], [], []
    for _ in range(1000):
        events, censored = [], []
        for _ in range(n):
            state, x = splitmix(state)
            e, c = docs[(x * n) >> 64]
            events += e
            censored += c
        steps = counted_steps(events, censored)
        times.append(next((t for t, s, _, _ in steps if s <= 1 - share + 1e-12), math.inf))
        plain = [(t, s) for t, s, _, _ in steps]
        means.append(area_to(plain, limit))
        bys.append(1 - survival(plain, by))
    ends = lambda v: (sorted(v)[24], sorted(v)[974])
    fin = lambda v: tuple(None if math.isinf(x) else x for x in v)
    return fin(ends(times)), ends(means), ends(bys)


booted = subprocess.run([SWEEP, "summary", "--group-by", "--by-time", str(BY_TIME), "--quantiles",
                         "0.25", "--intervals", "boot", "--format", "csv", "--min-overlap",
                         MIN_OVERLAP, "-j", "3", "study"], capture_output=True, text=True)
for group in csv.DictReader(io.StringIO(booted.stdout)):
    where = "group %s/%s" % (group["wakeupfor"], group["n_nodes"])
    chosen = [(t, m) for t, m in figures.values()
              if t["wakeupfor"] == group["wakeupfor"] and t["n_nodes"] == group["n_nodes"]]
    docs = []
    for t, m in chosen:
        e = [v for v in m["first"] if v <= m["span"]]
        docs.append((e, [m["span"]] * (m["receivers"] - len(e))))
    span = min(m["span"] for _, m in chosen)
    steps = counted_steps([v for e, _ in docs for v in e], [v for _, c in docs for v in c])
    key = ";".join("%s=%s" % (p, chosen[0][0][p]) for p in PARAMETERS
                   if all(t[p] == chosen[0][0][p] for t, _ in chosen))
    lo, hi = band(survival([(t, s) for t, s, _, _ in steps], BY_TIME), greenwood_sum(steps, BY_TIME))
    (t_lo, t_hi), (m_lo, m_hi), (b_lo, b_hi) = resampled(docs, key, span, 0.25, BY_TIME)
    for name, expected in (
            ("time_to_25pct_greenwood_low95", greenwood_time(steps, 0.25)[0]),
            ("time_to_25pct_greenwood_high95", greenwood_time(steps, 0.25)[1]),
            ("first_meeting_km_median_greenwood_low95", greenwood_time(steps, 0.5)[0]),
            ("first_meeting_km_median_greenwood_high95", greenwood_time(steps, 0.5)[1]),
            ("first_meeting_rmst_greenwood_low95", greenwood_mean(steps, span)[0]),
            ("first_meeting_rmst_greenwood_high95", greenwood_mean(steps, span)[1]),
            ("discovered_by_%d_greenwood_low95" % BY_TIME, 1 - hi),
            ("discovered_by_%d_greenwood_high95" % BY_TIME, 1 - lo),
            ("time_to_25pct_boot_low95", t_lo), ("time_to_25pct_boot_high95", t_hi),
            ("first_meeting_rmst_boot_low95", m_lo), ("first_meeting_rmst_boot_high95", m_hi),
            ("discovered_by_%d_boot_low95" % BY_TIME, b_lo),
            ("discovered_by_%d_boot_high95" % BY_TIME, b_hi)):
        check(close(number(group[name]), expected),
              "%s %s: %s, not %s" % (where, name, group[name], expected))

lone = subprocess.run([SWEEP, "summary", "--by-time", "5", "study"], capture_output=True, text=True)
# A bad command line: status 1, the message, then summary's usage.
check(lone.returncode == 1 and lone.stderr.startswith("scenario-sweep: --by-time needs --group-by\n"
                                                       "Usage: scenario-sweep summary "),
      "--by-time without groups: %d %r" % (lone.returncode, lone.stderr))

# JSON and the table say what CSV says.
as_json = subprocess.run([SWEEP, "summary", "--group-by", "--format", "json", "--min-overlap",
                          MIN_OVERLAP, "study"], capture_output=True, text=True)
loaded = json.loads(as_json.stdout)["rows"]
check(len(loaded) == len(groups) and close(loaded[0]["first_meeting_mean_mean"], number(groups[0]["first_meeting_mean_mean"])),
      "JSON differs from CSV")

# The trade-off's reversal, from the documents themselves (made again by
# the generator from the manifest's arguments, their schedules merged here):
# at a duty cycle of 1% most receivers are never met within the span, and
# the energy to the first meeting over those that met alone is less than
# over every receiver, each one never met counted at its energy over the
# whole span; the summary has both as computed here.
PARAMETERS = ["seed", "simtime", "wakeupevery", "wakeupfor", "n_nodes", "extended", "hint",
              "poff", "pon", "prx", "ptx", "datasize", "bitrate", "hintsize", "latency"]
subprocess.run([SWEEP, "run", "--out", "reversal", "--grid", "grid.txt", "seed=1..8",
                "simtime=3000", "wakeupevery=100", "wakeupfor=1,10", "n_nodes=8", "poff=0.1",
                "pon=2"], check=True, capture_output=True)


def merged(starts, lengths):
    spans = []
    for begin, end in sorted((b, b + l) for b, l in zip(starts, lengths)):
        if spans and begin <= spans[-1][1]:
            spans[-1][1] = max(spans[-1][1], end)
        else:
            spans.append([begin, end])
    return spans


def awake_within(spans, end):
    return sum(max(0.0, min(e, end) - max(b, 0.0)) for b, e in spans)


def discovery_energies(row):
    """(energy, met by the span's end) of each receiver of a task's document."""
    text = subprocess.run([GENERATOR] + [row[p] for p in PARAMETERS], capture_output=True,
                          text=True, check=True).stdout
    nodes = json.loads(text)["nodes"].values()
    sender = merged(*next((n["wake_ts"], n["wake_duration"]) for n in nodes if n["is_sender"]))
    span, out = float(row["simtime"]), []
    for n in nodes:
        if n["is_sender"]:
            continue
        own = merged(n["wake_ts"], n["wake_duration"])
        first = min((max(b, sb) for b, e in own for sb, se in sender if min(e, se) > max(b, sb)),
                    default=None)
        until = span if first is None or first > span else max(0.0, first)
        awake = awake_within(own, until)
        out.append((awake * n["power_on"] + (until - awake) * n["power_off"],
                    first is not None and first <= span))
    return out


with open("reversal/manifest.csv", newline="") as f:
    made = list(csv.DictReader(f))
reversal = {g["wakeupfor"]: g for g in csv.DictReader(io.StringIO(subprocess.run(
    [SWEEP, "summary", "--group-by", "--format", "csv", "reversal"], capture_output=True,
    text=True, check=True).stdout))}
for wakeupfor in ("1", "10"):
    energies = [discovery_energies(r) for r in made if r["wakeupfor"] == wakeupfor]
    every = [statistics.fmean(e for e, _ in task) for task in energies]
    among = [statistics.fmean(e for e, met in task if met) for task in energies
             if any(met for _, met in task)]
    group = reversal[wakeupfor]
    check(close(number(group["mean_energy_to_discovery_mean"]), statistics.fmean(every)),
          "reversal %s: mean_energy_to_discovery_mean %s, not %s" % (
              wakeupfor, group["mean_energy_to_discovery_mean"], statistics.fmean(every)))
    check(close(number(group["mean_energy_to_first_meeting_mean"]), statistics.fmean(among)),
          "reversal %s: mean_energy_to_first_meeting_mean %s, not %s" % (
              wakeupfor, group["mean_energy_to_first_meeting_mean"], statistics.fmean(among)))
    censored = sum(not met for task in energies for _, met in task)
    if wakeupfor == "1":
        check(censored > 0 and statistics.fmean(every) > statistics.fmean(among),
              "reversal at 1%%: %d censored, every receiver %s, those that met %s" % (
                  censored, statistics.fmean(every), statistics.fmean(among)))

# Figures near the limits of a double: energies of 1e200 and more, whose
# squared deviations overflow; JSON is JSON, the spread is Python's own.
subprocess.run([SWEEP, "run", "--out", "huge", "--grid", "grid.txt", "seed=1..4", "pon=1e200"],
               check=True, capture_output=True)
huge = subprocess.run([SWEEP, "summary", "--group-by", "--format", "json", "huge"],
                      capture_output=True, text=True)
energies = [float(t["mean_energy"]) for t in csv.DictReader(io.StringIO(
    subprocess.run([SWEEP, "summary", "--format", "csv", "huge"], capture_output=True,
                   text=True, check=True).stdout))]
try:
    huge_group = json.loads(huge.stdout, parse_constant=lambda c: failures.append("JSON holds " + c))["rows"][0]
    check(huge.returncode == 0 and huge.stderr == "", "huge: %d %r" % (huge.returncode, huge.stderr))
    for suffix, expected in (("_mean", statistics.fmean(energies)), ("_sd", statistics.stdev(energies)),
                             ("_ci95", T975[3] * statistics.stdev(energies) / 2)):
        check(close(huge_group["mean_energy" + suffix], expected),
              "huge: mean_energy%s %r, not %r" % (suffix, huge_group["mean_energy" + suffix], expected))
except ValueError as e:
    check(False, "huge: not JSON: %s: %r" % (e, huge.stdout[:200]))

# The edges of a group's statistics: a group of one document has no spread
# (_sd and _ci95 empty, null in JSON, not 0); a group whose documents have
# no receiver has none of the figures over receivers (_n 0, the rest empty)
# and its sums over receivers are 0, with sd and ci95 0 over its three
# documents: the spread of values that are all 0.
subprocess.run([SWEEP, "run", "--out", "edges", "--grid", "grid.txt", "seed=1..3", "n_nodes=1,3",
                "wakeupfor=1,2"], check=True, capture_output=True)
subprocess.run([SWEEP, "run", "--out", "lone", "--grid", "grid.txt", "seed=1", "n_nodes=3"],
               check=True, capture_output=True)
edge_csv = {(g["n_nodes"], g["wakeupfor"]): g for g in csv.DictReader(io.StringIO(subprocess.run(
    [SWEEP, "summary", "--group-by=n_nodes,wakeupfor", "--format", "csv", "edges"],
    capture_output=True, text=True, check=True).stdout))}
edge_json = {(str(g["n_nodes"]), str(g["wakeupfor"])): g for g in json.loads(subprocess.run(
    [SWEEP, "summary", "--group-by=n_nodes,wakeupfor", "--format", "json", "edges"],
    capture_output=True, text=True, check=True).stdout)["rows"]}
lone_csv = list(csv.DictReader(io.StringIO(subprocess.run(
    [SWEEP, "summary", "--group-by", "--format", "csv", "lone"], capture_output=True, text=True,
    check=True).stdout)))
lone_json = json.loads(subprocess.run([SWEEP, "summary", "--group-by", "--format", "json", "lone"],
                                      capture_output=True, text=True, check=True).stdout)["rows"]
check(len(lone_csv) == 1 and len(lone_json) == 1, "lone: %d groups" % len(lone_csv))
for name in [c[:-3] for c in lone_csv[0] if c.endswith("_sd")]:
    check(lone_csv[0][name + "_n"] in ("0", "1") and lone_csv[0][name + "_sd"] == ""
          and lone_csv[0][name + "_ci95"] == "" and lone_json[0][name + "_sd"] is None
          and lone_json[0][name + "_ci95"] is None,
          "one document, %s: n %s sd %r ci95 %r" % (name, lone_csv[0][name + "_n"],
                                                    lone_csv[0][name + "_sd"], lone_csv[0][name + "_ci95"]))
for wakeupfor in ("1", "2"):
    bare, bare_json = edge_csv[("1", wakeupfor)], edge_json[("1", wakeupfor)]
    check(bare["documents"] == "3" and bare["receivers"] == "0" and bare["pooled_n"] == "0",
          "no receivers: %r" % bare)
    for name in ("first_meeting_mean", "longest_wait_max", "mean_energy", "mean_power",
                 "mean_energy_to_first_meeting"):
        check(bare[name + "_n"] == "0" and bare_json[name + "_n"] == 0
              and all(bare[name + part] == "" and bare_json[name + part] is None
                      for part in ("_mean", "_sd", "_ci95")),
              "no receivers, %s: %r" % (name, [bare[name + part] for part in ("_n", "_mean", "_sd", "_ci95")]))
    for name in ("receivers", "shared_with_sender", "meetings", "receivers_met"):
        check([bare[name + part] for part in ("_n", "_mean", "_sd", "_ci95")] == ["3", "0", "0", "0"],
              "no receivers, the sum %s: %r" % (name, [bare[name + part] for part in ("_n", "_mean", "_sd", "_ci95")]))
    for name in ("discovered_share", "discovered_low95", "discovered_high95", "first_meeting_km_median",
                 "first_meeting_rmst", "first_meeting_pooled_median"):
        check(bare[name] == "" and bare_json[name] is None, "no receivers, %s: %r" % (name, bare[name]))

# The parameters as the generator got them (as the manifest has them), in
# every format; in JSON, booleans and numbers typed.
subprocess.run([SWEEP, "run", "--out", "forms", "--grid", "grid.txt", "seed=1,2", "ptx=1.5e-7",
                "pon=2.50", "poff=1e0", "latency=.5", "prx=+2.", "extended=true,false"],
               check=True, capture_output=True)
manifest = {row["file"]: row for row in csv.DictReader(open("forms/manifest.csv"))}
PARAMETERS = ["seed", "simtime", "wakeupevery", "wakeupfor", "n_nodes", "extended", "hint", "poff",
              "pon", "prx", "ptx", "datasize", "bitrate", "hintsize", "latency"]
formats = {}
for fmt in ("csv", "json"):
    formats[fmt] = subprocess.run([SWEEP, "summary", "--format", fmt, "forms"], capture_output=True,
                                  text=True, check=True).stdout
for row in csv.DictReader(io.StringIO(formats["csv"])):
    given = [manifest[row["file"]][p] for p in PARAMETERS]
    check([row[p] for p in PARAMETERS] == given, "forms: CSV %s, not %s" % ([row[p] for p in PARAMETERS], given))
for row in json.loads(formats["json"])["rows"]:
    given = manifest[row["file"]]
    check(row["extended"] is (given["extended"] == "true") and row["hint"] is False, "forms: JSON booleans")
    for p in ("poff", "pon", "prx", "ptx", "latency", "simtime", "n_nodes"):
        check(type(row[p]) in (int, float) and row[p] == float(given[p]),
              "forms: JSON %s %r, not %s" % (p, row[p], given[p]))
table = subprocess.run([SWEEP, "summary", "forms"], capture_output=True, text=True, check=True).stdout
check(" 1e0  2.50  +2.  1.5e-7 " in table, "forms: the table: %r" % table[:600])

# Provenance: the same in CSV's columns, JSON's metadata and the picture's,
# the grid's checksum recomputed from sweep.txt's bytes.
crc = "crc32:%08x" % (zlib.crc32(open("study/sweep.txt", "rb").read()) & 0xffffffff)
# The version as --version gives it after the name, the commit with it.
version = subprocess.run([SWEEP, "--version"], capture_output=True, text=True).stdout.split(" ", 1)[1].rstrip("\n")
for task in tasks:
    check((task["min_overlap"], task["span_rule"], task["version"], task["grid_crc32"]) ==
          (MIN_OVERLAP, "each task's simtime", version, crc), "provenance columns: %r" % task)
metadata = json.loads(as_json.stdout)["metadata"]
check(metadata == {"version": version, "min_overlap": float(MIN_OVERLAP),
                   "span_rule": "each task's simtime",
                   "studies": [{"study": "study", "grid_crc32": crc}]},
      "JSON metadata: %r" % metadata)

# A row per receiver of every done task: scenario-view's per-node rows.
per_receiver = subprocess.run([SWEEP, "receivers", "--format", "csv", "--min-overlap",
                               MIN_OVERLAP, "study"], capture_output=True, text=True)
check(per_receiver.returncode == (0 if LARGE else 2), "receivers: status %d" % per_receiver.returncode)
receiver_rows = list(csv.DictReader(io.StringIO(per_receiver.stdout)))
done = [t for t in tasks if t["status"] == "ok"]
check(len(receiver_rows) == sum(m["receivers"] for _, m in figures.values()),
      "receivers: %d rows" % len(receiver_rows))
by_file = {}
for row in receiver_rows:
    by_file.setdefault(row["file"], []).append(row)
for task in done:
    rows = subprocess.run([VIEW, "stats", "--format", "csv", "--span", task["simtime"],
                           "--min-overlap", MIN_OVERLAP, "study/" + task["file"]],
                          capture_output=True, text=True, check=True).stdout
    nodes = [r for r in csv.DictReader(io.StringIO(rows)) if r["sender"] == "false"]
    mine = by_file.get(task["file"], [])
    check(len(mine) == len(nodes), "receivers of %s: %d" % (task["file"], len(mine)))
    for got, node in zip(mine, nodes):
        met = node["first_meeting"] != ""
        censored = not met or float(node["first_meeting"]) > float(task["simtime"])
        want = {"grid_seed": task["grid_seed"], "seed": task["seed"], "wakeupfor": task["wakeupfor"], "n_nodes": task["n_nodes"],
                "receiver": node["node"], "met": "true" if met else "false",
                "censored": "true" if censored else "false", "grid_crc32": crc}
        for column in ("first_meeting", "longest_wait", "longest_wait_open", "meetings", "awake"):
            want[column] = node[column]
        energy, _ = to_discovery(node, float(task["simtime"]))
        check(close(number(got["energy_to_discovery"]), energy), "receiver %s %s: energy_to_discovery %r, not %r" % (
            task["file"], node["node"], got["energy_to_discovery"], energy))
        want["shared_with_sender"] = node["shared_with_sender"]
        for column, value in want.items():
            check(got[column] == value, "receiver %s %s: %s: %r, not %r" % (
                task["file"], node["node"], column, got[column], value))
with open("/dev/full", "w") as full:
    unwritten = subprocess.run([SWEEP, "receivers", "study"], stdout=full, stderr=subprocess.PIPE,
                               text=True)
check(unwritten.returncode == 3 and unwritten.stderr.count("\n") == 1 and
      "No space left on device" in unwritten.stderr, "receivers into /dev/full: %d %r" % (
          unwritten.returncode, unwritten.stderr))
# CSV is made a few thousand receivers at a time, JSON all at once: the same
# rows, over more receivers than one chunk (6 documents of 1,000 nodes).
subprocess.run([SWEEP, "run", "--out", "wide", "--grid", "grid.txt", "seed=1..6", "simtime=50",
                "n_nodes=1000"], check=True, capture_output=True)
wide_csv = list(csv.DictReader(io.StringIO(subprocess.run(
    [SWEEP, "receivers", "--format", "csv", "wide"], capture_output=True, text=True).stdout)))
wide_json = json.loads(subprocess.run([SWEEP, "receivers", "--format", "json", "wide"],
                                      capture_output=True, text=True).stdout,
                       parse_float=str, parse_int=str)["rows"]
as_text = [{c: {None: "", True: "true", False: "false"}.get(v, v) if not isinstance(v, str) else v
            for c, v in row.items()} for row in wide_json]
check(len(wide_csv) == 6 * 999 and len(as_text) == len(wide_csv) and
      all(all(got[c] == want[c] for c in want) for got, want in zip(wide_csv, as_text)),
      "wide: CSV's rows differ from JSON's")
# Undiscovered receivers are there, censored, with an empty first meeting.
check(any(r["censored"] == "true" and r["first_meeting"] == "" for r in receiver_rows),
      "no undiscovered receiver among the rows")

# Several folders: a first column "study", each folder's rows in turn, the
# union of the parameters; a folder given twice is refused.
subprocess.run([SWEEP, "run", "--out", "other", "--grid", "grid.txt", "seed=1,2", "simtime=2000",
                "poff=0,0.5", "n_nodes=3"], check=True, capture_output=True)
both = subprocess.run([SWEEP, "receivers", "--format", "csv", "other", "study"],
                      capture_output=True, text=True)
both_rows = list(csv.DictReader(io.StringIO(both.stdout)))
header = both.stdout.split("\n")[0].split(",")
# The large study's simtime and wakeupevery are not other's: they vary
# between the two folders, each with one value.
between = ["simtime", "wakeupevery"] if LARGE else []
check(header[:7 + len(between)] == ["study", "file", "grid_seed", "seed"] + between
      + ["wakeupfor", "n_nodes", "poff"],
      "several folders: the header %r" % header[:7 + len(between)])
studies = [r["study"] for r in both_rows]
check(studies == sorted(studies) and set(studies) == {"other", "study"},
      "several folders: their order %r" % sorted(set(studies)))
other_crc = "crc32:%08x" % (zlib.crc32(open("other/sweep.txt", "rb").read()) & 0xffffffff)
check({(r["study"], r["grid_crc32"]) for r in both_rows} == {("other", other_crc), ("study", crc)},
      "several folders: each row's own grid")
check(all(r["wakeupfor"] == "4" and r["poff"] in ("0", "0.5") for r in both_rows if r["study"] == "other"),
      "several folders: a parameter that one folder does not vary has its value")
summed = subprocess.run([SWEEP, "summary", "--format", "json", "other", "study"], capture_output=True,
                        text=True)
loaded_both = json.loads(summed.stdout)
check([s["study"] for s in loaded_both["metadata"]["studies"]] == ["other", "study"] and
      len(loaded_both["rows"]) == 4 + len(tasks), "several folders: summary JSON")
for twice in (["study", "study"], ["study", "./study/"]):
    again = subprocess.run([SWEEP, "summary", "other"] + twice, capture_output=True, text=True)
    check(again.returncode == 2 and again.stdout == "" and "give each folder once" in again.stderr,
          "a folder twice: %d %r" % (again.returncode, again.stderr))
two_plot = subprocess.run([SWEEP, "plot", "--cdf", "longest_wait", "other", "study"],
                          capture_output=True, text=True)
check(">other: " in two_plot.stdout and ">study: " in two_plot.stdout and
      other_crc in two_plot.stdout and crc in two_plot.stdout, "several folders: the picture's lines")


def picture_words(svg):
    """The words of a picture's texts, in order, lines joined."""
    svg = xml.dom.minidom.parseString(svg)
    return " ".join(" ".join(t.firstChild.data for t in
                             svg.getElementsByTagName("text") + svg.getElementsByTagName("tspan")
                             if t.firstChild and t.firstChild.nodeType == t.TEXT_NODE).split())


# The pictures.
for name, args in (("lines", ["--x", "duty_cycle", "--y", "first_meeting_mean", "--by", "n_nodes"]),
                   ("cdf", ["--cdf", "first_meeting", "--by", "wakeupfor"])):
    picture = subprocess.run([SWEEP, "plot", "study"] + args, capture_output=True)
    check(picture.returncode == (0 if LARGE else 2), "%s: status %d" % (name, picture.returncode))
    try:
        xml.dom.minidom.parseString(picture.stdout)
    except Exception as e:  # noqa: BLE001
        check(False, "%s: not well-formed: %s" % (name, e))
    text = picture.stdout.decode()
    check("nan" not in text and "inf" not in text, "%s: a coordinate is not finite" % name)
    if name == "cdf":
        svg = xml.dom.minidom.parseString(picture.stdout)
        words = picture_words(picture.stdout)
        meta = svg.getElementsByTagName("metadata")
        command = "scenario-sweep plot study " + " ".join(args)
        check(len(meta) == 1 and json.loads(meta[0].firstChild.data) ==
              metadata | {"min_overlap": 0, "command": command},
              "cdf: the metadata: %r" % meta)
        release = version.split(" (")[0]  # the caption's, without the commit
        check(crc in words and "scenarios %s," % release in words,
              "cdf: the caption's provenance: %r" % words)
        check("Kaplan-Meier" in words and "stays below 1 while some are undiscovered" in words and
              "share of all the receivers discovered" in words, "cdf: the caption: %r" % words)
    if name == "lines":
        # One parameter names the lines: the legend's heading, a value each.
        check(text.count('font-weight="bold"><tspan x="') == 1 and ">nodes</tspan>" in text,
              "the line plot's legend heading")
        open(os.path.join(os.environ.get("STUDY_PICTURES", work), "lines.svg"), "wb").write(picture.stdout)
    else:
        open(os.path.join(os.environ.get("STUDY_PICTURES", work), "cdf.svg"), "wb").write(picture.stdout)
# A figure against a figure: a point per setting (wakeupfor x n_nodes),
# labelled by wakeupfor, at the groups' means, a line per n_nodes.
trade = subprocess.run([SWEEP, "plot", "study", "--x", "first_meeting_mean", "--y", "mean_energy",
                        "--by", "n_nodes", "--min-overlap", MIN_OVERLAP], capture_output=True)
try:
    trade_svg = xml.dom.minidom.parseString(trade.stdout)
    point_labels = [t.firstChild.data for t in trade_svg.getElementsByTagName("text")
                    if t.getAttribute("class") == "point-label"]
    # Labelled by the duty cycle, as a percentage of the wake-up period.
    expected = sorted("%g%%" % (100 * int(g["wakeupfor"]) / int(g["wakeupevery"]))
                      for g in groups if g["first_meeting_mean_mean"])
    # A label that would cover one saying the same is left out.
    check(set(point_labels) == set(expected) and len(point_labels) <= len(expected),
          "trade-off labels %r, not %r" % (point_labels, expected))
    marks = [e for g in trade_svg.getElementsByTagName("g") if g.getAttribute("class") == "points"
             for e in g.childNodes if e.nodeType == e.ELEMENT_NODE and e.tagName != "text"]
    check(len(marks) == len(expected), "a point per setting")
except xml.parsers.expat.ExpatError as e:
    check(False, "trade-off: not a picture (%s): %r" % (e, trade.stderr))
weighed = subprocess.run([SWEEP, "plot", "study", "--cdf", "first_meeting", "--weigh", "documents"],
                         capture_output=True, text=True)
check("each document weighing alike" in picture_words(weighed.stdout.encode()),
      "--weigh documents: %r" % weighed.stderr)
refused = subprocess.run([SWEEP, "plot", "study", "--x", "wakeupfor", "--y", "meetings",
                          "--weigh", "documents"], capture_output=True, text=True)
check(refused.returncode != 0 and "--weigh documents goes with --cdf" in refused.stderr,
      "--weigh without --cdf: %r" % refused.stderr)
# --by duty_cycle, as a parameter is: a line per nominal duty cycle.
for args in (["--cdf", "first_meeting"], ["--x", "n_nodes", "--y", "mean_energy"],
             ["--x", "first_meeting_mean", "--y", "mean_energy"]):
    by_duty = subprocess.run([SWEEP, "plot", "study", "--by", "duty_cycle"] + args,
                             capture_output=True, text=True)
    low, high = ("1%", "20%") if LARGE else ("10%", "30%")
    check(">duty cycle %s<" % low in by_duty.stdout and ">duty cycle %s<" % high in by_duty.stdout,
          "--by duty_cycle %r: %r" % (args, by_duty.stderr))
# The conditional reading by name: over the receivers that met, to 1.
among = subprocess.run([SWEEP, "plot", "study", "--cdf", "first_meeting_among_met", "--by",
                        "wakeupfor"], capture_output=True, text=True)
check("over the receivers that met the sender" in among.stdout and "Kaplan" not in among.stdout,
      "the conditional reading: %r" % among.stderr)
# Two values of --x an ulp apart: a picture, in bounded time, whose labels
# tell the values apart.
subprocess.run([SWEEP, "run", "--out", "ulp", "--grid", "grid.txt", "seed=1..3",
                "poff=1,1.0000000000000002"], check=True, capture_output=True)


def limit_memory():
    # A tick list that grows without end meets a limit of 2 GiB, not the
    # machine's memory (but for AddressSanitizer, which maps far more).
    if "ASAN_OPTIONS" not in os.environ:
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))


try:
    ulp = subprocess.run([SWEEP, "plot", "ulp", "--x", "poff", "--y", "meetings"],
                         capture_output=True, text=True, timeout=20, preexec_fn=limit_memory)
    texts = xml.dom.minidom.parseString(ulp.stdout).getElementsByTagName("text")
    labels = [t.firstChild.data for t in texts if t.getAttribute("text-anchor") == "middle" and
              t.firstChild and t.firstChild.nodeType == t.TEXT_NODE]
    ticks = [x for x in labels if x[0].isdigit()]
    check(ulp.returncode == 0 and 2 <= len(ticks) <= 14 and len(set(ticks)) == len(ticks) and
          1.0 in map(float, ticks) and 1.0000000000000002 in map(float, ticks),
          "ulp: %d %r" % (ulp.returncode, ticks))
except subprocess.TimeoutExpired:
    check(False, "ulp: plot did not end in 20 s")
except xml.parsers.expat.ExpatError as e:
    check(False, "ulp: not a picture (%s): status %d, %r" % (e, ulp.returncode, ulp.stderr))
refused = subprocess.run([SWEEP, "plot", "study", "--x", "n_nodes", "--y", "first_meeting_mean"],
                         capture_output=True, text=True)
check(refused.returncode == 2 and "wakeupfor varies too" in refused.stderr, "a mixed line is refused")

# The figures each task recorded as it ran (--min-overlap 0): summary and
# the groups from them against scenario-view's per-node rows, the same bytes
# as from the documents read again, and from a run that kept no documents.
plain = [GENERATOR if word == "./flaky.sh" else word for word in grid]


def provenance_blind(text):
    """The text without the folder's name and its grid's checksum, which
    tell two folders of the same grid apart (one keeps no documents)."""
    text = re.sub(rb"crc32:[0-9a-f]{8}", b"crc32:X", text)
    return re.sub(rb"\b(kept|unkept)\b", b"FOLDER", text)


subprocess.run([SWEEP, "run", "--out", "kept"] + plain, check=True, capture_output=True)
subprocess.run([SWEEP, "run", "--out", "unkept", "--no-documents"] + plain, check=True,
               capture_output=True)
check(not any(name.endswith((".zst", ".json")) for name in os.listdir("unkept")),
      "--no-documents kept a document")
for asked in (["--format", "csv"], ["--group-by", "--by-time", str(BY_TIME), "--format", "csv"]):
    said = {}
    for folder, extra in (("kept", []), ("kept", ["--from-documents"]), ("unkept", [])):
        said[folder + " ".join(extra)] = provenance_blind(subprocess.run(
            [SWEEP, "summary"] + asked + extra + [folder], capture_output=True, check=True).stdout)
    check(len(set(said.values())) == 1, "%s: records, documents and no documents differ" % asked)
said = {provenance_blind(subprocess.run([SWEEP, "receivers", "--format", "csv"] + extra + [folder],
                                        capture_output=True, check=True).stdout)
        for folder, extra in (("kept", []), ("kept", ["--from-documents"]), ("unkept", []))}
check(len(said) == 1, "receivers: records, documents and no documents differ")
unkept = subprocess.run([SWEEP, "summary", "--format", "csv", "unkept"], capture_output=True,
                        text=True, check=True).stdout
for task in csv.DictReader(io.StringIO(unkept)):
    rows = subprocess.run([VIEW, "stats", "--format", "csv", "--span", task["simtime"],
                           "kept/" + task["file"]], capture_output=True, text=True,
                          check=True).stdout
    receivers = [r for r in csv.DictReader(io.StringIO(rows)) if r["sender"] == "false"]
    met = [r for r in receivers if r["first_meeting"] != ""]
    mean = statistics.fmean(float(r["first_meeting"]) for r in met) if met else None
    waits = [float(r["longest_wait"]) for r in met]
    check(number(task["receivers_met"]) == len(met), "unkept %s: receivers_met" % task["file"])
    check(close(number(task["first_meeting_mean"]), mean),
          "unkept %s: first_meeting_mean %s, not %s" % (task["file"], task["first_meeting_mean"], mean))
    check(close(number(task["longest_wait_max"]), max(waits) if waits else None),
          "unkept %s: longest_wait_max" % task["file"])

# PDF and PNG: whole pictures of the page's size, fonts embedded, the same
# bytes each time (where the build has librsvg; it refuses them otherwise).
for kind, magic in (("pdf", b"%PDF-"), ("png", b"\x89PNG\r\n\x1a\n")):
    made = [subprocess.run([SWEEP, "plot", "study", "--cdf", "first_meeting", "--by", "wakeupfor",
                            "--picture", kind, "--dpi", "144"], capture_output=True)
            for _ in range(2)]
    if b"built without librsvg" in made[0].stderr:
        check(made[0].returncode == 2 and made[0].stdout == b"", "%s refused: %r" % (kind, made[0]))
        continue
    check(made[0].stdout.startswith(magic) and made[0].stdout == made[1].stdout,
          "%s: %r" % (kind, made[0].stderr))
    path = os.path.join(work, "picture." + kind)
    open(path, "wb").write(made[0].stdout)
    if kind == "png":
        # IHDR: 504 points at 144 to the inch.
        check(int.from_bytes(made[0].stdout[16:20], "big") == 1008, "png: its width")
    elif shutil.which("pdfinfo") and shutil.which("pdffonts"):
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
        check("Pages:           1" in info and "504 x" in info, "pdfinfo: %r" % info)
        fonts = subprocess.run(["pdffonts", path], capture_output=True, text=True).stdout
        rows = fonts.splitlines()[2:]
        check(rows and all(" yes yes " in r for r in rows), "pdffonts: not embedded: %r" % fonts)
    else:
        print("pdfinfo and pdffonts (poppler-utils) missing: the PDF's fonts unchecked")
# Names and a reference curve from the command line, and their slips.
open(os.path.join(work, "model.csv"), "w").write("x,y,name\n0,0,model <a&b>\n100,0.9,model <a&b>\n")
named = subprocess.run([SWEEP, "plot", "study", "--cdf", "first_meeting", "--by", "wakeupfor",
                        "--legend", "wakeupfor=1:1 unit awake", "--title", "Té & <st>",
                        "--reference", os.path.join(work, "model.csv"), "--size", "column"],
                       capture_output=True)
words = picture_words(named.stdout)
check("1 unit awake" in words and "Té & <st>" in words and "model <a&b>" in words,
      "--legend, --title, --reference: %r" % words)
for args, message in ((["--legend", "wakeupfor=99:x"], "--legend: no line is 'wakeupfor=99'"),
                      (["--reference", "grid.txt"], "--reference: grid.txt:1: "),
                      (["--size", "9x9"], "--size takes column, page or WxH")):
    slip = subprocess.run([SWEEP, "plot", "study", "--cdf", "first_meeting", "--by", "wakeupfor"] + args,
                          capture_output=True, text=True)
    check(slip.returncode in (1, 2) and slip.stdout == "" and message in slip.stderr,
          "%r: %r" % (args, slip.stderr))

# Spans of two lengths in one group: a receiver not met by its own document's
# end is censored there, whatever the group's least span; from each
# receiver's row of `receivers`.
subprocess.run([SWEEP, "run", "--out", "mixed", "--grid", "grid.txt", "seed=1..6",
                "simtime=15,40", "wakeupfor=1..3", "n_nodes=3,5", "-j", "4"],
               check=True, capture_output=True)
mixed_rows = list(csv.DictReader(io.StringIO(subprocess.run(
    [SWEEP, "receivers", "--format", "csv", "mixed"],
    capture_output=True, text=True, check=True).stdout)))
mixed_groups = list(csv.DictReader(io.StringIO(subprocess.run(
    [SWEEP, "summary", "--group-by=wakeupfor", "--format", "csv", "mixed"],
    capture_output=True, text=True, check=True).stdout)))
check(len(mixed_groups) == 3, "groups of the mixed spans: %d" % len(mixed_groups))
for group in mixed_groups:
    rows = [r for r in mixed_rows if r["wakeupfor"] == group["wakeupfor"]]
    events = [float(r["first_meeting"]) for r in rows if r["censored"] == "false"]
    censored = [float(r["simtime"]) for r in rows if r["censored"] == "true"]
    steps = product_limit(events, censored)
    for name, expected in (
            ("first_meeting_km_median", next((t for t, s in steps if s <= 0.5 + 1e-12), None)),
            ("first_meeting_km_p95", next((t for t, s in steps if s <= 0.05 + 1e-12), None)),
            ("first_meeting_rmst", area_to(steps, 15)),
            ("receivers", len(rows)), ("discovered", len(events))):
        check(close(number(group[name]), expected),
              "mixed spans, wakeupfor %s %s: %s, not %s" % (group["wakeupfor"], name, group[name],
                                                           expected))

if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
print("summary and plot agree with the per-node rows")
