# Shared by scripts/test and scripts/run: packages, the private Xvfb display
# and the private Wine prefix. Source it; it defines functions only.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="$ROOT/build"

# The 32-bit Wine (wine32:i386, on the emulated CPU of qemu-user-static) runs
# the i686 release build; see ensure_i386_emulation. lirc brings lircd, the
# LIRC server the end-to-end tests connect the program to.
REQUIRED_PACKAGES=(cmake make g++ googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine wine64 wine32:i386 qemu-user-static xvfb xdotool fonts-wine imagemagick x11-xkb-utils x11-utils
    zip unzip lirc python3)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever of REQUIRED_PACKAGES is missing (as root, on Debian); the
# i386 architecture is added first when an i386 package is wanted.
ensure_packages() {
    local missing=()
    for package in "${REQUIRED_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386 || return 1
    fi
    as_root apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The kernel here runs no 32-bit programs: the 32-bit Wine runs on qemu's
# emulated i386 CPU. Debian's qemu-user-static registers no i386 handler on an
# amd64 host, so it is registered here (once per boot; a second registration
# of the same name fails, so a lost race with another run is fine when the
# entry is there afterwards). F opens the interpreter now, so it also serves
# programs in other mount namespaces. Fails loudly when 32-bit Wine cannot
# start.
I386_BINFMT=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:FOC'
ensure_i386_emulation() {
    local binfmt=/proc/sys/fs/binfmt_misc
    if [ ! -e "$binfmt/qemu-i386" ]; then
        if [ ! -e "$binfmt/register" ]; then
            as_root mount -t binfmt_misc binfmt_misc "$binfmt" || {
                echo "cannot mount $binfmt: 32-bit programs cannot run" >&2
                return 1
            }
        fi
        echo "Registering qemu-i386-static for 32-bit programs"
        printf '%s\n' "$I386_BINFMT" | as_root tee "$binfmt/register" >/dev/null 2>&1 ||
            [ -e "$binfmt/qemu-i386" ] || {
            echo "cannot register qemu-i386-static in $binfmt" >&2
            return 1
        }
    fi
    if [ "$(head -n1 "$binfmt/qemu-i386")" != enabled ]; then
        echo "$binfmt/qemu-i386 is disabled: 32-bit programs cannot run" >&2
        return 1
    fi
    if ! "$WINE32" --version >/dev/null 2>&1; then
        echo "the 32-bit Wine loader $WINE32 does not start" >&2
        return 1
    fi
}

XVFB_PID=""
WINE_STARTED=""

# 64-bit programs start through the 64-bit loader directly: once the 32-bit
# Wine is installed, `wine` starts every program through the 32-bit loader
# first, which runs on an emulated CPU (about a minute a process). WINELOADER
# is what the Windows tests' programs are started with (scripts/wine-exec).
# 32-bit programs (the i686 build) start with WINE32.
WINE64=/usr/lib/wine/wine64
WINE32=/usr/lib/wine/wine
use_wine64() {
    export WINELOADER="$WINE64"
}

# Starts a private Xvfb on a free display number and exports DISPLAY.
# -noreset keeps the keyboard map when the last client leaves.
start_xvfb() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$fdfile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
    if [ "$DISPLAY" = ":" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
}

# What every Wine program of a run gets: the private prefix, no debug output,
# no installers of Mono and Gecko, the 64-bit loader.
wine_environment() {
    export WINEPREFIX="${WINEPREFIX:-$BUILD/wineprefix}"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    use_wine64
}

# Marks a prefix made whole. Its name changed when the 32-bit Wine came: a
# prefix made before, 64-bit only, would update itself at its next use, slowly,
# and fail or hang the programs started meanwhile; it is updated here instead.
PREFIX_READY=.wow64-ready

# Makes the private prefix on first use: every Wine process joins one virtual
# desktop with a taskbar ("shell", 1024x768), so windows of all test processes
# see each other and the tray icon can be clicked. With the 32-bit Wine
# installed every prefix is a mixed one, whose 32-bit half wineboot sets up
# with emulated 32-bit processes: about 3 minutes (a 64-bit prefix: 15 s).
# Then a persistent server for the whole run, which saves a start-up per test
# program; started with its output detached, as it outlives the caller.
prepare_prefix() {
    wine_environment
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/$PREFIX_READY" ]; then
        "$WINE64" wineboot -i >/dev/null 2>&1
        "$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1 &&
            "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1 || {
            echo "the Wine prefix $WINEPREFIX was not made" >&2
            return 1
        }
        wineserver -w
        touch "$WINEPREFIX/$PREFIX_READY"
    fi
    # Wine looks for its own fonts ("MS Sans Serif" of the windows, Marlett
    # of the caption buttons, Tahoma of the system dialogs) in the prefix.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    wineserver -p </dev/null >/dev/null 2>&1
}

