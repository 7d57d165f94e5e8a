; Zapotine's installer: for the current user only, with no administrator rights.
;
; Built by installer/CMakeLists.txt, which defines:
;   TARGET        amd64-unicode or x86-unicode
;   VERSION       1.3.0.0 (the CMake project version)
;   VERSION_TEXT  1.3
;   SETTINGS_KEY         where the program remembers its data file (settings/settings.h), under
;                        HKCU, and SETTINGS_PARENT_KEY the key that holds it
;   DATA_FILE_VALUE      the value that holds the name
;   SOUNDS_VALUE         the value that holds whether the sounds play
;   PROGRAM       the zapotine.exe to install
;   RESOURCES     the folder holding the sounds, the icon and the starter list
;   OUTFILE       the setup program to write
;
; Command line of the setup program (besides NSIS's own /S and /D=folder):
;   /DESKTOP          also put a shortcut on the desktop (off by default, also in silent mode)
; Exit codes besides NSIS's own: 2 when Zapotine runs, 3 when the folder holds files of another
; program under the names the installer writes (silent mode; otherwise the user is told).
; Command line of the uninstaller (uninstall.exe in the program's folder):
;   /REMOVESETTINGS   also forget the remembered data file and whether the sounds play (the list
;                     itself always stays)

Target ${TARGET}
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT "Zapotine"
!define COMPANY "Talvenor"
; The same description as the program's own version record (resources/zapotine.rc.in).
!define DESCRIPTION "Choisit les films vidéos pour les oisifs indécis"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zapotine"
; "Ouvrir avec": the program and a file type of its own, offered for lists of films. Nothing
; here makes Zapotine any extension's default program.
!define APPLICATION_KEY "Software\Classes\Applications\zapotine.exe"
!define FILE_TYPE "Zapotine.ListeDeFilms"
!define FILE_TYPE_KEY "Software\Classes\${FILE_TYPE}"
; The class of the program's main window: a running program keeps its files busy.
!define MAIN_WINDOW_CLASS "ZapotineMain"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Zapotine"
; A new version goes where the last one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION_TEXT}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1036 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1036 "FileDescription" "${DESCRIPTION}"
VIAddVersionKey /LANG=1036 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1036 "ProductVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=1036 "LegalCopyright" "© ${COMPANY}"
VIAddVersionKey /LANG=1036 "Comments" "Programme d'installation de ${PRODUCT}"

!define MUI_ICON "${RESOURCES}/zapotine.ico"
!define MUI_UNICON "${RESOURCES}/zapotine.ico"
!define MUI_ABORTWARNING
; Made by resources/make-installer-picture.sh.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${RESOURCES}/installer-welcome.bmp"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\zapotine.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckFolderIsFree
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"

LangString CloseProgram ${LANG_FRENCH} \
  "Zapotine est ouvert. Fermez-le, puis cliquez sur Réessayer."

LangString ForeignFolder ${LANG_FRENCH} \
  "Le dossier $\"$INSTDIR$\" contient déjà des fichiers d'un autre programme sous les noms qu'utilise Zapotine (zapotine.exe, uninstall.exe, Dactylo.wav ou caisse.wav). Pour ne pas les remplacer, Zapotine ne s'installe pas dans ce dossier : choisissez-en un autre."

Var dataFileRemembered
; 1 when the uninstall entry names this uninstaller's folder. The entry, the shortcuts, the "Ouvrir
; avec" entries and the remembered data file are shared by every installation of the user's: an
; uninstaller left in a folder that a later installation elsewhere replaced removes only its own
; files, and leaves them to the installation that now owns them.
Var ownsSharedEntries

; The files the installer writes into the program's folder.
!macro ForEachInstalledFile MACRO
  !insertmacro ${MACRO} "zapotine.exe"
  !insertmacro ${MACRO} "Dactylo.wav"
  !insertmacro ${MACRO} "caisse.wav"
  !insertmacro ${MACRO} "uninstall.exe"
!macroend

!macro NoteIfThere NAME
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    StrCpy $0 1
  ${EndIf}
!macroend

; Sets $0 to 1 when $INSTDIR holds a file under one of the installer's names that an earlier
; installation of Zapotine did not put there: the folder the uninstall entry names is Zapotine's
; own, any other is someone else's (the user's documents, another program's folder).
Function FindForeignFiles
  StrCpy $0 0
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
    GetFullPathName $1 "$1"
    GetFullPathName $2 "$INSTDIR"
    ${If} $1 != ""
    ${AndIf} $1 == $2
      Return
    ${EndIf}
  ${EndIf}
  !insertmacro ForEachInstalledFile NoteIfThere
FunctionEnd

; The folder chosen on the directory page: the user is told, and chooses again.
Function CheckFolderIsFree
  Call FindForeignFiles
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONSTOP "$(ForeignFolder)"
    Abort
  ${EndIf}
FunctionEnd

; Full paths on both sides, as FindForeignFiles compares them: the same folder may be spelled
; in more than one way.
Function un.FindWhetherRegistered
  StrCpy $ownsSharedEntries 0
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == ""
    Return
  ${EndIf}
  GetFullPathName $1 "$1"
  GetFullPathName $2 "$INSTDIR"
  ${If} $1 != ""
  ${AndIf} $1 == $2
    StrCpy $ownsSharedEntries 1
  ${EndIf}
FunctionEnd

; Asks the user to close a running Zapotine; gives up (exit code 2) when they cancel, and at
; once in silent mode.
!macro CloseProgramFirst
  ${Do}
    FindWindow $0 "${MAIN_WINDOW_CLASS}"
    ${If} $0 == 0
      ${ExitDo}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(CloseProgram)" /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
!macroend

; Sets $dataFileRemembered to 1 when the program's NomFichier value exists, whatever its type
; or content: only a user who never chose a file gets the starter list.
Function FindRememberedDataFile
  StrCpy $dataFileRemembered 0
  StrCpy $0 0
  ${Do}
    ClearErrors
    EnumRegValue $1 HKCU "${SETTINGS_KEY}" $0
    ${If} ${Errors}
    ${OrIf} $1 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $1 == "${DATA_FILE_VALUE}"
      StrCpy $dataFileRemembered 1
      ${ExitDo}
    ${EndIf}
    IntOp $0 $0 + 1
  ${Loop}
FunctionEnd

; A first run opens on a title instead of an error: the starter list in the user's documents
; (an existing one, maybe edited, stays as it is) becomes the remembered data file.
Function PrepareStarterList
  Call FindRememberedDataFile
  ${If} $dataFileRemembered == 1
    Return
  ${EndIf}
  SetOutPath "$DOCUMENTS\Zapotine"
  SetOverwrite off
  File "/oname=films.txt" "${RESOURCES}/films.txt"
  SetOverwrite on
  WriteRegStr HKCU "${SETTINGS_KEY}" "${DATA_FILE_VALUE}" "$DOCUMENTS\Zapotine\films.txt"
FunctionEnd

; The shell's list of programs to open a file with: tells the shell that associations changed.
!macro AssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

!macro OfferForExtension EXTENSION
  WriteRegStr HKCU "${APPLICATION_KEY}\SupportedTypes" "${EXTENSION}" ""
  WriteRegNone HKCU "Software\Classes\${EXTENSION}\OpenWithProgids" "${FILE_TYPE}"
!macroend

Function RegisterOpenWith
  WriteRegStr HKCU "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr HKCU "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\zapotine.exe,0"
  WriteRegStr HKCU "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\zapotine.exe" "%1"'
  WriteRegStr HKCU "${FILE_TYPE_KEY}" "" "Liste de films"
  WriteRegStr HKCU "${FILE_TYPE_KEY}\DefaultIcon" "" "$INSTDIR\zapotine.exe,0"
  WriteRegStr HKCU "${FILE_TYPE_KEY}\shell\open\command" "" '"$INSTDIR\zapotine.exe" "%1"'
  !insertmacro OfferForExtension ".txt"
  !insertmacro OfferForExtension ".csv"
  !insertmacro AssociationsChanged
FunctionEnd

; Only this program's value goes; the extension's keys stay when they hold anything else.
!macro WithdrawFromExtension EXTENSION
  DeleteRegValue HKCU "Software\Classes\${EXTENSION}\OpenWithProgids" "${FILE_TYPE}"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXTENSION}"
