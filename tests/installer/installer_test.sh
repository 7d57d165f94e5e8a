#!/usr/bin/env bash
# The setup program as a Windows user meets it, under Wine, in a user profile of its own:
#   installer_test.sh SETUP PROGRAM STARTER_LIST VERSION SNAPSHOT VERSION_RECORD WORK_FOLDER \
#                     SETTINGS_LOCATION
# SETUP is the setup program, PROGRAM the zapotine.exe it must install, STARTER_LIST the list it
# must give a first run, VERSION the project version; SNAPSHOT and VERSION_RECORD are the test
# tools of the same build. WORK_FOLDER holds the test's Wine prefix (made on the first run, then
# reset at every run) and its pictures. SETTINGS_LOCATION is the build's settings-location.sh:
# where the program remembers its data file.
#
# 1. A silent install on a profile that never ran Zapotine: the program and its sounds, the Start
#    menu shortcut, the uninstall entry, the starter list in the documents, remembered.
# 2. The program started from the Start menu shortcut types a title, and closes with code 0; a
#    silent install while it runs gives up.
# 3. The silent uninstall the entry names: everything it installed goes, the list, the remembered
#    name and the sounds' switch stay.
# 4. A reinstall asking for a desktop shortcut keeps another remembered data file; the uninstall
#    asked to forget it does, with the sounds' switch.
# 5. An install with nothing remembered but a list already in the documents keeps that list.
# 6. An install into a folder of the user's (/D=): the size in the list of programs is that of
#    the installed files only, and the uninstall leaves the user's files; a folder holding
#    another program's files under the installer's names is refused (exit code 3), untouched.
# 7. Installed twice, the second time elsewhere: the first folder's uninstaller removes its own
#    files only, and leaves the entry, the shortcuts and "Ouvrir avec" to the second; an install
#    into the folder it leaves is no foreign folder.
set -euo pipefail

