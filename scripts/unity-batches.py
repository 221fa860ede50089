#!/usr/bin/env python3
"""Puts the sources of each target into the batches a unity build compiles as one.

A unity build compiles several sources as one: what each keeps to itself (its anonymous
namespace, its static functions, its macros, a "using namespace" at file scope) then meets the
other files' of its batch. This script reads the sources listed in each <list file> given (one
target's, one path a line) and writes "<list file>.batches": one line a source, its batch number
and its path, for every source that may share a batch (one run for every target: starting Python
once per target cost seconds of each configuration on a busy machine). Each source goes to the
first batch with room whose files keep none of its file-local names, so two files that would clash
are compiled in different batches; a source named in no line is compiled on its own:
- a file with "using namespace" at file scope or one that includes X11's headers (they would
  change how the files after it read: X11 defines macros with plain names such as None);
- a file that is missing (generated later: it cannot be read now).
File-local names are those a file declares in an anonymous namespace, static, or as a constant at
namespace scope, and its macros. Declarations are recognised by the house layout: what a namespace
declares starts in the first column (braces are counted to tell a namespace's scope from a class
or function body).

Usage: unity-batches.py <batch size> <list file>...
"""
import re
import sys

TYPE = re.compile(r'^(?:template\s*<.*>\s*)?(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(\w+)')
ALIAS = re.compile(r'^(?:using\s+(\w+)\s*=|typedef\b.*?\b(\w+)\s*;)')
# The first name followed by "(", "=", ";", "[" or "{": a function's or a variable's.
NAMED = re.compile(r'^[A-Za-z_][^=(;{\[]*?\b(\w+)\s*[=(;\[{]')
MACRO = re.compile(r'^\s*#\s*define\s+(\w+)')
USING_NAMESPACE = re.compile(r'^using\s+namespace\b')
# Headers that define macros with plain names (X11's None, Bool, Status, Success...), which would
# rewrite the files after it (Bullet's enumerators named None, for one).
MACRO_HEADER = re.compile(r'^\s*#\s*include\s*[<"]X11/')
KEYWORDS = {'return', 'if', 'for', 'while', 'switch', 'operator', 'namespace', 'extern', 'template'}


def declared_name(line):
    for pattern in (TYPE, ALIAS):
        match = pattern.match(line)
        if match:
            return next(group for group in match.groups() if group)
    match = NAMED.match(line)
    # A qualified name ("Class::member") defines a member, which is no file's own.
    if match and match.group(1) not in KEYWORDS and line[:match.start(1)].rstrip()[-2:] != '::':
        return match.group(1)
    return None


NAMESPACE_OPEN = re.compile(r'^\s*(?:inline\s+)?namespace\s*(\w+(?:::\w+)*)?\s*(?:\{.*)?$')
EXTERN_OPEN = re.compile(r'^\s*extern\s+"C(?:\+\+)?"\s*(?:\{.*)?$')
LITERAL = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def local_names(path):
    """The file-local names of a source, or None when it must stay alone."""
    try:
        with open(path, encoding='utf-8', errors='replace') as source:
            lines = source.read().splitlines()
    except OSError:
        return None
    names = set()
    scopes = []  # what each open brace opened: 'anonymous', 'namespace' or 'other'
    pending = None  # the kind of namespace whose brace comes next
    for line in lines:
        if USING_NAMESPACE.match(line) or MACRO_HEADER.match(line):
            return None
        macro = MACRO.match(line)
        if macro:
            names.add(macro.group(1))
            continue
        code = LITERAL.sub('""', line.split('//', 1)[0])
        opening = NAMESPACE_OPEN.match(code)
        if opening:
            pending = 'namespace' if opening.group(1) else 'anonymous'
        elif EXTERN_OPEN.match(code):
            pending = 'namespace'
        elif code[:1].isalpha() and all(scope != 'other' for scope in scopes):
            # A declaration at namespace scope.
            name = None
            if 'anonymous' in scopes:
                name = declared_name(code)
            elif code.startswith(('static ', 'const ', 'constexpr ')):
                # Static functions and constants at namespace scope are the file's own too.
                name = declared_name(code.split(' ', 1)[1])
            if name:
                names.add(name)
        for char in code:
            if char == '{':
                scopes.append(pending or 'other')
                pending = None
            elif char == '}' and scopes:
                scopes.pop()
    return names


def batches_of(sources, size):
    """(batch number, path) for every source that may share a batch, in the list's order."""
    batches = []  # the file-local names of each batch's files, and how many files it holds
    placed = []
    for path in sources:
        names = local_names(path)
        if names is None:
            continue
        for number, (taken, count) in enumerate(batches):
            if count < size and not names & taken:
                taken |= names
                batches[number] = (taken, count + 1)
                break
        else:
            number = len(batches)
            batches.append((set(names), 1))
        placed.append((number, path))
    return placed


def main():
    size = max(1, int(sys.argv[1]))
    for list_file in sys.argv[2:]:
        with open(list_file, encoding='utf-8') as listing:
            sources = [line.strip() for line in listing if line.strip()]
        with open(list_file + '.batches', 'w', encoding='utf-8') as result:
            result.writelines(f'{number} {path}\n' for number, path in batches_of(sources, size))


if __name__ == '__main__':
    main()