!macroend

Function un.UnregisterOpenWith
  !insertmacro WithdrawFromExtension ".txt"
  !insertmacro WithdrawFromExtension ".csv"
  DeleteRegKey HKCU "${FILE_TYPE_KEY}"
  DeleteRegKey HKCU "${APPLICATION_KEY}"
  !insertmacro AssociationsChanged
FunctionEnd

!macro AddFileSize NAME
  ClearErrors
  FileOpen $1 "$INSTDIR\${NAME}" r
  ${IfNot} ${Errors}
    FileSeek $1 0 END $2
    FileClose $1
    IntOp $0 $0 + $2
  ${EndIf}
!macroend

; Sets $0 to the size of the installed files in KiB, for the system's list of programs; whatever
; else the folder holds is not Zapotine's.
Function InstalledSize
  StrCpy $0 0
  !insertmacro ForEachInstalledFile AddFileSize
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
FunctionEnd

Function WriteUninstallEntry
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zapotine.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  Call InstalledSize
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

Section "!Zapotine" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=zapotine.exe" "${PROGRAM}"
  File "${RESOURCES}/Dactylo.wav"
  File "${RESOURCES}/caisse.wav"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its own folder.
  CreateShortcut "$SMPROGRAMS\Zapotine.lnk" "$INSTDIR\zapotine.exe" "" \
                 "$INSTDIR\zapotine.exe" 0 SW_SHOWNORMAL "" "${DESCRIPTION}"
  Call PrepareStarterList
  Call RegisterOpenWith
  Call WriteUninstallEntry
