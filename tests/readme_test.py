"""The README's examples hold: every command block that begins with
`$ ./build/...` prints what the block shows after it.

Usage: readme_test.py README BUILD_DIR
"""
import re
import subprocess
import sys


def examples(readme):
    """Yields (command, expected output) of each example block."""
    for block in re.findall(r"```[a-z]*\n(.*?)```", readme, re.S):
        lines = block.rstrip("\n").split("\n")
        if not lines[0].startswith("$ ./build/"):
            continue
        yield lines[0][2:], "\n".join(lines[1:])


def main():
    readme_path, build = sys.argv[1], sys.argv[2]
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    passed = failed = 0
    for command, expected in examples(readme):
        run = command.replace("./build/", build + "/")
        result = subprocess.run(run, shell=True, capture_output=True, text=True)
        got = result.stdout.rstrip("\n")
        if result.returncode == 0 and got == expected:
            passed += 1
        else:
            failed += 1
            print(f"FAIL {command}\n--- README\n{expected}\n--- printed "
                  f"(status {result.returncode})\n{got}{result.stderr}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed >= 2 else 1


if __name__ == "__main__":
    sys.exit(main())
