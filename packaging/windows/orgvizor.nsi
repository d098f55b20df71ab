; The Windows setup program: installs Orgvizor for the current user, without administrator
; rights, into %LOCALAPPDATA%\Programs\Orgvizor, as Windows' per-user programs are installed.
; scripts/windows.sh builds it with makensis and defines:
;   VERSION   the project's version (CMake's project version), VERSION4 the same in four numbers
;   STAGE     the folder of what is installed, in the install's layout: bin\ (the programs,
;             their DLLs, plugins and qt.conf), share\orgvizor\ (the three reference lists),
;             licenses\ (the shipped libraries' licences), readme.txt (the user's guide as plain
;             text), orgvizor.ico (the programs' icon) and installed-files.txt (below)
;   ICON      the same icon, for the setup program and the uninstaller
;   OUTFILE   the setup program to write
; The layout is the Linux one: bin\ holds no lists, so the programs work in the user's
; Documents\Orgvizor and copy the lists there from ..\share\orgvizor on their first start.
;
; installed-files.txt lists, written at packing time from the staging folder, every other file
; this installs (and the uninstaller), then its folders, deepest first, each ending in "\". Setup and
; uninstaller delete by that list only: an upgrade deletes the earlier version's listed files
; before it installs, the uninstaller the installed version's, and a folder only once it is
; empty. Whatever else lies in the install folder stays, and a folder that is not empty and holds
; no such list (no earlier Orgvizor) is refused. The working folders stay, but for the saved
; account and session, which the uninstaller offers to delete.

; A 64-bit setup program, as the programs are: it runs wherever they can, and a 64-bit Wine
; runs it without the 32-bit one.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"

!define PRODUCT "Orgvizor"
!define PUBLISHER "Разработчики Orgvizor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orgvizor"
!define FILE_LIST "installed-files.txt"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orgvizor"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\orgvizor.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Запустить Orgvizor"

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CheckInstallFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; Deletes the files that $INSTDIR\installed-files.txt lists, then its folders once empty.
!macro REMOVE_LISTED prefix
Function ${prefix}RemoveListed
  Push $0
  Push $1
  Push $2
  ClearErrors
  FileOpen $0 "$INSTDIR\${FILE_LIST}" r
  IfErrors done
  next:
    ClearErrors
    FileRead $0 $1
    IfErrors close
    ; The line without its CR LF.
    trim:
      StrCpy $2 $1 1 -1
      StrCmp $2 "$\r" cut
      StrCmp $2 "$\n" cut
      Goto trimmed
    cut:
      StrCpy $1 $1 -1
      Goto trim
    trimmed:
    StrCmp $1 "" next
    StrCpy $2 $1 1 -1
    StrCmp $2 "\" folder
    Delete "$INSTDIR\$1"
    Goto next
    folder:
      RMDir "$INSTDIR\$1"
      Goto next
  close:
    FileClose $0
    Delete "$INSTDIR\${FILE_LIST}"
  done:
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro REMOVE_LISTED ""
!insertmacro REMOVE_LISTED "un."

; $0: 1 when $INSTDIR may take the install: missing, empty, or an earlier Orgvizor's (its list
; is there); else 0.
Function InstallFolderFits
  StrCpy $0 1
  IfFileExists "$INSTDIR\${FILE_LIST}" fits
  Push $1
  Push $2
  ClearErrors
  FindFirst $1 $2 "$INSTDIR\*"
  IfErrors searched
  entry:
    StrCmp $2 "" searched
    StrCmp $2 "." skip
    StrCmp $2 ".." skip
    StrCpy $0 0
    Goto searched
    skip:
      FindNext $1 $2
      IfErrors searched
      Goto entry
  searched:
    FindClose $1
  Pop $2
  Pop $1
  fits:
FunctionEnd

!define FOLDER_REFUSED "В папке $INSTDIR уже есть файлы, и это не папка установленного Orgvizor. \
Чтобы не удалить и не заменить чужие файлы, выберите пустую папку или папку, куда Orgvizor был \
установлен раньше."

; The folder page's check: a folder that does not fit keeps the user on the page.
Function CheckInstallFolder
  Call InstallFolderFits
  StrCmp $0 1 fits
  MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}"
  Abort
  fits:
FunctionEnd

Function .onInit
  SetShellVarContext current
  ; A silent setup shows no folder page: the folder of /D (or the default) is checked here.
  IfSilent 0 checked
  Call InstallFolderFits
  StrCmp $0 1 checked
  MessageBox MB_OK|MB_ICONSTOP "${FOLDER_REFUSED}" /SD IDOK
  SetErrorLevel 2
  Abort
  checked:
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Orgvizor"
  ; An earlier version's files go first, so that none of them stays beside the new ones.
  Call RemoveListed

  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The working folder is where the shortcut starts the window: the programs choose it themselves.
  SetOutPath "$INSTDIR\bin"
  CreateShortcut "$SMPROGRAMS\Orgvizor.lnk" "$INSTDIR\bin\orgvizor.exe" "" "$INSTDIR\orgvizor.ico"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orgvizor.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Orgvizor.lnk"
  Call un.RemoveListed
  ; The list names the uninstaller too; the install folder goes only when empty:
  ; whatever the user put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; The saved account and session of the working folder, only when the user says so (not in a
  ; silent uninstall); nothing else of the folder.
  IfFileExists "$DOCUMENTS\Orgvizor\account.txt" ask
  IfFileExists "$DOCUMENTS\Orgvizor\cookies.txt" ask kept
  ask:
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Удалить сохранённые учётную запись и \
сеанс (account.txt и cookies.txt в папке $DOCUMENTS\Orgvizor)? Остальные файлы рабочей папки \
останутся." /SD IDNO IDNO kept
    Delete "$DOCUMENTS\Orgvizor\account.txt"
    Delete "$DOCUMENTS\Orgvizor\cookies.txt"
  kept:
SectionEnd
