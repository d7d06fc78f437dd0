#!/usr/bin/env bash
# deb_package_test.sh BUILD_DIR APP_ID VERSION: builds the .deb with cpack into
# a scratch folder and checks its control fields and its file list: exactly
# the program and its desktop files, and the runtime packages it needs.
set -euo pipefail
build=$(cd "$1" && pwd)
id=$2
version=$3
scratch=$(mktemp -d "$build/deb-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out") >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  exit 1
}
shopt -s nullglob
debs=("$scratch"/out/velbrin_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "FAIL: cpack made ${#debs[@]} velbrin_*.deb files" >&2
  ls -l "$scratch/out" >&2
  exit 1
fi
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = velbrin ] || fail "the package is not called velbrin"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "the package's architecture"
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, without versions or alternatives' bars.
names=" $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | tr '\n' ' ') "
# Qt's libraries (their packages bring the platform, TLS and SVG plugins),
# the QR and property-list libraries, the CJK font, and the opener of pages.
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6dbus6 libqt6svg6 \
  libqrencode4 libplist3 libstdc++6 libc6 fonts-noto-cjk xdg-utils; do
  [[ $names == *" $p "* ]] || fail "Depends lacks $p: $depends"
done
for p in libgtest-dev libgmock-dev libbenchmark1debian libcpp-httplib-dev libssl-dev qt6-base-dev; do
  if [[ $names == *" $p "* ]]; then fail "Depends names a build or test package, $p"; fi
done

expected=(
  "./usr/bin/velbrin"
  "./usr/share/applications/$id.desktop"
  "./etc/xdg/autostart/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
)
for s in 16 22 24 32 48 64 128 256 512; do expected+=("./usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
mapfile -t want < <(printf '%s\n' "${expected[@]}" | sort)
if [ "${files[*]}" != "${want[*]}" ]; then
  fail "the package holds other files than the program's:"
  diff <(printf '%s\n' "${want[@]}") <(printf '%s\n' "${files[@]}") >&2 || true
fi
dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/velbrin" {print $1}' | grep -q '^-rwxr-xr-x$' || fail "the program is not mode 755"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "$(basename "$deb"): ${#files[@]} files; Depends: $depends"
