#!/usr/bin/env python3
"""Checks the eight language text tables scripts/make-language-tables.py writes: every line a
player reads is in the table's own language, not a copy of the English line, and keeps the
English line's shape (its line breaks, and the spaces a caller joins a number or a word to); and
in every language, English too, the texts one screen shows side by side read apart.

Lines that may stay as in English: unused lines ("-"), the keyboard's key names, the language
names, the own names of bosses and things, texts with no word of two letters (" X (+)"), and per
language the few words that language writes as English does (KEEP below).

Run by CTest: python3 LanguageTablesTest.py <make-language-tables.py>. Prints, per language, the
lines still equal to English and the lines whose shape differs.
"""
import os
import re
import subprocess
import sys
import tempfile

LANGUAGES = ['English', 'Deutsch', 'Français', 'Español', 'Italiano', '日本語', '中文', 'Português']

# Ids whose English text stands in every language: the keyboard's key names (engine 6 to 149;
# 5, the empty binding, is a word), the language names, the bosses' names, "Thisauros", "Omega"
# and "Gemini".
NAMES = {
    'd': set(range(6, 150)),
    'm': set(range(1, 9)) | set(range(231, 236)) | {293, 416},
}

# Words a language writes exactly as English does, by table and id (None: whatever English has).
KEEP = {
    'Deutsch': {'d': {3: 'Joystick', 262: 'Standard'},
                'm': {41: 'Joystick', 43: 'Pause', 258: 'Laser', 296: 'Bonus', 297: 'Gas'}},
    'Français': {'d': {3: 'Joystick', 224: ' (centre)', 262: 'Standard'},
                 'm': {41: 'Joystick', 43: 'Pause', 91: 'Options', 257: 'Missile', 258: 'Laser', 296: 'Bonus',
                       303: 'Message'}},
    'Español': {'d': {3: 'Joystick'}, 'm': {41: 'Joystick', 79: 'No', 297: 'Gas'}},
    'Italiano': {'d': {3: 'Joystick', 184: 'Mouse X', 185: 'Mouse Y', 262: 'Standard'},
                 'm': {41: 'Joystick', 79: 'No', 257: 'Missile', 258: 'Laser', 296: 'Bonus', 297: 'Gas'}},
    # The controls screen draws every input name in the Latin font: in the two languages of the
    # wide font the names of the empty binding, the mouse's and the joysticks' inputs and their
    # modes (engine 5 to 232) stay as the key names do.
    '日本語': {'d': {index: None for index in range(5, 233)}, 'm': {}},
    '中文': {'d': {index: None for index in range(5, 233)}, 'm': {}},
    'Português': {'d': {3: 'Joystick'}, 'm': {41: 'Joystick', 258: 'Laser'}},
}


# The game texts one screen shows side by side: within a language no two of them may read alike,
# or the player cannot tell the rows apart (a flight action named as the exit row, "Back").
SCREENS = {
    'controls screen': [17, 18] + list(range(19, 37)) + [43, 115, 116, 117, 118, 119],
    'options screen': [113, 112, 102, 412, 103, 413, 105, 104, 111, 115],
    'story home': [84, 328, 91, 92, 93],
    'score-attack home': [89, 95, 91, 93],
    'difficulty screen': [337, 338, 339, 340],
    'flight lesson pages': list(range(210, 224, 2)),
    'ship selection': [252, 253, 254],
}


def read_table(path):
    """The table's lines as the game reads them: after the byte-order mark and the "//" lines."""
    with open(path, encoding='utf-8-sig') as table:
        lines = table.read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    return [line for line in lines if not line.startswith('//')]


def shape(text):
    """What a translation must keep of the English line: its breaks and its outer spaces."""
    return (text.count('\\n'), len(text) - len(text.lstrip(' ')), len(text) - len(text.rstrip(' ')))


def has_word(text):
    return re.search(r'[^\W\d_]{2,}', text) is not None


def same_words(lines):
    """The pairs of texts on one screen that read alike (case and outer spaces aside)."""
    problems = []
    for screen, ids in SCREENS.items():
        seen = {}
        for index in ids:
            words = lines[index].strip().casefold()
            if words in seen:
                problems.append(f'{screen}: game {seen[words]} and {index} both read {lines[index]!r}')
            seen.setdefault(words, index)
    return problems


def against_english(lang, folder, english):
    """The lines of a translation that are still English or lost the English line's shape."""
    problems = []
    for kind, title in (('d', 'engine'), ('m', 'game')):
        lines = read_table(os.path.join(folder, f'{kind}_{lang}.png'))
        if len(lines) != len(english[kind]):
            problems.append(f'{title} table has {len(lines)} lines, English {len(english[kind])}')
            continue
        keep = KEEP[LANGUAGES[lang]][kind]
        for index, (line, source) in enumerate(zip(lines, english[kind])):
            if source == '-':
                if line != '-':
                    problems.append(f'{title} {index} is unused in English but reads {line!r}: '
                                    'a wrong id?')
                continue
            if line == source:
                kept = index in keep and keep[index] in (source, None)
                if index in NAMES[kind] or not has_word(source) or kept:
                    continue
                problems.append(f'{title} {index} still English: {line!r}')
            elif shape(line) != shape(source):
                problems.append(f'{title} {index} {line!r} lost the line breaks or spaces of {source!r}')
    return problems


def check(folder):
    failures = 0
    english = {kind: read_table(os.path.join(folder, f'{kind}_0.png')) for kind in 'dm'}
    for lang, name in enumerate(LANGUAGES):
        problems = []
        game = read_table(os.path.join(folder, f'm_{lang}.png'))
        if len(game) == len(english['m']):
            problems += same_words(game)
        if lang > 0:
            problems += against_english(lang, folder, english)
        if problems:
            failures += 1
            print(f'FAILED: {name}: {len(problems)} lines')
            for problem in problems:
                print(f'    {problem}')
        else:
            print(f'{name}: every line in its own words' if lang else f'{name}: every screen\'s texts read apart')
    return failures


def main():
    script = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, script, folder], check=True)
        return 1 if check(folder) else 0


if __name__ == '__main__':
    sys.exit(main())
