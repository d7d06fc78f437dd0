#!/usr/bin/env bash
# installed_tree_test.sh BUILD_DIR APP_ID: installs the build twice into
# scratch folders, staged under /usr as the package is and into a plain
# prefix as one user would, and checks the result with the desktop's own
# tools: desktop-file-validate, appstreamcli, xdg-mime. Nothing outside the
# scratch folders is touched; xdg-mime sees a sandboxed home.
set -euo pipefail
build=$(cd "$1" && pwd)
id=$2
scratch=$(mktemp -d "$build/install-tree-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# png_size FILE: "WIDTHxHEIGHT" from the PNG header.
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  echo "${w}x${h}"
}

# 1. Staged under /usr, as the package installs it.
root=$scratch/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install-usr.log"
expected=(
  "usr/bin/velbrin"
  "usr/share/applications/$id.desktop"
  "etc/xdg/autostart/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
)
sizes=(16 22 24 32 48 64 128 256 512)
for s in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "not installed: /$f"
done
for s in "${sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png
  if [ -f "$png" ] && [ "$(png_size "$png")" != "${s}x${s}" ]; then fail "$png is $(png_size "$png"), not ${s}x${s}"; fi
done
[ -x "$root/usr/bin/velbrin" ] || fail "the program is not executable"

for entry in "$root/usr/share/applications/$id.desktop" "$root/etc/xdg/autostart/$id.desktop"; do
  desktop-file-validate "$entry" || fail "desktop-file-validate: $entry"
done
entry=$root/usr/share/applications/$id.desktop
for line in "Exec=velbrin %u" "MimeType=x-scheme-handler/velbrin;" "Terminal=false" "Icon=$id" "Type=Application"; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks '$line'"
done
grep -q '^Categories=.*;' "$entry" || fail "the desktop entry has no categories"
autostart=$root/etc/xdg/autostart/$id.desktop
grep -qxF "Exec=velbrin" "$autostart" || fail "the autostart entry does not start the program without arguments"
if grep -q '^Hidden=true' "$autostart"; then fail "the autostart entry is switched off"; fi

appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# 2. Into a plain prefix, as `cmake --install --prefix DIR`; a desktop whose
# data and configuration folders are that prefix and a sandboxed home names
# our entry as the handler of velbrin:// links.
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install-prefix.log"
[ -f "$prefix/etc/xdg/autostart/$id.desktop" ] || fail "no autostart entry under the prefix"
[ -f "$prefix/share/applications/mimeinfo.cache" ] || fail "installing did not update the prefix's desktop database"
version=$("$prefix/bin/velbrin" --version) || fail "the installed program does not run"
[[ $version == "velbrin "* ]] || fail "the installed program says '$version'"

home=$scratch/home
mkdir -p "$home/data" "$home/config"
handler=$(env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_DIRS="$prefix/etc/xdg" \
  xdg-mime query default x-scheme-handler/velbrin) || fail "xdg-mime query failed"
[ "$handler" = "$id.desktop" ] || fail "xdg-mime names '$handler' as the velbrin:// handler, not $id.desktop"
# And a velbrin:// link opened on that desktop starts the program named by
# the entry's Exec line with the link: here a stand-in that writes down its
# arguments, found first on the PATH.
mkdir -p "$scratch/stand-in"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$scratch/opened-with" >"$scratch/stand-in/velbrin"
chmod +x "$scratch/stand-in/velbrin"
env -i PATH="$scratch/stand-in:$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_DIRS="$prefix/etc/xdg" DISPLAY=:velbrin-test \
  xdg-open "velbrin://verified?from=test" >"$scratch/xdg-open.log" 2>&1 || fail "xdg-open velbrin://verified failed"
opened=$(cat "$scratch/opened-with" 2>/dev/null || true)
[ "$opened" = "velbrin://verified?from=test" ] || fail "xdg-open started velbrin with '$opened', not the link"
# The sandboxed home was only read.
[ -z "$(find "$home" -mindepth 1 -not -type d)" ] || fail "xdg-mime wrote into the home folder"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree: ${#expected[@]} files, entries valid, velbrin:// handled by $handler"
