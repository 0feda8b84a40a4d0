#!/usr/bin/env python3
"""Пакет курса для учебной платформы (SCORM 1.2 или SCORM 2004 4-е издание).

    python3 course/tools/scorm.py --menu-tool build/coursepages/coursemenu \
        --course course --out build/excel-course-scorm.zip [--version 1.2|2004]

Оглавление пакета (imsmanifest.xml) повторяет меню курса: его строки печатает coursemenu из той же
таблицы, из которой строится меню оболочки. Файлы пакета — все страницы, рисунки, стили и сценарии
из папок курса, какие есть в момент сборки, и всё, на что страницы ссылаются внутри курса.
Каждая глава — один SCO: её страница scorm.html держит сеанс с платформой (scorm.js), а страницы
главы показывает во вложенной рамке. Лабораторные работы в пакете предупреждают, что начальные
книги и проверка работы есть только в программе курса.
"""

import argparse
import html
import os
import posixpath
import re
import subprocess
import sys
import zipfile
from html.parser import HTMLParser
from xml.sax.saxutils import escape, quoteattr

TITLE = "Электронный курс «MS Excel»"
DESCRIPTION = (
    "Теория по главам с самотестами, демонстрации, лабораторные работы и словарь терминов "
    "электронного курса по работе с электронными таблицами Microsoft Excel. Каждая глава — "
    "отдельный учебный объект: платформа получает итог самотеста главы в процентах и отметку "
    "«сдано», если верных ответов не меньше проходного порога."
)
KEYWORDS = ["Excel", "электронные таблицы", "формулы", "диаграммы", "самотест"]
# Проходной порог самотеста главы, в процентах верных ответов.
THRESHOLD = 70

# Папки курса, которые идут в пакет целиком, и отдельные файлы из корня курса.
FOLDERS = ["teoria", "video", "lab", "player"]
TOP_FILES = ["course.css", "course.js", "scorm.js"]
# Что из этих папок в пакет не идёт: заметки для авторов и следы редакторов.
SKIPPED = re.compile(r"(^|/)(README\.md|\.[^/]*|[^/]*~|[^/]*\.(swp|orig|rej|bak|tmp))$")
# В пакет идёт только то, что показывает браузер. Остальное (описания проверки лабораторных работ,
# начальные книги) нужно только программе курса на компьютере.
WEB_CONTENT = re.compile(
    r"\.(html|css|js|svg|png|jpe?g|gif|webp|ico|woff2?|ttf|otf|mp3|mp4|webm|ogg|wav|vtt)$", re.I)

LAB_NOTE = (
    '<div class="note scorm-desktop">\n'
    '<p class="label">Обратите внимание</p>\n'
    "<p>Начальные книги лабораторных работ и проверка выполненной работы есть только в программе "
    "курса на компьютере. Здесь можно прочитать задание и выполнить его в Excel самостоятельно, "
    "а проверить — открыв эту работу в программе курса.</p>\n"
    "</div>\n"
)

WRAPPER = """<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>{title}</title>
<link rel="stylesheet" href="../../course.css">
<style>
html, body {{ height: 100%; margin: 0; padding: 0; max-width: none; }}
body.sco {{ display: flex; flex-direction: column; }}
.sco-bar {{ padding: 6px 12px; border-bottom: 1px solid #d5ddd8; font-size: 14px; }}
.sco-bar strong {{ margin-right: 12px; }}
.sco-bar a {{ margin-right: 10px; white-space: nowrap; }}
.sco-bar a[aria-current] {{ font-weight: bold; color: #1d2521; text-decoration: none; }}
iframe.sco-page {{ flex: 1; width: 100%; border: 0; }}
</style>
<script src="../../scorm.js" defer></script>
</head>
<body class="sco">
<nav class="sco-bar" data-scorm="{version}" data-threshold="{threshold}" data-pages="{pages}" data-sections="{sections}">
<strong>{title}</strong>
{links}
</nav>
<iframe class="sco-page" name="page" title="{title}"></iframe>
<noscript><p>Страницы главы: {noscript}</p></noscript>
</body>
</html>
"""


