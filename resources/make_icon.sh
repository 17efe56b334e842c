#!/usr/bin/env bash
# Draws the program icon (a plotted curve with a pick marker) at the sizes the windows use.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
    -fill '#f4f7fb' -stroke '#2b4c7e' -strokewidth 8 -draw 'roundrectangle 8,8 247,247 36,36' \
    -stroke '#55606e' -strokewidth 10 -draw 'line 52,40 52,206' -draw 'line 46,204 220,204' \
    -fill "rgba(0,0,0,0)" -stroke "#d9342b" -strokewidth 14 \
    -draw 'line 60,180 63,164' -draw 'line 63,164 66,150' -draw 'line 66,150 69,137' -draw 'line 69,137 72,125' -draw 'line 72,125 76,115' -draw 'line 76,115 79,105' -draw 'line 79,105 82,97' -draw 'line 82,97 86,91' -draw 'line 86,91 89,85' -draw 'line 89,85 93,80' -draw 'line 93,80 96,77' -draw 'line 96,77 100,75' -draw 'line 100,75 103,73' -draw 'line 103,73 106,73' -draw 'line 106,73 110,73' -draw 'line 110,73 113,75' -draw 'line 113,75 117,78' -draw 'line 117,78 120,81' -draw 'line 120,81 123,85' -draw 'line 123,85 127,91' -draw 'line 127,91 130,97' -draw 'line 130,97 133,103' -draw 'line 133,103 136,111' -draw 'line 136,111 140,120' -draw 'line 140,120 143,128' -draw 'line 143,128 146,135' -draw 'line 146,135 149,142' -draw 'line 149,142 152,147' -draw 'line 152,147 156,152' -draw 'line 156,152 159,155' -draw 'line 159,155 162,158' -draw 'line 162,158 166,160' -draw 'line 166,160 169,160' -draw 'line 169,160 172,160' -draw 'line 172,160 175,159' -draw 'line 175,159 179,157' -draw 'line 179,157 182,154' -draw 'line 182,154 185,150' -draw 'line 185,150 188,145' -draw 'line 188,145 191,140' -draw 'line 191,140 194,133' -draw 'line 194,133 197,125' -draw 'line 197,125 200,117' -draw 'line 200,117 203,107' -draw 'line 203,107 206,97' -draw 'line 206,97 209,85' -draw 'line 209,85 211,73' -draw 'line 211,73 214,60' \
    -fill '#1f7ae0' -stroke white -strokewidth 5 -draw 'circle 140,120 140,98' \
    icon-256.png
for s in 48 32 16; do convert icon-256.png -resize ${s}x${s} icon-$s.png; done
