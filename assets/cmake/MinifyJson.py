#!/usr/bin/env python3
"""Writes a JSON asset without its indentation: the game reads the built copy, people read
the source. The values stay exactly as they are (numbers are written back in the shortest
form that reads as the same double); the keys keep their order.

    MinifyJson.py SOURCE.json OUT.json
"""
import json
import os
import sys


def main():
    source, out = sys.argv[1], sys.argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError) as error:
        sys.exit(f"{source}: not valid JSON: {error}")
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    partial = out + ".partial"
    with open(partial, "w", encoding="utf-8") as f:
        json.dump(document, f, ensure_ascii=False, separators=(",", ":"), allow_nan=False)
        f.write("\n")
    os.replace(partial, out)


if __name__ == "__main__":
    main()
