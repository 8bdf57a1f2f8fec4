#!/usr/bin/env bash
# Installs the build into a DESTDIR and checks what an administrator gets there, then
# builds the .deb with cpack and checks its contents, conffiles, dependencies and
# description with dpkg-deb, and finally installs, upgrades, removes and purges it with
# dpkg in a throw-away root (dpkg --root, the maintainer scripts run on this machine
# with DPKG_ROOT pointing there, so no systemd needs to run) and checks what is left
# after each step. Prints "N passed, N failed"; exits non-zero on any failure.
#
# Usage: install_and_package_test.sh BUILD_DIR
set -uo pipefail

build="$(realpath "${1:?usage: install_and_package_test.sh BUILD_DIR}")"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {  # description; command...
  local what="$1"; shift
  if "$@" >"$work/last.log" 2>&1; then passed=$((passed + 1)); else
    failed=$((failed + 1)); echo "FAILED: $what"; sed 's/^/    /' "$work/last.log"; fi
}

prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
root="$work/root"
check "cmake --install into DESTDIR" env DESTDIR="$root" cmake --install "$build"

programs=(sendwerk sendwerk-senden cmail dbftool dbfbrowse)
installed=(
  /etc/sendwerk/sendwerk.conf
  "$prefix/share/applications/sendwerk.desktop"
  "$prefix/share/icons/hicolor/scalable/apps/sendwerk.svg"
  "$prefix/lib/systemd/system/sendwerk-senden.service"
  "$prefix/lib/systemd/system/sendwerk-senden.timer"
  "$prefix/lib/sysusers.d/sendwerk.conf"
  "$prefix/share/man/man5/sendwerk.conf.5.gz"
  "$prefix/share/doc/sendwerk/README.md"
  "$prefix/share/doc/sendwerk/copyright"
)
for p in "${programs[@]}"; do
  installed+=("$prefix/bin/$p" "$prefix/share/man/man1/$p.1.gz")
  check "$p is executable" test -x "$root$prefix/bin/$p"
  check "$p --version answers" bash -c "'$root$prefix/bin/$p' --version | grep -qx '$p (Sendwerk) [0-9.]*'"
done
for f in "${installed[@]}"; do check "installed: $f" test -s "$root$f"; done

for page in "$root$prefix"/share/man/man*/*.gz; do
  # groff's warnings catch a broken macro; man -l shows the page as a reader gets it.
  check "man page $(basename "$page") renders without warnings" \
    bash -c "zcat '$page' | groff -man -Tutf8 -ww -z 2>&1 | (! grep .)"
  check "man page $(basename "$page") names its program" \
    bash -c "MANWIDTH=80 man -l '$page' 2>/dev/null | grep -q '^NAME'"
done
MANWIDTH=200 man -l "$root$prefix/share/man/man1/sendwerk-senden.1.gz" >"$work/sendwerk-senden.txt" 2>/dev/null
statuses="$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$work/sendwerk-senden.txt" | grep -oE '^       [0-9]+ ' | tr -d ' ' | sort -n | tr '\n' ' ')"
# The numbers the program returns (exit_status.h) are the numbers the page explains.
known="$(grep -oE 'constexpr int [A-Za-z]+ = [0-9]+' "$source_dir/tools/sendwerk-senden/exit_status.h" | grep -oE '[0-9]+$' | sort -n | tr '\n' ' ')"
check "exit statuses in the man page of sendwerk-senden ($statuses)" test "$statuses" = "$known"
check "the man page names where the units are" \
  grep -q '/usr/lib/systemd/system/sendwerk-senden.service' "$work/sendwerk-senden.txt"
check "the desktop entry is valid" desktop-file-validate "$root$prefix/share/applications/sendwerk.desktop"
main_categories="$(sed -n 's/^Categories=//p' "$root$prefix/share/applications/sendwerk.desktop" | tr ';' '\n' |
  grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility')"
check "the desktop entry has one main category ($main_categories)" test "$main_categories" -eq 1
check "the example settings are all comments and sections" \
  bash -c "! grep -vE '^(;.*|\[[a-z]+\]|)\$' '$root/etc/sendwerk/sendwerk.conf'"
# Every key the settings reader knows stands in the shipped example and in man 5.
for key in $(grep -oE 'QStringLiteral\("[a-z]+/[a-z]+"\)' "$source_dir/src/platform/settings.cpp" | grep -oE '[a-z]+/[a-z]+' | sort -u); do
  check "the example settings name [${key%/*}] ${key#*/}=" \
    bash -c "sed -n '/^\[${key%/*}\]/,/^\[/p' '$root/etc/sendwerk/sendwerk.conf' | grep -q '^;${key#*/}='"
  check "man 5 sendwerk.conf names ${key#*/}=" bash -c "zcat '$root$prefix/share/man/man5/sendwerk.conf.5.gz' | grep -q '${key#*/}='"
