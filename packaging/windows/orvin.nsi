; The Windows installer of orvin: the library, the simulated library,
; orvinctl, the headers, the .def files, the import libraries, the licence
; and the documentation, in one folder under Program Files:
;
;   bin\      orvin_dll.dll, orvin_dll_sim.dll, orvinctl.exe (a host that
;             loads the DLL finds it beside itself or through PATH)
;   include\  orvin_dll.h, orvin_diag.h, orvin_sim.h
;   lib\      orvin_dll.lib (MSVC, lld-link), liborvin_dll.dll.a (MinGW),
;             orvin_dll.def, the same for orvin_dll_sim, CMake and
;             pkg-config files
;   share\doc\orvin\  LICENSE and the documentation
;
; Built by .ci/windows-release.sh:
;   makensis -DVERSION=0.50 -DARCH=win64 -DSTAGE=dir -DFILES=files.nsh
;            -DOUTFILE=setup.exe packaging/windows/orvin.nsi
; STAGE is the tree `cmake --install` made; FILES lists what the
; uninstaller removes (every file and folder installed, nothing else).
; Silent: setup.exe /S [/D=C:\path], uninstall.exe /S.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orvin"

Name "orvin ${VERSION}"
OutFile "${OUTFILE}"
!if "${ARCH}" == "win64"
  InstallDir "$PROGRAMFILES64\orvin"
!else
  InstallDir "$PROGRAMFILES\orvin"
!endif

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "orvin"
VIAddVersionKey /LANG=1033 "CompanyName" "orvin developers"
VIAddVersionKey /LANG=1033 "FileDescription" "orvin ${VERSION} setup (${ARCH})"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) orvin developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro RegisterView
  !if "${ARCH}" == "win64"
    SetRegView 64
  !endif
!macroend

Function .onInit
  !insertmacro RegisterView
FunctionEnd

Function un.onInit
  !insertmacro RegisterView
FunctionEnd

Section "orvin"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "orvin ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "orvin developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\orvinctl.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Exactly what was installed: a folder the user chose that holds files of
  ; their own keeps them (and is then not removed).
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
