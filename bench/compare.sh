#!/usr/bin/env bash
# Times kerfa-cut beside other cutters on the same inputs. Each piece of work
# is run once by every command as a warm-up (not counted: it fills the page
# cache and the libraries' first touches), then RUNS times over, every
# command in turn, the order reversed in every other round so that neither
# kerfa-cut nor its peer always runs first. For each round the ratio
# kerfa-cut / other command is taken, and the median of those ratios is
# printed beside the medians of wall time, CPU time (user + system) and peak
# memory. The machine's load average is printed before each work: a ratio
# taken while the second core was busy is not the same figure.
#
#   bench/compare.sh [--scale DIV] [--runs N] [--build DIR] [--keep]
#                    [--only LIST] [--inputs DIR]
#
# --scale DIV divides every side of the pictures by DIV (default 1: an
# 8000 x 8000 JPEG and BMP, an 8000 x 6000 LZW TIFF, a 10000 x 14000 G4 TIFF,
# a 2000 x 2000 photo); --scale 4 is a quick run. The sizes may also be set
# one by one: BIG=8000 LZW_W=8000 LZW_H=6000 G4_W=10000 G4_H=14000 PHOTO=2000;
# the batch work cuts BATCH=200 PNG pictures of BATCH_SIDE=1024 pixels a side
# (divided by DIV too). --only runs some of the works, named in a comma list
# of jpeg, jpeg16k, lossless, bmp, png, lzw, g4, gif, photos, batch, and
# makes only their inputs. The jpeg16k work cuts the big JPEG enlarged twice
# (16000 x 16000) into 10 x 10 JPEG tiles. The photos work cuts a 12000 x 9000 JPEG and a 16000 x 12000
# PNG (the big JPEG enlarged 1.5 and 2 times) with no pixel limit set. --inputs DIR takes the inputs a --keep
# run left in DIR/in instead of making them again.
# Needs ImageMagick, libtiff's tools, libvips' command line and GNU time.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"
SCALE=1
RUNS=3
KEEP=0
ONLY=jpeg,jpeg16k,lossless,bmp,png,lzw,g4,gif,photos,batch
INPUTS=""
while (($#)); do
  case "$1" in
    --scale) SCALE="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --keep) KEEP=1; shift ;;
    --only) ONLY="$2"; shift 2 ;;
    --inputs) INPUTS="$2"; shift 2 ;;
    -h|--help) sed -n '2,/^set /{/^#/p}' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

CUT="$BUILD/kerfa-cut"
# The distribution's tools by full path, whatever else PATH holds.
CONVERT=/usr/bin/convert
TIME=/usr/bin/time
for tool in "$CUT" "$CONVERT" "$TIME" /usr/bin/tiffcp /usr/bin/vips; do
  [[ -x "$tool" ]] || { echo "missing $tool (build first, or run scripts/setup.sh)" >&2; exit 1; }
done

BIG=${BIG:-$((8000 / SCALE))}
LZW_W=${LZW_W:-$((8000 / SCALE))}
LZW_H=${LZW_H:-$((6000 / SCALE))}
G4_W=${G4_W:-$((10000 / SCALE))}
G4_H=${G4_H:-$((14000 / SCALE))}
PHOTO=${PHOTO:-$((2000 / SCALE))}
BATCH=${BATCH:-200}
BATCH_SIDE=${BATCH_SIDE:-$((1024 / SCALE))}

# Pictures larger than the default pixel budget (the G4 page) are allowed;
# the photos work runs without this, as a user would.
NOLIMIT="KERFA_MAX_PIXELS=0 '$CUT'"

WORK="$(mktemp -d /tmp/kerfa-bench.XXXXXX)"
((KEEP)) || trap 'rm -rf "$WORK"' EXIT
IN="$WORK/in"
OUT="$WORK/out"
mkdir -p "$IN" "$OUT"
wanted() { [[ ",$ONLY," == *",$1,"* ]]; }

if [[ -n "$INPUTS" ]]; then
  IN="$INPUTS/in"
