#!/usr/bin/env python3
"""Reads `perf script` output of the GUI thread (bench/page_perf.sh) and prints, in time order, the phases
of the open: the player started at the tap, the page's object creation, the garbage collector, the page
joining the window (where a video output sets up its GL context), the completion phase. A phase's wall
time much longer than its samples (0.5 ms each at 2 kHz) is time the thread waited off the CPU."""
import re
import sys

frame = re.compile(r'^\s+[0-9a-f]+\s+(.*?)(\+0x[0-9a-f]+)?\s+\((.*)\)$')
head = re.compile(r'^\S+\s+\d+\s+([0-9.]+):')
samples, stack, when = [], None, None
for line in sys.stdin:
    if not line.strip():
        if stack is not None:
            samples.append((when, ' '.join(stack)))
        stack = None
        continue
    if line[0] not in ' \t':
        m = head.match(line)
        when, stack = (float(m.group(1)) if m else None), []
        continue
    m = frame.match(line.rstrip('\n'))
    if m and stack is not None:
        stack.append(m.group(1))
if stack is not None:
    samples.append((when, ' '.join(stack)))
if not samples:
    sys.exit('no samples')


def phase(stack):
    if 'QQuickStackView::push' not in stack:
        return 'player started at the tap' if 'startAhead' in stack else 'other'
    if 'MemoryManager::sweep' in stack or 'MemoryManager::mark' in stack or 'collectRoots' in stack:
        return 'page: garbage collection'
    if 'setParentItem' in stack and 'refWindow' in stack:
        return 'page: joining the window'
    if 'QQmlObjectCreator::finalize' in stack:
        return 'page: completion (bindings, componentComplete)'
    if 'QQmlObjectCreator::create' in stack:
        return 'page: creating objects'
    return 'page: other'


t0 = samples[0][0]
runs = []
for when, stack in samples:
    p = phase(stack)
    if runs and runs[-1][0] == p:
        runs[-1][2] = when
        runs[-1][3] += 1
    else:
        runs.append([p, when, when, 1])
print(f'{len(samples)} samples of the GUI thread')
print('   from ms    wall ms  samples  phase')
# A stray sample or two (a kernel-only stack, a helper outside the page) does not end a phase; and a
# phase lasts until the next one starts, so the time waited after its last sample is its own.
merged = []
for run in runs:
    if merged and (run[3] < 3 or merged[-1][0] == run[0]):
        merged[-1][2] = run[2]
        merged[-1][3] += run[3] if merged[-1][0] == run[0] else 0
    else:
        merged.append(run)
runs = merged
for (p, start, _, n), after in zip(runs, runs[1:] + [[None, samples[-1][0], None, 0]]):
    if n >= 3:
        print(f'{(start - t0) * 1000:10.1f} {(after[1] - start) * 1000:10.1f} {n:8d}  {p}')
