#!/usr/bin/env bash
# Where a running process's resident memory is: its mappings grouped (heap and anonymous memory, the
# GL driver, each big library, fonts, other files), largest first, in MiB.
# usage: bench/rss_breakdown.sh <pid> [rows]
set -euo pipefail
pid=$1
rows=${2:-25}
awk '
  /^[0-9a-f]+-[0-9a-f]+ / {
    name = (NF >= 6) ? $6 : "[anon]"
    for (i = 7; i <= NF; i++) name = name " " $i
    if (name ~ /\.so/) { sub(/.*\//, "", name); sub(/\.so.*/, ".so", name) }
    else if (name ~ /\.(ttf|otf|ttc)$/) name = "fonts (files)"
    else if (name ~ /^\/memfd:|^\/dev\/shm|SYSV/) name = "shared memory"
    else if (name ~ /^\//) name = "other files"
    next
  }
  /^Rss:/ { rss[name] += $2; total += $2 }
  END {
    for (n in rss) printf "%8.1f  %s\n", rss[n] / 1024, n
    printf "%8.1f  total\n", total / 1024
  }' "/proc/$pid/smaps" | sort -rn | head -n "$rows"
