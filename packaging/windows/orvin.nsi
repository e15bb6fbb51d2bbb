; The Windows installer of orvin: the library, the simulated library,
; orvinctl, the headers, the .def files, the import libraries, the licence
; and the documentation, in one folder under Program Files:
;
;   bin\      orvin_dll.dll, orvin_dll_sim.dll, orvinctl.exe (a host that
;             loads the DLL finds it beside itself or through PATH),
;             orvin-autoprofile.exe (the per-application profile service),
;             orvin-web.exe (the web configurator's local server)
;   include\  orvin_dll.h, orvin_diag.h, orvin_sim.h
;   lib\      orvin_dll.lib (MSVC, lld-link), liborvin_dll.dll.a (MinGW),
;             orvin_dll.def, the same for orvin_dll_sim, CMake and
;             pkg-config files
;   share\doc\orvin\  LICENSE and the documentation
;   share\orvin\web\  the web configurator's page, which bin\orvin-web.exe
;             serves on 127.0.0.1
;   orvin-prompt.cmd  the Start menu's command prompt
;
; Built by .ci/windows-release.sh:
;   makensis -DVERSION=0.50 -DARCH=win64 -DSTAGE=dir -DFILES=files.nsh
;            -DOUTFILE=setup.exe [-DICON=orvin.ico] packaging/windows/orvin.nsi
; STAGE is the tree `cmake --install` made; FILES lists what the
; uninstaller removes (every file and folder installed, nothing else).
;
; Silent: setup.exe /S [/ADDTOPATH] [/STARTATLOGIN] [/D=C:\path],
; uninstall.exe /S [/REMOVESTATE]. Exit codes besides NSIS's own (0 done,
; 1 cancelled, 2 aborted): 3 the 64-bit installer on 32-bit Windows, 4 a newer version
; is installed and the downgrade was declined (the default under /S),
; 5 the installed version's uninstaller failed (this one installed nothing),
; 6 a program of the install (the service, the web configurator's server)
; was still running and not closed (always under /S).
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "WinMessages.nsh"

!if "${ARCH}" == "win64"
  !define BITS "64-bit"
!else
  !define BITS "32-bit"
!endif
; One entry per architecture: on 64-bit Windows both installs show in
; Add/Remove Programs under their own names, folders and Start-menu folders.
!define PRODUCT "orvin (${BITS})"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orvin-${ARCH}"
; The key of 0.50 and earlier, one per registry view.
!define OLD_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orvin"
!define STARTMENU "$SMPROGRAMS\${PRODUCT}"
; The service's entry in the user's Startup folder, named by architecture
; so that two installs never share (or remove) one.
!define AUTOSTART_LINK "orvin automatic profiles (${BITS}).lnk"
!define HOMEPAGE "https://orvin.example.org/"
!define SUPPORT "https://orvin.example.org/issues"

Name "orvin ${VERSION} (${BITS})"
OutFile "${OUTFILE}"
!if "${ARCH}" == "win64"
  InstallDir "$PROGRAMFILES64\orvin"
!else
  InstallDir "$PROGRAMFILES32\orvin"
!endif

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "orvin"
VIAddVersionKey /LANG=1033 "CompanyName" "orvin developers"
VIAddVersionKey /LANG=1033 "FileDescription" "orvin ${VERSION} setup (${BITS})"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) orvin developers"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs the orvin mouse configuration library ${VERSION} for ${BITS} programs, orvinctl and the simulated mouse.$\r$\n$\r$\nAn older orvin of the same kind is removed first."
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\share\doc\orvin\windows.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show how to use orvin on Windows"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_LINK "${HOMEPAGE}"
!define MUI_FINISHPAGE_LINK_LOCATION "${HOMEPAGE}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\share\doc\orvin\LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro RegisterView
  !if "${ARCH}" == "win64"
    SetRegView 64
  !endif
  ; Start-menu entries for every user of the machine.
  SetShellVarContext all
!macroend

; A program that runs cannot be replaced or removed (its file is open for
; as long as it runs): the service started at login, the web
; configurator's server. One that runs from folder $R9 is named, and the
; person asked to close it; declined (as under /S), the setup or the
; uninstaller ends with exit code 6 and has changed nothing.
!macro DefineCheckNotRunning un
Function ${un}CheckNotRunning
  retry:
  StrCpy $R8 ""
  ${If} ${FileExists} "$R9\bin\orvin-autoprofile.exe"
    ClearErrors
    FileOpen $R7 "$R9\bin\orvin-autoprofile.exe" a
    ${If} ${Errors}
      StrCpy $R8 "orvin automatic profiles (orvin-autoprofile.exe)"
    ${Else}
      FileClose $R7
    ${EndIf}
  ${EndIf}
  ${If} ${FileExists} "$R9\bin\orvin-web.exe"
    ClearErrors
    FileOpen $R7 "$R9\bin\orvin-web.exe" a
    ${If} ${Errors}
      ${If} $R8 != ""
        StrCpy $R8 "$R8 and "
      ${EndIf}
      StrCpy $R8 "$R8the orvin web configurator (orvin-web.exe)"
    ${Else}
      FileClose $R7
    ${EndIf}
  ${EndIf}
  ${If} $R8 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R8 still runs from $R9. Close its window, then choose Retry." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 6
    Quit
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DefineCheckNotRunning ""
!insertmacro DefineCheckNotRunning "un."