else
echo "Making the inputs in $WORK ..."
# A picture with detail at every scale (a plasma, enlarged, with a little
# grain as a camera gives), so that JPEG and LZW have real work to do, and the same halftoned to black and white
# dots for G4 (many more colour changes per row than a page of text).
$CONVERT -size 500x500 plasma:fractal -seed 7 -blur 0x1 "$IN/plasma.png"
GRAIN=(-attenuate 0.4 +noise Gaussian)
$CONVERT "$IN/plasma.png" -resize "${BIG}x${BIG}!" "${GRAIN[@]}" -quality 90 "$IN/big.jpg"
if wanted bmp; then $CONVERT "$IN/big.jpg" -type TrueColor "BMP3:$IN/big.bmp"; fi
if wanted png; then $CONVERT "$IN/big.jpg" -type TrueColor "PNG24:$IN/big.png"; fi
if wanted lzw; then
  $CONVERT "$IN/plasma.png" -resize "${LZW_W}x${LZW_H}!" "${GRAIN[@]}" -depth 8 -type TrueColor -compress None "$IN/rgb.tif"
  tiffcp -c lzw "$IN/rgb.tif" "$IN/lzw.tif"
  rm -f "$IN/rgb.tif"
fi
if wanted g4; then
# ImageMagick's resource policy caps the memory and disk of a picture, so the
# page is made in bands of the plasma, joined by vips.
BANDS=$(((G4_W * G4_H + 19999999) / 20000000))
bands=()
for ((b = 0; b < BANDS; b++)); do
  top=$((500 * b / BANDS)) bottom=$((500 * (b + 1) / BANDS))
  rows=$((G4_H * (b + 1) / BANDS - G4_H * b / BANDS))
  $CONVERT "$IN/plasma.png" -crop "500x$((bottom - top))+0+$top" +repage \
    -resize "${G4_W}x${rows}!" -colorspace Gray -ordered-dither h6x6a -type Bilevel "$IN/band$b.png"
  bands+=("$IN/band$b.png")
done
vips arrayjoin "${bands[*]}" "$IN/bilevel.v" --across 1
vips tiffsave "$IN/bilevel.v" "$IN/bilevel.tif" --bitdepth 1
tiffcp -c g4 "$IN/bilevel.tif" "$IN/g4.tif"
rm -f "${bands[@]}" "$IN/bilevel.v"
rm -f "$IN/bilevel.tif"
fi
if wanted jpeg16k; then
  /usr/bin/vips resize "$IN/big.jpg" "$IN/big16k.jpg[Q=90]" 2
fi
if wanted photos; then
  /usr/bin/vips resize "$IN/big.jpg" "$IN/photo12k.jpg[Q=90]" 1.5 --vscale 1.125
  /usr/bin/vips resize "$IN/big.jpg" "$IN/photo16k.png" 2 --vscale 1.5
fi
if wanted gif; then
  $CONVERT "$IN/plasma.png" -resize "${PHOTO}x${PHOTO}!" "${GRAIN[@]}" -quality 92 "$IN/photo.jpg"
fi
if wanted batch; then
  # Each picture a different part of the plasma, so that no two files are
  # the same bytes.
  mkdir -p "$IN/batch"
  $CONVERT "$IN/plasma.png" -resize "$((BATCH_SIDE * 2))x$((BATCH_SIDE * 2))!" "${GRAIN[@]}" "$IN/batch-source.png"
  for ((p = 0; p < BATCH; p++)); do
    $CONVERT "$IN/batch-source.png" -crop "${BATCH_SIDE}x${BATCH_SIDE}+$((p * 7 % BATCH_SIDE))+$((p * 13 % BATCH_SIDE))" +repage \
      -type TrueColor "PNG24:$IN/batch/p$(printf %03d $p).png"
  done
  rm -f "$IN/batch-source.png"
fi
fi

TILE=$(((BIG + 9) / 10))

