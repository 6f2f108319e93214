#!/usr/bin/env python3
"""The layers as the built objects show them.

Reads every object file the build made from src/, groups them by folder, and resolves each folder's
undefined symbols to the folder that defines them (nm). A reference to a folder above, or beside, is an
upward link. Prints the upward links, the symbol cycles that span folders, and, with --picture, the
picture of the layers: each folder, what it links against and which lower folders it really calls.

    scripts/layers.py BUILD_DIR              upward links and cross-folder cycles
    scripts/layers.py --picture BUILD_DIR    the layer picture (HACKING.md's "The layers")
    scripts/layers.py --check BUILD_DIR      exit status 1 when any upward link or cycle is found

The order of the layers comes from BUILD_DIR/layers.txt, which the build writes (one line per library
from the top down: "folder: what it links"); --order a,b,c gives one by hand (folders on one layer
joined with '+', e.g. memory+cdaudio), for a build that wrote none.
"""

import argparse
import collections
import os
import re
import subprocess
import sys

# The debug output lives in display/ but is the bottom of the game's stack, used by every folder.
PSEUDO_FOLDERS = {
    "display/debug.cpp": "debug",
    "display/debug_tables.cpp": "debug",
}


def read_layers(build, order):
    """[[folder, ...] per layer, top down], {folder: {library: [linked]}}, {library: what it holds}."""
    links, notes = collections.defaultdict(dict), {}
    if order:
        return [part.split("+") for part in order.split(",")], links, notes
    path = os.path.join(build, "layers.txt")
    if not os.path.exists(path):
        sys.exit(f"{path} is missing: configure the build, or give --order")
    layers = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            head, _, rest = line.partition(":")
            if head == "order":
                layers = [part.split("+") for part in rest.split()]
                continue
            # "folder library: linked libraries | what it holds"
            folder, library = head.split()
            linked, _, note = rest.partition("|")
            links[folder][library] = linked.split()
            notes[library] = note.strip()
    return layers, links, notes


def game_objects(build, libraries):
    """{source path under src/: object path}, one object per source: the objects of the libraries
    named (and of the game's executable), or, when none are named, of every target."""
    root = os.path.join(build, "CMakeFiles")
    found = {}
    wanted = {lib + ".dir" for lib in libraries} | {"velunor.dir"} if libraries else None
    for target in sorted(os.listdir(root)):
        if not target.endswith(".dir") or (wanted and target not in wanted):
            continue
        src = os.path.join(root, target, "src")
        if not os.path.isdir(src):
            continue
        for dirpath, _, files in os.walk(src):
            for name in sorted(files):
                if not name.endswith(".o"):
                    continue
                obj = os.path.join(dirpath, name)
                rel = os.path.relpath(obj, src)[: -len(".o")]
                # Planted sources of the layer check are not the game.
                if "layer_check" in target:
                    continue
                found.setdefault(rel.replace(os.sep, "/"), obj)
    return found


def folder_of(source):
    if source in PSEUDO_FOLDERS:
        return PSEUDO_FOLDERS[source]
    if "/" not in source:
        return "shell"  # main.cpp is the shell's start-up
    return source.split("/", 1)[0]


def symbols(objects):
    """{object: (defined strong symbols, undefined symbols)} from one nm run per batch."""
    out = {o: (set(), set()) for o in objects}
    objs = list(objects)
    for i in range(0, len(objs), 200):
        batch = objs[i : i + 200]
        text = subprocess.run(
            ["nm", "-P", "-A", "--no-demangle"] + batch, check=True, capture_output=True, text=True
        ).stdout
        for line in text.splitlines():
            # "path.o: symbol type [value size]"
            m = re.match(r"^(.*\.o): (\S+) (\S)", line)
            if not m:
                continue
            obj, sym, kind = m.groups()
            defined, undefined = out[obj]
            if kind == "U":
                undefined.add(sym)
            elif kind in "TDBRGSC":  # strong definitions; weak and inline copies belong to no one
                defined.add(sym)
    return out


