#!/usr/bin/env python3
"""Prints the rings in the include graph of the units under the given folders, and fails when
there is one:  tools/include-cycles.py [FOLDER...]   (default: platform tavik)

A unit is a header and its source (clock.h and clock.cpp); it depends on every unit of the same
folders that either file includes. A ring (clock -> service_point -> clock) means neither unit
can be read, tested or replaced without the other, even when no header includes itself."""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def units(root, folders):
    """Unit name (path without extension, from the root) -> the units it includes."""
    graph = {}
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            unit = str(path.relative_to(root).with_suffix(""))
            targets = graph.setdefault(unit, set())
            for included in INCLUDE.findall(path.read_text(errors="replace")):
                target = str(pathlib.PurePosixPath(included).with_suffix(""))
                if target != unit and any(target.startswith(f + "/") for f in folders):
                    targets.add(target)
    return graph


def rings(graph):
    """The strongly connected components with more than one unit (Tarjan), each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in sorted(graph.get(unit, ())):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def one_cycle(graph, members):
    """A shortest include path from the first member back to itself, within the ring."""
    start = members[0]
    paths = {start: [start]}
    queue = [start]
    while queue:
        unit = queue.pop(0)
        for target in sorted(graph[unit]):
            if target == start:
                return paths[unit] + [start]
            if target in members and target not in paths:
                paths[target] = paths[unit] + [target]
                queue.append(target)
    return members


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    folders = sys.argv[1:] or ["platform", "tavik"]
    graph = units(root, folders)
    found = rings(graph)
    for members in found:
        print("include ring: " + " -> ".join(one_cycle(graph, members)))
        if len(members) > 2:
            print("  its includes:")
            for unit in members:
                inside = sorted(t for t in graph[unit] if t in members)
                print(f"    {unit} -> {', '.join(inside)}")
    if found:
        print(f"{len(found)} include ring(s) in {', '.join(folders)}", file=sys.stderr)
        return 1
    print(f"no include ring in {', '.join(folders)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
