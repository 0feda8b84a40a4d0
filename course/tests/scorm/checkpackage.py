#!/usr/bin/env python3
"""The course package against its manifest, the course menu and the pages' source.

    python3 checkpackage.py <package.zip> <coursemenu> <course folder>

The manifest is well-formed XML of the version it names, with Russian metadata; every identifier
is unique and every reference resolves; every file a resource names is in the zip and nothing in
the zip is outside the manifest; the organisation is the course menu; every page of the course
folder is in the package as it is (lab pages with the desktop note added), and every link of a
packaged page that the course folder can serve is served by the package too.
"""

import os
import posixpath
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

CP = {"1.2": "http://www.imsproject.org/xsd/imscp_rootv1p1p2",
      "2004": "http://www.imsglobal.org/xsd/imscp_v1p1"}
ADLCP = {"1.2": "http://www.adlnet.org/xsd/adlcp_rootv1p2",
         "2004": "http://www.adlnet.org/xsd/adlcp_v1p3"}
IMSSS = "http://www.imsglobal.org/xsd/imsss"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
PAGE_FOLDERS = ("teoria", "video", "lab")
THRESHOLD = 70

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


class Links(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.targets = []

    def handle_starttag(self, tag, attrs):
        self.targets += [v for n, v in attrs if n in ("src", "href") and v]


def local(page, target):
    target = target.split("#", 1)[0].split("?", 1)[0]
    if not target or re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target):
        return None
    return posixpath.normpath(posixpath.join(posixpath.dirname(page), target))


def menu_outline(tool, version):
    """What the organisation must be, from the menu: (depth, title) in menu order. Launches and the
    exit stay in the desktop course; a chapter is 'Глава N. <caption>' with its pages under it in
    1.2 and none in 2004, whose chapter items are leaves."""
    rows = []
    for line in subprocess.run([tool], check=True, capture_output=True).stdout.decode().splitlines():
        level, kind, _name, caption, target = line.split("\t")
        rows.append((int(level), kind, caption, target.lstrip("/")))
    outline = []
    i = 0
    while i < len(rows):
        level, kind, caption, target = rows[i]
        children = []
        j = i + 1
        while j < len(rows) and rows[j][0] > level:
            children.append(rows[j])
            j += 1
        folders = {re.match(r"teoria/(\d+)/", c[3]).group(1) if re.match(r"teoria/(\d+)/", c[3])
                   else None for c in children}
        if kind == "submenu" and children and all(c[1] == "page" for c in children) \
                and len(folders) == 1 and None not in folders:
            outline.append((level, "Глава %s. %s" % (folders.pop(), caption)))
            if version == "1.2":
                outline += [(level + 1, c[2]) for c in children]
            i = j
            continue
        if kind == "submenu" and any(c[1] == "page" for c in children):
            outline.append((level, caption))
        elif kind == "page":
            outline.append((level, caption))
        i += 1
    return outline


def organisation_outline(org, ns):
    outline = []

    def walk(item, depth):
        outline.append((depth, item.find("{%s}title" % ns).text))
        for child in item.findall("{%s}item" % ns):
            walk(child, depth + 1)

    for item in org.findall("{%s}item" % ns):
        walk(item, 0)
    return outline


