#!/usr/bin/env python3
"""Checks scripts/unity-exclusions.py: which sources a unity build must compile on their own.

Each case writes two or three small sources into a temporary folder and names those the script
must name (by their index) in the ".alone" file it writes beside the list. Run by CTest: python3 UnityExclusionsTest.py <script>.
"""
import os
import subprocess
import sys
import tempfile

HELPER = 'namespace\n{\nint helper(int value)\n{\n    return value;\n}\n}\n'

CASES = [
    ('same name in two anonymous namespaces', [HELPER, HELPER], [1]),
    ('different names stay together',
     [HELPER, HELPER.replace('helper', 'other')], []),
    ('a function body closing in the first column does not end the namespace',
     ['namespace\n{\nvoid first()\n{\n}\nconst float scale = 2.0f;\n}\n',
      'namespace\n{\nconst float scale = 3.0f;\n}\n'], [1]),
    ('a class in an anonymous namespace',
     ['namespace\n{\nclass Recorder\n{\n    int count;\n};\n}\n',
      'namespace\n{\nstruct Recorder\n{\n};\n}\n'], [1]),
    ('members of a class are not file-local names',
     ['namespace\n{\nclass A\n{\n    int helper(int value);\n};\n}\n', HELPER], []),
    ('static functions and namespace-scope constants',
     ['static bool ready()\n{\n    return true;\n}\n', 'constexpr bool ready = false;\n'], [1]),
    ('a member definition is no file-local name',
     ['const Ogre::Vector3& Body::position() const\n{\n}\n',
      'namespace\n{\nOgre::Vector3 position(int i)\n{\n}\n}\n'], []),
    ('macros leak into the next file', ['#define LIMIT 3\n', '#define LIMIT 4\n'], [1]),
    ('"using namespace" at file scope stays alone', ['using namespace Ogre;\n', HELPER], [0]),
    ('X11\'s macros (None) would rewrite the next file', ['#include <X11/Xlib.h>\n', HELPER], [0]),
    ('a named namespace is no anonymous one',
     ['namespace Math\n{\nint helper(int value);\n}\n', HELPER], []),
    ('an anonymous namespace inside a named one',
     ['namespace Audio\n{\nnamespace\n{\nint helper(int value)\n{\n}\n}\n}\n', HELPER], [1]),
    ('braces in strings and comments are not counted',
     ['namespace\n{\nconst char* open = "{";\n// }\nint helper(int value)\n{\n}\n}\n', HELPER], [1]),
    ('the first of three keeps its name, the later two stay alone', [HELPER, HELPER, HELPER], [1, 2]),
]


def write_list(path, paths):
    with open(path, 'w', encoding='utf-8') as out:
        out.write('\n'.join(paths) + '\n')


def alone_of(script, *listings):
    """Runs the script once on the lists; what it names in each list's ".alone" file."""
    subprocess.run([sys.executable, script, *listings], check=True)
    named = []
    for listing in listings:
        with open(listing + '.alone', encoding='utf-8') as result:
            named.append(result.read().split())
    return named


def main():
    script = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for title, sources, expected in CASES:
            paths = []
            for index, text in enumerate(sources):
                path = os.path.join(folder, f'source{index}.cpp')
                with open(path, 'w', encoding='utf-8') as source:
                    source.write(text)
                paths.append(path)
            listing = os.path.join(folder, 'sources')
            write_list(listing, paths)
            alone = [paths.index(path) for path in alone_of(script, listing)[0]]
            if alone != expected:
                failures += 1
                print(f'FAILED: {title}: alone {alone}, expected {expected}')
        missing = os.path.join(folder, 'generated-later.cpp')
        listing = os.path.join(folder, 'sources')
        write_list(listing, [missing])
        named = alone_of(script, listing)[0]
        if named != [missing]:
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
        named = alone_of(script, *lists)
        if named != [[], [], [second]]:
            failures += 1
            print(f'FAILED: each list is judged on its own: named {named}')
    print(f'{len(CASES) + 2 - failures} of {len(CASES) + 2} cases pass')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
