#!/usr/bin/env bash
# The installation, as a user meets it: installs a finished build into a
# staging folder (DESTDIR, prefix /opt/dravonix), moves the staged tree to
# another folder and, with the build tree itself moved out of reach (so
# nothing can load from it), runs there
#   - the demonstration job (share/doc/dravonix/examples/demo.sh),
#   - dravo -P of a stored definition,
#   - the C example built with pkg-config and with find_package(Dravonix),
#     and the program of docs/library.md built with the line it shows,
# comparing their output with GNU sort's, and reads its documents and
# manual pages there (check_documents, check_manual_pages); then builds the
# packages (cpack: .tar.gz and .deb), lists what the .deb holds, checks
# that ldconfig runs once (its trigger), and has lintian judge the .deb
# where it is installed (check_deb_documents); then
# runs the build's tests once more with the .deb laid over the machine's
# folders and a caller's own stores and options set (step 5); last, makes
# sure that a Release build has no fault injection
# (check_release_without_faults, step 6).
#   bash .ci/install_check.sh BUILD_DIR
# test.sh runs it on its first stage's build; of the suite it builds only
# the three deliverables of that last check, in BUILD_DIR-release-check.
set -euo pipefail
source_tree=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?build folder}" && pwd)
. "$source_tree/tests/support/fresh_folder.sh"
work=$(fresh_folder dravonix-install) || exit 1
away="$build.out-of-reach"
# The library folder the build was configured with (lib, or the
# distribution's own, such as lib/x86_64-linux-gnu).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[ -n "$libdir" ] || libdir=lib

fail() {
  echo "install check: $*" >&2
  exit 1
}

# A Release build, which users run and the packages are made from, has no
# fault injection (the CMake option DVX_FAULT_INJECTION is off there): a
# program, the engine and a plug-in of such a build from the same sources
# hold neither its code nor the name of its variable.
check_release_without_faults() {
  local release="$build-release-check" f symbols
  cmake -S "$source_tree" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  grep -qx 'DVX_FAULT_INJECTION:BOOL=OFF' "$release/CMakeCache.txt" || fail "a Release build has fault injection"
  cmake --build "$release" --target dravo dvxsort dvxntfs >/dev/null
  for f in "$release/bin/dravo" "$release/lib/dvxsort.so" "$release/lib/dvxntfs.so"; do
    symbols=$(nm -C "$f" 2>/dev/null || true)
    if grep -q 'fault_inject\|fault_ops' <<<"$symbols"; then fail "$f holds fault injection code"; fi
    if grep -qaF DVX_FAULT_INJECT "$f"; then fail "$f names DVX_FAULT_INJECT"; fi
  done
}

# The documents of the moved tree: README.md with docs/ beside it, the
# package's copyright and changelog, and the demonstration job, which
# names the sample it sorts as it lies in the tree and says, without its
# argument, that it needs the prefix.
check_documents() {
  local doc="$tree/share/doc/dravonix" f
  for f in README.md docs/dravo.md docs/library.md copyright changelog.gz; do
    [ -f "$doc/$f" ] || fail "missing $doc/$f"
  done
  gzip -t "$doc/changelog.gz" || fail "$doc/changelog.gz is no gzip file"
  head -n1 demo.txt | grep -qF "$doc/examples/data/customers.txt" ||
    fail "the demo's heading does not name the sample it sorts: $(head -n1 demo.txt)"
  local usage status=0
  usage=$(bash "$doc/examples/demo.sh" 2>&1) || status=$?
  [ "$status" -eq 2 ] && grep -q "PREFIX" <<<"$usage" || fail "demo.sh without its prefix: $status $usage"
}

