#!/usr/bin/env bash
# cmake --install into a temporary prefix puts every file an installed Kerfa
# needs where the desktop, man and the shells look for it, and the installed
# kerfa-cut finds its SVG module.
source "$(dirname "$0")/lib.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
P="$WORK/prefix"
cmake --install "$BUILD" --prefix "$P" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install"; finish; }

# ---- the programs and the module
for f in bin/kerfa bin/kerfa-cut; do
  check "$f is an installed program" test -x "$P/$f"
done
check "the SVG module is installed under lib/kerfa/modules" test -f "$P/lib/kerfa/modules/kerfa-svg.so"
check "nothing else sits beside the programs" \
  test "$(ls "$P/bin" | tr '\n' ' ')" = "kerfa kerfa-cut "
for program in kerfa kerfa-cut; do
  got="$("$P/bin/$program" --version)"
  check "$program --version prints $VERSION (got '$got')" test "$got" = "$program $VERSION"
done

# A placeable WMF, 100 x 50 at 96 dpi: a red rectangle on nothing.
/usr/bin/python3 - "$WORK/pic.wmf" <<'PY'
import struct, sys
def record(function, *params):
    return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dH" % len(params), *params)
body = (record(0x020B, 0, 0) + record(0x020C, 50, 100) +
        record(0x02FA, 5, 0, 0, 0, 0) + record(0x012D, 0) +
        record(0x02FC, 0, 0x00FF, 0, 0) + record(0x012D, 1) +
        record(0x041B, 30, 40, 10, 10) + record(0x0000))
placeable = [0xCDD7, 0x9AC6, 0, 0, 0, 100, 50, 96, 0, 0]
checksum = 0
for v in placeable:
    checksum ^= v
largest, at = 0, 0
while at < len(body):
    words = struct.unpack_from("<I", body, at)[0]
    largest, at = max(largest, words), at + 2 * words
header = struct.pack("<10HH", *placeable, checksum)
header += struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, 2, largest, 0)
open(sys.argv[1], "wb").write(header + body)
PY
if "$P/bin/kerfa-cut" "$WORK/pic.wmf" "$WORK/out.png" 2>"$WORK/cut.err"; then
  check "the installed kerfa-cut cut the metafile" test -s "$WORK/out0000.png"
else
  fail "the installed kerfa-cut cannot cut a metafile: $(cat "$WORK/cut.err")"
fi

# ---- desktop entry
desktop="$P/share/applications/$APP_ID.desktop"
out="$(desktop-file-validate "$desktop" 2>&1)"
check "desktop-file-validate: $out" test -z "$out"
check "the entry starts kerfa" grep -qx 'Exec=kerfa %f' "$desktop"
check "the entry names the installed icon" grep -qx "Icon=$APP_ID" "$desktop"
mimes="$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)"
for ext in bmp jpg tif gif pcx tga png webp wmf emf; do
  type="$(awk -v e="*.$ext" '$2 == e { print $1 }' FS=: /usr/share/mime/globs | head -1)"
  check "MimeType lists $type, the type of .$ext" grep -qx "$type" <<<"$mimes"
done

# ---- icons, drawn with the window's icon
for size in 16 24 32 48 64 128 256; do
  icon="$P/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
  check "a $size-pixel icon" grep -q "PNG image data, $size x $size," <<<"$(file -b "$icon")"
done
svg="$P/share/icons/hicolor/scalable/apps/$APP_ID.svg"
check "a scalable icon" grep -q '<svg ' "$svg"

# ---- AppStream
metainfo="$P/share/metainfo/$APP_ID.metainfo.xml"
out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli validate: $out"
check "the AppStream file names the desktop entry" \
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo"
check "the AppStream release is $VERSION" grep -q "<release version=\"$VERSION\"" "$metainfo"
check "the AppStream file shows the screenshot" grep -q '<image>https\?://.*screenshot.png</image>' "$metainfo"

