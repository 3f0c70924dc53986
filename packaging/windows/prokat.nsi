; The Windows installer of Prokat (scripts/package-windows): installs for the current user, with
; no administrator's rights, into the user's own programs folder, adds a Start-menu entry that
; keeps the registers in the user's application data (prokat.exe --user-data, started there),
; and an uninstaller that removes the program and leaves the user's registers in place.
; Defines from the command line: VERSION, STAGE (the installed files), OUTFILE.
; A 64-bit installer for the 64-bit program (and for a Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "Prokat"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Prokat"
InstallDirRegKey HKCU "Software\Prokat" "InstallDir"
BrandingText "Prokat ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "Prokat"
VIAddVersionKey /LANG=1049 "FileDescription" "Prokat ${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Prokat"

!include "MUI2.nsh"
!define MUI_ICON "${STAGE}\prokat.ico"
!define MUI_UNICON "${STAGE}\prokat.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Prokat"

Section "Prokat"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The Start-menu entry starts in the user's data folder, where the program keeps its files;
  ; Windows starts nothing in a folder that is missing, so it is made here, with the empty
  ; registers the program's own first start would make in it (never over existing ones).
  CreateDirectory "$APPDATA\prokat"
  IfFileExists "$APPDATA\prokat\data.txt" +3 0
    FileOpen $0 "$APPDATA\prokat\data.txt" w
    FileClose $0
  IfFileExists "$APPDATA\prokat\types.txt" +3 0
    FileOpen $0 "$APPDATA\prokat\types.txt" w
    FileClose $0
  SetOutPath "$APPDATA\prokat"
  CreateShortCut "$SMPROGRAMS\Prokat.lnk" "$INSTDIR\prokat.exe" "--user-data" "$INSTDIR\prokat.exe" 0
  WriteRegStr HKCU "Software\Prokat" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Prokat"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\prokat.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Everything the installer put there, and nothing else: the registers in $APPDATA\prokat stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Prokat.lnk"
  RMDir /r "$INSTDIR\plugins"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\prokat.exe"
  Delete "$INSTDIR\prokat.ico"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Prokat"
SectionEnd
