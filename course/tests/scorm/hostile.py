#!/usr/bin/env python3
"""The packer on a course folder that holds more than pages: named pipes, links out of the folder
and in circles, bytes that are not UTF-8, editors' leftovers, deep folders, a huge page, odd file
names, links that climb out. Each case is a copy of the real course with one thing added; the
packer must finish in time, keep only real files of the course, and say in Russian what it refuses.

    python3 hostile.py <coursemenu>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
COURSE = os.path.normpath(os.path.join(HERE, "..", ".."))
PACKER = os.path.join(COURSE, "tools", "scorm.py")
MENU_TOOL = None


def fifo(root):
    os.mkfifo(os.path.join(root, "teoria", "1", "pipe.html"))


def link_out(root):
    os.symlink("/etc/passwd", os.path.join(root, "teoria", "1", "img", "passwd.svg"))


def link_loop(root):
    os.symlink("..", os.path.join(root, "teoria", "1", "loop"))
    # A page that names a file through the circle.
    with open(os.path.join(root, "teoria", "1", "1.12.html"), "w", encoding="utf-8") as f:
        f.write('<img src="loop/1/img/1.8-window.svg"><a href="loop/slov.html">x</a>')


def bad_utf8(root):
    with open(os.path.join(root, "teoria", "1", "1.9.html"), "wb") as f:
        f.write(b"<!DOCTYPE html><title>\xff\xfe\xc3</title><a href=\"\xe9.html\">x</a>")


def bad_utf8_lab(root):
    path = os.path.join(root, "lab", "laba1.html")
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data.replace(b"</h1>", b"</h1>\n<p>\xff\xfe</p>", 1))


def leftovers(root):
    base = os.path.join(root, "teoria", "1")
    for name in ("1.1.html~", ".1.1.html.swp", "README.md", "1.1.html.orig"):
        with open(os.path.join(base, name), "w") as f:
            f.write("x")
    os.makedirs(os.path.join(root, "video", ".cache"))
    with open(os.path.join(root, "video", ".cache", "x.html"), "w") as f:
        f.write("x")


def deep(root):
    path = os.path.join(root, "teoria", "1", "img", *(["a"] * 60))
    os.makedirs(path)
    with open(os.path.join(path, "deep.svg"), "w") as f:
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")


def huge(root):
    with open(os.path.join(root, "teoria", "1", "1.10.html"), "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html><p>" + "Ячейка " * 200_000 + "</p>")


def odd_names(root):
    for name in ("рис 1.svg", 'a&b "q" <c>.svg'):
        with open(os.path.join(root, "teoria", "1", "img", name), "w") as f:
            f.write("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")


def climbing_links(root):
    with open(os.path.join(root, "teoria", "1", "1.11.html"), "w", encoding="utf-8") as f:
        f.write('<a href="../../../../etc/passwd">1</a><img src="/etc/passwd">'
                '<a href="file:///etc/passwd">2</a><a href="../../../CMakeLists.txt">3</a>'
                '<script src="%2e%2e/%2e%2e/%2e%2e/CMakeLists.txt"></script>')


def desktop_files(root):
    for name in ("laba1.check.ini", "laba1.xlsx", "laba1-start.xls"):
        with open(os.path.join(root, "lab", name), "wb") as f:
            f.write(b"[check]\nanswer=42\n")


def lab_without_heading(root):
    path = os.path.join(root, "lab", "laba2.html")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("<h1>", "<h2>").replace("</h1>", "</h2>"))


# name, what to do to the copy, files that must be in the package, files that must not,
# a word the refusal must hold (None: the packer must succeed)
CASES = [
    ("named pipe", fifo, [], ["teoria/1/pipe.html"], None),
    ("link out of the course", link_out, [], ["teoria/1/img/passwd.svg"], None),
    ("link in a circle", link_loop, ["teoria/1/1.12.html"],
     ["teoria/1/loop/1/0.html", "teoria/1/loop/1/img/1.8-window.svg", "teoria/1/loop/slov.html"],
     None),
    ("not UTF-8", bad_utf8, ["teoria/1/1.9.html"], [], None),
    ("lab page not UTF-8", bad_utf8_lab, ["lab/laba1.html"], [], None),
    ("editors' leftovers", leftovers, [],
     ["teoria/1/1.1.html~", "teoria/1/.1.1.html.swp", "teoria/1/README.md",
      "teoria/1/1.1.html.orig", "video/.cache/x.html"], None),
    ("60 folders deep", deep, ["teoria/1/img/" + "a/" * 60 + "deep.svg"], [], None),
    ("3 MB page", huge, ["teoria/1/1.10.html"], [], None),
    ("odd file names", odd_names, ["teoria/1/img/рис 1.svg", 'teoria/1/img/a&b "q" <c>.svg'], [],
     None),
    ("links out of the course", climbing_links, ["teoria/1/1.11.html"],
     ["CMakeLists.txt", "etc/passwd"], None),
    ("the labs' desktop files", desktop_files, [],
     ["lab/laba1.check.ini", "lab/laba1.xlsx", "lab/laba1-start.xls"], None),
    ("lab page without a heading", lab_without_heading, [], [], "lab/laba2.html"),
]


class Hostile(unittest.TestCase):
    def test_cases(self):
        for name, prepare, present, absent, refusal in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                root = os.path.join(work, "course")
                shutil.copytree(COURSE, root, symlinks=True,
                                ignore=shutil.ignore_patterns("tests", "tools", "*.cmake", "video"))
                prepare(root)
                out = os.path.join(work, "p.zip")
                done = subprocess.run(
                    [sys.executable, PACKER, "--menu-tool", MENU_TOOL, "--course", root,
                     "--out", out], capture_output=True, timeout=120)
                message = done.stderr.decode("utf-8", "replace")
                if refusal is not None:
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(refusal, message)
                    self.assertNotIn("Traceback", message)
                    self.assertRegex(message, "[а-я]")
                    self.assertFalse(os.path.exists(out), "a refused package is left behind")
                    continue
                self.assertEqual(done.returncode, 0, message)
                with zipfile.ZipFile(out) as zf:
                    names = set(zf.namelist())
                    manifest = ET.fromstring(zf.read("imsmanifest.xml"))
                    listed = {f.get("href") for f in manifest.iter() if f.tag.endswith("}file")}
                    for path in present:
                        self.assertIn(path, names)
                        original = os.path.join(root, path)
                        if not path.startswith("lab/"):
                            with open(original, "rb") as f:
                                self.assertEqual(zf.read(path), f.read(), path)
                        else:
                            self.assertIn(b"\xff\xfe", zf.read(path))
                            self.assertIn(b"scorm-desktop", zf.read(path))
                self.assertEqual(names - {"imsmanifest.xml"}, listed)
                for path in absent:
                    self.assertNotIn(path, names)
                self.assertFalse(any(n.startswith("/") or ".." in n.split("/") for n in names))


if __name__ == "__main__":
    MENU_TOOL = sys.argv.pop(1)
    unittest.main(verbosity=1)
