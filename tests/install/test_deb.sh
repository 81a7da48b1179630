#!/usr/bin/env bash
# cpack -G DEB makes a package of the installed files whose dependencies
# dpkg-shlibdeps computed, and in which lintian finds no error.
source "$(dirname "$0")/lib.sh"
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed; the .deb cannot be built here"
    exit 77
  fi
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
(cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK") >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack -G DEB"; finish; }
arch="$(dpkg --print-architecture)"
deb="$WORK/kerfa_${VERSION}_${arch}.deb"
check "cpack made $(basename "$deb")" test -f "$deb" || finish

echo "Files of $(basename "$deb"):"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||; /\/$/d' | sort | tee "$WORK/files"
for f in usr/bin/kerfa usr/bin/kerfa-cut usr/lib/kerfa/modules/kerfa-svg.so \
  usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml \
  usr/share/icons/hicolor/16x16/apps/$APP_ID.png usr/share/icons/hicolor/256x256/apps/$APP_ID.png \
  usr/share/icons/hicolor/scalable/apps/$APP_ID.svg \
  usr/share/man/man1/kerfa.1.gz usr/share/man/man1/kerfa-cut.1.gz \
  usr/share/bash-completion/completions/kerfa-cut usr/share/zsh/vendor-completions/_kerfa-cut \
  usr/share/fish/vendor_completions.d/kerfa-cut.fish \
  usr/share/doc/kerfa/copyright usr/share/doc/kerfa/changelog.gz; do
  check "the package holds /$f" grep -qx "$f" "$WORK/files"
done

# The packaged programs run from the unpacked package.
dpkg-deb -x "$deb" "$WORK/root"
for program in kerfa kerfa-cut; do
  got="$("$WORK/root/usr/bin/$program" --version)"
  check "the packaged $program prints its version (got '$got')" test "$got" = "$program $VERSION"
done

field() { dpkg-deb -f "$deb" "$1"; }
check "the package's version is $VERSION" test "$(field Version)" = "$VERSION"
depends="$(field Depends)"
echo "Depends: $depends"
# What the programs and the module link, as dpkg-shlibdeps found it, and
# the metafile libraries they load by name.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 \
  libjpeg62-turbo libwmf-0.2-7 libemf2svg1 libspng0 libwebp7; do
  check "Depends names $package" grep -q "\b$package\b" <<<"$depends"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$WORK/lintian" 2>&1 ||
    fail "lintian finds errors"
  cat "$WORK/lintian"
else
  echo "lintian is not installed: the package is not checked by it"
fi
finish