done
check "a bare |lp in the example comes with textcodepage=UTF-8" \
  bash -c "grep -A1 -x ';textprinter=|lp' '$root/etc/sendwerk/sendwerk.conf' | grep -qx ';textcodepage=UTF-8'"
service="$root$prefix/lib/systemd/system/sendwerk-senden.service"
check "the service starts the installed command" grep -qx "ExecStart=$prefix/bin/sendwerk-senden --quiet" "$service"
check "the service runs as the system user sendwerk" grep -qx "User=sendwerk" "$service"
check "the service counts 4 and 75 as success" grep -qx "SuccessExitStatus=4 75" "$service"
check "the sysusers file makes the user sendwerk" grep -qE '^u +sendwerk ' "$root$prefix/lib/sysusers.d/sendwerk.conf"
check "the copyright file is machine-readable" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root$prefix/share/doc/sendwerk/copyright"
# systemd's own check of both units; the command path is the DESTDIR's, as it is only
# installed there.
mkdir -p "$work/units"
sed "s|^ExecStart=$prefix/bin/|ExecStart=$root$prefix/bin/|" "$root$prefix/lib/systemd/system/sendwerk-senden.service" \
  >"$work/units/sendwerk-senden.service"
cp "$root$prefix/lib/systemd/system/sendwerk-senden.timer" "$work/units/"
check "systemd-analyze verify accepts the units" \
  systemd-analyze verify --man=no "$work/units/sendwerk-senden.timer" "$work/units/sendwerk-senden.service"
check "the timer runs every two minutes" grep -qx "OnUnitActiveSec=2min" "$root$prefix/lib/systemd/system/sendwerk-senden.timer"

