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
namespace scope, the enumerators of its plain enums (not "enum class": those stay in their enum),
the names its file-scope using-declarations ("using Other::name;") bring into the batch's scope,
and its macros. A project header's names matter too: a file-local name that a header declares at
namespace scope (in any namespace: the header's name hides the file's wherever that namespace
encloses a use) clashes with a source that includes the header when the file itself does not (it
compiles with the header on its own). So each source's project headers are followed through
their #include lines (the folders given with --headers hold them; OGRE's and the other libraries'
headers are not read). Declarations are recognised by the house layout: what a namespace declares
starts in the first column (braces are counted to tell a namespace's scope from a class or
function body).

Usage: unity-batches.py <batch size> [--headers <folder>]... <list file>...
"""
import os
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
# An enum whose enumerators land in the scope around it (not "enum class").
PLAIN_ENUM = re.compile(r'^(?:typedef\s+)?enum(?!\s+(?:class|struct)\b)\b')
# "using Other::name;": the name lands in the scope of the declaration.
USING_DECLARATION = re.compile(r'^using\s+(?:typename\s+)?[\w:]*::(\w+)\s*;')
ENUMERATOR = re.compile(r'(?:^|,)\s*([A-Za-z_]\w*)')


def read_lines(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as source:
            return source.read().splitlines()
    except OSError:
        return None


def scan(lines, header):
    """The names a file declares at namespace scope that another file of a batch may meet, or None
    when it must stay alone. In a source these are its file-local names: what its anonymous
    namespace declares, its static functions and constants, its macros, the names its
    using-declarations bring in and the enumerators of its plain enums. In a header (header=True)
    they are every name it declares at namespace scope, whatever the namespace."""
    names = set()
    scopes = []  # what each open brace opened: 'anonymous', 'namespace', 'enum' or 'other'
    pending = None  # the kind of scope whose brace comes next
    enumerators = []  # the text of the plain enum being read
    for line in lines:
        if not header and (USING_NAMESPACE.match(line) or MACRO_HEADER.match(line)):
            return None
        macro = MACRO.match(line)
        if macro:
            if not header:
                names.add(macro.group(1))
            continue
        code = LITERAL.sub('""', line.split('//', 1)[0])
        at_namespace_scope = all(scope in ('anonymous', 'namespace') for scope in scopes)
        opening = NAMESPACE_OPEN.match(code)
        if opening:
            pending = 'namespace' if opening.group(1) else 'anonymous'
        elif EXTERN_OPEN.match(code):
            pending = 'namespace'
        elif code[:1].isalpha() and at_namespace_scope:
            using = USING_DECLARATION.match(code)
            if using:
                names.add(using.group(1))
            else:
                name = None
                if header or 'anonymous' in scopes:
                    name = declared_name(code)
                elif code.startswith(('static ', 'const ', 'constexpr ')):
                    # Static functions and constants at namespace scope are the file's own too.
                    name = declared_name(code.split(' ', 1)[1])
                if name:
                    names.add(name)
            if PLAIN_ENUM.match(code) and ('{' in code or not code.rstrip().endswith(';')):
                pending = 'enum'
        if '{' not in code and '}' not in code and not (scopes and scopes[-1] == 'enum'):
            continue
        for char in code:
            if char == '{':
                scopes.append(pending or 'other')
                pending = None
            elif char == '}' and scopes:
                if scopes.pop() == 'enum':
                    names.update(ENUMERATOR.findall(re.sub(r'\([^()]*\)', '', ''.join(enumerators))))
                    enumerators = []
            elif scopes and scopes[-1] == 'enum':
                enumerators.append(char)
        if scopes and scopes[-1] == 'enum':
            enumerators.append(' ')
    return names


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def included(lines):
    return [match.group(1) for match in map(INCLUDE.match, lines) if match]


class Headers:
    """The project's own headers: the names each declares at namespace scope and the headers each
    includes, so that all the headers a source includes, directly or through another, are known."""

    def __init__(self, folders):
        self.declared = {}  # header path: the names it declares at namespace scope
        self.includes = {}  # header path: the paths its #include lines name
        self.by_suffix = {}  # "Folder/Name.h" and every other tail of a path: the headers ending so
        self.closures = {}  # header path: the headers it includes, itself among them
        for folder in folders:
            for root, _, files in os.walk(os.path.abspath(folder)):
                for file in files:
                    if file.endswith(('.h', '.hpp')):
                        path = os.path.join(root, file)
                        lines = read_lines(path) or []
                        self.declared[path] = scan(lines, header=True)
                        self.includes[path] = included(lines)
                        parts = path.split(os.sep)
                        for start in range(1, len(parts)):
                            self.by_suffix.setdefault('/'.join(parts[start:]), []).append(path)

    def resolve(self, path, name):
        beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if beside in self.declared:
            return [beside]
        # Any header the include path could find (all of them when the name is ambiguous).
        return self.by_suffix.get(os.path.normpath(name), [])

    def closure(self, path, names):
        """Every project header a file includes, directly or through another."""
        found = set()
        for name in names:
            for header in self.resolve(path, name):
                found |= self.header_closure(header)
        return found

    def header_closure(self, header):
        known = self.closures.get(header)
        if known is None:
            known = {header}
            waiting = [header]
            while waiting:
                current = waiting.pop()
                for name in self.includes[current]:
                    for other in self.resolve(current, name):
                        if other not in known:
                            known.add(other)
                            waiting.append(other)
            self.closures[header] = known
        return known


class Source:
    """A source of a target: its file-local names (None when it stays alone) and the project
    headers it includes."""

    def __init__(self, path, headers):
        self.path = path
        lines = read_lines(path)
        self.names = None if lines is None else scan(lines, header=False)
        self.headers = headers.closure(os.path.abspath(path), included(lines or []))
        self.header_names = set()
        for header in self.headers:
            self.header_names |= headers.declared[header]


def meets(source, members, declared):
    """Whether a file-local name of the source is one a header of another file of the batch
    declares at namespace scope, or the other way round, when the file itself does not include
    that header: the header then comes before the file in the batch and its name meets the file's
    own (in one scope, or the header's hides the file's where its namespace encloses a use)."""
    for member in members:
        for keeper, bringer in ((source, member), (member, source)):
            common = keeper.names & bringer.header_names
            if common and any(declared[header] & common for header in bringer.headers - keeper.headers):
                return True
    return False


def batches_of(paths, size, headers):
    """(batch number, path) for every source that may share a batch, in the list's order."""
    batches = []  # each batch's sources and the file-local names they keep
    placed = []
    for path in paths:
        source = Source(path, headers)
        if source.names is None:
            continue
        for number, (members, taken) in enumerate(batches):
            if len(members) < size and not source.names & taken and not meets(source, members, headers.declared):
                members.append(source)
                taken |= source.names
                break
        else:
            number = len(batches)
            batches.append(([source], set(source.names)))
        placed.append((number, path))
    return placed


def main():
    size = max(1, int(sys.argv[1]))
    arguments = sys.argv[2:]
    folders = []
    while arguments[:1] == ['--headers']:
        folders.append(arguments[1])
        arguments = arguments[2:]
    headers = Headers(folders)
    for list_file in arguments:
        with open(list_file, encoding='utf-8') as listing:
            sources = [line.strip() for line in listing if line.strip()]
        with open(list_file + '.batches', 'w', encoding='utf-8') as result:
            result.writelines(f'{number} {path}\n' for number, path in batches_of(sources, size, headers))


if __name__ == '__main__':
    main()
