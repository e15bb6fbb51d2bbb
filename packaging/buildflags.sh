# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The compiler and linker flags of a Debian build, from dpkg-buildflags
# with every hardening feature on (fortify, stack protector, relro,
# bindnow), exported the way CMake reads them on a build directory's first
# configure: CFLAGS and CXXFLAGS (each with CPPFLAGS) and LDFLAGS.
#   source packaging/buildflags.sh    (from the top of the tree)
# .ci/run builds and tests build/ with them, and .ci/package.sh packages
# that build (or makes build-deb/ with them when build/ has other flags).
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
