# Shared by the save-failure scripts. Source it after setting:
#   MODE  native | wine
#   TOOL  the settings_tool command (for wine: scripts/wine-exec and the .exe)
# Defines tool, tool_check, tool_folder and fail.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The folder argument as the tool's platform spells it, with its separator.
tool_folder() {
    if [ "$MODE" = wine ]; then
        local windows=${1//\//\\}
        printf 'Z:%s\\' "$windows"
    else
        printf '%s/' "$1"
    fi
}

tool() {
    "${TOOL[@]}" "$@"
}

# "check", with the line end of a Windows console removed.
tool_check() {
    local out rc
    out=$("${TOOL[@]}" check "$@")
    rc=$?
    printf '%s' "${out//$'\r'/}"
    return $rc
}
