#!/usr/bin/env bash
# The executable read from Linux with tools we did not write: exiftool for
# the version block, wrestool (icoutils) for the list of resources, objdump
# for the PE header and the imports.
# Usage: check_executable.sh EXE OBJDUMP PUBLISHER_ADDRESS
set -u
exe=$1
objdump=$2
publisher=$3
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# ---- exiftool: field | expected value ----------------------------------------
exif=$(exiftool -s -s -s -f \
    -FileVersionNumber -ProductVersionNumber -FileFlagsMask -FileFlags -FileOS \
    -ObjectFileType -FileSubtype -LanguageCode -CharacterSet -Comments -CompanyName \
    -FileDescription -LegalCopyright -LegalTrademarks -ProductName -FileVersion \
    -ProductVersion -InternalName -OriginalFileName -MachineType -PEType -Subsystem \
    -ImageVersion "$exe") || fail "exiftool could not read $exe"
expected="1.0.0.0
1.0.0.0
0x0000
(none)
Win32
Executable application
0
English (U.S.)
Unicode
Скорост на запомняне и време на забравяне в проценти
$publisher
memory-types.exe
$publisher
$publisher
memory-types.exe
1.00
1.00
memory-types
memory-types.exe
Intel 386 or later, and compatibles
PE32
Windows GUI
1.0"
if [[ "$exif" != "$expected" ]]; then
    fail "exiftool fields differ"
    diff <(echo "$expected") <(echo "$exif")
fi

# ---- wrestool: exactly the three resources, in the languages given -----------
resources=$(wrestool -l "$exe" | sed -E 's/ \[type=([a-z_]+) .* size=([0-9]+)\]/ \1 \2/' | sort)
expected_resources="--type=14 --name=1 --language=0 group_icon 20
--type=16 --name=1 --language=1033 version
--type=3 --name=30001 --language=0 icon 2224"
# The version block's size depends on the publisher's address: compare without it.
resources_no_version_size=$(echo "$resources" | sed -E 's/^(--type=16 .* version) [0-9]+$/\1/')
if [[ "$resources_no_version_size" != "$expected_resources" ]]; then
    fail "wrestool lists other resources"
    diff <(echo "$expected_resources") <(echo "$resources_no_version_size")
fi

# ---- objdump: 32-bit PE, GUI subsystem, image version 1.0, system DLLs only -----
header=$("$objdump" -p "$exe") || fail "objdump could not read $exe"
while IFS='|' read -r pattern what; do
    grep -Eq "$pattern" <<<"$header" || fail "objdump: $what"
done <<'EOF'
file format pei-i386|an i386 PE image
^Magic[[:space:]]+010b[[:space:]]+\(PE32\)|a PE32 (32-bit) header
^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)|the GUI subsystem, no console
^MajorImageVersion[[:space:]]+1$|image version 1.x
^MinorImageVersion[[:space:]]+0$|image version x.0
EOF
imports=$(grep -E 'DLL Name:' <<<"$header" | awk '{print tolower($3)}' | sort -u)
[[ -n "$imports" ]] || fail "objdump shows no imports"
for dll in $imports; do
    case "$dll" in
        kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | msvcrt.dll | advapi32.dll) ;;
        *) fail "imports $dll, which is not a system DLL" ;;
    esac
done
for dll in kernel32.dll user32.dll gdi32.dll comctl32.dll; do
    grep -qx "$dll" <<<"$imports" || fail "does not import $dll"
done

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "exiftool, wrestool and objdump agree: $(echo $imports | tr '\n' ' ')"
