#!/usr/bin/env python3
"""Ставит среду выполнения SCORM (scorm-again из реестра npm) в папку сборки по package.json и
package-lock.json этой папки. Если нужная версия уже стоит, ничего не делает, так что повторный
запуск не требует сети; иначе npm берёт пакет из своего кэша, а в реестр идёт, только если там
его нет.

    python3 install.py <папка сборки>
"""

import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FILES = ["package.json", "package-lock.json"]


def same(a, b):
    try:
        with open(a, "rb") as x, open(b, "rb") as y:
            return x.read() == y.read()
    except OSError:
        return False


def installed(dest):
    with open(os.path.join(HERE, "package-lock.json"), encoding="utf-8") as f:
        lock = json.load(f)
    for path, entry in lock.get("packages", {}).items():
        if not path:
            continue
        try:
            with open(os.path.join(dest, path, "package.json"), encoding="utf-8") as f:
                if json.load(f).get("version") != entry.get("version"):
                    return False
        except (OSError, ValueError):
            return False
    return all(same(os.path.join(HERE, n), os.path.join(dest, n)) for n in FILES)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    dest = sys.argv[1]
    os.makedirs(dest, exist_ok=True)
    if installed(dest):
        print("scorm-again уже установлен в", dest)
        return 0
    for name in FILES:
        shutil.copyfile(os.path.join(HERE, name), os.path.join(dest, name))
    npm = shutil.which("npm")
    if not npm:
        print("Нет программы npm: поставьте Node.js и npm (scripts/setup).", file=sys.stderr)
        return 1
    done = subprocess.run([npm, "ci", "--prefer-offline", "--no-audit", "--no-fund",
                           "--ignore-scripts"], cwd=dest)
    if done.returncode != 0 or not installed(dest):
        print("npm не поставил scorm-again в", dest, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
