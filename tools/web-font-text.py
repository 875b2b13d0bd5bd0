#!/usr/bin/env python3
"""web-font-text.py REPO OUT: writes every non-ASCII character that can reach the screen to OUT,
the character set the web build's CJK font is cut down to. Sources: the string tables of every
shipped language (assets/strings), the other text assets (JSON windows and templates, design
tables) and the code of the folders that put texts on screen."""
import pathlib
import sys

repo, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
files = [p for p in (repo / "assets").rglob("*") if p.suffix in (".json", ".txt")]
if not list((repo / "assets" / "strings").glob("*.json")):
    sys.exit("web-font-text: no string tables in assets/strings")
for folder in ("ui", "views", "rewards", "workers"):
    files += [p for p in (repo / "src" / folder).rglob("*") if p.suffix in (".cpp", ".hpp")]
chars = set()
for path in sorted(files):
    if path.is_file():
        chars.update(c for c in path.read_text(encoding="utf-8") if ord(c) > 0x7F)
# The box drawn for a character no face has, and punctuation Chinese texts mix in.
chars.update("\u25a1，。：！？（）")
out.parent.mkdir(parents=True, exist_ok=True)
out.write_text("".join(sorted(chars)), encoding="utf-8")
print(f"web-font-text: {len(chars)} characters")
