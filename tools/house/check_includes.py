#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder its folder may not depend on.

The house's arrows point one way (docs/ARCHITECTURE.md):
platform <- common <- app/core <- app/web <- {Net, app/res, app/text, app/host} <- gifts <- room <- app
Game uses common/ and platform/ only. Tests, benchmarks, simulators and tools may include anything.
"""
import os
import re
import sys

CORE = ["platform/", "common/", "orvanta/app/core/"]
# Each folder with the include prefixes it may use besides its own.
ALLOWED = {
    "platform/": ["platform/"],
    "common/": ["platform/", "common/"],
    "orvanta/Net/Msgdef/": [],
    "orvanta/app/core/": CORE,
    "orvanta/app/web/": CORE + ["orvanta/app/web/"],
    "orvanta/Net/": CORE + ["orvanta/Net/"],
    "orvanta/app/res/": CORE + ["orvanta/app/web/", "orvanta/app/res/"],
    "orvanta/app/text/": CORE + ["orvanta/app/web/", "orvanta/app/res/", "orvanta/app/text/"],
    "orvanta/app/host/": CORE + ["orvanta/app/web/", "orvanta/app/text/", "orvanta/app/host/"],
    "orvanta/gifts/": CORE + ["orvanta/app/web/", "orvanta/app/res/", "orvanta/app/text/", "orvanta/app/host/",
                              "orvanta/Net/", "orvanta/gifts/"],
    "orvanta/room/": CORE + ["orvanta/app/web/", "orvanta/app/res/", "orvanta/app/text/", "orvanta/app/host/",
                             "orvanta/Net/", "orvanta/gifts/", "orvanta/room/"],
    "orvanta/app/": ["platform/", "common/", "orvanta/"],
    "game/": ["platform/", "common/", "game/"],
}
FREE = ("sim/", "tools/", "bench/", "testing/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rule_for(path):
    if path.startswith(FREE) or any(part in path for part in ("/tests/", "/fuzz/", "/tools/")):
        return None
    best = None
    for folder in ALLOWED:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    faults = []
    for top in ("platform", "common", "orvanta", "game"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp", ".cc")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                folder = rule_for(path)
                if folder is None:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        if "/" not in target:
                            continue  # beside the file, or generated (the protocol's .pb.h)
                        if target.startswith(folder) or any(target.startswith(p) for p in ALLOWED[folder]):
                            continue
                        faults.append(f"{path}:{number}: {folder} may not include {target}")
    for fault in faults:
        print(fault)
    print(f"include directions: {len(faults)} wrong-way include(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
