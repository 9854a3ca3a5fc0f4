#!/usr/bin/env python3
"""Turns the user's guide (docs/guide.md) into the download's two forms.

    guide.py text SOURCE.md       plain text for Notepad, on stdout
    guide.py html SOURCE.md DIR   HTML whose pictures are DIR/<name>, on stdout
    guide.py pictures SOURCE.md   the pictures the guide shows, one a line

It reads the small part of markdown the guide is written in: headings (#, ##,
###), paragraphs, lists ("- " and "1. ", nested by indenting), tables with a
header row, fenced code, pictures on lines of their own, and inline code,
**bold**, *italic* and [links](address). A line "<!-- contents -->" becomes
the list of the ## and ### headings. The text keeps the source's lines (the
wrap is the author's), drops the markup, aligns tables and names each picture
instead of showing it. Output lines end in LF; the release turns them into
CR LF.
"""
import html
import re
import sys
import textwrap

MARKER = re.compile(r"( *)([-*]|\d+\.) ")
PICTURE = re.compile(r"!\[([^\]]*)\]\(([^)\s]+)\)$")
HEADING = re.compile(r"(#{1,3}) (.+)$")
CONTENTS = "<!-- contents -->"


def starts_block(line):
    return (line.startswith("```") or HEADING.match(line) or line.startswith("|") or PICTURE.match(line)
            or MARKER.match(line) or line.strip() == CONTENTS)


def parse(lines):
    """The blocks of the lines, as (kind, ...) tuples."""
    blocks, i = [], 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("```"):
            end = i + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            blocks.append(("code", lines[i + 1:end]))
            i = end + 1
        elif HEADING.match(line):
            marks, text = HEADING.match(line).groups()
            blocks.append(("heading", len(marks), text.strip()))
            i += 1
        elif line.strip() == CONTENTS:
            blocks.append(("contents",))
            i += 1
        elif PICTURE.match(line):
            blocks.append(("picture",) + PICTURE.match(line).groups())
            i += 1
        elif line.startswith("|"):
            end = i
            while end < len(lines) and lines[end].startswith("|"):
                end += 1
            rows = [[cell.strip() for cell in row.strip().strip("|").split("|")] for row in lines[i:end]]
            # The second row is the line under the header.
            blocks.append(("table", rows[0], rows[2:]))
            i = end
        elif MARKER.match(line):
            end = i
            while end < len(lines) and lines[end].strip():
                end += 1
            blocks.append(("list", lines[i:end]))
            i = end
        else:
            end = i + 1
            while end < len(lines) and lines[end].strip() and not starts_block(lines[end]):
                end += 1
            blocks.append(("paragraph", lines[i:end]))
            i = end
    return blocks


def list_items(lines):
    """(ordered, first number, items) of a list; an item is (text lines, the
    lines under it, moved left to where its text starts)."""
    indent = len(MARKER.match(lines[0]).group(1))
    items = []
    for line in lines:
        found = MARKER.match(line)
        if found and len(found.group(1)) == indent:
            column = found.end()
            items.append(([line[column:]], [], column))
        else:
            text, under, column = items[-1]
            body = line[min(column, len(line) - len(line.lstrip())):]
            (under if under or MARKER.match(body) else text).append(body)
    marker = MARKER.match(lines[0]).group(2)
    ordered = marker[0].isdigit()
    return ordered, int(marker[:-1]) if ordered else 1, [(text, under) for text, under, _ in items]


CODE = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\[([^\]]+)\]\(([^)\s]+)\)")
BOLD = re.compile(r"\*\*(.+?)\*\*", re.S)
ITALIC = re.compile(r"(?<![\w*])\*(?=\S)(.+?)(?<=\S)\*(?![\w*])", re.S)


def inline(text, as_html):
    """The text with its inline markup turned into HTML, or dropped."""
    spans = []

    def keep(found):
        spans.append(found.group(1))
        return "\0%d\0" % (len(spans) - 1)

    text = CODE.sub(keep, text)
    if as_html:
        text = html.escape(text, quote=False)
        text = LINK.sub(lambda m: '<a href="%s">%s</a>' % (html.escape(m.group(2)), m.group(1)), text)
        text = BOLD.sub(r"<strong>\1</strong>", text)
        text = ITALIC.sub(r"<em>\1</em>", text)
        return re.sub("\0(\\d+)\0", lambda m: "<code>%s</code>" % html.escape(spans[int(m.group(1))], quote=False),
                      text)
    text = LINK.sub(lambda m: "%s (%s)" % m.groups(), text)
    text = BOLD.sub(r"\1", text)
    text = ITALIC.sub(r"\1", text)
    return re.sub("\0(\\d+)\0", lambda m: spans[int(m.group(1))], text)


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", inline(text, False).lower()).strip("-")