class Links(HTMLParser):
    """Адреса src и href на странице."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.targets = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("src", "href") and value:
                self.targets.append(value)


def local_target(page, target):
    """Путь файла курса, на который ведёт ссылка страницы, или None для ссылок вовне и якорей."""
    target = target.split("#", 1)[0].split("?", 1)[0]
    if not target or re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target) or target.startswith("/"):
        return None
    path = posixpath.normpath(posixpath.join(posixpath.dirname(page), html.unescape(target)))
    return None if path.startswith("..") else path


def read_menu(tool):
    """Строки меню (уровень, вид, имя, заголовок, цель) от coursemenu."""
    out = subprocess.run([tool], check=True, capture_output=True).stdout.decode("utf-8")
    rows = []
    for line in out.splitlines():
        level, kind, name, caption, target = line.split("\t")
        rows.append((int(level), kind, name, caption, target.lstrip("/")))
    if not rows:
        raise SystemExit("coursemenu не напечатал ни одной строки меню")
    return rows


def menu_tree(rows):
    """Дерево меню: узел — (заголовок, цель или None, дети). Запуски программ и выход — только
    в программе курса, в пакет они не идут; подменю без страниц тоже."""
    root = ("", None, [])
    stack = [root]
    for level, kind, _name, caption, target in rows:
        del stack[level + 1:]
        if kind == "submenu":
            node = (caption, None, [])
            stack[-1][2].append(node)
            stack.append(node)
        elif kind == "page":
            stack[-1][2].append((caption, target, []))

    def prune(node):
        caption, target, children = node
        kept = [prune(c) for c in children]
        kept = [c for c in kept if c is not None]
        if target is None and not kept:
            return None
        return (caption, target, kept)

    return prune(root)


def chapter_of(node):
    """Номер главы, если все страницы подменю лежат в одной папке teoria/N/, иначе None."""
    caption, target, children = node
    if target is not None or not children:
        return None
    folders = set()
    for _c, page, grandchildren in children:
        if page is None or grandchildren:
            return None
        match = re.match(r"^teoria/(\d+)/[^/]+$", page)
        if not match:
            return None
        folders.add(match.group(1))
    return folders.pop() if len(folders) == 1 else None


def plain_file(course, path):
    """Обычный файл курса, до которого не ведёт ни одна символическая ссылка."""
    full = os.path.join(course, path)
    return os.path.isfile(full) and os.path.realpath(full) == os.path.join(
        os.path.realpath(course), path)


def course_files(course):
    """Все файлы курса, которые идут в пакет, пути от корня курса."""
    files = set()
    for name in TOP_FILES:
        if os.path.isfile(os.path.join(course, name)):
            files.add(name)
    for folder in FOLDERS:
        base = os.path.join(course, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for filename in filenames:
                full = os.path.join(dirpath, filename)
                rel = os.path.relpath(full, course).replace(os.sep, "/")
                if SKIPPED.search(rel) or not WEB_CONTENT.search(rel):
                    continue
                if not plain_file(course, rel):
                    continue
                files.add(rel)
    # И всё, на что ссылаются страницы внутри курса, даже вне этих папок.
    for page in sorted(files):
        if not page.endswith(".html"):
            continue
        parser = Links()
        with open(os.path.join(course, page), encoding="utf-8", errors="replace") as f:
            parser.feed(f.read())
        for target in parser.targets:
            path = local_target(page, target)
            if path and path not in files and not SKIPPED.search(path) \
                    and WEB_CONTENT.search(path) and plain_file(course, path):
                files.add(path)
    return files


def page_links(course, page, files):
    """Файлы пакета, на которые ссылается страница (рисунки, сценарии, стили)."""
    parser = Links()
    with open(os.path.join(course, page), encoding="utf-8", errors="replace") as f:
        parser.feed(f.read())
    used = []
    for target in parser.targets:
        path = local_target(page, target)
        if path in files and not path.endswith(".html") and path not in used:
            used.append(path)
    return used


def sentence_case(caption):
    """«ИМПОРТ РИСУНКОВ В Excel» → «Импорт рисунков в Excel»: слова заглавными буквами — строчными,
    прочие (Excel, Query) как есть, первая буква заглавная."""
    words = [w.lower() if w.isupper() else w for w in caption.split(" ")]
    text = " ".join(words)
    return text[:1].upper() + text[1:]


def with_lab_note(text, path):
    """Лабораторная работа с заметкой о том, что есть только в программе курса."""
    match = re.search(r"</h1>\s*\n", text)
    if not match:
        raise SystemExit("%s: на странице лабораторной работы нет заголовка <h1>, некуда "
                         "поставить заметку о программе курса." % path)
    return text[: match.end()] + "\n" + LAB_NOTE + text[match.end():]


class Manifest:
    def __init__(self, version, threshold):
        self.version = version
        self.threshold = threshold
        self.resources = []  # (id, href, scormtype, files, dependencies)
        self.used_ids = set()

    def ident(self, prefix, text):
        slug = re.sub(r"[^A-Za-z0-9]+", "-", text).strip("-") or "group"
        base = prefix + "-" + slug
        ident, n = base, 1
        while ident in self.used_ids:
            n += 1
            ident = "%s-%d" % (base, n)
        self.used_ids.add(ident)
        return ident

    def add_resource(self, prefix, href, scormtype, files, dependencies=(), key=None):
        ident = self.ident(prefix, key or href)
        self.resources.append((ident, href, scormtype, list(files), list(dependencies)))
        return ident


def build(menu_rows, course, version, threshold):
    """Содержимое пакета: {путь в архиве: байты}, включая imsmanifest.xml."""
    files = course_files(course)
    tree = menu_tree(menu_rows)
    manifest = Manifest(version, threshold)
    content = {}
    for path in sorted(files):
        with open(os.path.join(course, path), "rb") as f:
            data = f.read()
        if path.startswith("lab/") and path.endswith(".html"):
            # Байты не в UTF-8 проходят как есть.
            data = with_lab_note(data.decode("utf-8", "surrogateescape"), path).encode(
                "utf-8", "surrogateescape")
        content[path] = data

    assigned = set()
    common = [p for p in sorted(files) if p in ("course.css", "course.js") or p.startswith("player/")]
    # Стили и сценарии всех страниц, сценарий SCO: ресурсы без страницы запуска.
    common_id = manifest.add_resource("RES", None, "asset", common, key="common")
    assigned.update(common)
    scorm_id = manifest.add_resource("RES", None, "asset", ["scorm.js"], key="scorm")
    assigned.add("scorm.js")

    def asset_for(page):
        used = [p for p in page_links(course, page, files) if p not in common and p != "scorm.js"]
        ident = manifest.add_resource("RES", page, "asset", [page] + used, [common_id])
        assigned.add(page)
        assigned.update(used)
        return ident

    def chapter_sco(number, node):
        caption, _target, children = node
        folder = "teoria/%s/" % number
        menu_pages = [posixpath.basename(c[1]) for c in children]
        sections = [p for p in menu_pages if not re.match(r"^t\d+\.html$", p)]
        # Страницы главы: сначала по меню, затем добавленные в папку сверх меню.
        extra = sorted(
            posixpath.basename(p) for p in files
            if posixpath.dirname(p) + "/" == folder and p.endswith(".html")
            and posixpath.basename(p) not in menu_pages and posixpath.basename(p) != "0.html")
        pages = [p for p in menu_pages if folder + p in files] + extra
        title = "Глава %s. %s" % (number, caption)
        links = "\n".join(
            '<a href="%s" target="page">%s</a>' % (p, html.escape(sentence_case(c[0])))
            for p, c in zip(menu_pages, children) if folder + p in files)
        wrapper = WRAPPER.format(
            title=html.escape(title), version=version, threshold=threshold,
            pages=" ".join(pages), sections=" ".join(s for s in sections if folder + s in files),
            links=links, noscript=links.replace("\n", ", "))
        href = folder + "scorm.html"
        content[href] = wrapper.encode("utf-8")
        chapter_files = [href] + [folder + p for p in pages]
        for p in sorted(files):
            if p.startswith(folder) and p not in chapter_files and not p.endswith(".html"):
                chapter_files.append(p)
        ident = manifest.add_resource("SCO", href, "sco", chapter_files, [common_id, scorm_id])
        assigned.update(chapter_files)
        return ident, title

    def item_xml(node, depth):
        caption, target, children = node
        pad = "  " * depth
        number = chapter_of(node)
        if number is not None:
            ref, title = chapter_sco(number, node)
            ident = manifest.ident("ITEM", "chapter-" + number)
            lines = ['%s<item identifier="%s" identifierref="%s">' % (pad, ident, ref),
                     "%s  <title>%s</title>" % (pad, escape(title))]
            if version == "1.2":
                # В 1.2 разделы главы видны в оглавлении платформы под ней, но открываются
                # внутри SCO главы: у пунктов разделов нет своего ресурса.
                for c in children:
                    lines.append('%s  <item identifier="%s"><title>%s</title></item>' % (
                        pad, manifest.ident("ITEM", c[1]), escape(c[0])))
                lines.append("%s  <adlcp:masteryscore>%d</adlcp:masteryscore>" % (pad, threshold))
            else:
                lines += sequencing_2004(pad + "  ", threshold)
            lines.append("%s</item>" % pad)
            return lines
        if target is not None:
            if target not in files:
                return []
            ref = asset_for(target)
            return ['%s<item identifier="%s" identifierref="%s"><title>%s</title></item>' % (
                pad, manifest.ident("ITEM", target), ref, escape(caption))]
        inner = []
        for child in children:
            inner += item_xml(child, depth + 1)
        if not inner:
            return []
        return (['%s<item identifier="%s">' % (pad, manifest.ident("ITEM", caption or "menu")),
                 "%s  <title>%s</title>" % (pad, escape(caption))] + inner + ["%s</item>" % pad])

    items = []
    for node in tree[2]:
        items += item_xml(node, 3)

    # Файлы, которых не назвала ни одна страница меню (новые страницы, их рисунки), — в
    # общий ресурс, чтобы в пакете не было ничего сверх оглавления.
    rest = [p for p in sorted(content) if p not in assigned]
    if rest:
        manifest.add_resource("RES", None, "asset", rest, [common_id], key="other")

    content["imsmanifest.xml"] = manifest_xml(manifest, items).encode("utf-8")
    return content


def sequencing_2004(pad, threshold):
    return [
        "%s<imsss:sequencing>" % pad,
        "%s  <imsss:objectives>" % pad,
        '%s    <imsss:primaryObjective objectiveID="PRIMARYOBJ" satisfiedByMeasure="true">' % pad,
        "%s      <imsss:minNormalizedMeasure>%.2f</imsss:minNormalizedMeasure>" % (
            pad, threshold / 100),
        "%s    </imsss:primaryObjective>" % pad,
        "%s  </imsss:objectives>" % pad,
        "%s</imsss:sequencing>" % pad,
    ]


def metadata_xml(version):
    keywords12 = "".join(
        '<imsmd:keyword><imsmd:langstring xml:lang="ru">%s</imsmd:langstring></imsmd:keyword>'
        % escape(k) for k in KEYWORDS)
    if version == "1.2":
        return """  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
    <imsmd:lom>
      <imsmd:general>
        <imsmd:title><imsmd:langstring xml:lang="ru">%s</imsmd:langstring></imsmd:title>
        <imsmd:language>ru</imsmd:language>
        <imsmd:description><imsmd:langstring xml:lang="ru">%s</imsmd:langstring></imsmd:description>
        %s
      </imsmd:general>
    </imsmd:lom>
  </metadata>
