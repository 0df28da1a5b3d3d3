"""The manual pages' font macros do not run words together.

.BR, .RB, .IR, .RI, .BI and .IB join their arguments without a blank, to
set a word's parts in two fonts (".BR scenarios (1)"). Two words in a row
among them are text that was meant to follow the macro on a line of its
own, and render as one word ("numbers,wake-upends"). A word here is letters
and hyphens, with a comma, semicolon or full stop after it; quoted
arguments are left alone.

Usage: man_page_words_test.py PAGE...
"""
import re
import sys

MACRO = re.compile(r"\.(BR|RB|IR|RI|BI|IB) (.*)")
FIRST = re.compile(r"[A-Za-z][A-Za-z-]*[,;.]?")
NEXT = re.compile(r"[A-Za-z][A-Za-z-]+[,;.]?")


def run_together(line):
    """The pairs of arguments of a font macro line that are two words."""
    match = MACRO.fullmatch(line.rstrip("\n"))
    if not match:
        return []
    args = re.findall(r'"[^"]*"|\S+', match.group(2))
    return [(a, b) for a, b in zip(args, args[1:])
            if FIRST.fullmatch(a) and NEXT.fullmatch(b)]


def main():
    # The rule against lines made by hand, each tagged with its row.
    rows = (
        (".BR \\euDC00 ; numbers, wake-up ends\n",
         [("numbers,", "wake-up"), ("wake-up", "ends")]),
        (".BR scenarios (1),\n", []),
        (".IR file s\n", []),
        (".BI . file .part\\- pid\n", []),
        (".RB ( ok \", \" failed \" or \" missing ),\n", []),
        (".B two words\n", []),
    )
    failures = [f"row {i}: {got}, expected {want}"
                for i, (line, want) in enumerate(rows)
                if (got := run_together(line)) != want]
    for page in sys.argv[1:]:
        with open(page, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for a, b in run_together(line):
                    failures.append(f"{page}:{number}: {a!r} and {b!r} run together")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
