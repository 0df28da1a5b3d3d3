"""The README holds: every fenced block of it runs and prints what it shows,
or says why it is not run; the pictures it shows are what its blocks make;
the files it links to exist.

Usage: readme_test.py [--update-pictures] [--folder DIR] README BUILD_DIR

Blocks run in order in one folder (a temporary one, or DIR), with BUILD_DIR
first on PATH, each by the word after its opening fence:

  console  lines that begin with "$ " are commands (a line that ends with
           "\\" goes on on the next); the other lines are what the commands
           print on standard output, all together
  sh       a script for bash -euo pipefail
  python   a script for python3; when the next block is an "output" block,
           what it prints is that block's text
  output   what the block before it prints

Every block must end with status 0. A line <!-- not run: REASON --> just
before a block exempts it; any other block fails.

Every SVG picture the README shows from docs/ must be made by the blocks, a
file of the same name in the folder, byte for byte but for the build's
commit: a picture's metadata gives the version as --version does, "1.1.0
(v1.1.0-3-g1a2b3c4)" built from git, and docs/ holds it as "1.1.0".
--update-pictures copies the ones made into docs/ instead
(scripts/study-pictures.sh).
"""
import os
import re
import subprocess
import sys
import tempfile

EXEMPT = re.compile(r"^<!-- not run: (.+) -->$")
FENCE = re.compile(r"^(\s*)```(\S*)\s*$")
TIMEOUT = 300


class Block:
    def __init__(self, line, kind, text, exempt):
        self.line = line      # the line of the opening fence, from 1
        self.kind = kind      # the word after the fence
        self.text = text      # the lines between the fences
        self.exempt = exempt  # the reason it is not run, or None


def blocks(readme):
    """Yields the fenced blocks of a Markdown text, indentation removed."""
    lines = readme.split("\n")
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, kind = opening.group(1), opening.group(2)
        before = next((l.strip() for l in reversed(lines[:i]) if l.strip()), "")
        exempt = EXEMPT.match(before)
        end = i + 1
        while end < len(lines) and lines[end].strip() != "```":
            end += 1
        if end == len(lines):
            raise ValueError(f"line {i + 1}: a fence that never closes")
        body = [l[len(indent):] if l.startswith(indent) else l.lstrip()
                for l in lines[i + 1:end]]
        yield Block(i + 1, kind, "\n".join(body),
                    exempt.group(1) if exempt else None)
        i = end + 1


def console_parts(text):
    """Returns the script of a console block's commands and the output it
    shows."""
    commands, shown = [], []
    continued = False
    for line in text.split("\n"):
        if continued:
            commands.append(line)
        elif line.startswith("$ "):
            commands.append(line[2:])
        else:
            shown.append(line)
            continue
        continued = line.endswith("\\")
    return "\n".join(commands), "\n".join(shown)


def run(argv, script, folder, path):
    env = dict(os.environ, PATH=path)
    return subprocess.run(argv, input=script, cwd=folder, env=env, text=True,
                          capture_output=True, timeout=TIMEOUT)


def version_line(build):
    """Returns what scenario-view --version of the build says after the
    name, and that without the commit; None where it is not there."""
    program = os.path.join(build, "scenario-view")
    if not os.path.exists(program):
        return None
    said = subprocess.run([program, "--version"], capture_output=True,
                          text=True).stdout.strip().split(" ", 1)
    if len(said) != 2:
        return None
    return said[1], said[1].split(" (")[0]