# ---- man pages: render without a warning and name every option of --help
for program in kerfa kerfa-cut; do
  page="$P/share/man/man1/$program.1"
  MANWIDTH=80 man --warnings -l "$page" >"$WORK/$program.txt" 2>"$WORK/$program.err" ||
    fail "man -l $program.1"
  check "man -l $program.1 warns: $(cat "$WORK/$program.err")" test ! -s "$WORK/$program.err"
  check "$program.1 carries version $VERSION" grep -q "Kerfa $VERSION" "$WORK/$program.txt"
  for option in $(help_options "$P/bin/$program"); do
    check "$program.1 explains $option" grep -q -- "$option" "$WORK/$program.txt"
  done
done
check "kerfa-cut.1 has an options section" grep -q '^OPTIONS' "$WORK/kerfa-cut.txt"
check "kerfa-cut.1 has the exit status" grep -q '^EXIT STATUS' "$WORK/kerfa-cut.txt"

# ---- shell completion, tried in a folder of pictures and other files
options="$(help_options "$P/bin/kerfa-cut")"
mkdir -p "$WORK/files/sub"
touch "$WORK/files/"{a.jpg,b.WMF,c.tiff,notes.txt,g.grd,out.png,out.jpeg}
bash_completion=/usr/share/bash-completion/bash_completion
if [[ -f $bash_completion ]]; then
  complete_bash() {
    (cd "$WORK/files" && bash -c '
      source '"$bash_completion"'
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _kerfa_cut kerfa-cut "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
      printf "%s\n" "${COMPREPLY[@]}" | sort' _ \
      "$P/share/bash-completion/completions/kerfa-cut" "$@")
  }
  got="$(bash -c "source $bash_completion; source '$P/share/bash-completion/completions/kerfa-cut'; complete -p kerfa-cut")"
  check "bash registers the completion (got '$got')" test "$got" = "complete -F _kerfa_cut kerfa-cut"
  check "bash completes every option of --help" \
    test "$(complete_bash kerfa-cut --)" = "$(printf '%s\n' -- $options | sort)"
  check "bash offers the pictures kerfa-cut reads" \
    test "$(complete_bash kerfa-cut --list '' | tr '\n' ' ')" = "a.jpg b.WMF c.tiff out.jpeg out.png sub "
  check "bash offers the formats kerfa-cut writes for the target" \
    test "$(complete_bash kerfa-cut a.jpg '' | tr '\n' ' ')" = "a.jpg out.png sub "
  check "bash offers grid files after --grid" \
    test "$(complete_bash kerfa-cut --grid '' | tr '\n' ' ')" = "g.grd sub "
else
  fail "bash-completion is not installed ($bash_completion)"
fi
zsh_file="$P/share/zsh/vendor-completions/_kerfa-cut"
if command -v zsh >/dev/null; then
  check "zsh reads _kerfa-cut" zsh -n "$zsh_file"
  check "zsh's completion knows every option of --help" \
    test "$(grep -o -- '--[a-z][a-z=-]*\[' "$zsh_file" | tr -d '[' | sort -u)" = "$options"
else
  fail "zsh is not installed"
fi
fish_file="$P/share/fish/vendor_completions.d/kerfa-cut.fish"
if command -v fish >/dev/null; then
  complete_fish() {
    (cd "$WORK/files" && fish --no-config -c "source '$fish_file'; complete -C '$1'" |
      cut -f1 | sort | tr '\n' ' ')
  }
  check "fish completes every option of --help" \
    test "$(complete_fish 'kerfa-cut --')" = "$(printf '%s ' $options)"
  check "fish offers the pictures kerfa-cut reads" \
    test "$(complete_fish 'kerfa-cut ')" = "a.jpg b.WMF c.tiff out.jpeg out.png sub/ "
  check "fish offers the formats kerfa-cut writes for the target" \
    test "$(complete_fish 'kerfa-cut a.jpg ')" = "a.jpg out.png sub/ "
  check "fish offers grid files after --grid" \
    test "$(complete_fish 'kerfa-cut --grid ')" = "g.grd sub/ "
else
  fail "fish is not installed"
fi
finish
