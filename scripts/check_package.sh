#!/usr/bin/env bash
# Builds the Debian package in the build folder ($1) and checks it: its files,
# the desktop entry and metainfo, lintian, an install into a scratch root, the
# installed program's answers and first start, and the removal.
# Run by test.sh after the tests.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
cd "$build"

fail() { echo "package check FAILED: $*" >&2; exit 1; }

rm -f orbpro_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; fail "cpack -G DEB"; }
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' CMakeCache.txt)"
deb="orbpro_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb (made: $(ls ./*.deb 2>/dev/null))"
app_id="$(sed -n 's/^ORBPRO_APP_ID:STRING=//p' CMakeCache.txt)"

# The files a desktop expects, where it expects them.
listing="$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')"
expected=(
    /usr/bin/orbpro
    /usr/share/orbpro/BPHELP.MDB
    "/usr/share/applications/$app_id.desktop"
    "/usr/share/metainfo/$app_id.metainfo.xml"
    /usr/share/icons/hicolor/scalable/apps/orbpro.svg
    /usr/share/icons/hicolor/48x48/apps/orbpro.png
    /usr/share/icons/hicolor/64x64/apps/orbpro.png
    /usr/share/icons/hicolor/128x128/apps/orbpro.png
    /usr/share/icons/hicolor/256x256/apps/orbpro.png
    /usr/share/doc/orbpro/copyright
    /usr/share/doc/orbpro/changelog.gz
    /usr/share/man/man1/orbpro.1.gz
)
for f in "${expected[@]}"; do
    grep -qxF "$f" <<<"$listing" || fail "$deb lacks $f"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6sql6-sqlite fonts-dejavu-core fonts-liberation libqt6widgets6 libzip4 libsqlite3-0; do
    grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d: $depends"
done

# Lintian: no errors; warnings are listed.
lintian_code=0
lintian_out="$(lintian --fail-on error "$deb" 2>&1)" || lintian_code=$?
lintian_out="$(grep -v '^running with root privileges' <<<"$lintian_out" || true)"
[ "$lintian_code" -eq 0 ] || { echo "$lintian_out"; fail "lintian reports errors"; }
[ -z "$lintian_out" ] || echo "lintian: $lintian_out"
# Built with Debian's hardening flags: not one hardening tag, down to the
# informational and pedantic ones.
hardening="$(lintian --display-info --pedantic "$deb" 2>&1 | grep -E 'hardening-' || true)"
[ -z "$hardening" ] || { echo "$hardening"; fail "lintian reports missing hardening"; }
# Nothing in the package names a web address that does not exist.
! dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards './usr/share/metainfo/*' |
    grep -q '<screenshot' || fail "the metainfo names screenshots without an address"

# An install into a scratch root, without touching the machine's own.
root="$(mktemp -d)"
home="$(mktemp -d)"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$root" "$home" "$home.log" "$home.err"
}
trap cleanup EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root has none of the dependencies: the machine's own serve.
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >dpkg.log 2>&1 ||
    { cat dpkg.log; fail "dpkg -i into a scratch root"; }
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"; fail "appstreamcli validate"; }
# On a machine we may change (CI runs as root), apt can resolve every dependency.
if [ "$(id -u)" -eq 0 ]; then
    apt-get install --simulate -q "./$deb" >apt-simulate.log 2>&1 ||
        { cat apt-simulate.log; fail "apt-get cannot install $deb"; }
fi

bin="$root/usr/bin/orbpro"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --version)" = "orbpro $version" ] ||
    fail "orbpro --version"

# First start from an empty home folder, as from the desktop menu: the program
# makes ~/ORBPro with a fresh database, says so once, and finds its help file
# in the installed data folder (no help message, no copy in the shop). Run as
# root, the program is started as an ordinary user, as a desktop would.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$root"
    chown nobody "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
start_once() {
    : >"$home.log"
    chmod 666 "$home.log"
    (cd "$home" && exec env -u ORBPRO_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
        ORBPRO_PROMPT_LOG="$home.log" ORBPRO_PROMPT_ANSWER_MS=200 "${as_user[@]}" "$bin" \
        2>"$home.err") &
    pid=$!
    # Each start here shows one message, after the database is ready.
    for _ in $(seq 150); do
        [ -s "$home.log" ] && break
        sleep 0.2
    done
    sleep 0.5
    kill -TERM "$pid"
    local code=0
    wait "$pid" || code=$?
    pid=""
    [ "$code" -eq 0 ] || { cat "$home.err"; fail "the installed program ended with $code"; }
}
start_once
head -c 16 "$home/ORBPro/BPDATA.MDB" | grep -q "SQLite format 3" || fail "no database in ~/ORBPro"
[ -f "$home/ORBPro/ARCHIVE/BACKUP_A.ZIP" ] || fail "no exit archive in ~/ORBPro/ARCHIVE"
[ ! -e "$home/ORBPro/BPHELP.MDB" ] || fail "a help file was copied into the shop folder"
[ "$(cat "$home.log")" = "Msg|ORB Pro Shop keeps this pro shop's files in the folder $home/ORBPro." ] ||
    fail "messages of the first start: $(cat "$home.log")"
# Without the installed help file the program says so: it was that file it read.
if [ ! -e /usr/share/orbpro/BPHELP.MDB ]; then
    mv "$root/usr/share/orbpro/BPHELP.MDB" "$root/BPHELP.MDB"
    start_once
    grep -q "^Msg|The help file BPHELP.MDB could not be opened" "$home.log" ||
        fail "help was found without the installed file: $(cat "$home.log")"
    mv "$root/BPHELP.MDB" "$root/usr/share/orbpro/BPHELP.MDB"
fi

dpkg --root="$root" --force-not-root --log=/dev/null -r orbpro >dpkg.log 2>&1 ||
    { cat dpkg.log; fail "dpkg -r"; }
[ ! -e "$bin" ] && [ ! -e "$root/usr/share/orbpro/BPHELP.MDB" ] || fail "dpkg -r left files behind"

echo "package $deb: $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
grep -q "libqt6sql6-psql" <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks libqt6sql6-psql"
echo "Depends: $depends"
echo "package checks passed"
