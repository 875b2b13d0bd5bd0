#!/usr/bin/env python3
"""Lists the page's files for its service worker: python3 tools/web-precache.py SITE SW_TEMPLATE

Writes SITE/files.json ({path: {size, hash}}: the loading bar's sizes) and SITE/sw.js (the worker
with its table {path: hash}). The hash is the first 22 characters of the unpadded base64url SHA-256
of the file, as the worker checks it.
"""
import base64
import hashlib
import json
import os
import sys


def digest(path):
    with open(path, "rb") as f:
        return base64.urlsafe_b64encode(hashlib.sha256(f.read()).digest()).decode().rstrip("=")[:22]


def main():
    site, template = sys.argv[1], sys.argv[2]
    files = {}
    for folder, dirs, names in os.walk(site):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, site).replace(os.sep, "/")
            if rel in ("sw.js", "files.json") or name.startswith(".") or os.path.islink(path):
                continue
            files[rel] = {"size": os.path.getsize(path), "hash": digest(path)}
    with open(os.path.join(site, "files.json"), "w") as f:
        json.dump(files, f, indent=0, sort_keys=True)
    table = {rel: entry["hash"] for rel, entry in files.items()}
    table["files.json"] = digest(os.path.join(site, "files.json"))
    with open(template) as f:
        text = f.read()
    if "/*FILES*/{}" not in text:
        sys.exit("web-precache: no /*FILES*/{} in " + template)
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(text.replace("/*FILES*/{}", json.dumps(table, sort_keys=True)))


if __name__ == "__main__":
    main()
