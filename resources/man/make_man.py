#!/usr/bin/python3
"""Makes a man page from a program's --help, so the two cannot drift.

The page's source is a troff template (NAME.1.in) that holds what --help does
not say (the name line, environment, files, examples); the line @HELP@ in it
becomes the synopsis, description, options and exit status read from
`PROGRAM --help`, and @VERSION@ the version the program prints.

--help is read as plain text made of blocks separated by blank lines:
- "Usage: ..." and the lines lined up under it: the synopsis;
- a block whose first line ends with ":" and whose next lines are options
  ("  --name ARG   text", continued by lines indented further): one group
  of options under that title; lines after the options, not indented, are
  a paragraph after the group;
- "Exit status: ...": the exit status;
- any other block: a paragraph of the description, before the first group,
  and after the groups a paragraph of the options.

Run: make_man.py PROGRAM TEMPLATE OUTPUT
"""
import re
import subprocess
import sys

OPTION_LINE = re.compile(r"^  (-\S+(?: [^ ].*?)?)(?:\s{2,}(.*))?$")


def escape(text):
    """Text as troff reads it: backslashes doubled, options with minus signs."""
    text = text.replace("\\", "\\e")
    return re.sub(r"(?<![\w/.])(--?[A-Za-z][\w-]*)",
                  lambda m: m.group(1).replace("-", "\\-"), text)


def line(text):
    """A text line that troff cannot take for a request."""
    text = escape(text)
    return "\\&" + text if text[:1] in (".", "'") else text


def words(usage):
    """An option or synopsis: the option or program bold, arguments italic,
    brackets and bars roman."""
    out = []
    for i, token in enumerate(usage.split(" ")):
        parts = re.split(r"([\[\]|])", token)
        piece = ""
        for p in parts:
            if not p:
                continue
            if p in "[]|":
                piece += p
            elif i == 0 or p.startswith("-"):
                piece += "\\fB" + escape(p) + "\\fR"
            else:
                piece += "\\fI" + escape(p) + "\\fR"
        out.append(piece)
    return " ".join(out)


def blocks(text):
    block = []
    for raw in text.splitlines():
        if raw.strip():
            block.append(raw.rstrip())
        elif block:
            yield block
            block = []
    if block:
        yield block


def synopsis(block):
    first = block[0][len("Usage:"):].strip()
    out = [".SH SYNOPSIS"]
    for i, entry in enumerate([first] + [b.strip() for b in block[1:]]):
        out += ([".br"] if i else []) + [words(entry)]
    return out


def option_group(block):
    out = [".SS " + line(block[0][:-1])]
    entry = None
    after = []
    for raw in block[1:]:
        match = OPTION_LINE.match(raw)
        if match and not after:
            if entry:
                out += entry
            entry = [".TP", words(match.group(1)), line(match.group(2) or "")]
        elif raw.startswith("   ") and entry and not after:
            entry[-1] += " " + escape(raw.strip())
        else:
            after.append(raw.strip())
    if entry:
        out += entry
    if after:
        out += [".PP", line(" ".join(after))]
    return out


def help_to_man(help_text):
    description = [".SH DESCRIPTION"]
    options = [".SH OPTIONS"]
    status = []
    head = []
    for block in blocks(help_text):
        if block[0].startswith("Usage:"):
            head = synopsis(block)
        elif block[0].startswith("Exit status:"):
            status = [".SH \"EXIT STATUS\"",
                      line(" ".join([block[0][len("Exit status:"):].strip()] +
                                    [b.strip() for b in block[1:]]))]
        elif block[0].endswith(":") and len(block) > 1 and OPTION_LINE.match(block[1]):
            options += option_group(block)
        else:
            target = description if len(options) == 1 else options
            target += [".PP", line(" ".join(b.strip() for b in block))]
    return head + description + (options if len(options) > 1 else []) + status


def main():
    program, template, output = sys.argv[1:4]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True,
                               text=True).stdout
    version = subprocess.run([program, "--version"], check=True, capture_output=True,
                             text=True).stdout.split()[-1]
    page = []
    with open(template, encoding="utf-8") as f:
        for raw in f.read().splitlines():
            if raw == "@HELP@":
                page += help_to_man(help_text)
            else:
                page.append(raw.replace("@VERSION@", version))
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