if (($# != 8)); then
    echo "usage: $0 SETUP PROGRAM STARTER_LIST VERSION SNAPSHOT VERSION_RECORD WORK_FOLDER" \
        "SETTINGS_LOCATION" >&2
    exit 2
fi
mkdir -p "$7"
# Absolute paths: Wine needs them for its prefix, and the programs are run from other folders.
setup=$(realpath "$1") program=$(realpath "$2") starter_list=$(realpath "$3") version=$4
snapshot=$(realpath "$5") version_record=$(realpath "$6") work=$(realpath "$7")
# ZAPOTINE_SETTINGS_KEY and ZAPOTINE_DATA_FILE_VALUE.
# shellcheck source=/dev/null
source "$8"
# A prefix of its own: the install must start from a user who never had Zapotine, and must not
# change what the other tests' prefix remembers.
export ZAPOTINE_WINEPREFIX=$work/wineprefix
# shellcheck source=SCRIPTDIR/../../scripts/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
# Creating shortcuts would otherwise start winemenubuilder, which writes menu entries into the
# Linux user's home.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

# shellcheck disable=SC2317  # only called through the EXIT trap
cleanup() {
    zapotine_wine_stop
    zapotine_xvfb_stop
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

zapotine_wine_prefix
zapotine_xvfb_start
zapotine_wine_warm || true

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
expect_equal() { # what expected actual
    [[ $2 == "$3" ]] || fail "$1: expected '$2', got '$3'"
}
expect_file() {
    [[ -f $1 ]] || fail "missing: $1"
}
expect_absent() {
    [[ ! -e $1 ]] || fail "still there: $1"
}

wine_quiet() {
    "$WINELOADER" "$@" </dev/null >/dev/null 2>&1
}
# Every wine process costs the better part of a second here: registry keys are read whole, once
# per check, and their values picked from that.
registry_key() { # key; prints what reg query shows of it, fails when it is missing
    "$WINELOADER" reg query "$1" </dev/null 2>/dev/null | tr -d '\r'
}
registry_key_exists() {
    wine_quiet reg query "$1"
}
value_of() { # key's text from registry_key, value name; prints "TYPE DATA", empty when missing
    local line
    line=$(grep -m1 -i "^    $2    " <<<"$1") || return 0
    line=${line#    "$2"    }
    echo "${line/    / }"
}

settings_key="HKCU\\$ZAPOTINE_SETTINGS_KEY"
data_file_value=$ZAPOTINE_DATA_FILE_VALUE
sounds_value=$ZAPOTINE_SOUNDS_VALUE
classes='HKCU\Software\Classes'
application_key="$classes\\Applications\\zapotine.exe"
file_type=Zapotine.ListeDeFilms
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zapotine'

# The user's folders as Wine's programs see them, and where they are on this side.
mapfile -t windows_folders < <("$WINELOADER" cmd /c echo '%USERPROFILE%' '&' echo '%LOCALAPPDATA%' \
    '&' echo '%APPDATA%' </dev/null 2>/dev/null | tr -d '\r' | sed 's/ *$//')
mapfile -t unix_folders < <("$WINELOADER" winepath -u "${windows_folders[@]}" </dev/null \
    2>/dev/null | tr -d '\r')
profile=${unix_folders[0]:-} local_data=${unix_folders[1]:-} roaming_data=${unix_folders[2]:-}
if [[ ! -d $profile || ! -d $local_data || ! -d $roaming_data ]]; then
    echo "cannot find the Wine user profile: ${windows_folders[*]} / ${unix_folders[*]}" >&2
    exit 1
fi
install_folder=$local_data/Programs/Zapotine
install_folder_windows="${windows_folders[1]}\\Programs\\Zapotine"
start_menu_shortcut="$roaming_data/Microsoft/Windows/Start Menu/Programs/Zapotine.lnk"
desktop_shortcut=$profile/Desktop/Zapotine.lnk
documents_list=$profile/Documents/Zapotine/films.txt
documents_list_windows="${windows_folders[0]}\\Documents\\Zapotine\\films.txt"

# Wine links the profile's Documents, Desktop, ... to the Linux home: make them folders of the
# prefix, so that nothing is written outside it.
for folder in "$profile"/*; do
    if [[ -L $folder ]]; then
        rm "$folder"
        mkdir "$folder"
    fi
done

# A user who never had Zapotine.
# The company's key, which holds the program's.
wine_quiet reg delete "${settings_key%\\*}" /f || true
wine_quiet reg delete "$uninstall_key" /f || true
rm -rf "$install_folder" "$profile/Documents/Zapotine" "$start_menu_shortcut" "$desktop_shortcut"
for key in "$application_key" "$classes\\$file_type" "$classes\\.txt" "$classes\\.csv"; do
    wine_quiet reg delete "$key" /f || true
done
# Another program offered for .txt: its entry must outlive Zapotine's.
wine_quiet reg add "$classes\\.txt\\OpenWithProgids" /v Autre.Editeur /t REG_SZ /d "" /f

install() { # arguments of the setup program
    local status=0
    wine_quiet "$setup" /S "$@" || status=$?
    expect_equal "exit code of the setup program $*" 0 "$status"
}

# The uninstaller runs a copy of itself from the temporary folder and returns at once; it removes
# the uninstall entry last: wait until it is gone.
uninstall() { # arguments besides those of QuietUninstallString
    local command deadline
    command=$(value_of "$(registry_key "$uninstall_key")" QuietUninstallString)
    command=${command#REG_SZ }
    if [[ ! $command =~ ^\"([^\"]+)\"\ (.*)$ ]]; then
        fail "QuietUninstallString is not a quoted program and its arguments: $command"
        return
    fi
    # shellcheck disable=SC2086  # the arguments the entry gives, split as Windows would
    wine_quiet "${BASH_REMATCH[1]}" ${BASH_REMATCH[2]} "$@" || fail "the uninstaller failed"
    deadline=$((SECONDS + 30))
    while ((SECONDS < deadline)); do
        registry_key_exists "$uninstall_key" || return 0
        sleep 0.1
    done
    fail "the uninstaller did not finish within 30 s"
}

expect_installed() {
    local file
    for file in zapotine.exe Dactylo.wav caisse.wav uninstall.exe; do
        expect_file "$install_folder/$file"
    done
    cmp -s "$program" "$install_folder/zapotine.exe" || fail "the installed program is not the built one"
    expect_file "$start_menu_shortcut"

    local entry size
    entry=$(registry_key "$uninstall_key") || fail "no uninstall entry"
    expect_equal DisplayName "REG_SZ Zapotine" "$(value_of "$entry" DisplayName)"
    expect_equal DisplayVersion "REG_SZ $version" "$(value_of "$entry" DisplayVersion)"
    expect_equal Publisher "REG_SZ Talvenor" "$(value_of "$entry" Publisher)"
    expect_equal DisplayIcon "REG_SZ $install_folder_windows\\zapotine.exe,0" \
        "$(value_of "$entry" DisplayIcon)"
    expect_equal InstallLocation "REG_SZ $install_folder_windows" \
        "$(value_of "$entry" InstallLocation)"
    expect_equal UninstallString "REG_SZ \"$install_folder_windows\\uninstall.exe\"" \
        "$(value_of "$entry" UninstallString)"
    expect_equal QuietUninstallString "REG_SZ \"$install_folder_windows\\uninstall.exe\" /S" \
        "$(value_of "$entry" QuietUninstallString)"
    expect_equal NoModify "REG_DWORD 0x1" "$(value_of "$entry" NoModify)"
    expect_equal NoRepair "REG_DWORD 0x1" "$(value_of "$entry" NoRepair)"
    # In KiB, as the system's list of programs shows it: what the folder holds, within 4 KiB.
    local bytes expected
    bytes=$(du -b --apparent-size -c "$install_folder"/* | tail -1 | cut -f1)
    expected=$(((bytes + 1023) / 1024))
    size=$(value_of "$entry" EstimatedSize)
    if [[ ! $size =~ ^REG_DWORD\ 0x[0-9a-f]+$ ]] || ((${size#REG_DWORD } < expected - 4)) ||
        ((${size#REG_DWORD } > expected + 4)); then
        fail "EstimatedSize: expected about $expected KiB, got '$size'"
    fi
}

expect_uninstalled() {
    expect_absent "$install_folder"
    expect_absent "$start_menu_shortcut"
    expect_absent "$desktop_shortcut"
    registry_key_exists "$uninstall_key" && fail "the uninstall entry is still there"
    return 0
}

# "Ouvrir avec" offers Zapotine for .txt and .csv, and no extension gets it as its default.
expect_open_with() { # [the installation's folder as Windows names it]
    local command="REG_SZ \"${1:-$install_folder_windows}\\zapotine.exe\" \"%1\""
    expect_equal "Applications\\zapotine.exe open command" "$command" \
        "$(value_of "$(registry_key "$application_key\\shell\\open\\command")" '(Default)')"
    expect_equal "$file_type open command" "$command" \
        "$(value_of "$(registry_key "$classes\\$file_type\\shell\\open\\command")" '(Default)')"
    local types extension
    types=$(registry_key "$application_key\\SupportedTypes") || fail "no SupportedTypes"
    for extension in .txt .csv; do
        [[ -n $(value_of "$types" "\\$extension") ]] || fail "SupportedTypes lacks $extension"
        [[ -n $(value_of "$(registry_key "$classes\\$extension\\OpenWithProgids")" "$file_type") ]] ||
            fail "$extension\\OpenWithProgids lacks $file_type"
        [[ $(value_of "$(registry_key "$classes\\$extension")" '(Default)') != *Zapotine* ]] ||
            fail "Zapotine became the default program of $extension"
    done
    [[ -n $(value_of "$(registry_key "$classes\\.txt\\OpenWithProgids")" Autre.Editeur) ]] ||
        fail "another program's .txt entry went away"
}

# Everything the installer added for "Ouvrir avec" is gone, and nothing else.
expect_open_with_gone() {
    local key
    for key in "$application_key" "$classes\\$file_type" "$classes\\.csv"; do
        registry_key_exists "$key" && fail "still in the registry: $key"
    done
    local txt
    txt=$(registry_key "$classes\\.txt\\OpenWithProgids") || fail "another program's .txt entry went away"
    [[ -n $(value_of "$txt" Autre.Editeur) ]] || fail "another program's .txt entry went away"
    [[ -z $(value_of "$txt" "$file_type") ]] || fail "$file_type stayed in .txt\\OpenWithProgids"
    return 0
}

echo "--- the setup program's version record"
record=$("$WINELOADER" "$version_record" "$setup" </dev/null 2>&1 | tr -d '\r')
program_record=$("$WINELOADER" "$version_record" "$program" </dev/null 2>&1 | tr -d '\r')
record_text() { # record name
    sed -n "s/^$2=//p" <<<"$1"
}
expect_equal "setup FixedProductVersion" "$version" "$(record_text "$record" FixedProductVersion)"
expect_equal "setup FixedFileVersion" "$version" "$(record_text "$record" FixedFileVersion)"
expect_equal "setup language" 040c "$(record_text "$record" Translation | cut -c1-4)"
expect_equal "setup ProductName" Zapotine "$(record_text "$record" ProductName)"
expect_equal "setup CompanyName" Talvenor "$(record_text "$record" CompanyName)"
expect_equal "setup FileDescription" "$(record_text "$program_record" FileDescription)" \
    "$(record_text "$record" FileDescription)"
expect_equal "program FileDescription" "Choisit les films vidéos pour les oisifs indécis" \
    "$(record_text "$program_record" FileDescription)"

echo "--- 1. silent install, first run"
install
expect_installed
expect_open_with
expect_absent "$desktop_shortcut"
expect_equal "remembered data file" "REG_SZ $documents_list_windows" \
    "$(value_of "$(registry_key "$settings_key")" "$data_file_value")"
cmp -s "$starter_list" "$documents_list" || fail "the starter list is not in the documents"

echo "--- 2. the program from the Start menu shortcut; no install over it while it runs"
# start /wait returns the program's exit code.
"$WINELOADER" start /wait /unix "$start_menu_shortcut" </dev/null >/dev/null 2>&1 &
started=$!
# It waits for a finished title and saves the window, which stays open.
if title=$("$WINELOADER" "$snapshot" --out="$work/first-run.bmp" --print-title --keep-open \
    </dev/null | tr -d '\r'); then
    iconv -f WINDOWS-1252 -t UTF-8 "$starter_list" | tr -d '\r' | grep -qxF -- "$title" ||
        fail "the title typed is not from the starter list: '$title'"
    # A silent setup gives up at once (exit code 2) rather than fail on the busy program file.
    status=0
    wine_quiet "$setup" /S || status=$?
    expect_equal "exit code of the setup program while Zapotine runs" 2 "$status"
    # Closes the window.
    wine_quiet "$snapshot" --out="$work/first-run.bmp" || fail "the program's window went away"
    status=0
    wait "$started" || status=$?
    expect_equal "exit code of the program" 0 "$status"
else
    fail "the installed program did not type a title"
    kill "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
fi

echo "--- 3. silent uninstall"
# The sounds switched off, as the program's menu stores it.
wine_quiet reg add "$settings_key" /v "$sounds_value" /t REG_DWORD /d 0 /f
uninstall
expect_uninstalled
expect_open_with_gone
settings=$(registry_key "$settings_key")
expect_equal "remembered data file after an uninstall" "REG_SZ $documents_list_windows" \
    "$(value_of "$settings" "$data_file_value")"
expect_equal "sounds' switch after an uninstall" "REG_DWORD 0x0" "$(value_of "$settings" "$sounds_value")"
cmp -s "$starter_list" "$documents_list" || fail "the list did not stay after an uninstall"

echo "--- 4. a reinstall with a desktop shortcut, another data file remembered"
other_list='D:\Films\mes films.txt'
wine_quiet reg add "$settings_key" /v "$data_file_value" /t REG_SZ /d "$other_list" /f
install /DESKTOP
expect_installed
expect_file "$desktop_shortcut"
expect_equal "remembered data file after a reinstall" "REG_SZ $other_list" \
    "$(value_of "$(registry_key "$settings_key")" "$data_file_value")"
# The sounds' switch of case 3 is still there: the uninstall must forget it too, or the key stays.
expect_equal "sounds' switch after a reinstall" "REG_DWORD 0x0" \
    "$(value_of "$(registry_key "$settings_key")" "$sounds_value")"
uninstall /REMOVESETTINGS
expect_uninstalled
registry_key_exists "$settings_key" && fail "the settings stayed although asked to go"
cmp -s "$starter_list" "$documents_list" || fail "the list did not stay after an uninstall"

echo "--- 5. an install with nothing remembered and the user's own list in the documents"
printf 'Mon film\r\n' >"$documents_list"
install
expect_installed
expect_equal "remembered data file" "REG_SZ $documents_list_windows" \
    "$(value_of "$(registry_key "$settings_key")" "$data_file_value")"
expect_equal "the user's list" "$(printf 'Mon film\r\n' | od -c)" "$(od -c <"$documents_list")"
uninstall
expect_uninstalled

echo "--- 6. installs into folders that hold other files"
installed_bytes() { # folder; the bytes of the files the installer writes
    du -b --apparent-size -c "$1"/{zapotine.exe,Dactylo.wav,caisse.wav,uninstall.exe} |
        tail -1 | cut -f1
}
own_folder=$profile/Documents/Divers
own_folder_windows="${windows_folders[0]}\\Documents\\Divers"
mkdir -p "$own_folder"
# Far more than the program: a size that counted it would be plain to see.
head -c 3000000 /dev/zero >"$own_folder/vacances.avi"
printf 'Mes notes\r\n' >"$own_folder/notes.txt"
install "/D=$own_folder_windows"
for file in zapotine.exe Dactylo.wav caisse.wav uninstall.exe; do
    expect_file "$own_folder/$file"
done
entry=$(registry_key "$uninstall_key") || fail "no uninstall entry"
expect_equal "InstallLocation in a folder of the user's" "REG_SZ $own_folder_windows" \
    "$(value_of "$entry" InstallLocation)"
expected=$((($(installed_bytes "$own_folder") + 1023) / 1024))
size=$(value_of "$entry" EstimatedSize)
if [[ ! $size =~ ^REG_DWORD\ 0x[0-9a-f]+$ ]] || ((${size#REG_DWORD } < expected - 4)) ||
    ((${size#REG_DWORD } > expected + 4)); then
    fail "EstimatedSize in a folder of the user's: expected about $expected KiB, got '$size'"
fi
# Installing again over its own installation is no foreign folder.
install "/D=$own_folder_windows"
uninstall
for file in zapotine.exe Dactylo.wav caisse.wav uninstall.exe; do
    expect_absent "$own_folder/$file"
done
expect_file "$own_folder/vacances.avi"
expect_file "$own_folder/notes.txt"

foreign_folder=$profile/Documents/Autre
foreign_folder_windows="${windows_folders[0]}\\Documents\\Autre"
for name in uninstall.exe zapotine.exe Dactylo.wav caisse.wav; do
    rm -rf "$foreign_folder"
    mkdir -p "$foreign_folder"
    printf 'un autre programme\r\n' >"$foreign_folder/$name"
    status=0
    wine_quiet "$setup" /S "/D=$foreign_folder_windows" || status=$?
    expect_equal "exit code of the setup program on another program's $name" 3 "$status"
    [[ $(tr -d '\r' <"$foreign_folder/$name") == "un autre programme" ]] ||
        fail "another program's $name was replaced"
    expect_equal "files in the refused folder" 1 "$(find "$foreign_folder" -type f | wc -l)"
    registry_key_exists "$uninstall_key" && fail "an uninstall entry for the refused folder"
done
rm -rf "$foreign_folder" "$own_folder"

echo "--- 7. the uninstaller of a folder that a later installation elsewhere replaced"
install /DESKTOP
printf 'Mes notes\r\n' >"$install_folder/notes.txt"
mkdir -p "$own_folder"
install "/D=$own_folder_windows"
# What the uninstaller does for itself: a copy elsewhere, told which folder it uninstalls, here
# waited for.
mkdir -p "$work/uninstaller"
cp "$install_folder/uninstall.exe" "$work/uninstaller/"
wine_quiet "$work/uninstaller/uninstall.exe" /S "_?=$install_folder_windows" ||
    fail "the first folder's uninstaller failed"
for file in zapotine.exe Dactylo.wav caisse.wav uninstall.exe; do
    expect_absent "$install_folder/$file"
    expect_file "$own_folder/$file"
done
expect_file "$install_folder/notes.txt"
expect_equal "InstallLocation after the first folder's uninstall" "REG_SZ $own_folder_windows" \
    "$(value_of "$(registry_key "$uninstall_key")" InstallLocation)"
expect_file "$start_menu_shortcut"
expect_file "$desktop_shortcut"
expect_open_with "$own_folder_windows"
install "/D=$install_folder_windows"
expect_installed
rm "$install_folder/notes.txt"
uninstall
expect_uninstalled
expect_open_with_gone
rm -rf "$own_folder" "$work/uninstaller"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "All installer checks passed"