# One piece of work: its short name (for --only), a title, then pairs of a label and a command line (as one
# string, run by bash -c). The first pair is kerfa-cut's.
declare -a TITLES=()
declare -A LABELS=() COMMANDS=()
work() {
  wanted "$1" || return 0
  shift
  local n=${#TITLES[@]}
  TITLES+=("$1")
  shift
  local i=0
  while (($#)); do
    LABELS[$n,$i]="$1"
    COMMANDS[$n,$i]="$2"
    shift 2
    i=$((i + 1))
  done
}

work jpeg "${BIG} x ${BIG} JPEG -> 10 x 10 JPEG tiles q75" \
  kerfa-cut "$NOLIMIT --split 10x10 --jpeg-quality 75 '$IN/big.jpg' '$OUT/t.jpg'" \
  "vips dzsave" "vips dzsave '$IN/big.jpg' '$OUT/d' --depth one --tile-size $TILE --overlap 0 --suffix '.jpg[Q=75]'" \
  "ImageMagick" "$CONVERT '$IN/big.jpg' -crop 10x10@ +repage -quality 75 -sampling-factor 2x2 '$OUT/m%04d.jpg'"
TILE16K=$(((2 * BIG + 9) / 10))
work jpeg16k "$((2 * BIG)) x $((2 * BIG)) JPEG -> 10 x 10 JPEG tiles q75" \
  kerfa-cut "$NOLIMIT --split 10x10 --jpeg-quality 75 '$IN/big16k.jpg' '$OUT/t.jpg'" \
  "vips dzsave" "vips dzsave '$IN/big16k.jpg' '$OUT/d' --depth one --tile-size $TILE16K --overlap 0 --suffix '.jpg[Q=75]'"
work lossless "${BIG} x ${BIG} JPEG -> 10 x 10 JPEG tiles, coded blocks copied" \
  "kerfa-cut" "$NOLIMIT --split 10x10 --lossless '$IN/big.jpg' '$OUT/t.jpg'" \
  "vips dzsave q75" "vips dzsave '$IN/big.jpg' '$OUT/d' --depth one --tile-size $TILE --overlap 0 --suffix '.jpg[Q=75]'" \
  "jpegtran x 100" "for y in \$(seq 0 $TILE $((BIG - 1))); do for x in \$(seq 0 $TILE $((BIG - 1))); do jpegtran -crop ${TILE}x${TILE}+\$x+\$y -outfile '$OUT'/j\$x.\$y.jpg '$IN/big.jpg' || exit 1; done; done"
work bmp "${BIG} x ${BIG} BMP -> 10 x 10 BMP tiles" \
  kerfa-cut "$NOLIMIT --split 10x10 '$IN/big.bmp' '$OUT/t.bmp'" \
  "vips dzsave" "vips dzsave '$IN/big.bmp' '$OUT/d' --depth one --tile-size $TILE --overlap 0 --suffix .bmp" \
  "ImageMagick" "$CONVERT '$IN/big.bmp' -crop 10x10@ +repage 'BMP3:$OUT/m%04d.bmp'"
work png "${BIG} x ${BIG} PNG -> 10 x 10 PNG tiles" \
  kerfa-cut "$NOLIMIT --split 10x10 '$IN/big.png' '$OUT/t.png'" \
  "vips dzsave" "vips dzsave '$IN/big.png' '$OUT/d' --depth one --tile-size $TILE --overlap 0 --suffix .png" \
  "ImageMagick" "$CONVERT '$IN/big.png' -crop 10x10@ +repage '$OUT/m%04d.png'"
work lzw "${LZW_W} x ${LZW_H} LZW RGB TIFF -> one BMP" \
  kerfa-cut "$NOLIMIT '$IN/lzw.tif' '$OUT/t.bmp'" \
  "tiffcp -c none" "tiffcp -c none '$IN/lzw.tif' '$OUT/c.tif'"
work g4 "${G4_W} x ${G4_H} G4 TIFF -> one BMP" \
  kerfa-cut "$NOLIMIT '$IN/g4.tif' '$OUT/t.bmp'" \
  "tiffcp -c none" "tiffcp -c none '$IN/g4.tif' '$OUT/c.tif'"
work photos "$((BIG * 3 / 2)) x $((BIG * 9 / 8)) JPEG and $((BIG * 2)) x $((BIG * 3 / 2)) PNG -> 4 x 4 JPEG tiles q75, no pixel limit set" \
  kerfa-cut "env -u KERFA_MAX_PIXELS '$CUT' --split 4x4 --jpeg-quality 75 '$IN/photo12k.jpg' '$OUT/a.jpg' && env -u KERFA_MAX_PIXELS '$CUT' --split 4x4 --jpeg-quality 75 '$IN/photo16k.png' '$OUT/b.jpg'" \
  "vips dzsave" "vips dzsave '$IN/photo12k.jpg' '$OUT/a' --depth one --tile-size $((BIG * 3 / 8)) --overlap 0 --suffix '.jpg[Q=75]' && vips dzsave '$IN/photo16k.png' '$OUT/b' --depth one --tile-size $((BIG / 2)) --overlap 0 --suffix '.jpg[Q=75]'"
work gif "${PHOTO} x ${PHOTO} photo -> GIF" \
  kerfa-cut "$NOLIMIT '$IN/photo.jpg' '$OUT/t.gif'" \
  "ImageMagick" "$CONVERT '$IN/photo.jpg' '$OUT/m.gif'"

BATCH_TILE=$(((BATCH_SIDE + 3) / 4))
# Every picture in 4 x 4 PNG tiles: kerfa-cut over the folder two at a time,
# and each tool started once per picture by a shell loop.
each_picture() { echo "for f in '$IN'/batch/*.png; do b=\$(basename \$f .png); $1 || exit 1; done"; }
work batch "${BATCH} pictures of ${BATCH_SIDE} x ${BATCH_SIDE} PNG -> 4 x 4 PNG tiles each" \
  "kerfa-cut -j 2" "$NOLIMIT -j 2 --split 4x4 '$IN/batch' '$OUT/{stem}.png'" \
  "kerfa-cut loop" "$(each_picture "$NOLIMIT --split 4x4 \$f '$OUT'/\$b.png")" \
  "vips dzsave loop" "$(each_picture "vips dzsave \$f '$OUT'/\$b --depth one --tile-size $BATCH_TILE --overlap 0 --suffix .png")" \
  "ImageMagick loop" "$(each_picture "$CONVERT \$f -crop 4x4@ +repage '$OUT'/\$b-%02d.png")"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs command I of work N; its wall time, peak memory in KB and CPU time go
# to FILE ("nan" when it failed).
run_one() {
  local n=$1 i=$2 file=$3
  rm -rf "$OUT" && mkdir -p "$OUT"
  if $TIME -f '%e %M %U %S' -o "$file.raw" bash -c "${COMMANDS[$n,$i]}" >"$WORK/log" 2>&1; then
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$file.raw" >"$file"
  else
    echo "   ${LABELS[$n,$i]} failed:" >&2
    sed 's/^/     /' "$WORK/log" >&2
    echo "nan 0 nan" >"$file"
  fi
  rm -f "$file.raw"
}

echo "Machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "Runs per command: 1 warm-up, then $RUNS, in turn, the order reversed every other round"
echo "wall and CPU (user + system) time in s, peak memory (max RSS) in MB; medians"
for n in "${!TITLES[@]}"; do
  echo
  echo "== ${TITLES[$n]}"
  echo "   load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  count=0
  while [[ -n "${LABELS[$n,$count]:-}" ]]; do count=$((count + 1)); done
  for ((i = 0; i < count; i++)); do run_one "$n" "$i" "$WORK/warm"; done
  for ((run = 0; run < RUNS; run++)); do
    for ((k = 0; k < count; k++)); do
      i=$k
      ((run % 2)) && i=$((count - 1 - k))
      run_one "$n" "$i" "$WORK/t.$n.$i.$run"
    done
  done
  printf '   %-16s %8s %8s %8s %8s %9s\n' command "wall s" "CPU s" "peak MB" "ratio" "mem ratio"
  for ((i = 0; i < count; i++)); do
    s=$(cat "$WORK"/t.$n.$i.* | awk '{ print $1 }' | median)
    cpu=$(cat "$WORK"/t.$n.$i.* | awk '{ print $3 }' | median)
    mb=$(cat "$WORK"/t.$n.$i.* | awk '{ print $2 / 1024 }' | median)
    if ((i == 0)); then
      printf '   %-16s %8.2f %8.2f %8.0f\n' "${LABELS[$n,$i]}" "$s" "$cpu" "$mb"
      continue
    fi
    # The ratio of each round, kerfa-cut's run against this command's run
    # of the same round, then their median.
    ratio=$(for ((run = 0; run < RUNS; run++)); do
      paste "$WORK/t.$n.0.$run" "$WORK/t.$n.$i.$run" |
        awk '{ print ($4 > 0 ? $1 / $4 : "nan") }'
    done | median)
    mem=$(for ((run = 0; run < RUNS; run++)); do
      paste "$WORK/t.$n.0.$run" "$WORK/t.$n.$i.$run" |
        awk '{ print ($5 > 0 ? $2 / $5 : "nan") }'
    done | median)
    printf '   %-16s %8.2f %8.2f %8.0f %8.2f %9.2f\n' "${LABELS[$n,$i]}" "$s" "$cpu" "$mb" "$ratio" "$mem"
  done
  echo "   load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
done
echo
echo "ratio = median over the rounds of kerfa-cut's wall time / this command's"
echo "(below 1: kerfa-cut is faster); mem ratio likewise for peak memory."