def demangle(names):
    if not names:
        return {}
    text = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return dict(zip(names, text.splitlines()))


def strongly_connected(graph):
    """Tarjan's components of {node: set(node)}, iteratively."""
    index, low, on_stack, stack, comps, counter = {}, {}, set(), [], [], [0]
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = counter[0]
        counter[0] += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    n = stack.pop()
                    on_stack.discard(n)
                    comp.append(n)
                    if n == node:
                        break
                comps.append(sorted(comp))
    return comps


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build")
    ap.add_argument("--order", help="layers top down, e.g. shell,scenes,...,memory+cdaudio,debug,platform")
    ap.add_argument("--picture", action="store_true", help="print the layer picture")
    ap.add_argument("--check", action="store_true", help="fail on any upward link or cycle")
    args = ap.parse_args()

    layers, links, notes = read_layers(args.build, args.order)
    layer_of = {f: i for i, group in enumerate(layers) for f in group}
    sources = game_objects(args.build, [l for f in links.values() for l in f])
    if not sources:
        sys.exit(f"no objects of src/ under {args.build}: build it first")
    table = symbols(sources.values())

    folder_by_obj = {}
    for source, obj in sources.items():
        folder = folder_of(source)
        if folder not in layer_of:
            sys.exit(f"{source}: folder {folder} has no place in the layer order")
        folder_by_obj[obj] = folder

    definer = collections.defaultdict(set)  # symbol -> objects
    for obj, (defined, _) in table.items():
        for sym in defined:
            definer[sym].add(obj)

    upward = collections.defaultdict(set)  # (from, to) -> symbols
    calls = collections.defaultdict(set)  # folder -> lower folders called
    graph = {obj: set() for obj in table}
    for obj, (_, undefined) in table.items():
        here = folder_by_obj[obj]
        for sym in undefined:
            targets = definer.get(sym)
            if not targets:
                continue  # the system's libraries
            for t in targets:
                graph[obj].add(t)
            to_folders = {folder_by_obj[t] for t in targets}
            if here in to_folders:
                continue
            # The lowest definition is the one a downward link would use.
            to = max(to_folders, key=lambda f: layer_of[f])
            if layer_of[to] > layer_of[here]:
                calls[here].add(to)
            else:
                upward[(here, to)].add(sym)

    cycles = []
    for comp in strongly_connected(graph):
        folders = sorted({folder_by_obj[o] for o in comp}, key=lambda f: layer_of[f])
        if len(folders) > 1:
            cycles.append((comp, folders))

    if args.picture:
        # Each folder, what its libraries link, and what they hold.
        rows = []
        for group in layers:
            for folder in group:
                # The folder's own library first, then its others.
                for library in sorted(links[folder], key=lambda l: (l != "velunor_" + folder, l)):
                    linked = " ".join(l.removeprefix("velunor_") for l in links[folder][library])
                    rows.append((folder, library.removeprefix("velunor_"), linked or "-", notes[library]))
        widths = [max(len(r[i]) for r in rows) + 2 for i in range(3)]
        print("    " + "".join(h.ljust(w) for h, w in zip(("folder", "library", "links"), widths)) + "holds")
        for row in rows:
            print(("    " + "".join(c.ljust(w) for c, w in zip(row, widths)) + row[3]).rstrip())
        return 0

    total = sum(len(s) for s in upward.values())
    names = demangle(sorted({s for syms in upward.values() for s in syms}))
    for (here, to), syms in sorted(upward.items(), key=lambda kv: (layer_of[kv[0][0]], kv[0][1])):
        print(f"{here} -> {to}: {len(syms)}")
        for s in sorted(names.get(x, x) for x in syms):
            print(f"    {s}")
    print(f"upward (folder, symbol) links: {total}")
    for comp, folders in cycles:
        print(f"symbol cycle of {len(comp)} objects across {', '.join(folders)}:")
        for o in comp:
            print("    " + os.path.relpath(o, args.build))
    print(f"cycles spanning folders: {len(cycles)}")
    if args.check and (total or cycles):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
