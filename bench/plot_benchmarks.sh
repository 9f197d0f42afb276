#!/usr/bin/env bash
# Charts from ruvqr_compare's CSV files (gnuplot, pngcairo terminal).
#   bench/plot_benchmarks.sh RESULTS_DIR
# For each <set>_cells.csv in RESULTS_DIR writes
#   <set>_read_rate.png  frames read correctly, per group x level and reader
#   <set>_time.png       median time per frame (processor time), per group and reader
set -euo pipefail
dir="${1:?usage: plot_benchmarks.sh RESULTS_DIR}"
readers=(engine engine-tryharder zbar dmtx)
tmp="$(mktemp -d)"
# Shared by every chart: clustered bars, one colour per reader.
histogram_style='set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set key outside top center horizontal
set grid ytics'
bars="plot"
columns='using 2:xtic(1) title "engine (window hints)" lc rgb "#1f77b4", "" using 3 title "engine (TRY_HARDER)" lc rgb "#aec7e8", "" using 4 title "ZBar" lc rgb "#ff7f0e", "" using 5 title "libdmtx" lc rgb "#2ca02c"'

trap 'rm -rf "$tmp"' EXIT

# pivot CSV FILTER VALUE: one line per "group level" (file order), one column per reader.
# VALUE is "rate" (correct / frames, %) or "median".
pivot() {
  local csv="$1" size="$2" value="$3" bylevel="$4"
  awk -F, -v size="$size" -v value="$value" -v bylevel="$bylevel" -v readers="${readers[*]}" '
    NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
    {
      g = $col["group"]; l = $col["level"]; s = $col["size"]; r = $col["reader"]
      if (s != size || g == "ALL" || g == "SYMBOLS") next
      if (bylevel == "yes" && l == "all") next
      if (bylevel != "yes" && l != "all") next
      key = (bylevel == "yes") ? g " " l : g
      if (!(key in seen)) { seen[key] = 1; order[++n] = key }
      if (value == "rate") {
        if ($col["reads_format"] == 0 || $col["frames"] == 0) next
        v = 100.0 * $col["correct"] / $col["frames"]
        if (g == "NONE") v = 100.0 * $col["false_positives"] / $col["frames"]
      } else {
        v = $col["median_ms"]
      }
      cell[key, r] = v
    }
    END {
      nr = split(readers, rs, " ")
      for (i = 1; i <= n; ++i) {
        line = "\"" order[i] "\""
        for (j = 1; j <= nr; ++j) line = line " " ((order[i], rs[j]) in cell ? cell[order[i], rs[j]] : "NaN")
        print line
      }
    }' "$csv"
}

# The per-level table lists groups in the order the comparison wrote them
# (alphabetical); sort into the report order.
order_groups() {
  awk 'BEGIN { n = split("QR_CODE DATA_MATRIX CODE_128 CODE_39 CODE_93 ITF EAN_13 EAN_8 UPC_A UPC_E EAN_UPC_ADDON NONE", g, " "); for (i = 1; i <= n; ++i) rank[g[i]] = i
               m = split("clean camera hard none", l, " "); for (i = 1; i <= m; ++i) lrank[l[i]] = i }
       { match($0, /^"[^"]*"/); key = substr($0, 2, RLENGTH - 2); split(key, parts, " "); r = (parts[1] in rank) ? rank[parts[1]] : 99; lr = (parts[2] in lrank) ? lrank[parts[2]] : 0
         printf "%02d %02d %s\t%s\n", r, lr, parts[2], $0 }' | sort -k1,1n -k2,2n -k3,3 | cut -f2-
}

for csv in "$dir"/*_cells.csv; do
  [ -e "$csv" ] || continue
  set_name="$(basename "$csv" _cells.csv)"
  pivot "$csv" all rate yes | order_groups >"$tmp/rate.dat"
  pivot "$csv" all median no | order_groups >"$tmp/time_all.dat"
  pivot "$csv" 640x480 median no | order_groups >"$tmp/time_small.dat"
  pivot "$csv" 1920x1080 median no | order_groups >"$tmp/time_large.dat"
  rows=$(wc -l <"$tmp/rate.dat")
  width=$((400 + rows * 38))
  gnuplot <<GNUPLOT
set terminal pngcairo size ${width},520 font "DejaVu Sans,10" noenhanced
set datafile missing "NaN"
set output "$dir/${set_name}_read_rate.png"
set title "${set_name}: frames read correctly (%; NONE rows: frames with a false positive)"
${histogram_style}
set yrange [0:105]
set ylabel "% of frames"
set xtics rotate by -60 scale 0 font ",8"
${bars} "$tmp/rate.dat" ${columns}
GNUPLOT
  for part in small large all; do
    [ -s "$tmp/time_${part}.dat" ] || continue
    label="all frames"
    [ "$part" = small ] && label="640 x 480 frames"
    [ "$part" = large ] && label="1920 x 1080 frames"
    rows=$(wc -l <"$tmp/time_${part}.dat")
    gnuplot <<GNUPLOT
set terminal pngcairo size $((400 + rows * 60)),480 font "DejaVu Sans,10" noenhanced
set datafile missing "NaN"
set output "$dir/${set_name}_time_${part}.png"
set title "${set_name}: median decoding time per frame, ${label} (processor ms, log scale)"
${histogram_style}
set logscale y
set ylabel "ms per frame"
set xtics rotate by -45 scale 0 font ",8"
${bars} "$tmp/time_${part}.dat" ${columns}
GNUPLOT
  done
done
