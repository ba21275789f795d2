#!/usr/bin/python3
"""The sources drawn as rooms and arrows (folders as rooms, quoted includes as
arrows), checked against three rules:

  1. layers: an include goes to the same layer or a layer below, never up;
  2. loops: no file includes itself through others (X.h and X.cpp count as
     one unit, so a header and the source of another that include each other
     are a loop too);
  3. crowding: no folder of source code holds more than 40 files at its top
     level.

The layers come from the library targets (each links only the ones below it)
and, inside the application library, from the order the window is built in.
The table below is checked against the CMake lists as well: every product
source must be compiled into its layer's target, and a layer may only use
layers whose targets its own target links.

usage: check_includes.py SOURCE_DIR     check the tree, list what breaks a rule
       check_includes.py --self-test    check this checker on small made-up trees"""
import os
import re
import sys
import tempfile
import unittest

MAX_FILES = 40
# A loop through many files lists its first includes only.
MAX_LOOP_LINES = 40
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c")

# Layers from the bottom up. `rooms` are folders or single units (a path
# without extension); the longest matching room decides a unit's layer.
# `uses` names the layers directly below that this one may include; what
# those may include, this one may too.
LAYERS = [
    # The core library: the image object, streams and codecs; the operations
    # stand on the image and the image knows nothing of them.
    {"name": "image", "targets": ["vexmira_core"], "rooms": ["image"], "uses": []},
    {"name": "processing", "targets": ["vexmira_core"], "rooms": ["processing"], "uses": ["image"]},
    # The metafile player paints with QtGui, so it is a library of its own.
    {"name": "metafile", "targets": ["vexmira_metafile"], "rooms": ["image/codecs/metafile"], "uses": ["processing"]},
    # Cursor theme conversion: the core and no Qt.
    {"name": "theme", "targets": ["vex_theme"], "rooms": ["theme"], "uses": ["processing"]},
    # The editing library carries the named event types and the worker hand-over,
    # the lowest layer that posts them.
    {"name": "editing", "targets": ["vexmira_editing"],
     "rooms": ["editing", "platform/RegisteredEventType", "platform/UiChannel"], "uses": ["processing"]},
    # The command-line tool: the core, the metafile player and the theme converter.
    {"name": "tools", "targets": ["vexmira-tool"], "rooms": ["tools"], "uses": ["metafile", "theme"]},
    # The application library, room by room: the stand-ins for system
    # services and the command table, the browser panes, the editor (canvas,
    # tools, pages, views, dialogs), printing, the child window that wires
    # browser, editor and printing together, and the shell around it all.
    {"name": "services", "targets": ["vexmira_app"], "rooms": ["platform", "resources"],
     "uses": ["metafile", "theme", "editing"]},
    {"name": "browser", "targets": ["vexmira_app"], "rooms": ["browser"], "uses": ["services"]},
    {"name": "editor", "targets": ["vexmira_app"], "rooms": ["editor"], "uses": ["browser"]},
    {"name": "printing", "targets": ["vexmira_app"], "rooms": ["printing"], "uses": ["editor"]},
    {"name": "window", "targets": ["vexmira_app"], "rooms": ["window"], "uses": ["printing"]},
    {"name": "shell", "targets": ["vexmira_app", "vexmira"], "rooms": ["shell"], "uses": ["window"]},
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def product_rooms(layers):
    return sorted({room.split("/")[0] for layer in layers for room in layer["rooms"]})


def unit_of(path):
    return os.path.splitext(path)[0]


def source_files(root, tops):
    """Every source file below the top folders, as paths relative to root."""
    out = []
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_EXTENSIONS):
                    out.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return out


def includes(root, path, known):
    """(line number, included file) for each quoted include of path that
    names a file of the tree: first beside the file, then from the root, as
    the compiler looks."""
    out = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            beside = os.path.normpath(os.path.join(os.path.dirname(path), m.group(1))).replace(os.sep, "/")
            for candidate in (beside, os.path.normpath(m.group(1)).replace(os.sep, "/")):
                if candidate in known:
                    out.append((number, candidate))
                    break
    return out


