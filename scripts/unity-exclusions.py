#!/usr/bin/env python3
"""Names the sources of each target that a unity build must compile on their own.

A unity build compiles several sources as one: what each keeps to itself (its anonymous
namespace, its static functions, its macros, a "using namespace" at file scope) then meets the
next file's. This script reads the sources listed in each <list file> given (one target's, one
path a line) and writes those that would clash with an earlier one of the same list, one a line,
to "<list file>.alone", so that CMake leaves them out of the batches (one run for every target:
starting Python once per target cost seconds of each configuration on a busy machine):
- a file that declares a file-local name another kept file declares too (in an anonymous
  namespace, static, or a constant at namespace scope);
- a file with "using namespace" at file scope or one that includes X11's headers (they would
  change how the files after it read: X11 defines macros with plain names such as None);
- a file that is missing (generated later: it cannot be read now).
Declarations are recognised by the house layout: what a namespace declares starts in the first
column (braces are counted to tell a namespace's scope from a class or function body).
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


def alone_sources(sources):
    alone = []
    taken = set()
    for path in sources:
        names = local_names(path)
        if names is None or names & taken:
            alone.append(path)
        else:
            taken |= names
    return alone


def main():
    for list_file in sys.argv[1:]:
        with open(list_file, encoding='utf-8') as listing:
            sources = [line.strip() for line in listing if line.strip()]
        with open(list_file + '.alone', 'w', encoding='utf-8') as result:
            result.writelines(path + '\n' for path in alone_sources(sources))


if __name__ == '__main__':
    main()