SectionEnd

Section /o "Raccourci sur le bureau" SectionDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Zapotine.lnk" "$INSTDIR\zapotine.exe" "" \
                 "$INSTDIR\zapotine.exe" 0 SW_SHOWNORMAL "" "${DESCRIPTION}"
SectionEnd

; A desktop shortcut the user turned off in this installation goes.
Section "-RemoveUnwantedDesktopShortcut"
  ${IfNot} ${SectionIsSelected} ${SectionDesktop}
    Delete "$DESKTOP\Zapotine.lnk"
  ${EndIf}
SectionEnd

Function .onInit
  !insertmacro CloseProgramFirst
  ; A silent install has no directory page to choose again on.
  ${If} ${Silent}
    Call FindForeignFiles
    ${If} $0 == 1
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
  ; An update keeps the desktop shortcut an earlier installation made.
  ${If} ${FileExists} "$DESKTOP\Zapotine.lnk"
    !insertmacro SelectSection ${SectionDesktop}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionDesktop}
  ${EndIf}
FunctionEnd

Section "un.Zapotine" SectionUninstallProgram
  SectionIn RO
  Delete "$INSTDIR\zapotine.exe"
  Delete "$INSTDIR\Dactylo.wav"
  Delete "$INSTDIR\caisse.wav"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the folder may hold files of the user's.
  RMDir "$INSTDIR"
  ${If} $ownsSharedEntries != 1
    Return
  ${EndIf}
  Delete "$SMPROGRAMS\Zapotine.lnk"
  Delete "$DESKTOP\Zapotine.lnk"
  Call un.UnregisterOpenWith
SectionEnd

; The list in the documents is the user's: it always stays. Only the remembered name and the
; sounds' switch go, and only when asked.
Section /o "un.Oublier le fichier de données mémorisé" SectionUninstallSettings
  ${If} $ownsSharedEntries != 1
    Return
  ${EndIf}
  DeleteRegValue HKCU "${SETTINGS_KEY}" "${DATA_FILE_VALUE}"
  DeleteRegValue HKCU "${SETTINGS_KEY}" "${SOUNDS_VALUE}"
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT_KEY}"
SectionEnd

; The entry goes last: while it is there, the uninstall can be run again; once it is gone, the
; uninstall is complete.
Section "-un.UninstallEntry"
  ${If} $ownsSharedEntries == 1
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd

Function un.onInit
  !insertmacro CloseProgramFirst
  Call un.FindWhetherRegistered
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionUninstallSettings}
  ${EndIf}
FunctionEnd
