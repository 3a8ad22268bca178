#!/usr/bin/env python3
"""Names of internal linkage that two files of one batched target share.

    scripts/check-batch-names.py LIST...   # the build's batches/*.sources lists
    scripts/check-batch-names.py --files A.cpp B.cpp ...

A batched target's files are compiled as included files of one source (ovd_batch_sources in
cmake/Ovidane.cmake), so a name that two of them declare in an anonymous namespace, `static` at
namespace scope, or as a constant at namespace scope meets the other file's: a second definition of
the same kind fails to compile, but two functions with different parameters overload each other and a
call may silently take the other file's. Type and namespace aliases at namespace scope count too. A
name that a project header declares meets a file's own name the same way when only other files of the
target include that header. Which files share a batch changes as files come and go, so every pair of a
target's files counts. Prints each shared name with its files and exits 1 if any.
"""
import os
import re
import sys
from collections import defaultdict

TOKEN = re.compile(r'''
    (?P<raw>R"(?P<delim>[^ ()\\\t\n]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>"(?:\\.|[^"\\\n])*")
  | (?P<char>'(?:\\.|[^'\\\n])+')
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*.*?\*/)
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<punct>::|->|\.\.\.|[{}()\[\];,<>=*&~.:?!+\-/%^|#])
''', re.VERBOSE | re.DOTALL)

# GoogleTest finds a value's printer by its argument's type: a PrintTo a file declares for each of its
# own types overloads by design.
OVERLOADED = {'PrintTo'}
MACRO = re.compile(r'^[A-Z_][A-Z0-9_]*$')
KEYWORDS = {'const', 'constexpr', 'consteval', 'constinit', 'static', 'inline', 'extern', 'volatile',
            'unsigned', 'signed', 'int', 'long', 'short', 'char', 'bool', 'double', 'float', 'void',
            'auto', 'struct', 'class', 'enum', 'union', 'typename', 'template', 'operator', 'noexcept',
            'final', 'override', 'thread_local', 'mutable', 'decltype', 'using', 'namespace',
            'typedef', 'friend', 'virtual', 'explicit', 'return', 'sizeof', 'alignas', 'requires'}


def tokens(text):
    # Preprocessor lines (with their continuations) declare nothing of a batch's own here.
    text = re.sub(r'^[ \t]*#(?:[^\n\\]|\\.)*', '', text, flags=re.MULTILINE | re.DOTALL)
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup if m.lastgroup != 'delim' else 'raw'
        if kind in ('line_comment', 'block_comment'):
            continue
        if kind in ('raw', 'string', 'char'):
            out.append('"')
        else:
            out.append(m.group(0))
    return out


