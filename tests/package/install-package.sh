#!/usr/bin/env bash
# Makes the Debian package of a built tree, unpacks it into a temporary root
# with dpkg -x and runs the unpacked programs: the package must hold the
# programs, the libraries they need beyond the system's and the template
# unit, and nothing of the build tree may be reached. Exits with 77
# (skipped) where cpack or dpkg-deb is missing.
# Usage: install-package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool not found: the package is not tried"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(ls "$work"/out/qor5_"$version"_*.deb)
dpkg-deb -x "$deb" "$work/root"
root=$work/root

fail() {
  echo "FAILED: $*"
  exit 1
}

# The installed program, on its own libraries only.
out=$(env -i PATH=/usr/bin:/bin "$root/usr/bin/qor5" --version) || fail "qor5 --version did not run"
[ "$out" = "qor5 $version" ] || fail "qor5 --version printed: $out"
help=$(env -i PATH=/usr/bin:/bin "$root/usr/bin/qor5" --help) || fail "qor5 --help did not run"
grep -q -- '--write-unit' <<<"$help" || fail "qor5 --help"
for program in qor5 qorbusi-cli qorconf-cli; do
  libs=$(env -i PATH=/usr/bin:/bin ldd "$root/usr/bin/$program")
  if grep -q 'not found' <<<"$libs"; then
    fail "$program misses libraries: $libs"
  fi
  if grep 'libqor' <<<"$libs" | grep -qv "$root/"; then
    fail "$program reaches libraries outside the package: $libs"
  fi
done
for file in usr/lib/systemd/system/qor5@.service usr/include/qorbusi.h usr/include/qorconf.h \
            usr/lib/pkgconfig/qorbusi.pc usr/lib/pkgconfig/qorconf.pc usr/share/qor5/examples/simulated/Qor5Config.Xml; do
  [ -f "$root/$file" ] || fail "the package has no $file"
done
grep -q '^ExecStart="/usr/bin/qor5" "/etc/qor5/%i/Qor5Config.Xml" -I$' "$root/usr/lib/systemd/system/qor5@.service" ||
  fail "the template unit does not start /usr/bin/qor5"
grep -q '^User=qor5$' "$root/usr/lib/systemd/system/qor5@.service" || fail "the template unit runs as another user"
# Read whole before they are searched: under pipefail a grep -q that ends
# at its first match makes the writer fail with SIGPIPE, and the check with it.
depends=$(dpkg-deb -f "$deb" Depends)
grep -q adduser <<<"$depends" || fail "the package does not depend on adduser"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -q postinst <<<"$control" || fail "the package has no postinst"
echo "$deb: installed into a temporary root, qor5 --version: $out"