Var OldVersion
Var OldUninstaller
Var OldFolder

; Finds an installed orvin of this architecture (this version's key, then
; the older shared one): $OldVersion, $OldFolder, $OldUninstaller.
!macro FindInstalled key
  ${If} $OldVersion == ""
    ReadRegStr $OldVersion HKLM "${key}" "DisplayVersion"
    ReadRegStr $OldFolder HKLM "${key}" "InstallLocation"
    ReadRegStr $OldUninstaller HKLM "${key}" "UninstallString"
  ${EndIf}
!macroend

; The installed version first, by its own uninstaller, silently and in
; place (_?= keeps it from copying itself away and returning at once):
; every file it installed goes, files of the user's own stay.
Section "-Remove the installed version"
  ${If} $OldFolder != ""
    StrCpy $R9 $OldFolder
    Call CheckNotRunning
  ${EndIf}
  StrCpy $R9 $INSTDIR
  Call CheckNotRunning
  ; An entry whose folder or uninstaller is gone is only an entry.
  ${If} $OldUninstaller != ""
  ${AndIf} $OldFolder != ""
  ${AndIf} ${FileExists} "$OldFolder\uninstall.exe"
    DetailPrint "Removing orvin $OldVersion"
    ; The flag may still be set by a lookup that found nothing.
    ClearErrors
    ExecWait '"$OldFolder\uninstall.exe" /S _?=$OldFolder' $R0
    ${If} ${Errors}
    ${OrIf} $R0 != 0
      MessageBox MB_OK|MB_ICONSTOP "The uninstaller of orvin $OldVersion failed (exit code $R0); orvin ${VERSION} was not installed." /SD IDOK
      SetErrorLevel 5
      Quit
    ${EndIf}
    Delete "$OldFolder\uninstall.exe"
    RMDir "$OldFolder"
  ${EndIf}
  ; The older shared entry, when it is the install just removed.
  ReadRegStr $R1 HKLM "${OLD_UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
  ${AndIf} $R1 == $OldFolder
    DeleteRegKey HKLM "${OLD_UNINSTALL_KEY}"
  ${EndIf}
SectionEnd

Section "orvin (required)" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${STARTMENU}"
  CreateShortCut "${STARTMENU}\orvin documentation.lnk" "$INSTDIR\share\doc\orvin\index.html"
  ; A console with orvinctl on its PATH.
  CreateShortCut "${STARTMENU}\orvin command prompt.lnk" "$SYSDIR\cmd.exe" \
    '/k ""$INSTDIR\orvin-prompt.cmd""' "$INSTDIR\bin\orvinctl.exe" 0
!if /FileExists "${STAGE}\share\orvin\web\index.html"
  ; The web configurator: its local server, which opens the browser at
  ; it, in a minimised console that stops it when closed.
  CreateShortCut "${STARTMENU}\orvin web configurator.lnk" "$INSTDIR\bin\orvin-web.exe" "" \
    "$INSTDIR\bin\orvin-web.exe" 0 SW_SHOWMINIMIZED
!endif
!if /FileExists "${STAGE}\bin\orvin-autoprofile.exe"
  ; The service in a console of its own (--console), which shows what it
  ; does and stops it when closed.
  CreateShortCut "${STARTMENU}\orvin automatic profiles.lnk" \
    "$INSTDIR\bin\orvin-autoprofile.exe" "--console" "$INSTDIR\bin\orvin-autoprofile.exe" 0
!endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "orvin ${VERSION} (${BITS})"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "orvin developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\orvinctl.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${SUPPORT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  IntFmt $R0 "0x%08X" $R0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$R0"
SectionEnd

; The user's PATH (HKCU\Environment), read and written whole. NSIS strings
; hold NSIS_MAX_STRLEN characters: a longer PATH is left untouched rather
; than written back cut short.
Section /o "Add orvinctl to your PATH" SecPath
  ReadRegStr $R0 HKCU "Environment" "Path"
  StrLen $R1 $R0
  ${If} $R1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "PATH is too long to change here; add $INSTDIR\bin yourself"
    Return
  ${EndIf}
  ${WordFind} "$R0" "$INSTDIR\bin" "E#" $R2
  ${If} ${Errors}
    ${If} $R0 == ""
      StrCpy $R0 "$INSTDIR\bin"
    ${Else}
      StrCpy $R0 "$R0;$INSTDIR\bin"
    ${EndIf}
    WriteRegExpandStr HKCU "Environment" "Path" "$R0"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
