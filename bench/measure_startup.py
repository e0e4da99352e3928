#!/usr/bin/python3
"""Start-up time to the first painted window and peak memory, for each program
given, on Qt's offscreen platform. Usage: measure_startup.py RUNS PROGRAM...
"""

import os
import statistics
import subprocess
import sys
import time

runs = int(sys.argv[1])
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
programs = sys.argv[2:]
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

print(f"{'program':<16}{'median ms':>12}{'min ms':>10}{'peak RSS KiB':>15}")
for program in programs:
    print(f"{os.path.basename(program):<16}{statistics.median(times[program]):>12.1f}"
          f"{min(times[program]):>10.1f}{statistics.median(peaks[program]):>15.0f}")
