#!/usr/bin/env python3
"""Checks that a test that runs past its time limit says where it stood before it is ended.

Tests/Support/SuiteTests.cmake writes the CTest file for a stand-in test binary
(WatchdogStandIn.cpp) whose suite the table lists at one second: its limit follows from that cost
and reaches the binary in GAME_TEST_SECONDS. Its second case runs on far past the limit. The
watchdog the binary carries must end it a little before CTest would, so that CTest reports it as
failed and not as killed by its timeout, and its output must name the case, the step it named,
and the last lines of the log it watched (and not the first ones); the process the case started
must be ended with it.
A window test is started by the script that gives it an X server of its own, and CTest's clock
runs from that script's start: the stand-in is run a second time through that script with a start
delayed by seconds, as a busy machine delays the X server's, and must still be ended before CTest
would.
Run by CTest: python3 WatchdogTest.py <WatchdogStandIn> <SuiteTests.cmake> <with-own-display.sh>.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

# The limit: START_SECONDS + BUSY_FACTOR * (cost + 1), with the suite listed at 1 s.
START_SECONDS = 6
BUSY_FACTOR = 2
# The run through the display script: a limit of 30 s, of which the watchdog keeps 5 s for its
# report, and a start 8 s late. Counted from the binary's own start, its 25 s would end after
# CTest's 30.
DELAYED_START_SECONDS = 26
DELAY = 8


def running(pid):
    """Whether the process runs (a process ended but not yet reaped does not)."""
    try:
        with open('/proc/%d/stat' % pid) as f:
            return f.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except (OSError, IndexError):
        return False


def run_stand_in(stand_in, suite_tests, executor, start_seconds, delay):
    """Runs the stand-in's suite through CTest with the given executor (or none) and its start
    delayed by the given seconds; returns the problems found and CTest's output."""
    limit = start_seconds + BUSY_FACTOR * (1 + 1)
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        executable = stand_in
        if delay:
            # Listing the cases is not delayed; running them is.
            executable = os.path.join(folder, 'slow-start.sh')
            with open(executable, 'w') as f:
                f.write('#!/bin/sh\n[ "$1" = --gtest_list_tests ] || sleep %d\nexec "%s" "$@"\n'
                        % (delay, stand_in))
            os.chmod(executable, 0o755)
        list_file = os.path.join(folder, 'stand-in_tests.cmake')
        seconds_file = os.path.join(folder, 'seconds.txt')
        with open(seconds_file, 'w') as f:
            f.write('StandIn 1\n')
        with open(os.path.join(folder, 'CTestTestfile.cmake'), 'w') as f:
            f.write('set(TEST_EXECUTABLE [==[%s]==])\nset(TEST_EXECUTOR %s)\n'
                    'set(TEST_WORKING_DIR [==[%s]==])\nset(TEST_PROPERTIES "")\n'
                    'set(CASE_SECONDS 30)\nset(CASE_COST 1)\nset(CTEST_FILE [==[%s]==])\n'
                    'set(SUITE_SECONDS_FILE [==[%s]==])\nset(SHARD_SECONDS 12)\n'
                    'set(GROUP_SUITES OFF)\nset(SKIPPED_CASES "")\nset(MINIMUM_SECONDS 0)\n'
                    'set(START_SECONDS %d)\nset(BUSY_FACTOR %d)\n'
                    'include([==[%s]==])\ngame_suite_tests()\ninclude([==[%s]==])\n'
                    % (executable, '[==[%s]==]' % executor if executor else '""', folder, list_file,
                       seconds_file, start_seconds, BUSY_FACTOR, suite_tests, list_file))
        env = dict(os.environ)
        env.pop('GAME_TEST_STARTED', None)
        started = time.monotonic()
        run = subprocess.run(['ctest', '--no-tests=error', '--output-on-failure'], cwd=folder,
                             capture_output=True, text=True, timeout=10 * limit, env=env)
        took = time.monotonic() - started
        output = run.stdout + run.stderr

        with open(list_file) as f:
            written = f.read()
        if 'TIMEOUT %d ' % limit not in written or 'GAME_TEST_SECONDS=%d' % limit not in written:
            problems.append('the CTest file does not give the limit of %d s from the cost:\n%s'
                            % (limit, written))
        status = re.search(r'Test +#\d+: StandIn \.+[* ]*([\w ]+?)\s+[\d.]+ sec', run.stdout)
        if not status or status.group(1) != 'Failed':
            problems.append('CTest should report the test as failed by the watchdog, not %s'
                            % (status.group(1) if status else 'nothing'))
        expected = [
            '[ TIMEOUT  ] Running: StandIn.RunsPastItsLimit',
            '[ TIMEOUT  ] Its last step: running on past the limit',
            'StandIn.log:',
            'stand-in log line 20',
            'stand-in log line 6\n',
        ]
        for text in expected:
            if text not in output:
                problems.append('the report lacks %r' % text)
        if 'stand-in log line 5\n' in output:
            problems.append('the report shows more than the last lines of the log')

        pid_file = os.path.join(folder, 'child.pid')
        if not os.path.exists(pid_file):
            problems.append('the stand-in did not start its process')
        else:
            with open(pid_file) as f:
                child = int(f.read())
            for _ in range(50):
                if not running(child):
                    break
                time.sleep(0.1)
            else:
                os.kill(child, 9)
                problems.append('the process the case started outlived it')
    print('the stand-in (%s) was ended after %.1f s of its %d s'
          % ('started %d s late through %s' % (delay, os.path.basename(executor)) if delay else 'run directly',
             took, limit))
    return problems, output


def main():
    stand_in = os.path.abspath(sys.argv[1])
    suite_tests = os.path.abspath(sys.argv[2])
    display_script = os.path.abspath(sys.argv[3])
    failed = False
    for executor, start_seconds, delay in ((None, START_SECONDS, 0),
                                           (display_script, DELAYED_START_SECONDS, DELAY)):
        problems, output = run_stand_in(stand_in, suite_tests, executor, start_seconds, delay)
        if problems:
            print('\n'.join(problems))
            print(output)
            failed = True
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