class Layers:
    def __init__(self, layers):
        self.layers = {layer["name"]: layer for layer in layers}
        self.rooms = sorted(((room, layer["name"]) for layer in layers for room in layer["rooms"]),
                            key=lambda r: -len(r[0]))
        self.below = {}
        for name in self.layers:
            seen, todo = set(), list(self.layers[name]["uses"])
            while todo:
                n = todo.pop()
                if n not in seen:
                    seen.add(n)
                    todo.extend(self.layers[n]["uses"])
            self.below[name] = seen

    def of(self, path):
        unit = unit_of(path)
        for room, name in self.rooms:
            if unit == room or unit.startswith(room + "/"):
                return name
        return None

    def may_include(self, lower, upper):
        return lower == upper or upper in self.below[lower]


def check_layers(root, files, layers):
    known = set(files)
    problems = []
    for path in files:
        own = layers.of(path)
        for number, target in includes(root, path, known):
            other = layers.of(target)
            if own and other and not layers.may_include(own, other):
                problems.append(f"{path}:{number}: includes {target}: layer '{own}' may not include "
                                f"layer '{other}' (it is above or beside it)")
    return problems


def strongly_connected(nodes, edges):
    """Tarjan's components with more than one unit, each sorted."""
    index, low, stack, on_stack, out = {}, {}, [], set(), []
    counter = 0
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    out.append(sorted(component))
    return out


def check_cycles(root, files):
    known = set(files)
    edges, where = {}, {}
    for path in files:
        unit = unit_of(path)
        for number, target in includes(root, path, known):
            other = unit_of(target)
            if other != unit:
                edges.setdefault(unit, set()).add(other)
                where.setdefault((unit, other), []).append(f"{path}:{number}")
    problems = []
    for component in strongly_connected({unit_of(p) for p in files}, edges):
        members = set(component)
        arrows = [f"    {line} includes {b}" for a in component for b in sorted(edges.get(a, ()))
                  if b in members for line in where[(a, b)]]
        if len(arrows) > MAX_LOOP_LINES:
            arrows = arrows[:MAX_LOOP_LINES] + [f"    ... and {len(arrows) - MAX_LOOP_LINES} more includes"]
        problems.append("include loop between " + ", ".join(component) + ":\n" + "\n".join(arrows))
    return problems


def check_folders(root, tops, limit=MAX_FILES):
    problems = []
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            if not any(name.endswith(SOURCE_EXTENSIONS) for name in files):
                continue  # data only (icons, templates): not a room of code
            if len(files) > limit:
                rel = os.path.relpath(folder, root).replace(os.sep, "/")
                problems.append(f"{rel}/ holds {len(files)} files at its top level (at most {limit}): "
                                "move a group that belongs together into a subfolder")
    return problems