def check(readme, docs, build, folder, update=False):
    """Runs the README's blocks in folder; returns (what ran, failures)."""
    path = os.path.abspath(build) + os.pathsep + os.environ.get("PATH", "")
    report, failures = [], []
    found = list(blocks(readme))
    for index, block in enumerate(found):
        where = f"line {block.line} ({block.kind or 'no kind'})"
        if block.exempt:
            report.append(f"not run: {where}: {block.exempt}")
            continue
        if block.kind == "output":
            if index == 0 or found[index - 1].kind != "python":
                failures.append(f"{where}: an output block after no python block")
            continue
        if block.kind == "console":
            script, shown = console_parts(block.text)
            if not script:
                failures.append(f"{where}: a console block without a command")
                continue
            argv = ["bash", "-euo", "pipefail"]
        elif block.kind == "sh":
            script, shown = block.text, None
            argv = ["bash", "-euo", "pipefail"]
        elif block.kind == "python":
            script = block.text
            following = found[index + 1] if index + 1 < len(found) else None
            shown = following.text if following and following.kind == "output" else None
            argv = [sys.executable, "-"]
        else:
            failures.append(f"{where}: neither run nor exempt "
                            "(a <!-- not run: REASON --> line before it)")
            continue
        result = run(argv, script, folder, path)
        printed = result.stdout.rstrip("\n")
        if result.returncode != 0:
            failures.append(f"{where}: status {result.returncode}\n{script}\n"
                            f"{result.stdout}{result.stderr}")
        elif shown is not None and printed != shown.rstrip("\n"):
            failures.append(f"{where}: printed other than the README shows\n"
                            f"--- README\n{shown}\n--- printed\n{printed}")
        else:
            report.append(f"ran: {where}")
    versions = version_line(build)
    for picture in re.findall(r"!\[[^\]]*\]\(docs/([^)\s]+\.svg)\)", readme):
        made = os.path.join(folder, picture)
        shown = os.path.join(docs, picture)
        if not os.path.exists(made):
            failures.append(f"docs/{picture}: no block makes {picture}")
            continue
        with open(made, "rb") as f:
            picture_bytes = f.read()
        if versions and versions[0] != versions[1]:
            picture_bytes = picture_bytes.replace(
                f"&quot;{versions[0]}&quot;".encode(),
                f"&quot;{versions[1]}&quot;".encode())
        if update:
            with open(shown, "wb") as f:
                f.write(picture_bytes)
            report.append(f"updated: docs/{picture}")
        elif not os.path.exists(shown) or picture_bytes != open(shown, "rb").read():
            failures.append(f"docs/{picture} is not what the README's blocks "
                            "make: run scripts/study-pictures.sh")
    # Links are checked once the pictures are made (docs/study-page.png is
    # made from the page after this run).
    root = os.path.dirname(docs)
    for target in [] if update else re.findall(r"\]\(([^)\s#]+)[^)]*\)", readme):
        if "://" not in target and not os.path.exists(os.path.join(root, target)):
            failures.append(f"a link to {target}, which does not exist")
    return report, failures


def self_check(build):
    """The checks themselves fail where they should, on small READMEs."""
    cases = [
        ("```console\n$ echo 1\n2\n```\n", "printed other"),
        ("```console\n$ printf '%s\\n' a \\\n  b\na\nb\n```\n", None),
        ("```text\nscenarios SEED ...\n```\n", "neither run nor exempt"),
        ("<!-- not run: a synopsis -->\n```text\nscenarios\n```\n", None),
        ("```sh\nfalse\necho never\n```\n", "status 1"),
        ("```python\nprint(6 * 7)\n```\n\n```output\n42\n```\n", None),
        ("```python\nprint(6 * 7)\n```\n\n```output\n41\n```\n", "printed other"),
        ("```sh\necho '<svg/>' > p.svg\n```\n![p](docs/p.svg)\n", "is not what"),
        ("![q](docs/q.svg)\n", "no block makes"),
        ("[guide](docs/none.md)\n", "does not exist"),
    ]
    wrong = []
    with tempfile.TemporaryDirectory() as root:
        docs = os.path.join(root, "docs")
        os.mkdir(docs)
        with open(os.path.join(docs, "p.svg"), "w") as f:
            f.write("<svg></svg>\n")
        for readme, expected in cases:
            folder = tempfile.mkdtemp(dir=root)
            _, failures = check(readme, docs, build, folder)
            text = "\n".join(failures)
            if (expected is None) != (not failures) or (expected and expected not in text):
                wrong.append(f"self-check of\n{readme}expected {expected!r}, got {text!r}")
    return wrong


def main():
    args = sys.argv[1:]
    update = "--update-pictures" in args
    args = [a for a in args if a != "--update-pictures"]
    folder = None
    if args[:1] == ["--folder"]:
        folder, args = args[1], args[2:]
    readme_path, build = args
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    docs = os.path.join(os.path.dirname(os.path.abspath(readme_path)), "docs")
    failures = self_check(build)
    if folder:
        os.makedirs(folder, exist_ok=True)
        report, found = check(readme, docs, build, folder, update)
    else:
        with tempfile.TemporaryDirectory() as temporary:
            report, found = check(readme, docs, build, temporary, update)
    failures += found
    print("\n".join(report))
    for failure in failures:
        print(f"FAIL {failure}")
    print(f"{sum(r.startswith('ran') for r in report)} blocks ran, "
          f"{sum(r.startswith('not run') for r in report)} not run, "
          f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
