#!/bin/sh
# The sample graph holds the curve y = x² that examples/make_sample drew: read back through perimo-cli
# as the README's guide reads it in the windows, every converted point lies within a pixel of it.
#   sample_graph_test.sh PERIMO-CLI SAMPLE
set -u
cli="$1" sample="$2"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
# name, largest |y - x²| allowed (one pixel is 0.26 in y; the steep end adds its slope), conversion
check() {
    name="$1" allowed="$2"
    shift 2
    if ! "$cli" -q -c 255,0,0 -t 10 "$@" -o "$out/$name.csv" "$sample"; then
        echo "FAILED: $name: perimo-cli failed"; failed=1; return
    fi
    awk -F, -v allowed="$allowed" -v name="$name" '
        { d = $2 - $1 * $1; if (d < 0) d = -d; if (d > m) m = d }
        END { if (NR < 500 || m > allowed) { printf "FAILED: %s: %d rows, largest |y - x²| %.3f\n", name, NR, m; exit 1 } }
    ' "$out/$name.csv" || failed=1
}
check range 0.75 --range 0,10,0,100 # the guide's 平均化→座標変換→出力
check axes 0.7 --axes 80,420=0,600,420=10,80,420=0,80,40=100 # the axes' corners, known to the pixel
[ "$failed" -eq 0 ] && echo "sample graph: y = x² read back"
exit "$failed"