def cmake_targets(root, tops):
    """Sources and linked targets of each library and program in the product
    CMake lists (the top one and those inside product folders)."""
    lists = [os.path.join(root, "CMakeLists.txt")]
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            if "CMakeLists.txt" in files:
                lists.append(os.path.join(folder, "CMakeLists.txt"))
    sources, links = {}, {}
    for path in lists:
        if not os.path.exists(path):
            continue
        base = os.path.relpath(os.path.dirname(path), root).replace(os.sep, "/")
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for kind, body in re.findall(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", text):
            words = body.split()
            if not words:
                continue
            name, rest = words[0], words[1:]
            if kind == "target_link_libraries":
                links.setdefault(name, set()).update(rest)
                continue
            for word in rest:
                if "$" in word or not word.endswith(SOURCE_EXTENSIONS):
                    continue
                rel = os.path.normpath(os.path.join(base, word)).replace(os.sep, "/")
                if os.path.exists(os.path.join(root, rel)):
                    sources.setdefault(name, set()).add(rel)
    return sources, links


def check_cmake(root, layers, tops):
    """The layer table against the CMake lists."""
    sources, links = cmake_targets(root, tops)
    problems = []
    for target, files in sorted(sources.items()):
        for path in sorted(files):
            name = layers.of(path)
            if name and target not in layers.layers[name]["targets"]:
                problems.append(f"{path} is compiled into {target}, but its layer '{name}' belongs to "
                                f"{', '.join(layers.layers[name]['targets'])}")

    def reach(target):
        seen, todo = set(), [target]
        while todo:
            t = todo.pop()
            if t not in seen:
                seen.add(t)
                todo.extend(links.get(t, ()))
        return seen

    for name, layer in sorted(layers.layers.items()):
        for target in layer["targets"]:
            if target not in sources:
                continue  # a tree without this target (the self-test's)
            reachable = reach(target)
            for lower in sorted(layers.below[name]):
                for other in layers.layers[lower]["targets"]:
                    if other in sources and other not in reachable:
                        problems.append(f"layer '{name}' may include layer '{lower}', but {target} "
                                        f"does not link {other}")
    return problems


def check_tree(root, layer_table=LAYERS, limit=MAX_FILES):
    layers = Layers(layer_table)
    tops = product_rooms(layer_table)
    files = source_files(root, tops)
    return {
        "includes running up a layer": check_layers(root, files, layers),
        "include loops": check_cycles(root, files),
        "crowded folders": check_folders(root, tops, limit),
        "layer table against the CMake lists": check_cmake(root, layers, tops),
    }, len(files), len({unit_of(p) for p in files})


def main(root):
    results, file_count, unit_count = check_tree(root)
    failed = False
    for rule, problems in results.items():
        if problems:
            failed = True
            print(f"{rule}: {len(problems)}")
            for problem in problems:
                print("  " + problem)
    if failed:
        print("The structure rules are written at the top of " + os.path.abspath(__file__))
        return 1
    print(f"{file_count} files in {unit_count} units: no include runs up a layer, no include loop, "
          f"no folder of code above {MAX_FILES} files")
    return 0


class SelfTest(unittest.TestCase):
    TABLE = [
        {"name": "image", "targets": [], "rooms": ["image"], "uses": []},
        {"name": "editing", "targets": [], "rooms": ["editing"], "uses": ["image"]},
        {"name": "editor", "targets": [], "rooms": ["editor"], "uses": ["editing"]},
    ]

    def tree(self, files):
        root = tempfile.mkdtemp(prefix="check_includes_")
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        return root

    def check(self, files, limit=MAX_FILES):
        return check_tree(self.tree(files), self.TABLE, limit)[0]

    def test_clean_tree_passes(self):
        results = self.check({
            "image/A.h": "#pragma once\n",
            "editing/B.h": '#include "image/A.h"\n#include <vector>\n',
            "editing/B.cpp": '#include "editing/B.h"\n',
            "editor/C.cpp": '#include "editing/B.h"\n#include "image/A.h"\n#include "generated/ui.h"\n',
        })
        self.assertEqual({k: v for k, v in results.items() if v}, {})

    def test_include_up_a_layer_is_named_with_its_line(self):
        results = self.check({
            "image/A.cpp": '\n#include "editor/C.h"\n',
            "editor/C.h": "#pragma once\n",
        })
        self.assertEqual(results["includes running up a layer"],
                         ["image/A.cpp:2: includes editor/C.h: layer 'image' may not include layer 'editor' "
                          "(it is above or beside it)"])

    def test_header_and_other_source_loop(self):
        # X.h -> Y.h and Y.cpp -> X.h: a loop of units, though no header
        # includes itself.
        results = self.check({
            "editing/X.h": '#include "editing/Y.h"\n',
            "editing/Y.h": "#pragma once\n",
            "editing/Y.cpp": '#include "editing/Y.h"\n#include "X.h"\n',
        })
        self.assertEqual(len(results["include loops"]), 1)
        self.assertIn("editing/X, editing/Y", results["include loops"][0])
        self.assertIn("editing/Y.cpp:2 includes editing/X", results["include loops"][0])

    def test_crowded_folder_counts_every_file_but_skips_data_folders(self):
        files = {f"editor/F{i}.h": "" for i in range(3)}
        files["editor/notes.txt"] = ""
        files.update({f"editor/icons/i{i}.svg": "" for i in range(9)})
        results = self.check(files, limit=3)
        self.assertEqual(results["crowded folders"],
                         ["editor/ holds 4 files at its top level (at most 3): "
                          "move a group that belongs together into a subfolder"])


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.argv[1:] = []
        unittest.main()
    elif len(sys.argv) == 2:
        sys.exit(main(sys.argv[1]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