# The manual pages of the moved tree: man finds each through the tree's
# share/man, renders it, and groff reads it without a warning.
check_manual_pages() {
  local page name section rendered warnings
  for page in dravo.1 dravoex.1 dravowin.1 dravoopt.1 paginor.1 libdravonix.3; do
    name=${page%.*}
    section=${page##*.}
    [ -f "$tree/share/man/man$section/$page.gz" ] || fail "missing $tree/share/man/man$section/$page.gz"
    rendered=$(MANPATH="$tree/share/man" MANPAGER=cat MANWIDTH=80 man "$section" "$name" 2>&1) ||
      fail "man $section $name does not render from the moved tree"
    grep -q "^NAME" <<<"$rendered" || fail "man $section $name shows no NAME"
    if command -v groff >/dev/null; then
      warnings=$(gzip -dc "$tree/share/man/man$section/$page.gz" | groff -man -ww -z 2>&1)
      [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
    fi
  done
}

# The .deb's documents and manual pages, and lintian's judgement of it
# where lintian is installed: no error (warnings are listed).
check_deb_documents() {
  local f report
  for f in ./usr/share/doc/dravonix/copyright ./usr/share/doc/dravonix/changelog.gz \
    ./usr/share/doc/dravonix/docs/library.md ./usr/share/man/man1/dravo.1.gz ./usr/share/man/man1/dravoex.1.gz \
    ./usr/share/man/man1/dravowin.1.gz ./usr/share/man/man1/dravoopt.1.gz ./usr/share/man/man1/paginor.1.gz \
    ./usr/share/man/man3/libdravonix.3.gz; do
    grep -q " $f\( \|$\)" <<<"$listing" || fail "the .deb lacks $f"
  done
  if command -v lintian >/dev/null; then
    report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
    if grep -q "^E: " <<<"$report"; then fail "lintian reports errors in $(basename "$deb"):
$report"; fi
    grep "^W: " <<<"$report" || true
  else
    echo "install check: lintian is not installed: the .deb was not judged by it"
  fi
}

# The program of docs/library.md's complete example, built with the compile
# line the document gives it and run as the document runs it, against the
# moved tree and with no LD_LIBRARY_PATH: the line itself must make a
# program that finds the tree's libdravonix.so.1 (PKG_CONFIG_PATH names the
# tree's pkgconfig folder, as the document says).
check_documented_compile_line() {
  local doc="$tree/share/doc/dravonix/docs/library.md" line got
  awk '/^<!-- example file=sort_lines.c -->$/ { grab = 1; next }
       grab && /^```c$/ { inside = 1; next }
       inside && /^```$/ { exit }
       inside { print }' "$doc" >sort_lines.c
  [ -s sort_lines.c ] || fail "$doc holds no sort_lines.c"
  line=$(sed -n 's/^\$ \(cc .*sort_lines\.c.*\)$/\1/p;T;q' "$doc")
  [ -n "$line" ] || fail "$doc shows no compile line for sort_lines.c"
  (unset LD_LIBRARY_PATH && eval "$line") || fail "the compile line of library.md failed: $line"
  got=$(printf '10 ten\n9 nine\n-3 minus three\n100 hundred\n' | env -u LD_LIBRARY_PATH ./sort_lines 2>&1) ||
    fail "the program built with library.md's line ($line) does not run against the moved tree: $got"
  [ "$got" = "$(printf -- '-3 minus three\n9 nine\n10 ten\n100 hundred')" ] ||
    fail "the program built with library.md's line sorted wrongly: $got"
}

# The dynamic linker's cache is brought up to date once, by the ldconfig
# trigger the .deb activates: no maintainer script calls ldconfig beside it.
check_deb_ldconfig_once() {
  local control="$work/deb-control" script code
  dpkg-deb -e "$deb" "$control"
  [ -f "$control/triggers" ] && grep -qx 'activate-noawait ldconfig' "$control/triggers" ||
    fail "the .deb activates no ldconfig trigger"
  [ "$(grep -c ldconfig "$control/triggers")" -eq 1 ] || fail "the .deb's triggers name ldconfig more than once"
  for script in preinst postinst prerm postrm; do
    [ -f "$control/$script" ] || continue
    code=$(sed 's/#.*//' "$control/$script")
    if grep -qw ldconfig <<<"$code"; then fail "the .deb's $script runs ldconfig beside the trigger"; fi
  done
}

# The build tree comes back whatever happens; the work folder goes.
restore() {
  if [ -d "$away" ] && [ ! -e "$build" ]; then mv "$away" "$build"; fi
  rm -rf "${work:?}"
}
trap restore EXIT

# Staged, then moved: the tree must not depend on where it was installed.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/dravonix >/dev/null
tree="$work/elsewhere/dravonix"
mkdir -p "$work/elsewhere"
mv "$work/stage/opt/dravonix" "$tree"
rm -rf "${work:?}/stage"
for f in "$tree/etc/dravonix/registry.ini" "$tree/$libdir/pkgconfig/dravonix.pc" "$tree/$libdir"/cmake/Dravonix/*.cmake; do
  [ -f "$f" ] || fail "missing $f"
  if grep -qF -e "$build" -e "$work/stage" "$f"; then fail "$f names the build or staging folder"; fi
done

# The build tree out of reach from here on; the user's stores too.
[ -e "$away" ] && fail "$away is in the way"
mv "$build" "$away"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
unset DRAVONIX_HKLM DRAVONIX_HKCU
mkdir -p "$HOME" "$work/run"
cd "$work/run"
examples="$tree/share/doc/dravonix/examples"
cp "$examples/data/customers.txt" .
# What the demonstration sorts: by the city (bytes 15..22), then by the
# amount (bytes 24..32) descending.
LC_ALL=C sort -t'|' -k1.16,1.23 -k1.25,1.33r customers.txt >expected.txt

# 1. The demonstration job.
bash "$examples/demo.sh" "$tree" >demo.txt || fail "the demo failed in the moved tree"
tail -n +2 demo.txt | cmp - expected.txt || fail "the demo's output differs from GNU sort's"
check_documents
check_manual_pages

# 2. A stored definition, as the windowed front end saves it.
cat >by-city.ini <<'EOF'
[Dravomat]
SaveAtEnd=Yes
Proc=Sort
MemorySize=
FieldPosition=Byte
FieldSeparator=
RecordSeparator=LF
EqualKey=None
Order=Ascend
LowerAsUpper=No
DictionaryOrder=No
IgnoreFirstBlank=No
IgnoreCtrlCode=No
CompareAsArith=No
AvailWideChar=No
Cdmode=ASCII
[Sort]
InputFiles=customers.txt
OutputFile=by-city.txt
Keys=15.8asc,24.9ascr
InputFileFormat=Text
OutputFileFormat=Text
RecordLength=80
QuellanIdx=
QuellanCompress=Yes
QuellanRecordCompress=Yes
Select=
SelectCond=
Reconstruct=
Sum=
EOF
"$tree/bin/dravo" -P by-city.ini 2>err.txt || { cat err.txt >&2; fail "dravo -P failed"; }
cmp by-city.txt expected.txt || fail "dravo -P wrote other bytes than GNU sort"

# 3. The C example, built against the moved tree in both ways; it finds
# the tree's store through the library it links.
printf 'apple 7\nkiwi  7\nfig   5\npear  3\n' >records.txt
export PKG_CONFIG_PATH="$tree/$libdir/pkgconfig"
# shellcheck disable=SC2046  # pkg-config's answer is several words
cc -std=c11 -Wall -Wextra -Werror "$examples/sort_records.c" $(pkg-config --cflags --libs dravonix) \
  -Wl,-rpath,"$(pkg-config --variable=libdir dravonix)" -o sort-pkgconfig
./sort-pkgconfig >got.txt || fail "the C example built with pkg-config failed"
cmp got.txt records.txt || fail "the C example built with pkg-config sorted wrongly"
check_documented_compile_line
unset PKG_CONFIG_PATH
cmake -S "$examples" -B cmake-build -G Ninja -DCMAKE_PREFIX_PATH="$tree" >/dev/null
cmake --build cmake-build >/dev/null
./cmake-build/sort_records >got.txt || fail "the C example built with find_package failed"
cmp got.txt records.txt || fail "the C example built with find_package sorted wrongly"

cd /
mv "$away" "$build"

# 4. The packages.
cpack --config "$build/CPackConfig.cmake" -G "TGZ;DEB" -B "$work/packages" >/dev/null
deb=$(ls "$work"/packages/dravonix_*.deb)
listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/dravo ./usr/bin/dravoex ./usr/bin/dravowin ./usr/bin/dravoopt ./usr/bin/paginor \
  "./usr/$libdir/dravonix/dvxsort.so" "./usr/$libdir/dravonix/dvxntfs.so" "./usr/$libdir/libdravonix.so.1" \
  "./usr/$libdir/pkgconfig/dravonix.pc" "./usr/$libdir/cmake/Dravonix/DravonixConfig.cmake" \
  ./usr/include/dravonix/drvo.h ./usr/include/dravonix/dvxfield.h \
  ./usr/share/dravonix/docs/folian.ini ./usr/share/dravonix/help/1000.html ./usr/share/doc/dravonix/README.md ./etc/dravonix/registry.ini; do
  grep -q " $f\( \|$\)" <<<"$listing" || fail "the .deb lacks $f"
done
# (Each answer is read whole before it is searched: grep -q would stop
# reading early and, under pipefail, the writer's SIGPIPE fail the check.)
check_deb_documents
check_deb_ldconfig_once
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt6widgets6 <<<"$depends" || fail "the .deb does not depend on Qt: $depends"
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles)
grep -qx /etc/dravonix/registry.ini <<<"$conffiles" ||
  fail "the .deb does not keep /etc/dravonix/registry.ini as a configuration file"
store=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./etc/dravonix/registry.ini)
grep -qxF "DLL_Name=sz:/usr/$libdir/dravonix/dvxsort.so" <<<"$store" ||
  fail "the .deb's store does not name /usr/$libdir/dravonix/dvxsort.so"
store=$(tar -xzOf "$work"/packages/dravonix-*.tar.gz --wildcards '*/etc/dravonix/registry.ini')
grep -qxF "DLL_Name=sz:../../$libdir/dravonix/dvxsort.so" <<<"$store" || fail "the tarball's store is not relative"

# 5. The first stage's tests once more, as they run on a machine where the
# .deb is installed, for a user with stores and options of his own: the
# package's /etc and /usr laid over the machine's (in a mount namespace of
# this run alone, so the machine and its other users see nothing), a user
# store in the home, and DRAVO_*, DVDBG_*, DRAVONIX_* and locale variables
# that would change what the programs print and read. Every test makes its
# own environment (tests/support/private_environment.h), so all must pass.
# Without the right to mount (not root) the package cannot be laid over,
# and the tests run with the caller's variables only.
installed="$work/installed"
dpkg-deb -x "$deb" "$installed"
mkdir -p "$work/caller/home/.config/dravonix"
printf '[SOFTWARE\\Talvera\\Dravomat]\nDLL_Name=sz:/nonexistent/dvxsort.so\nDRAVO_ZEROCOND=dword:7\n[Software\\Talvera\\Dravomat]\nHISTORY_DIR=sz:/nonexistent\n' \
  >"$work/caller/home/.config/dravonix/registry.ini"
lay_over='mount -t overlay overlay -o "lowerdir=$0/etc:/etc" /etc && mount -t overlay overlay -o "lowerdir=$0/usr:/usr" /usr'
with_package=(unshare -m --propagation private sh -c "$lay_over && exec \"\$@\"" "$installed")
if "${with_package[@]}" test -f /etc/dravonix/registry.ini 2>/dev/null; then
  where="with the .deb laid over /etc and /usr"
else
  echo "install check: no mount namespace here (it needs root): the tests run without the package laid over" >&2
  with_package=()
  where="without the package (no mount namespace)"
fi
status=0
env HOME="$work/caller/home" XDG_CONFIG_HOME="$work/caller/home/.config" XDG_DATA_HOME="$work/caller/home" \
  DRAVONIX_HKLM="$work/caller/home/.config/dravonix/registry.ini" DRAVONIX_HKCU="$work/caller/home/.config/dravonix/registry.ini" \
  DRAVO_MSGLEVEL=6 DVDBG_MSGOUT=FILE DRAVO_MSGFILE="$work/caller/msg.txt" DRAVO_MEMSIZE=1 DVDBG_TMPDIR=/nonexistent \
  DRAVO_UCS2TYPE=BIG_ENDIAN DRAVO_CHKLEVEL=2 DRAVO_COMPRESS=OFF DRAVO_TOPYY=bad TEMP=/nonexistent TMP=/nonexistent \
  LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 \
  ${with_package[@]+"${with_package[@]}"} ctest --test-dir "$build" -j"$(nproc)" --timeout 300 --output-on-failure \
  >"$work/tests.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -A 30 "tests passed" "$work/tests.txt" >&2 || tail -n 40 "$work/tests.txt" >&2
  fail "the tests failed $where and a caller's stores and variables set"
fi

# 6. No fault injection where users run the programs.
check_release_without_faults
echo "install check: the moved tree ran on its own; $(basename "$deb") and the tarball hold the expected files;" \
  "the tests passed $where; a Release build has no fault injection"