# Prepares the prefix in the background (output in build/wine-prefix.log), so
# that the builds run meanwhile; wait_for_prefix waits for it where a test
# needs Wine.
PREFIX_PID=""
start_prefix_preparation() {
    wine_environment
    mkdir -p "$BUILD"
    prepare_prefix </dev/null >"$BUILD/wine-prefix.log" 2>&1 &
    PREFIX_PID=$!
    WINE_STARTED=1
}

# Waits for the prefix: the background preparation if one was started (also
# from a background job of the same script, which cannot `wait` for it), else
# prepares it now.
wait_for_prefix() {
    if [ -z "$PREFIX_PID" ]; then
        prepare_prefix
        return
    fi
    while kill -0 "$PREFIX_PID" 2>/dev/null; do sleep 1; done
    if [ ! -f "$WINEPREFIX/$PREFIX_READY" ]; then
        echo "the Wine prefix was not made; see $BUILD/wine-prefix.log" >&2
        return 1
    fi
}

# The prefix ready, its persistent server and the virtual desktop running.
start_wine() {
    WINE_STARTED=1
    wait_for_prefix || return 1
    start_desktop
}

# Starts the virtual desktop (explorer) with its output detached. Started by a
# test program instead, it would inherit the test's output pipe and keep it
# open, and CTest would wait for it until the timeout.
start_desktop() {
    xdotool search --name "shell - Wine desktop" >/dev/null 2>&1 && return 0
    "$WINE64" explorer /desktop=shell,1024x768 </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
        xdotool search --name "shell - Wine desktop" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the Wine desktop did not appear" >&2
    return 1
}

stop_environment() {
    if [ -n "$PREFIX_PID" ]; then
        kill "$PREFIX_PID" 2>/dev/null || true
        wait "$PREFIX_PID" 2>/dev/null || true
        PREFIX_PID=""
    fi
    if [ -n "$WINE_STARTED" ]; then
        wineserver -k 2>/dev/null || true
        WINE_STARTED=""
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}

# The build of the receiver test double that a run folder wants: the virtual
# remote's check box "Plain codes next run" leaves Interface=plain in
# avertv32.ini beside the DLL. The program picks its interface by the entry
# points the library exports, so the choice takes effect by installing the
# plain build (AVER_GetRemoteData only) instead of the full one.
receiver_double_variant() {
    local ini="$1/avertv32.ini"
    if [ -f "$ini" ] && tr -d '\r' <"$ini" | grep -qiE '^[[:space:]]*interface[[:space:]]*=[[:space:]]*plain[[:space:]]*$'; then
        echo plain
    else
        echo full
    fi
}

# Copies that build into a run folder: install_receiver_double BUILD_DIR RUN_DIR,
# BUILD_DIR being a preset's build folder (build/win64). Without an
# avertv32.script in RUN_DIR the double shows the virtual remote.
install_receiver_double() {
    cp "$1/avertv32/$(receiver_double_variant "$2")/avertv32.dll" "$2/avertv32.dll"
}

# The template prefix of the HID tests: a copy of the tests' prefix with the
# tests' HID minidriver installed (tests/hid/), made once and again whenever
# the tests' prefix or the driver is newer. The tests that use it run in a
# copy of it (scripts/with-hid), so the driver, which stays loaded in a
# prefix once started, and the tests' devices never reach the shared prefix.
# prepare_hid_template TESTS_BUILD_DIR (the folder of hid_device.exe and
# telvohid.sys, build/win64/tests).
HID_TEMPLATE="$BUILD/wineprefix-hid-template"
prepare_hid_template() {
    local tests=$1 source_prefix=${WINEPREFIX:-$BUILD/wineprefix}
    if [ ! -f "$source_prefix/$PREFIX_READY" ]; then
        echo "no ready Wine prefix at $source_prefix to copy" >&2
        return 1
    fi
    if [ -f "$HID_TEMPLATE/.hid-ready" ] && [ "$HID_TEMPLATE/.hid-ready" -nt "$source_prefix/$PREFIX_READY" ] &&
        [ "$HID_TEMPLATE/.hid-ready" -nt "$tests/telvohid.sys" ]; then
        return 0
    fi
    rm -rf "$HID_TEMPLATE"
    # The running server of the source keeps its registry in memory: copied
    # files are the last saved state, which holds everything the tests need.
    cp -a "$source_prefix" "$HID_TEMPLATE" || return 1
    # One device installs the driver (its files, its service); removed again,
    # so that each test adds the devices it wants.
    (
        export WINEPREFIX="$HID_TEMPLATE"
        wine_environment
        "$WINE64" "$tests/hid_device.exe" add 0 0000 0000 06 BC FF 09 88 A1 01 85 02 19 00 29 FF 15 00 26 FF 00 75 08 95 01 81 00 C0 &&
            "$WINE64" "$tests/hid_device.exe" remove 0
        local rc=$?
        wineserver -k
        wineserver -w
        exit $rc
    ) </dev/null || {
        echo "the HID driver could not be installed in $HID_TEMPLATE" >&2
        return 1
    }
    touch "$HID_TEMPLATE/.hid-ready"
}