# The package, from the same install rules.
check "cpack builds the .deb" cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package"
deb="$(ls "$work"/package/sendwerk_*.deb 2>/dev/null | head -n1)"
check "one .deb was made" test -n "$deb"
if [ -n "$deb" ]; then
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
  for f in "${installed[@]}"; do check "in the package: $f" grep -qx "$f" "$work/contents"; done
  check "the settings example is a conffile" bash -c "dpkg-deb -I '$deb' conffiles | grep -qx /etc/sendwerk/sendwerk.conf"
  depends="$(dpkg-deb -f "$deb" Depends)"
  for library in libc6 libqt6core6 libqt6widgets6 libvmime 'libgnutls30' ca-certificates; do
    check "depends on $library ($depends)" grep -q "$library" <<<"$depends"
  done
  check "the package's programs are stripped" \
    bash -c "dpkg-deb -x '$deb' '$work/unpacked' && ! file '$work/unpacked$prefix/bin/'* | grep -q 'not stripped'"

  # Debian's description rules: a synopsis under 80 characters without the package's
  # name or a full stop, long lines under 80, nothing lost on the way.
  dpkg-deb -f "$deb" Description >"$work/description"
  synopsis="$(head -n1 "$work/description")"
  check "the synopsis is under 80 characters: $synopsis" test "${#synopsis}" -lt 80
  check "the synopsis starts without the package's name" bash -c "[[ \"\$1\" != [Ss]endwerk* ]]" - "$synopsis"
  check "the synopsis ends without a full stop" bash -c "[[ \"\$1\" != *. ]]" - "$synopsis"
  check "the long description's lines stay under 80 characters" bash -c "! awk 'length > 80' '$work/description' | grep -q ."
  check "the long description does not repeat the synopsis" bash -c "[ \$(grep -cF '$synopsis' '$work/description') -eq 1 ]"
  check "the long description keeps its sentences whole" grep -q 'The operator window sendwerk shows the queue\.' "$work/description"
  for script in postinst prerm postrm; do
    check "the .deb has an executable $script that sh can read" \
      bash -c "dpkg-deb -I '$deb' | grep -qE '^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script ' &&
               dpkg-deb --ctrl-tarfile '$deb' | tar -xO ./$script | sh -n"
  done

  # dpkg on a root of its own. The maintainer scripts run here with DPKG_ROOT set
  # (--force-script-chrootless); dependencies are not installed there (--force-depends).
  # It needs root: the postinst's systemd-sysusers cannot run under fakeroot.
  droot="$work/dpkg-root"
  mkdir -p "$droot/var/lib/dpkg/info" "$droot/var/lib/dpkg/updates" "$droot/etc"
  touch "$droot/var/lib/dpkg/status"
  in_root() { dpkg --root="$droot" --force-script-chrootless --force-depends "$@"; }
  wants="$droot/etc/systemd/system/timers.target.wants/sendwerk-senden.timer"
fi
if [ -n "$deb" ] && [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: install, upgrade, removal and purge in a throw-away root need root"
elif [ -n "$deb" ]; then
  check "dpkg installs the package" in_root -i "$deb"
  check "the installed service is there" test -s "$droot$prefix/lib/systemd/system/sendwerk-senden.service"
  check "the installation made the system user sendwerk without a login" \
    bash -c "grep -E '^sendwerk:x:[0-9]+:[0-9]+:[^:]*:/var/lib/sendwerk:/usr/sbin/nologin\$' '$droot/etc/passwd'"
  check "the installation did not enable the timer" test ! -e "$wants"
  # The administrator enables the timer; an upgrade keeps that choice.
  check "systemctl enables the timer in the root" systemctl --root="$droot" --quiet enable sendwerk-senden.timer
  check "dpkg installs the package again, as an upgrade" in_root -i "$deb"
  check "the upgrade kept the timer enabled" test -L "$wants"
  check "dpkg removes the package" in_root -r sendwerk
  check "removing disabled the timer: no link left" bash -c "! find '$droot/etc/systemd' -name 'sendwerk*' | grep -q ."
  check "removing took the units" test ! -e "$droot$prefix/lib/systemd/system/sendwerk-senden.timer"
  check "removing kept the settings" test -s "$droot/etc/sendwerk/sendwerk.conf"
  check "dpkg installs the package after its removal" in_root -i "$deb"
  check "the reinstall left the timer off" test ! -e "$wants"
  check "systemctl enables the timer again" systemctl --root="$droot" --quiet enable sendwerk-senden.timer
  check "dpkg purges the package" in_root -P sendwerk
  check "purging left no link, unit or helper state" \
    bash -c "! find '$droot/etc/systemd' '$droot/var/lib/systemd' '$droot$prefix/lib/systemd' -name 'sendwerk*' 2>/dev/null | grep -q ."
  check "purging took the settings" test ! -e "$droot/etc/sendwerk"
  check "nothing of the package is left but the user" \
    bash -c "! find '$droot' -path '$droot/var/lib/dpkg' -prune -o -name '*sendwerk*' -print | grep -q ."
  check "the user stays, as Debian keeps system users" grep -q '^sendwerk:' "$droot/etc/passwd"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
