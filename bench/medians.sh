# Sourced by the screen-read benchmarks: their rounds write lines "<label> <key> <ms>" to a file.
# ratio_row <file> <title> <label> <reference label> <key>: the two medians and their ratio.
ratio_row() {
  awk -v title="$2" -v a="$3" -v b="$4" -v key="$5" '
    $2 == key && ($1 == a || $1 == b) { v[$1, ++n[$1]] = $3 + 0 }
    function median(label,   i, j, t, c) {
      c = n[label]
      if (!c) return "-"
      for (i = 1; i <= c; i++) s[i] = v[label, i]
      for (i = 2; i <= c; i++) for (j = i; j > 1 && s[j-1] > s[j]; j--) { t = s[j]; s[j] = s[j-1]; s[j-1] = t }
      return s[int((c + 1) / 2)]
    }
    END {
      x = median(a); y = median(b)
      printf "%-52s %8s %8s %8s   (%d/%d rounds)\n", title, x, y,
        (x == "-" || y == "-" || y + 0 == 0) ? "-" : sprintf("%.2f×", x / y), n[a], n[b]
    }' "$1"
}
