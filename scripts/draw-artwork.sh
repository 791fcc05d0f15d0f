#!/usr/bin/env bash
# Draws the page's artwork into WebUI/img with ImageMagick. Fixed seeds, so a second run
# gives the same pictures; the output is committed, the page never runs this.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/WebUI/img"
mkdir -p "$out"
# Debian's ImageMagick 6 binary; a plain "convert" may be something else on a developer machine.
im="${CONVERT:-$(command -v convert-im6.q16 || command -v convert)}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
strip=(-strip -define png:exclude-chunks=date,time)

# Backdrop: a dark olive cloud with a vignette, kept soft so the progressive JPEG stays small.
"$im" -size 610x504 -seed 11 plasma:grey60-grey10 -colorspace Gray -blur 0x18 \
  +level-colors '#0d0e08','#34352a' \
  -resize 2440x2016! \
  \( -size 2440x2016 radial-gradient:'#ffffff'-'#3a3a3a' \) -compose multiply -composite \
  -seed 12 -attenuate 0.25 +noise Gaussian -blur 0x0.6 \
  "${strip[@]}" -interlace Plane -sampling-factor 4:2:0 -quality 62 -type TrueColor \
  "$out/background.jpg"

# Plate: brushed metal. Noise is seamless by nature; blurring with tiled edges keeps it so.
"$im" -size 128x128 xc:gray50 -seed 21 -attenuate 1.4 +noise Gaussian -colorspace Gray \
  -virtual-pixel tile -motion-blur 0x14+0 -motion-blur 0x14+180 -blur 0x0.4 \
  -auto-level +level 40%,60% \
  \( -size 128x128 xc:'#3d3e30' \) +swap -compose overlay -composite \
  -alpha off "${strip[@]}" "PNG24:$out/plate.png"

# Knob cap: a machined disc, lit from the top, with turned rings, transparent outside.
"$im" -size 69x69 radial-gradient:'#5a5c4e'-'#191a14' -distort SRT '0,0 1 0 0,-10' \
  \( -size 69x69 xc:none -fill none -stroke 'rgba(255,255,240,0.07)' -strokewidth 1 \
     -draw 'circle 34.5,34.5 34.5,8' -draw 'circle 34.5,34.5 34.5,14' -draw 'circle 34.5,34.5 34.5,20' \
     -draw 'circle 34.5,34.5 34.5,26' \) -compose over -composite \
  \( -size 69x69 xc:none -fill none -stroke 'rgba(255,255,235,0.22)' -strokewidth 1.5 \
     -draw 'arc 2,2 67,67 200,340' \) -compose over -composite \
  \( -size 69x69 xc:black -fill white -draw 'circle 34.5,34.5 34.5,1.5' \) \
  -alpha off -compose copy_opacity -composite "${strip[@]}" "PNG32:$out/knob.png"

# Screw head: a domed disc with a cross slot.
"$im" -size 64x64 radial-gradient:'#8e907c'-'#2b2c22' -distort SRT '0,0 1 0 -7,-9' \
  -fill '#16170f' -draw 'translate 32,32 rotate 28 rectangle -17,-2.5 17,2.5' \
  -fill '#16170f' -draw 'translate 32,32 rotate 118 rectangle -17,-2.5 17,2.5' \
  -fill none -stroke 'rgba(0,0,0,0.6)' -strokewidth 2 -draw 'circle 32,32 32,3' \
  \( -size 64x64 xc:black -fill white -draw 'circle 32,32 32,2' \) \
  -alpha off -compose copy_opacity -composite "${strip[@]}" "PNG32:$out/screw.png"

# Wordmark: the letters of VINDREL drawn as strokes, cream with a lit top, on transparency.
top=77; base=297; mid=$((top + 110)); x=30; gap=62
letters=""
add() { letters="$letters $1"; }
add "M $x,$top L $((x + 70)),$base L $((x + 140)),$top"; x=$((x + 140 + gap))
add "M $x,$top L $x,$base"; x=$((x + gap))
add "M $x,$base L $x,$top L $((x + 130)),$base L $((x + 130)),$top"; x=$((x + 130 + gap))
add "M $x,$top L $((x + 60)),$top A 110,110 0 0 1 $((x + 60)),$base L $x,$base Z"; x=$((x + 170 + gap))
add "M $x,$base L $x,$top L $((x + 80)),$top A 55,55 0 0 1 $((x + 80)),$mid L $x,$mid M $((x + 60)),$mid L $((x + 135)),$base"
x=$((x + 135 + gap))
add "M $((x + 125)),$top L $x,$top L $x,$base L $((x + 125)),$base M $x,$mid L $((x + 100)),$mid"; x=$((x + 125 + gap))
add "M $x,$top L $x,$base L $((x + 120)),$base"
"$im" -size 1303x374 xc:black -fill none -stroke white -strokewidth 30 \
  -draw "path '$letters'" "$tmp/mask.png"
"$im" -size 1303x374 gradient:'#f1ead0'-'#a79f7c' "$tmp/mask.png" \
  -alpha off -compose copy_opacity -composite \
  \( +clone -background black -shadow 70x5+0+6 \) +swap -background none -compose over -layers merge +repage \
  -gravity center -extent 1303x374 "${strip[@]}" "PNG32:$out/logo.png"

ls -l "$out"