def skip_group(toks, i, open_, close):
    """The index after the group that opens at toks[i]."""
    depth = 0
    while i < len(toks):
        if toks[i] == open_:
            depth += 1
        elif toks[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def skip_template_header(toks, i):
    """toks[i] == 'template': the index after its parameter list."""
    i += 1
    if i < len(toks) and toks[i] == '<':
        depth = 0
        while i < len(toks):
            t = toks[i]
            if t == '(':
                i = skip_group(toks, i, '(', ')')
                continue
            if t == '<':
                depth += 1
            elif t == '>':
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
    return i


def declared_name(statement):
    """The name a declaration at namespace scope declares, or None."""
    s = [t for t in statement]
    while s and s[0] == 'template':
        s = s[skip_template_header(s, 0):]
    if not s:
        return None
    if s[0] == 'using':
        if len(s) > 2 and s[1] != 'namespace' and s[2] == '=':
            return s[1]
        return None
    if s[0] == 'typedef':
        idents = [t for t in s if re.match(r'[A-Za-z_]\w*$', t)]
        return idents[-1] if idents else None
    if s[0] in ('struct', 'class', 'union', 'enum'):
        j = 1
        if s[0] == 'enum' and j < len(s) and s[j] in ('class', 'struct'):
            j += 1
        while j < len(s) and s[j] in ('alignas',) or (j < len(s) and s[j] == '['):
            j += 1
        # A definition or forward declaration of the type; otherwise a variable of an elaborated type.
        if j < len(s) and re.match(r'[A-Za-z_]\w*$', s[j]) and (j + 1 == len(s) or s[j + 1] in ('{', ':', ';', 'final')):
            return s[j]
    # Up to the first '(' (a function or a constructor-style initialiser), '=', '{' or '[' at depth 0.
    depth = 0
    last = None
    for k, t in enumerate(s):
        if t == '<':
            depth += 1
        elif t == '>' and depth:
            depth -= 1
        elif depth == 0 and t in ('(', '=', '{', '[', ';', ':'):
            if t == ':' and k + 1 < len(s) and s[k + 1] == ':':
                continue
            break
        elif depth == 0 and re.match(r'[A-Za-z_]\w*$', t):
            last = t if t not in KEYWORDS else last
            if t == 'operator':
                return None
    return last


def internal_names(path, every=False):
    """The names the file declares with internal linkage (every: all it declares at namespace scope)."""
    with open(path, encoding='utf-8', errors='replace') as f:
        toks = tokens(f.read())
    names = []
    # Scopes: 'ns' (named namespace or extern "C"), 'anon' (an anonymous namespace, or inside one).
    stack = []
    statement = []
    i = 0
    n = len(toks)
    while i < n:
        t = toks[i]
        if not statement and t == 'namespace':
            j = i + 1
            named = False
            while j < n and toks[j] not in ('{', '=', ';'):
                if toks[j] != '::' and toks[j] != 'inline':
                    named = True
                j += 1
            if j < n and toks[j] == '{':
                anon = not named or (stack and stack[-1] == 'anon')
                stack.append('anon' if anon else 'ns')
                i = j + 1
                continue
            if j < n and toks[j] == '=':
                # A namespace alias, the file's own.
                names.append(toks[i + 1])
                while j < n and toks[j] != ';':
                    j += 1
            i = j + 1
            continue
        if not statement and t == 'extern' and i + 2 < n and toks[i + 1] == '"' and toks[i + 2] == '{':
            stack.append(stack[-1] if stack else 'ns')
            i += 3
            continue
        if not statement and t == '}':
            if stack:
                stack.pop()
            i += 1
            continue
        if not statement and t == ';':
            i += 1
            continue
        # A macro at statement start (TEST_F(...) { }, Q_DECLARE_METATYPE(...)): no name of ours.
        if not statement and MACRO.match(t) and i + 1 < n and toks[i + 1] == '(':
            i = skip_group(toks, i + 1, '(', ')')
            if i < n and toks[i] == '{':
                i = skip_group(toks, i, '{', '}')
            elif i < n and toks[i] == ';':
                i += 1
            continue
        if t == 'template' and not statement:
            j = skip_template_header(toks, i)
            statement.extend(toks[i:j])
            i = j
            continue
        if t == '(':
            j = skip_group(toks, i, '(', ')')
            statement.extend(toks[i:j])
            i = j
            continue
        if t == '{':
            j = skip_group(toks, i, '{', '}')
            head = statement
            # A function's body or a class's ends the declaration; a braced initialiser does not.
            ends = bool(head) and (head[-1] in (')', 'const', 'noexcept', 'override', 'final')
                                   or head[0] in ('struct', 'class', 'union', 'enum')
                                   or (head[0] == 'template' and any(k in head for k in ('struct', 'class', 'union'))
                                       and ')' not in head)
                                   or '->' in head)
            if head and head[-1] == '=':
                ends = False
            statement.extend(['{', '}'])
            i = j
            if ends:
                if j < n and toks[j] == ';':
                    i = j + 1
                record(names, statement, stack, every)
                statement = []
            continue
        if t == ';':
            record(names, statement, stack, every)
            statement = []
            i += 1
            continue
        statement.append(t)
        i += 1
    return names


def record(names, statement, stack, every):
    if not statement:
        return
    inside_anon = bool(stack) and stack[-1] == 'anon'
    head = statement
    while head and head[0] == 'template':
        head = head[skip_template_header(head, 0):]
    if not head or head[0] in ('friend', 'static_assert', 'namespace', 'extern') and not inside_anon:
        return
    if head[0] == 'using' and len(head) > 1 and head[1] == 'namespace':
        return
    # A type alias at namespace scope is the file's own as much as a name in its anonymous namespace.
    internal = inside_anon or every or head[0] in ('using', 'typedef')
    if not internal:
        before = []
        depth = 0
        for t in head:
            if t in ('(', '=', '{'):
                break
            before.append(t)
        is_function = '(' in head and head.index('(') < (head.index('=') if '=' in head else len(head))
        if 'static' in before:
            internal = True
        elif ('const' in before or 'constexpr' in before) and not is_function \
                and 'inline' not in before and 'extern' not in before and head[0] not in ('using', 'typedef'):
            internal = True
    if not internal:
        return
    name = declared_name(head)
    if name:
        names.append(name)


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)
SEARCH = [os.path.join(ROOT, d) for d in ('tests', 'src', '', 'tests/fixtures')]


def project_includes(path):
    """The project's headers a file includes itself."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    found = set()
    for name in INCLUDE.findall(text):
        for folder in [os.path.dirname(path)] + SEARCH:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                found.add(candidate)
                break
    return found


def main(argv):
    groups = {}
    if argv and argv[0] == '--files':
        groups['files'] = [os.path.abspath(f) for f in argv[1:]]
    else:
        for path in argv:
            with open(path) as f:
                groups[path] = [os.path.abspath(line.strip()) for line in f if line.strip()]
    found = 0
    declared_in = {}
    for group, files in sorted(groups.items()):
        sources = [f for f in files if not f.endswith('.h')]
        includes = {source: project_includes(source) for source in sources}
        # A header that only some of the files include: a name it declares meets another file's own
        # name of internal linkage in a batch that holds both, though each file alone compiles.
        headers = {f for f in files if f.endswith('.h')}.union(*includes.values())
        declared = defaultdict(set)
        for header in headers:
            if header not in declared_in:
                declared_in[header] = internal_names(header, every=True)
            for name in declared_in[header]:
                declared[name].add(header)
        where = defaultdict(set)
        for source in sources:
            for name in internal_names(source):
                where[name].add(source)
        for name, owners in sorted(where.items()):
            if name in OVERLOADED:
                continue
            met = {h for h in declared.get(name, ()) if any(h not in includes[o] for o in owners)}
            if len(owners) > 1 or met:
                found += 1
                print(f'{os.path.basename(group)}: {name}: '
                      + ' '.join(os.path.relpath(f, ROOT) for f in sorted(owners | met)))
    if found:
        print(f'{found} names of internal linkage shared by files of one batched target: rename them, '
              'or move a shared helper into the folder\'s header', file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
