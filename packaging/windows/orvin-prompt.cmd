@echo off
rem The Start menu's orvin command prompt: orvinctl on PATH in this window.
set "PATH=%~dp0bin;%PATH%"
cd /d "%USERPROFILE%"
echo orvinctl is on PATH in this window. "orvinctl help" lists its commands;
echo the documentation is in "%~dp0share\doc\orvin\index.html".