def main():
    package, tool, course = sys.argv[1:4]
    with zipfile.ZipFile(package) as zf:
        names = zf.namelist()
        content = {n: zf.read(n) for n in names}
    check(len(names) == len(set(names)), "в архиве есть повторы имён")
    for name in names:
        check(not name.startswith("/") and ".." not in name.split("/") and not name.endswith("/"),
              "в архиве путь вне пакета или папка: " + name)
    check(names[0] == "imsmanifest.xml", "imsmanifest.xml не первый в архиве")

    root = ET.fromstring(content["imsmanifest.xml"])  # raises on a malformed manifest
    version = next((v for v, ns in CP.items() if root.tag == "{%s}manifest" % ns), None)
    if version is None:
        print("манифест не SCORM 1.2 и не 2004:", root.tag, file=sys.stderr)
        return 1
    ns, adlcp = CP[version], ADLCP[version]
    schema = root.find("{%s}metadata/{%s}schemaversion" % (ns, ns))
    check(schema is not None and schema.text == ("1.2" if version == "1.2" else "2004 4th Edition"),
          "версия схемы в метаданных")

    # Russian metadata: a title and a description in Russian, the language ru.
    texts = [e for e in root.iter() if e.tag.endswith("}langstring") or e.tag.endswith("}string")]
    langs = {e.get(XML_LANG) or e.get("language") for e in texts}
    check(texts and langs == {"ru"}, "метаданные на русском: " + repr(langs))
    check(any(re.search("[А-Яа-я]", e.text or "") for e in texts), "в метаданных нет русского текста")
    check(any(e.tag.endswith("}language") and e.text == "ru" for e in root.iter()),
          "язык пакета ru")

    identifiers = [e.get("identifier") for e in root.iter() if e.get("identifier")]
    check(len(identifiers) == len(set(identifiers)), "повторы идентификаторов")
    resources = {r.get("identifier"): r for r in root.iter("{%s}resource" % ns)}
    listed = set()
    for ident, resource in resources.items():
        files = [f.get("href") for f in resource.findall("{%s}file" % ns)]
        listed.update(files)
        for path in files:
            check(path in content, "%s: файла нет в архиве: %s" % (ident, path))
        href = resource.get("href")
        if href is not None:
            check(href in files, "%s: страница запуска не среди файлов ресурса" % ident)
        for dep in resource.findall("{%s}dependency" % ns):
            check(dep.get("identifierref") in resources, "%s: зависимость без ресурса" % ident)
        kind = resource.get("{%s}%s" % (adlcp, "scormtype" if version == "1.2" else "scormType"))
        check(kind in ("sco", "asset"), "%s: вид ресурса %r" % (ident, kind))
    for name in names:
        check(name == "imsmanifest.xml" or name in listed, "файл не назван в манифесте: " + name)

    orgs = root.find("{%s}organizations" % ns)
    org = next((o for o in orgs if o.get("identifier") == orgs.get("default")), None)
    check(org is not None, "нет организации по умолчанию")
    if org is None:
        return report()
    scos = 0
    for item in org.iter("{%s}item" % ns):
        ref = item.get("identifierref")
        children = item.findall("{%s}item" % ns)
        if version == "2004":
            check(not (ref and children), "пункт с ресурсом и подпунктами в 2004: " + item.get("identifier"))
        if ref is None:
            continue
        check(ref in resources, "пункт без ресурса: " + item.get("identifier"))
        resource = resources.get(ref)
        kind = resource.get("{%s}%s" % (adlcp, "scormtype" if version == "1.2" else "scormType"))
        title = item.find("{%s}title" % ns).text
        check((kind == "sco") == title.startswith("Глава "), "SCO — это главы и только они: " + title)
        if kind != "sco":
            continue
        scos += 1
        if version == "1.2":
            mastery = item.find("{%s}masteryscore" % adlcp)
            check(mastery is not None and mastery.text == str(THRESHOLD), title + ": порог сдачи")
        else:
            measure = item.find(".//{%s}minNormalizedMeasure" % IMSSS)
            check(measure is not None and float(measure.text) == THRESHOLD / 100, title + ": порог")
    check(scos == 11, "SCO: %d, глав 11" % scos)

    expected = menu_outline(tool, version)
    got = organisation_outline(org, ns)
    # The menu's top level is level 0; the organisation's items start at depth 0 as well.
    check(got == expected, "оглавление не повторяет меню:\n  ждали %s\n  вышло %s" % (
        [e for e in expected if e not in got][:5], [g for g in got if g not in expected][:5]))

    # Every page in the course folder now is in the package, as it is.
    for folder in PAGE_FOLDERS:
        for dirpath, _dirs, files in os.walk(os.path.join(course, folder)):
            for filename in files:
                if filename.endswith((".html", ".svg")):
                    rel = os.path.relpath(os.path.join(dirpath, filename), course).replace(os.sep, "/")
                    check(rel in content, "страницы нет в пакете: " + rel)
                    if rel not in content:
                        continue
                    with open(os.path.join(dirpath, filename), "rb") as f:
                        source = f.read()
                    packed = content[rel]
                    if rel.startswith("lab/") and rel.endswith(".html"):
                        note = re.search(rb'\n<div class="note scorm-desktop">.*?</div>\n', packed, re.S)
                        check(note is not None, rel + ": нет заметки о программе курса")
                        if note:
                            packed = packed[: note.start()] + packed[note.end():]
                    check(packed == source, rel + ": в пакете не такая, как в курсе")

    # Links: what the course folder serves, the package serves too.
    for name in names:
        if not name.endswith(".html"):
            continue
        parser = Links()
        parser.feed(content[name].decode("utf-8", "replace"))
        for target in parser.targets:
            path = local(name, target)
            if path is None or path.startswith(".."):
                continue
            # Workbooks and the labs' check files stay with the desktop course, as the lab
            # pages in the package say; what a browser shows must come along.
            shown = re.search(r"\.(html|css|js|svg|png|jpe?g|gif|webp)$", path)
            if shown and (os.path.isfile(os.path.join(course, path)) or name.endswith("scorm.html")):
                check(path in content, "%s: ссылка на файл не из пакета: %s" % (name, target))
    return report()


def report():
    for line in failures:
        print("НЕ ТАК:", line, file=sys.stderr)
    print("ошибок:", len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
