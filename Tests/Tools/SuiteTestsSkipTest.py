#!/usr/bin/env python3
"""Checks Tests/Support/SuiteTests.cmake: a test counts as skipped only when every case it ran was.

A stand-in test binary lists one suite per outcome and, run with a suite's filter, prints the
summary GoogleTest prints for it and exits as GoogleTest would. SuiteTests.cmake writes the CTest
file for it, CTest runs it, and each suite's test must end as the table says: a case that failed
beside skipped ones, or every case failing, must show as a failure, not be taken for a skip.
Run by CTest: python3 SuiteTestsSkipTest.py <SuiteTests.cmake>.
"""
import os
import re
import subprocess
import sys
import tempfile

# Suite, its cases' outcomes, the status CTest must give its test.
CASES = [
    ('AllSkipped', ['skip', 'skip'], 'Skipped'),
    ('SkippedAndDisabled', ['skip', 'disabled'], 'Skipped'),
    ('SkippedAndFailed', ['skip', 'fail'], 'Failed'),
    ('SkippedAndPassed', ['skip', 'pass'], 'Passed'),
    ('AllFailed', ['fail', 'fail'], 'Failed'),
    ('AllPassed', ['pass'], 'Passed'),
    ('SkippedThenASanitizerReport', ['skip', 'report'], 'Failed'),
]

STAND_IN = r'''#!/usr/bin/env python3
import sys
CASES = %r
args = sys.argv[1:]
if '--gtest_list_tests' in args:
    for suite, outcomes, _ in CASES:
        print(suite + '.')
        for i, outcome in enumerate(outcomes):
            print('  ' + ('DISABLED_' if outcome == 'disabled' else '') + 'Case%%d' %% i)
    sys.exit(0)
wanted = [a.split('=', 1)[1].split('.')[0] for a in args if a.startswith('--gtest_filter=')][0]
outcomes = [o for s, os_, _ in CASES if s == wanted for o in os_]
ran = [(i, o) for i, o in enumerate(outcomes) if o != 'disabled']
name = lambda i: '%%s.Case%%d' %% (wanted, i)
passed = [i for i, o in ran if o == 'pass']
skipped = [i for i, o in ran if o in ('skip', 'report')]
failed = [i for i, o in ran if o == 'fail']
tests = lambda n: '%%d test%%s' %% (n, '' if n == 1 else 's')
print('[==========] %%s from 1 test suite ran. (0 ms total)' %% tests(len(ran)))
print('[  PASSED  ] %%s.' %% tests(len(passed)))
if skipped:
    print('[  SKIPPED ] %%s, listed below:' %% tests(len(skipped)))
    for i in skipped:
        print('[  SKIPPED ] ' + name(i))
if failed:
    print('[  FAILED  ] %%s, listed below:' %% tests(len(failed)))
    for i in failed:
        print('[  FAILED  ] ' + name(i))
    print('\n %%d FAILED TEST%%s' %% (len(failed), '' if len(failed) == 1 else 'S'))
if 'disabled' in outcomes:
    print('\n  YOU HAVE 1 DISABLED TEST\n')
if 'report' in outcomes:
    print('=================================================================')
    print('==1==ERROR: LeakSanitizer: detected memory leaks [stand-in]')
    sys.exit(23)
sys.exit(1 if failed else 0)
'''


def main():
    suite_tests = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        binary = os.path.join(folder, 'stand-in')
        with open(binary, 'w') as f:
            f.write(STAND_IN % (CASES,))
        os.chmod(binary, 0o755)
        list_file = os.path.join(folder, 'stand-in_tests.cmake')
        seconds_file = os.path.join(folder, 'seconds.txt')
        open(seconds_file, 'w').close()
        with open(os.path.join(folder, 'CTestTestfile.cmake'), 'w') as f:
            f.write('set(TEST_EXECUTABLE [==[%s]==])\nset(TEST_EXECUTOR "")\n'
                    'set(TEST_WORKING_DIR [==[%s]==])\nset(TEST_PROPERTIES "")\n'
                    'set(CASE_SECONDS 30)\nset(CASE_COST 1)\nset(CTEST_FILE [==[%s]==])\n'
                    'set(SUITE_SECONDS_FILE [==[%s]==])\nset(SHARD_SECONDS 12)\n'
                    'set(GROUP_SUITES OFF)\nset(SKIPPED_CASES "")\n'
                    'include([==[%s]==])\ngame_suite_tests()\ninclude([==[%s]==])\n'
                    % (binary, folder, list_file, seconds_file, suite_tests, list_file))
        run = subprocess.run(['ctest', '--no-tests=error'], cwd=folder, capture_output=True, text=True)
        statuses = dict(re.findall(r'Test +#\d+: (\w+) \.+[* ]*(\w+)', run.stdout))
        wrong = []
        for suite, _, expected in CASES:
            got = statuses.get(suite, 'not listed')
            if got != expected:
                wrong.append('%s: %s, expected %s' % (suite, got, expected))
        if wrong:
            print('\n'.join(wrong))
            print(run.stdout, run.stderr)
            return 1
        print('%d suites end as they should' % len(CASES))
        return 0


if __name__ == '__main__':
    sys.exit(main())
