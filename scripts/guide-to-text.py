#!/usr/bin/env python3
"""The user's guide as plain text, for the Windows packages' readme.txt:
    guide-to-text.py GUIDE.md VERSION > readme.txt
Reads the Markdown the guide is written in (headings, paragraphs, lists, tables, code blocks,
pictures, links, `code` and **bold**) and writes it as text a plain editor shows well: headings
underlined, paragraphs wrapped, tables as aligned columns where they fit and as one block per
row where they do not, pictures left out, links as their text. The title gets the version.
The output is UTF-8 with LF line ends; scripts/windows.sh adds the byte-order mark and CR LF."""

import re
import sys
import textwrap

WIDTH = 78
UNDERLINES = {1: "=", 2: "-", 3: "~"}


def inline(text):
    """Markup of a span of text as plain text."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)  # pictures
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # links: their text
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"`([^`]*)`", r"\1", text)
    return text.strip()


def wrap(text, first="", rest=""):
    return textwrap.wrap(inline(text), WIDTH, initial_indent=first, subsequent_indent=rest,
                         break_long_words=False, break_on_hyphens=False) or [first.rstrip()]


def table(rows):
    """A table's rows (the header first, the rule line left out) as text lines."""
    cells = [[inline(c) for c in row] for row in rows]
    widths = [max(len(row[i]) for row in cells) for i in range(len(cells[0]))]
    if sum(widths) + 2 * (len(widths) - 1) <= WIDTH:
        lines = []
        for n, row in enumerate(cells):
            lines.append("  ".join(c.ljust(w) for c, w in zip(row, widths)).rstrip())
            if n == 0:
                lines.append("  ".join("-" * w for w in widths))
        return lines
    # Too wide: each row a block, its first cell as the block's title.
    header, lines = cells[0], []
    for row in cells[1:]:
        lines += textwrap.wrap(row[0], WIDTH, break_long_words=False, break_on_hyphens=False)
        for title, cell in list(zip(header, row))[1:]:
            text = cell if len(header) == 2 else f"{title}: {cell}"
            lines += textwrap.wrap(text, WIDTH, initial_indent="    ", subsequent_indent="    ",
                                   break_long_words=False, break_on_hyphens=False)
    return lines


def table_row(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def convert(markdown, version):
    lines = markdown.splitlines()
    out, i = [], 0

    def block(new_lines):
        if out and out[-1] != "":
            out.append("")
        out.extend(new_lines)

    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            i += 1
            continue
        heading = re.match(r"(#{1,3}) (.*)", line)
        if heading:
            level, title = len(heading.group(1)), inline(heading.group(2))
            if level == 1:
                title = f"{title}, версия {version}"
            block([title, UNDERLINES[level] * len(title)])
            i += 1
            continue
        if stripped.startswith("```"):
            indent = len(line) - len(line.lstrip())
            i += 1
            code = []
            while not lines[i].strip().startswith("```"):
                # Within a list item the block keeps the item's indent.
                code.append(" " * (4 + indent) + lines[i][indent:] if lines[i].strip() else "")
                i += 1
            i += 1
            block(code)
            continue
        if stripped.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                if not re.fullmatch(r"\|[-| :]*\|", lines[i].strip()):
                    rows.append(table_row(lines[i]))
                i += 1
            block(table(rows))
            continue
        if re.fullmatch(r"!\[[^\]]*\]\([^)]*\)", stripped):
            i += 1
            continue
        item = re.match(r"(- |\d+\. )", line)
        if item:
            # A list: each item with its indented continuation lines; code blocks inside an
            # item are left to the loop (they end the item).
            items = []
            while i < len(lines):
                item = re.match(r"(- |\d+\. )(.*)", lines[i])
                if not item:
                    break
                marker, text = item.group(1), [item.group(2)]
                i += 1
                while (i < len(lines) and lines[i].startswith("  ") and lines[i].strip()
                       and not lines[i].strip().startswith("```")):
                    text.append(lines[i].strip())
                    i += 1
                items += wrap(" ".join(text), "  " + marker, "  " + " " * len(marker))
                if i < len(lines) and lines[i].strip().startswith("```"):
                    break
            block(items)
            continue
        paragraph = []
        while (i < len(lines) and lines[i].strip() and not lines[i].startswith(("#", "|", "```"))
               and not re.match(r"(- |\d+\. )", lines[i])):
            paragraph.append(lines[i].strip())
            i += 1
        block(wrap(" ".join(paragraph)))
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: guide-to-text.py GUIDE.md VERSION")
    with open(sys.argv[1], encoding="utf-8") as guide:
        sys.stdout.write(convert(guide.read(), sys.argv[2]))


if __name__ == "__main__":
    main()
