#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The order of the folders is docs/layers.txt. A file in folder F may include headers of F and
of the folders listed before F; window code (folders named forms or qt) is included only
from window code and from the folders marked "windows". Files in tests/<F>/... count as files of F. Prints one line per offending
include and exits with 1; prints nothing and exits with 0 when the tree keeps the order.

Usage: checklayers.py [source root]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp')
# Folders outside the layers: they may include anything.
FREE = ('tools', 'bench', 'build', 'data', 'docs', 'scripts', 'cmake', '.git', 'tests/fixtures')


def read_layers(root):
    """The folders in order, and those marked "windows" (the program's own window code)."""
    layers, windows = [], set()
    with open(os.path.join(root, 'docs', 'layers.txt'), encoding='utf-8') as f:
        for line in f:
            words = line.split('#', 1)[0].split()
            if words:
                layers.append(words[0])
                if 'windows' in words[1:]:
                    windows.add(words[0])
    return layers, windows


def is_window_code(folder, windows=()):
    return folder in windows or any(part in ('forms', 'qt') for part in folder.split('/'))


def layer_of(folder, rank):
    """The listed folder a folder belongs to: itself or its nearest listed parent."""
    probe = folder
    while probe:
        if probe in rank:
            return probe
        probe = os.path.dirname(probe)
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))
    layers, windows = read_layers(root)
    rank = {folder: i for i, folder in enumerate(layers)}
    faults = []
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root).replace(os.sep, '/')
        if rel_top == '.':
            rel_top = ''
        if rel_top.startswith(FREE):
            dirs[:] = []
            continue
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            folder = rel_top
            if folder.startswith('tests/'):
                if folder == 'tests/support' or folder.startswith('tests/support/'):
                    continue
                folder = folder[len('tests/'):]
                if folder.startswith(FREE):
                    continue  # tests of the generators and benchmarks stand on top with them
            if folder == 'tests':
                continue
            own = layer_of(folder, rank)
            path = f'{rel_top}/{name}'
            if own is None:
                faults.append(f'{path}: its folder is not in docs/layers.txt')
                continue
            with open(os.path.join(top, name), encoding='utf-8', errors='replace') as f:
                text = f.read()
            for line_no, target in ((text.count('\n', 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)):
                if '/' not in target:
                    continue  # a header beside the file, or a system header in quotes
                target_folder = os.path.dirname(target)
                if target_folder.startswith('tests/'):
                    if target_folder.startswith('tests/support'):
                        continue
                    target_folder = target_folder[len('tests/'):]
                theirs = layer_of(target_folder, rank)
                if theirs is None:
                    continue  # not one of ours (a library header)
                if rank[theirs] > rank[own]:
                    faults.append(f'{path}:{line_no}: includes "{target}" of {theirs}, above {own}')
                elif is_window_code(target_folder) and not is_window_code(folder, windows):
                    faults.append(f'{path}:{line_no}: includes window code "{target}" from engine code')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
