; The Windows setup program: installs Orgvizor for the current user, without administrator
; rights, into %LOCALAPPDATA%\Programs\Orgvizor, as Windows' per-user programs are installed.
; scripts/windows.sh builds it with makensis and defines:
;   VERSION   the project's version (CMake's project version), VERSION4 the same in four numbers
;   PROGRAMS  the folder of the programs, their DLLs, plugins and qt.conf (installed as bin\)
;   LISTS     the folder of the three reference lists (installed as share\orgvizor\)
;   ICON      the programs' icon, drawn by their build from the Linux package's SVG
;   README    readme.txt, the user's guide as plain text (installed beside bin\)
;   LICENCES  the folder of the shipped libraries' licences (installed as licenses\)
;   OUTFILE   the setup program to write
; The layout is the Linux one: bin\ holds no lists, so the programs work in the user's
; Documents\Orgvizor and copy the lists there from ..\share\orgvizor on their first start.
; The uninstaller removes what this installed and nothing else: the working folders stay.

; A 64-bit setup program, as the programs are: it runs wherever they can, and a 64-bit Wine
; runs it without the 32-bit one.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"

!define PRODUCT "Orgvizor"
!define PUBLISHER "Orgvizor maintainers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orgvizor"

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
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Orgvizor"
  ; An earlier version's programs go first, so that no DLL of it stays beside the new ones.
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\share\orgvizor"

  SetOutPath "$INSTDIR\bin"
  File /r "${PROGRAMS}\*"
  SetOutPath "$INSTDIR\share\orgvizor"
  File "${LISTS}\cities.txt" "${LISTS}\categories.txt" "${LISTS}\okved.txt"
  SetOutPath "$INSTDIR"
  File "/oname=orgvizor.ico" "${ICON}"
  File "/oname=readme.txt" "${README}"
  SetOutPath "$INSTDIR\licenses"
  File /r "${LICENCES}\*"
  SetOutPath "$INSTDIR"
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
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\share\orgvizor"
  RMDir /r "$INSTDIR\licenses"
  RMDir "$INSTDIR\share"
  Delete "$INSTDIR\orgvizor.ico"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever the user put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
