# Shared by scripts/test and scripts/run: packages, the private Xvfb display
# and the private Wine prefix. Source it; it defines functions only.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="$ROOT/build"

REQUIRED_PACKAGES=(cmake make g++ googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine wine64 xvfb xdotool fonts-wine imagemagick x11-xkb-utils x11-utils zip unzip)

# Installs whatever of REQUIRED_PACKAGES is missing (as root, on Debian).
ensure_packages() {
    local missing=()
    for package in "${REQUIRED_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

XVFB_PID=""
WINE_STARTED=""

# 64-bit programs start through the 64-bit loader directly: once the 32-bit
# Wine is installed, `wine` starts every program through the 32-bit loader
# first, which runs on an emulated CPU (about a minute a process). WINELOADER
# is what the Windows tests' programs are started with (scripts/wine-exec).
WINE64=/usr/lib/wine/wine64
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

# Creates the private prefix on first use: every Wine process joins one
# virtual desktop with a taskbar ("shell", 1024x768), so windows of all test
# processes see each other and the tray icon can be clicked.
start_wine() {
    export WINEPREFIX="${WINEPREFIX:-$BUILD/wineprefix}"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    use_wine64
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/.desktop-ready" ]; then
        "$WINE64" wineboot -i >/dev/null 2>&1
        "$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
        "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.desktop-ready"
    fi
    # Wine looks for its own fonts ("MS Sans Serif" of the windows, Marlett
    # of the caption buttons, Tahoma of the system dialogs) in the prefix.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    # A persistent server for the whole run saves a start-up per test program.
    wineserver -p
    WINE_STARTED=1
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
