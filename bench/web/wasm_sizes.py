#!/usr/bin/env python3
"""Where a wasm module's bytes go: its sections, its largest functions and data segments, and
the functions summed by namespace or class. Names come from the module's name section (link with
--profiling-funcs to keep it) and are demangled with c++filt when it is on PATH.

usage: bench/web/wasm_sizes.py MODULE.wasm [--top N] [--groups N]
"""
import argparse
import shutil
import subprocess
import sys
import zlib


def leb(buf, pos):
    """An unsigned LEB128 at pos: (value, position after it)."""
    result = shift = 0
    while True:
        b = buf[pos]
        pos += 1
        result |= (b & 0x7F) << shift
        if not b & 0x80:
            return result, pos
        shift += 7


def name(buf, pos):
    n, pos = leb(buf, pos)
    return buf[pos:pos + n].decode('utf-8', 'replace'), pos + n


SECTIONS = {0: 'custom', 1: 'type', 2: 'import', 3: 'function', 4: 'table', 5: 'memory',
            6: 'global', 7: 'export', 8: 'start', 9: 'element', 10: 'code', 11: 'data',
            12: 'datacount', 13: 'tag'}


def parse(buf):
    if buf[:4] != b'\0asm':
        raise SystemExit('not a wasm module')
    pos = 8
    sections, bodies, segments, names, imported = [], [], [], {}, 0
    while pos < len(buf):
        sid = buf[pos]
        size, body = leb(buf, pos + 1)
        end = body + size
        label = SECTIONS.get(sid, f'unknown {sid}')
        if sid == 0:
            cname, _ = name(buf, body)
            label = f'custom "{cname}"'
            if cname == 'name':
                names = function_names(buf, body, end)
        elif sid == 2:
            imported = count_function_imports(buf, body)
        elif sid == 10:
            count, p = leb(buf, body)
            for _ in range(count):
                n, q = leb(buf, p)
                bodies.append((q - p + n, buf[p:q + n]))
                p = q + n
        elif sid == 11:
            count, p = leb(buf, body)
            for i in range(count):
                flags, p = leb(buf, p)
                if flags == 0 or flags == 2:
                    if flags == 2:
                        _, p = leb(buf, p)
                    while buf[p] != 0x0B:  # the offset expression
                        p += 1
                    p += 1
                n, p = leb(buf, p)
                segments.append((i, buf[p:p + n]))
                p += n
        sections.append((label, end - pos, len(zlib.compress(buf[pos:end], 9))))
        pos = end
    return sections, bodies, segments, names, imported


def count_function_imports(buf, pos):
    count, pos = leb(buf, pos)
    functions = 0
    for _ in range(count):
        _, pos = name(buf, pos)
        _, pos = name(buf, pos)
        kind = buf[pos]
        pos += 1
        if kind == 0:
            functions += 1
            _, pos = leb(buf, pos)
        elif kind == 1:
            pos += 1
            flags, pos = leb(buf, pos)
            _, pos = leb(buf, pos)
            if flags & 1:
                _, pos = leb(buf, pos)
        elif kind == 2:
            flags, pos = leb(buf, pos)
            _, pos = leb(buf, pos)
            if flags & 1:
                _, pos = leb(buf, pos)
        elif kind == 3:
            pos += 2
        else:
            _, pos = leb(buf, pos)
    return functions


def function_names(buf, pos, end):
    _, pos = name(buf, pos)
    out = {}
    while pos < end:
        kind = buf[pos]
        size, p = leb(buf, pos + 1)
        if kind == 1:
            count, q = leb(buf, p)
            for _ in range(count):
                idx, q = leb(buf, q)
                out[idx], q = name(buf, q)
        pos = p + size
    return out


def demangle(symbols):
    if not symbols or not shutil.which('c++filt'):
        return list(symbols)
    run = subprocess.run(['c++filt'], input='\n'.join(symbols), capture_output=True, text=True)
    lines = run.stdout.split('\n')
    return lines[:len(symbols)] if len(lines) >= len(symbols) else list(symbols)


def group_of(readable):
    """The namespace or class a function belongs to: the qualified name without its last part
    and its arguments (std:: names are grouped two levels deep)."""
    depth, cut = 0, len(readable)
    for i, ch in enumerate(readable):
        if ch in '<(':
            if ch == '(' and depth == 0:
                cut = i
                break
            depth += 1
        elif ch in '>)':
            depth -= 1
    head = readable[:cut]
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(head):
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth -= 1
        elif depth == 0 and head.startswith('::', i):
            parts.append(head[start:i])
            start = i + 2
    parts = [p.split(' ')[-1] for p in parts]
    if not parts:
        return '(free functions)'
    if parts[0] == 'std' and len(parts) > 2:
        parts = parts[:3]
    return '::'.join(p.split('<')[0] for p in parts)


def kb(n):
    return f'{n:>9,}'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('module')
    ap.add_argument('--top', type=int, default=40)
    ap.add_argument('--groups', type=int, default=40)
    args = ap.parse_args()
    buf = open(args.module, 'rb').read()
    sections, bodies, segments, names, imported = parse(buf)
    print(f'{args.module}: {len(buf):,} bytes, {len(zlib.compress(buf, 9)):,} deflated\n')
    print('section                          bytes   deflated')
    for label, size, packed in sections:
        print(f'  {label:<28}{kb(size)}  {kb(packed)}')
    raw = [names.get(imported + i, f'function {imported + i}') for i in range(len(bodies))]
    readable = demangle(raw)
    funcs = sorted(((size, len(zlib.compress(code, 9)), r) for (size, code), r in zip(bodies, readable)),
                   reverse=True)
    print(f'\n{len(funcs)} functions, {sum(f[0] for f in funcs):,} bytes of code'
          f'{"" if names else " (no name section: link with --profiling-funcs)"}')
    print(f'\nthe {args.top} largest functions          bytes   deflated alone')
    for size, packed, r in funcs[:args.top]:
        print(f'  {kb(size)} {kb(packed)}  {r[:150]}')
    groups = {}
    for size, packed, r in funcs:
        g = groups.setdefault(group_of(r), [0, 0, 0])
        g[0] += size
        g[1] += packed
        g[2] += 1
    print(f'\nthe {args.groups} largest groups           bytes   deflated alone   functions')
    for gname, (size, packed, count) in sorted(groups.items(), key=lambda kv: -kv[1][0])[:args.groups]:
        print(f'  {kb(size)} {kb(packed)} {count:>6}  {gname[:120]}')
    if segments:
        print(f'\n{len(segments)} data segments, {sum(len(d) for _, d in segments):,} bytes; the largest:')
        for i, data in sorted(segments, key=lambda s: -len(s[1]))[:10]:
            print(f'  segment {i}: {kb(len(data))} bytes, {kb(len(zlib.compress(data, 9)))} deflated')


if __name__ == '__main__':
    sys.exit(main())
