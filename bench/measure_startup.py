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
print(f"{'program':<16}{'median ms':>12}{'min ms':>10}{'peak RSS KiB':>15}")
for program in sys.argv[2:]:
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        child = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        times.append((time.perf_counter() - start) * 1000)
        peaks.append(usage.ru_maxrss)
        if status != 0:
            sys.exit(f"{program} ended with status {status}")
    print(f"{os.path.basename(program):<16}{statistics.median(times):>12.1f}"
          f"{min(times):>10.1f}{max(peaks):>15}")
