#!/usr/bin/env python3
"""Sums a qmlprofiler trace (.qtd) over the making of the live screen (the longest creating range
of LiveScreen.qml). The object creator walks the objects depth first, and a creating range only ends
when the whole page is complete, so the cost of an object is taken as the time from its start to
the next object's start (its bindings, signals and first-use loading included). The last object
also carries the page's completion phase; the longest stretch without any QML event has a line of
its own."""
import collections
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
events = {}
for e in root.iter('event'):
    events[int(e.get('index'))] = {
        'type': e.findtext('type') or '?',
        'file': (e.findtext('filename') or '').rsplit('/', 1)[-1],
        'line': e.findtext('line') or '',
        'details': (e.findtext('details') or '')[:60],
    }
ranges = []
for r in root.iter('range'):
    if r.get('duration') is None or r.get('eventIndex') is None:
        continue
    ranges.append((int(r.get('startTime')), int(r.get('duration')), int(r.get('eventIndex'))))

page = [r for r in ranges if events[r[2]]['file'] == 'LiveScreen.qml' and events[r[2]]['type'] == 'Creating']
if not page:
    sys.exit('no creation of LiveScreen.qml in the trace')
start, length, _ = max(page, key=lambda r: r[1])
end = start + length
inside = [r for r in ranges if r[0] >= start and r[0] + r[1] <= end]
starts = sorted((s, i) for s, d, i in inside if events[i]['type'] == 'Creating')
kinds = collections.Counter(events[i]['type'] for s, d, i in inside)

# The longest stretch in which no QML event starts is C++ work the profiler does not see (after the
# last object is made, the page joins the window: every item's scene change, where a video output
# sets up its GL context). It gets a line of its own instead of being added to the object before it.
marks = sorted(s for s, d, i in inside)
gap_from, gap_to = max(zip(marks, marks[1:] + [end]), key=lambda g: g[1] - g[0])
unseen = '(no QML event: C++ work, e.g. the page joining the window)'

cost_file = collections.Counter()
cost_place = collections.Counter()
for (s, i), (n, _) in zip(starts, starts[1:] + [(end, None)]):
    e = events[i]
    t = n - s
    if s <= gap_from and gap_to <= n:
        t -= gap_to - gap_from
    cost_file[e['file']] += t
    cost_place[(e['file'], e['line'], e['details'])] += t
cost_file[unseen] = cost_place[(unseen, '', '')] = gap_to - gap_from
print(f'LiveScreen.qml made in {length / 1e6:.1f} ms: {len(starts)} objects, '
      + ', '.join(f'{n} {k.lower()}' for k, n in kinds.most_common() if k != 'Creating'))
print('by file (top 20):')
for f, t in cost_file.most_common(20):
    print(f'  {t / 1e6:9.1f} ms  {f}')
print('by place (top 20):')
for (f, l, det), t in cost_place.most_common(20):
    print(f'  {t / 1e6:9.1f} ms  {f}' + (f':{l} {det}' if l else ''))
