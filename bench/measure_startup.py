#!/usr/bin/python3
"""Start-up time to the first painted window and peak memory, for each program
given, on the Qt platform named (offscreen or xcb, the latter in the X server
that DISPLAY names), and the first program's ratio to each of the others.
Usage: measure_startup.py PLATFORM RUNS PROGRAM...
"""

import os
import statistics
import subprocess
import sys
import time

platform = sys.argv[1]
runs = int(sys.argv[2])
env = dict(os.environ, QT_QPA_PLATFORM=platform)
programs = sys.argv[3:]
times = {program: [] for program in programs}
peaks = {program: [] for program in programs}
# Interleaved, so that a change in the machine's load touches every program alike.
for _ in range(runs):
    for program in programs:
        start = time.perf_counter()
        child = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        times[program].append((time.perf_counter() - start) * 1000)
        peaks[program].append(usage.ru_maxrss)
        if status != 0:
            sys.exit(f"{program} ended with status {status}")

figures = {program: (statistics.median(times[program]), min(times[program]),
                     statistics.median(peaks[program])) for program in programs}
print(f"{'program':<16}{'median ms':>12}{'min ms':>10}{'peak RSS KiB':>15}")
for program, (median, fastest, peak) in figures.items():
    print(f"{os.path.basename(program):<16}{median:>12.1f}{fastest:>10.1f}{peak:>15.0f}")
first = programs[0]
for other in programs[1:]:
    ratios = [a / b for a, b in zip(figures[first], figures[other])]
    print(f"{os.path.basename(first)} / {os.path.basename(other)}: median {ratios[0]:.2f}, "
          f"fastest {ratios[1]:.2f}, peak memory {ratios[2]:.2f}")