""" % (escape(TITLE), escape(DESCRIPTION), keywords12)
    keywords = "".join(
        '<keyword><string language="ru">%s</string></keyword>' % escape(k) for k in KEYWORDS)
    return """  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>2004 4th Edition</schemaversion>
    <lom xmlns="http://ltsc.ieee.org/xsd/LOM">
      <general>
        <title><string language="ru">%s</string></title>
        <language>ru</language>
        <description><string language="ru">%s</string></description>
        %s
      </general>
    </lom>
  </metadata>
""" % (escape(TITLE), escape(DESCRIPTION), keywords)


def manifest_xml(manifest, items):
    version = manifest.version
    if version == "1.2":
        head = ('<manifest identifier="excel-course" version="1.0"\n'
                '  xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"\n'
                '  xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"\n'
                '  xmlns:imsmd="http://www.imsglobal.org/xsd/imsmd_rootv1p2p1">\n')
        typeattr = "adlcp:scormtype"
    else:
        head = ('<manifest identifier="excel-course" version="1.0"\n'
                '  xmlns="http://www.imsglobal.org/xsd/imscp_v1p1"\n'
                '  xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_v1p3"\n'
                '  xmlns:adlseq="http://www.adlnet.org/xsd/adlseq_v1p3"\n'
                '  xmlns:adlnav="http://www.adlnet.org/xsd/adlnav_v1p3"\n'
                '  xmlns:imsss="http://www.imsglobal.org/xsd/imsss">\n')
        typeattr = "adlcp:scormType"
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n', head, metadata_xml(version)]
    out.append('  <organizations default="ORG-course">\n')
    out.append('    <organization identifier="ORG-course">\n')
    out.append("      <title>%s</title>\n" % escape(TITLE))
    out += [line + "\n" for line in items]
    out.append("    </organization>\n  </organizations>\n  <resources>\n")
    for ident, href, scormtype, files, deps in manifest.resources:
        attrs = 'identifier="%s" type="webcontent" %s="%s"' % (ident, typeattr, scormtype)
        if href:
            attrs += " href=%s" % quoteattr(href)
        out.append("    <resource %s>\n" % attrs)
        for path in files:
            out.append("      <file href=%s/>\n" % quoteattr(path))
        for dep in deps:
            out.append('      <dependency identifierref="%s"/>\n' % dep)
        out.append("    </resource>\n")
    out.append("  </resources>\n</manifest>\n")
    return "".join(out)


def write_zip(content, out):
    tmp = out + ".part"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as zf:
        # Манифест первым, остальное по алфавиту; время файлов одно, чтобы пакет из тех же
        # страниц выходил тем же до байта.
        for path in ["imsmanifest.xml"] + sorted(p for p in content if p != "imsmanifest.xml"):
            info = zipfile.ZipInfo(path, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            zf.writestr(info, content[path])
    os.replace(tmp, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--menu-tool", required=True, help="программа coursemenu")
    parser.add_argument("--course", required=True, help="папка страниц курса")
    parser.add_argument("--out", required=True, help="архив пакета")
    parser.add_argument("--version", choices=["1.2", "2004"], default="1.2")
    args = parser.parse_args()
    content = build(read_menu(args.menu_tool), args.course, args.version, THRESHOLD)
    write_zip(content, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
