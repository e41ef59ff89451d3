#!/usr/bin/env bash
# Makes the real-world metafiles of the fidelity table and their reference
# renderings, once; the outputs are committed beside this script, so the
# tests need neither tool.
#
# Each drawing is written here as SVG, turned into a WMF by a drawing program
# from the Debian archive (LibreOffice Draw's WMF export, or Inkscape's), and
# the WMF is rendered to PNG by Inkscape's own metafile reader at the
# metafile's natural size (its frame at 96 dpi).
#
# No text: that reader places a metafile's text lines apart from where their
# records put them and reads Shift_JIS text as Latin-1, so text is left to
# the player's own tests.
#
# Needs: libreoffice-draw, inkscape (apt-get install --no-install-recommends).
# Usage: make_metafiles.sh [OUTPUT_FOLDER]   (default: this script's folder)
set -euo pipefail

out=$(readlink -f "${1:-$(dirname "$0")}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work"  # LibreOffice and Inkscape keep their profiles here

cat > "$work/shapes.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
  <rect x="20" y="20" width="160" height="110" fill="#d02030" stroke="#102080" stroke-width="6"/>
  <ellipse cx="290" cy="80" rx="80" ry="55" fill="#20a040"/>
  <polygon points="40,280 120,160 200,280" fill="#e0c020" stroke="#000000" stroke-width="3"/>
  <path d="M230 170 C 260 140, 330 140, 370 190 S 330 280, 250 270 Z" fill="#3050d0"/>
  <line x1="220" y1="285" x2="390" y2="150" stroke="#802080" stroke-width="8"/>
</svg>
SVG

cat > "$work/chart.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="480" height="320" viewBox="0 0 480 320">
  <rect x="0" y="0" width="480" height="320" fill="#f4f1e8"/>
  <g stroke="#a0a0a0" stroke-width="1">
    <line x1="40" y1="40" x2="460" y2="40"/><line x1="40" y1="100" x2="460" y2="100"/>
    <line x1="40" y1="160" x2="460" y2="160"/><line x1="40" y1="220" x2="460" y2="220"/>
  </g>
  <line x1="40" y1="280" x2="460" y2="280" stroke="#000000" stroke-width="3"/>
  <line x1="40" y1="20" x2="40" y2="280" stroke="#000000" stroke-width="3"/>
  <rect x="70" y="130" width="40" height="150" fill="#4070c0"/>
  <rect x="150" y="70" width="40" height="210" fill="#c04040"/>
  <rect x="230" y="180" width="40" height="100" fill="#40a060"/>
  <rect x="310" y="110" width="40" height="170" fill="#d0a020"/>
  <polyline points="90,120 170,60 250,170 330,100 420,60" fill="none" stroke="#202020"
            stroke-width="4" stroke-linejoin="round"/>
  <circle cx="420" cy="60" r="10" fill="#ffffff" stroke="#202020" stroke-width="3"/>
  <path d="M380 250 A 50 50 0 0 1 460 250 Z" fill="#8040a0"/>
</svg>
SVG

cat > "$work/rings.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300" viewBox="0 0 300 300">
  <circle cx="150" cy="150" r="130" fill="#203040"/>
  <circle cx="150" cy="150" r="105" fill="none" stroke="#e0e0e0" stroke-width="12"/>
  <circle cx="150" cy="150" r="75" fill="#e06020"/>
  <circle cx="150" cy="150" r="45" fill="none" stroke="#ffffff" stroke-width="6"/>
  <rect x="135" y="20" width="30" height="260" fill="#f0d040" opacity="1"/>
  <polygon points="150,60 240,150 150,240 60,150" fill="none" stroke="#30c0a0" stroke-width="5"/>
</svg>
SVG

# Drawn by LibreOffice Draw.
for name in shapes chart; do
  soffice --headless --convert-to wmf --outdir "$work" "$work/$name.svg" >/dev/null 2>&1
  cp "$work/$name.wmf" "$out/$name-libreoffice.wmf"
done
# Drawn by Inkscape.
inkscape "$work/rings.svg" --export-type=wmf --export-filename="$out/rings-inkscape.wmf" \
  >/dev/null 2>&1

for wmf in "$out"/*.wmf; do
  inkscape "$wmf" --export-type=png --export-background=white --export-background-opacity=1 \
    --export-filename="${wmf%.wmf}.png" >/dev/null 2>&1
done
ls -l "$out"
