#!/usr/bin/env python3
"""The layering guard of src/: builds the folder-level include graph and fails (exit 1) when
- two folders include each other, directly or through a cycle, or
- the device framework or the polling engine includes a device model's folder (a model registers
  itself through a narrow interface of the framework instead).
usage: check-layers.py [REPO_ROOT] [--edges]"""
import os
import re
import sys

args = [a for a in sys.argv[1:] if not a.startswith('--')]
root = os.path.join(args[0] if args else os.path.join(os.path.dirname(__file__), '..'), 'src')
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# The folders below every model; a model is any other folder under devices/.
BASE_LAYERS = ('polling', 'devices/framework')
NOT_MODELS = {'devices/framework', 'devices/traps'}


def folder_of(path):
    return os.path.relpath(path, root).replace(os.sep, '/')


edges = {}
for directory, _, files in os.walk(root):
    for name in files:
        if not name.endswith(('.h', '.cpp')):
            continue
        source = folder_of(directory)
        with open(os.path.join(directory, name), encoding='utf-8', errors='replace') as stream:
            for number, line in enumerate(stream, 1):
                match = include.match(line)
                if not match:
                    continue
                target = os.path.dirname(match.group(1)) or source
                if target != source and os.path.isdir(os.path.join(root, target)):
                    edges.setdefault(source, {}).setdefault(target, f'{source}/{name}:{number}')


def is_model(folder):
    parts = folder.split('/')
    return len(parts) >= 2 and parts[0] == 'devices' and '/'.join(parts[:2]) not in NOT_MODELS


def in_base_layer(folder):
    return any(folder == layer or folder.startswith(layer + '/') for layer in BASE_LAYERS)


failures = []
for source, targets in sorted(edges.items()):
    for target, where in sorted(targets.items()):
        if in_base_layer(source) and is_model(target):
            failures.append(f'{where}: {source} includes the model folder {target}')

# Strongly connected components (Tarjan), iterative so that deep graphs need no recursion limit.
index, low, on_stack, stack, cycles = {}, {}, set(), [], []
counter = 0
for start in sorted(edges):
    if start in index:
        continue
    work = [(start, iter(sorted(edges.get(start, {}))))]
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
                work.append((child, iter(sorted(edges.get(child, {})))))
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
                cycles.append(sorted(component))

for component in cycles:
    members = set(component)
    links = [where for source in component for target, where in edges.get(source, {}).items()
             if target in members]
    failures.append('folder cycle: ' + ' <-> '.join(component) + ' (' + ', '.join(sorted(links)) + ')')

if '--edges' in sys.argv:
    for source, targets in sorted(edges.items()):
        print(source, '->', ' '.join(sorted(targets)))
for failure in failures:
    print(failure)
print(f'{len(edges)} folders with includes, {len(cycles)} cycles, '
      f'{len(failures) - len(cycles)} model includes from the framework or the engine')
sys.exit(1 if failures else 0)
