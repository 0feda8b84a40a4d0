#!/usr/bin/env python3
"""Пакет курса в настоящем браузере под средой выполнения SCORM, которую писали не мы.

    python3 runtime.py <пакет.zip> <папка с node_modules scorm-again> [chromium]

Пакет распаковывается во временную папку и вместе со страницей проверки (runtime.html,
runtime.js) и scorm-again раздаётся по HTTP с 127.0.0.1: у всех один источник, как у пакета в
платформе. Chromium без окна открывает страницу проверки; она читает манифест, запускает каждый
SCO в рамке и присылает итог запросом POST /verdict. Выход 0, если все проверки прошли.
"""

import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 240


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    package, runtime = sys.argv[1], sys.argv[2]
    chromium = sys.argv[3] if len(sys.argv) > 3 else shutil.which("chromium")
    if not chromium or not os.path.exists(chromium):
        print("Нет браузера chromium: без него пакет не проверить.", file=sys.stderr)
        return 1
    dist = os.path.join(runtime, "node_modules", "scorm-again", "dist")
    if not os.path.isfile(os.path.join(dist, "scorm12.js")):
        print("Нет scorm-again в", runtime, "(его ставит install.py).", file=sys.stderr)
        return 1
    # Если проверку останавливают снаружи, браузер и временная папка уходят вместе с ней.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    work = tempfile.mkdtemp(prefix="scorm-runtime-")
    try:
        return run(package, dist, chromium, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(package, dist, chromium, work):
    root = os.path.join(work, "site")
    os.makedirs(root)
    with zipfile.ZipFile(package) as zf:
        zf.extractall(os.path.join(root, "pkg"))
    shutil.copytree(dist, os.path.join(root, "lib"))
    shutil.copytree(HERE, os.path.join(root, "harness"),
                    ignore=shutil.ignore_patterns("node_modules", "*.py", "*.json"))
    verdict = {}
    got = threading.Event()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(min(length, 10_000_000))
            if self.path == "/verdict":
                try:
                    verdict.update(json.loads(body.decode("utf-8")))
                except ValueError:
                    verdict.update({"ok": False, "failures": ["итог не в JSON"]})
                got.set()
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/harness/runtime.html" % server.server_address[1]
    args = [chromium, "--headless", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
            "--user-data-dir=" + os.path.join(work, "profile"), "--window-size=1280,900"]
    if os.geteuid() == 0:
        # Только в проверке: под root Chromium без этого не запускается.
        args.append("--no-sandbox")
    browser = subprocess.Popen(args + [url], stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(work, "chromium.log"), "wb"))
    try:
        finished = got.wait(TIMEOUT)
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
            browser.wait()
        server.shutdown()
    if not finished:
        print("Страница проверки не прислала итог за %d с" % TIMEOUT, file=sys.stderr)
        with open(os.path.join(work, "chromium.log"), encoding="utf-8", errors="replace") as f:
            sys.stderr.write(f.read()[-4000:])
        return 1
    for line in verdict.get("log", []):
        print(line)
    for line in verdict.get("failures", []):
        print("НЕ ТАК:", line, file=sys.stderr)
    checks = verdict.get("checks", 0)
    print("Проверок: %d, не прошло: %d" % (checks, len(verdict.get("failures", []))))
    return 0 if verdict.get("ok") and checks > 0 and not verdict.get("failures") else 1


if __name__ == "__main__":
    sys.exit(main())
