#!/usr/bin/env python3
"""Checks scripts/unity-batches.py: which sources a unity build compiles in one batch.

Each case writes two or three small sources (and the project headers some include, in the folder
"include") into a temporary folder and gives the batch the script must put each into (None:
compiled on its own), as read from the ".batches" file it writes beside the list, with batches of
two. Run by CTest: python3 UnityBatchesTest.py <script>.
"""
import os
import subprocess
import sys
import tempfile

HELPER = 'namespace\n{\nint helper(int value)\n{\n    return value;\n}\n}\n'
GATE_ENUM = 'namespace\n{\nenum Kind\n{\n    Gate,\n    Wall = 2\n};\n}\n'
GATE_CLASS = {'Gate.h': 'namespace World\n{\nclass Gate\n{\n    int Wall;\n};\n}\n'}

CASES = [
    ('same name in two anonymous namespaces', [HELPER, HELPER], [0, 1]),
    ('different names stay together',
     [HELPER, HELPER.replace('helper', 'other')], [0, 0]),
    ('a function body closing in the first column does not end the namespace',
     ['namespace\n{\nvoid first()\n{\n}\nconst float scale = 2.0f;\n}\n',
      'namespace\n{\nconst float scale = 3.0f;\n}\n'], [0, 1]),
    ('a class in an anonymous namespace',
     ['namespace\n{\nclass Recorder\n{\n    int count;\n};\n}\n',
      'namespace\n{\nstruct Recorder\n{\n};\n}\n'], [0, 1]),
    ('members of a class are not file-local names',
     ['namespace\n{\nclass A\n{\n    int helper(int value);\n};\n}\n', HELPER], [0, 0]),
    ('static functions and namespace-scope constants',
     ['static bool ready()\n{\n    return true;\n}\n', 'constexpr bool ready = false;\n'], [0, 1]),
    ('a member definition is no file-local name',
     ['const Ogre::Vector3& Body::position() const\n{\n}\n',
      'namespace\n{\nOgre::Vector3 position(int i)\n{\n}\n}\n'], [0, 0]),
    ('macros leak into the next file', ['#define LIMIT 3\n', '#define LIMIT 4\n'], [0, 1]),
    ('"using namespace" at file scope stays alone', ['using namespace Ogre;\n', HELPER], [None, 0]),
    ('X11\'s macros (None) would rewrite the next file', ['#include <X11/Xlib.h>\n', HELPER], [None, 0]),
    ('a named namespace is no anonymous one',
     ['namespace Math\n{\nint helper(int value);\n}\n', HELPER], [0, 0]),
    ('an anonymous namespace inside a named one',
     ['namespace Audio\n{\nnamespace\n{\nint helper(int value)\n{\n}\n}\n}\n', HELPER], [0, 1]),
    ('braces in strings and comments are not counted',
     ['namespace\n{\nconst char* open = "{";\n// }\nint helper(int value)\n{\n}\n}\n', HELPER], [0, 1]),
    ('enumerators of a plain enum are file-local names',
     [GATE_ENUM, 'namespace\n{\nint Wall(int value)\n{\n}\n}\n'], [0, 1]),
    ('a plain enum on one line', ['namespace\n{\nenum Kind { Gate, Wall };\n}\n', 'static int Wall;\n'], [0, 1]),
    ('enumerators of an enum class stay in their enum',
     ['namespace\n{\nenum class Kind\n{\n    Gate\n};\n}\n', 'namespace\n{\nint Gate;\n}\n'], [0, 0]),
    ('a using-declaration brings its name into the batch',
     ['using Screens::the;\n', 'namespace\n{\ntemplate <typename T>\nT* the()\n{\n}\n}\n'], [0, 1]),
    ('a file-local name that a header of another file declares, in either order',
     ['#include "include/Gate.h"\n', GATE_ENUM, '#include "include/Gate.h"\n'], [0, 1, 0], GATE_CLASS),
    ('a header reached through another header',
     [GATE_ENUM, '#include "include/Outer.h"\n'], [0, 1],
     dict(GATE_CLASS, **{'Outer.h': '#include "Gate.h"\n'})),
    ('a file that includes the header itself already compiles with its name',
     ['#include "include/Gate.h"\n', '#include "include/Gate.h"\n' + GATE_ENUM], [0, 0], GATE_CLASS),
    ('names in a header\'s class body are members',
     ['#include "include/Gate.h"\n', 'namespace\n{\nint Wall;\n}\n'], [0, 0], GATE_CLASS),
    ('three that clash go to three batches', [HELPER, HELPER, HELPER], [0, 1, 2]),
    ('a batch is full at its size: the third goes to the next',
     [HELPER, HELPER.replace('helper', 'other'), HELPER.replace('helper', 'third')], [0, 0, 1]),
    ('a later source fills an earlier batch that has room',
     [HELPER, HELPER, HELPER.replace('helper', 'other')], [0, 1, 0]),
]


def write_list(path, paths):
    with open(path, 'w', encoding='utf-8') as out:
        out.write('\n'.join(paths) + '\n')


def batches_of(script, headers, *listings):
    """Runs the script once on the lists (batches of two) with the project headers in the folder
    headers; each list's sources' batch numbers, None for a source it leaves alone."""
    subprocess.run([sys.executable, script, '2', '--headers', headers, *listings], check=True)
    named = []
    for listing in listings:
        with open(listing, encoding='utf-8') as sources:
            paths = sources.read().split()
        with open(listing + '.batches', encoding='utf-8') as result:
            placed = {path: int(number) for number, path in (line.split(' ', 1) for line in result.read().splitlines())}
        named.append([placed.get(path) for path in paths])
    return named


def main():
    script = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        headers = os.path.join(folder, 'include')
        os.mkdir(headers)
        for title, sources, expected, *header_texts in CASES:
            for name in os.listdir(headers):
                os.remove(os.path.join(headers, name))
            for name, text in (header_texts[0] if header_texts else {}).items():
                with open(os.path.join(headers, name), 'w', encoding='utf-8') as header:
                    header.write(text)
            paths = []
            for index, text in enumerate(sources):
                path = os.path.join(folder, f'source{index}.cpp')
                with open(path, 'w', encoding='utf-8') as source:
                    source.write(text)
                paths.append(path)
            listing = os.path.join(folder, 'sources')
            write_list(listing, paths)
            placed = batches_of(script, headers, listing)[0]
            if placed != expected:
                failures += 1
                print(f'FAILED: {title}: batches {placed}, expected {expected}')
        missing = os.path.join(folder, 'generated-later.cpp')
        listing = os.path.join(folder, 'sources')
        write_list(listing, [missing])
        named = batches_of(script, headers, listing)[0]
        if named != [None]:
            failures += 1
            print(f'FAILED: a missing source stays alone: named {named}')
        # Several targets' lists in one run are judged apart: a name one target's source keeps
        # clashes only with another source of that target.
        first = os.path.join(folder, 'first.cpp')
        second = os.path.join(folder, 'second.cpp')
        for path in (first, second):
            with open(path, 'w', encoding='utf-8') as source:
                source.write(HELPER)
        lists = [os.path.join(folder, 'target-a'), os.path.join(folder, 'target-b'), os.path.join(folder, 'target-c')]
        write_list(lists[0], [first])
        write_list(lists[1], [second])
        write_list(lists[2], [first, second])
        named = batches_of(script, headers, *lists)
        if named != [[0], [0], [0, 1]]:
            failures += 1
            print(f'FAILED: each list is judged on its own: named {named}')
    print(f'{len(CASES) + 2 - failures} of {len(CASES) + 2} cases pass')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