SectionEnd

!if /FileExists "${STAGE}\bin\orvin-autoprofile.exe"
; Starts the service at login for the user who installs: a shortcut in
; their Startup folder. Without --console the service opens no window.
Section /o "Start automatic profiles at login" SecLogin
  SetShellVarContext current
  CreateShortCut "$SMSTARTUP\${AUTOSTART_LINK}" "$INSTDIR\bin\orvin-autoprofile.exe" "" \
    "$INSTDIR\bin\orvin-autoprofile.exe" 0
  SetShellVarContext all
SectionEnd
!endif

Function .onInit
  !insertmacro RegisterView
  !if "${ARCH}" == "win64"
    ${IfNot} ${RunningX64}
      MessageBox MB_OK|MB_ICONSTOP "This is the installer for 64-bit Windows; this Windows is 32-bit. Use orvin-${VERSION}-win32-setup.exe." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  !endif
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ADDTOPATH" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
!ifdef SecLogin
  ClearErrors
  ${GetOptions} $R0 "/STARTATLOGIN" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecLogin} ${SF_SELECTED}
  ${EndIf}
!endif

  !insertmacro FindInstalled "${UNINSTALL_KEY}"
  !insertmacro FindInstalled "${OLD_UNINSTALL_KEY}"
  ${If} $OldVersion != ""
    ${VersionCompare} "${VERSION}" "$OldVersion" $R2
    ${If} $R2 == 2
      MessageBox MB_YESNO|MB_ICONQUESTION "orvin $OldVersion (${BITS}) is installed, which is newer than ${VERSION}. Replace it with the older ${VERSION}?" /SD IDNO IDYES downgrade
      SetErrorLevel 4
      Quit
      downgrade:
    ${EndIf}
    ${If} $OldFolder != ""
      StrCpy $INSTDIR $OldFolder
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro RegisterView
FunctionEnd

; Takes $INSTDIR\bin out of the user's PATH again (every occurrence, as a
; whole entry), leaving the rest as it was.
Function un.RemoveFromPath
  ReadRegStr $R0 HKCU "Environment" "Path"
  StrLen $R1 $R0
  ${If} $R0 == ""
  ${OrIf} $R1 >= ${NSIS_MAX_STRLEN}
    Return
  ${EndIf}
  StrCpy $R2 ";$R0;"
  ${WordReplace} "$R2" ";$INSTDIR\bin;" ";" "+" $R3
  ${If} $R3 == $R2
    Return
  ${EndIf}
  ; Without the separators added above.
  StrCpy $R3 $R3 "" 1
  StrCpy $R3 $R3 -1
  ${If} $R3 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" "$R3"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd

Section "Uninstall"
  StrCpy $R9 $INSTDIR
  Call un.CheckNotRunning
  ; Exactly what was installed: a folder the user chose that holds files of
  ; their own keeps them (and is then not removed).
  !include "${FILES}"
  Delete "${STARTMENU}\orvin documentation.lnk"
  Delete "${STARTMENU}\orvin command prompt.lnk"
  Delete "${STARTMENU}\orvin automatic profiles.lnk"
  Delete "${STARTMENU}\orvin web configurator.lnk"
  RMDir "${STARTMENU}"
  Call un.RemoveFromPath
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  SetShellVarContext current
  Delete "$SMSTARTUP\${AUTOSTART_LINK}"
  ; The simulated mouse's state is the user's: kept unless they say so
  ; (/REMOVESTATE under /S).
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVESTATE" $R1
  ${If} ${FileExists} "$LOCALAPPDATA\orvin\sim-mouse.state"
    ${If} ${Errors}
      MessageBox MB_YESNO|MB_ICONQUESTION "Also remove the simulated mouse's saved state ($LOCALAPPDATA\orvin\sim-mouse.state)?" /SD IDNO IDNO keep_state
    ${EndIf}
    Delete "$LOCALAPPDATA\orvin\sim-mouse.state"
    RMDir "$LOCALAPPDATA\orvin"
    keep_state:
  ${EndIf}
  SetShellVarContext all
SectionEnd

; The uninstaller runs from a copy of itself in the temporary folder, which
; NSIS would remove only at the next restart: a hidden console started as
; the copy ends removes that folder once the copy has exited (ping as the
; pause, since no other waiting command is found on every Windows).
Function un.onUninstSuccess
  ${If} "$EXEDIR" != "$INSTDIR"
  ${AndIf} ${FileExists} "$EXEDIR\Un*.exe"
    StrCpy $R0 'rmdir /s /q "$EXEDIR" 2>nul'
    ; The console's working folder, so that it does not hold the folder.
    SetOutPath "$TEMP"
    ExecShell "open" "$SYSDIR\cmd.exe" '/c ping -n 3 127.0.0.1 >nul & $R0 & ping -n 6 127.0.0.1 >nul & $R0' SW_HIDE
  ${EndIf}
FunctionEnd
