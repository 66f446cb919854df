#!/usr/bin/env python3
"""Keeps the code in pieces a reader can take in: no file over 500 lines and
no function over 80. A function's body starts at a brace alone on its line
after the function's head (the code is formatted so that only functions,
classes and structs open so); its lines run to the matching brace. A test's
data table (a function whose name ends in "_data") is a table, not logic,
and may run longer.

Usage: check_sizes.py ROOT FOLDER...   (folders relative to ROOT)"""
import os
import re
import sys

FILE_LINES = 500
FUNCTION_LINES = 80

def code_of(line):
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return line.split('//', 1)[0]

def check(path, shown):
    lines = open(path, encoding='utf-8', errors='replace').read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    faults = []
    if len(lines) > FILE_LINES:
        faults.append(f"{shown}: {len(lines)} lines (at most {FILE_LINES})")
    depth = 0
    start = None
    start_depth = 0
    head = ''
    in_comment = False
    for i, raw in enumerate(lines):
        line = code_of(raw)
        if in_comment:
            if '*/' not in line:
                continue
            line = line.split('*/', 1)[1]
            in_comment = False
        line = re.sub(r'/\*.*?\*/', '', line)
        if '/*' in line:
            line, in_comment = line.split('/*', 1)[0], True
        if start is None and line.strip() == '{':
            before = [code_of(l).strip() for l in lines[max(0, i - 6):i]]
            text = ' '.join(l for l in before if l)
            is_type = re.search(r'\b(class|struct|union|enum|namespace)\b[^()]*$', text)
            if not is_type and ')' in text and not text.endswith(('=', ',')):
                start, start_depth = i, depth
                head = before[-1] if before else ''
        for ch in line:
            if ch == '{':
                depth += 1
            elif ch == '}':
                depth -= 1
                if start is not None and depth == start_depth:
                    length = i - start + 1
                    table = re.search(r'\w+_data\s*\(', ' '.join(lines[max(0, start - 6):start]))
                    if length > FUNCTION_LINES and not table:
                        faults.append(f"{shown}:{start}: a function of {length} lines "
                                      f"(at most {FUNCTION_LINES}): {head[:70]}")
                    start = None
    return faults

def main():
    root = sys.argv[1]
    faults = []
    checked = 0
    for folder in sys.argv[2:]:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(('.cpp', '.h', '.c')):
                    path = os.path.join(dirpath, name)
                    faults += check(path, os.path.relpath(path, root))
                    checked += 1
    if faults:
        print("Files or functions too long to take in:\n" + "\n".join(faults))
        return 1
    print(f"{checked} files: none over {FILE_LINES} lines, no function over {FUNCTION_LINES}")
    return 0

if __name__ == '__main__':
    sys.exit(main())