def headings(blocks):
    return [(block[1], block[2]) for block in blocks if block[0] == "heading" and block[1] > 1]


def to_text(blocks):
    out = []
    for block in blocks:
        kind = block[0]
        if kind == "heading":
            text = inline(block[2], False)
            out += [text, "=-~"[block[1] - 1] * len(text)]
        elif kind in ("paragraph", "list"):
            out += inline("\n".join(block[1]), False).split("\n")
        elif kind == "code":
            out += ["    " + line if line else "" for line in block[1]]
        elif kind == "picture":
            out += textwrap.wrap("(Picture in Guide.html: %s.)" % block[1], 100)
        elif kind == "contents":
            out.append("Contents")
            out += ["  " * (level - 2) + "- " + inline(text, False) for level, text in headings(blocks)]
        elif kind == "table":
            rows = [[inline(cell, False) for cell in row] for row in [block[1]] + block[2]]
            widths = [max(len(row[column]) for row in rows) for column in range(len(block[1]))]
            lines = ["  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip() for row in rows]
            lines.insert(1, "  ".join("-" * width for width in widths))
            out += [("    " + line).rstrip() for line in lines]
        out.append("")
    return "\n".join(out).rstrip("\n") + "\n"


def html_list(lines):
    ordered, first, items = list_items(lines)
    tag = "ol" if ordered else "ul"
    out = ["<%s%s>" % (tag, ' start="%d"' % first if first != 1 else "")]
    for text, under in items:
        out.append("<li>" + inline("\n".join(text), True))
        if under:
            out += html_blocks(parse(under))
        out.append("</li>")
    return out + ["</%s>" % tag]


def html_blocks(blocks, pictures="", all_blocks=None):
    out = []
    for block in blocks:
        kind = block[0]
        if kind == "heading":
            out.append('<h%d id="%s">%s</h%d>' % (block[1], slug(block[2]), inline(block[2], True), block[1]))
        elif kind == "paragraph":
            out.append("<p>" + inline("\n".join(block[1]), True) + "</p>")
        elif kind == "list":
            out += html_list(block[1])
        elif kind == "code":
            out.append("<pre><code>" + html.escape("\n".join(block[1]), quote=False) + "</code></pre>")
        elif kind == "picture":
            alt, name = html.escape(block[1]), html.escape(pictures + block[2].rsplit("/", 1)[-1])
            out.append('<figure><img src="%s" alt="%s"><figcaption>%s</figcaption></figure>' % (name, alt, alt))
        elif kind == "contents":
            out.append('<nav><h2>Contents</h2><ul>')
            for level, text in headings(all_blocks):
                out.append('<li class="level%d"><a href="#%s">%s</a></li>' % (level, slug(text), inline(text, True)))
            out.append("</ul></nav>")
        elif kind == "table":
            out.append("<table>")
            out.append("<tr>" + "".join("<th>%s</th>" % inline(cell, True) for cell in block[1]) + "</tr>")
            for row in block[2]:
                out.append("<tr>" + "".join("<td>%s</td>" % inline(cell, True) for cell in row) + "</tr>")
            out.append("</table>")
    return out


STYLE = """body { font-family: "Segoe UI", Tahoma, sans-serif; max-width: 52em; margin: 1em auto; padding: 0 1em;
       line-height: 1.45; color: #111; background: #fff; }
code, pre { font-family: Consolas, "Courier New", monospace; }
code { background: #f0f0f0; padding: 0 0.2em; }
pre { background: #f0f0f0; padding: 0.5em 1em; overflow-x: auto; }
pre code { padding: 0; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }
figure { margin: 1em 0; }
img { max-width: 100%; border: 1px solid #ddd; }
figcaption { font-size: 90%; color: #444; }
nav li.level3 { margin-left: 1.5em; }
nav ul { list-style: none; padding-left: 0; }"""


def to_html(blocks, pictures):
    title = next(inline(block[2], False) for block in blocks if block[0] == "heading")
    head = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
            "<title>%s</title>" % html.escape(title), "<style>", STYLE, "</style>", "</head>", "<body>"]
    return "\n".join(head + html_blocks(blocks, pictures, blocks) + ["</body>", "</html>"]) + "\n"


def main(argv):
    if len(argv) < 3 or argv[1] not in ("text", "html", "pictures") or (argv[1] == "html") != (len(argv) == 4):
        sys.exit(__doc__)
    with open(argv[2], encoding="utf-8") as source:
        blocks = parse(source.read().splitlines())
    if argv[1] == "text":
        sys.stdout.write(to_text(blocks))
    elif argv[1] == "html":
        sys.stdout.write(to_html(blocks, argv[3].rstrip("/") + "/"))
    else:
        sys.stdout.write("".join(block[2] + "\n" for block in blocks if block[0] == "picture"))


if __name__ == "__main__":
    main(sys.argv)
