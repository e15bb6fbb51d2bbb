# SPDX-License-Identifier: MIT
# The Debian package of orvin-autoprofile (the "autoprofile" component),
# included by cmake/packages.cmake: the service, its user unit, its
# autostart entry and its manual page. No Qt: orvin-config's Applications
# page only edits the rules and starts the service.
set(CPACK_DEBIAN_AUTOPROFILE_PACKAGE_NAME ${ORVIN_DEB_autoprofile})
set(CPACK_DEBIAN_AUTOPROFILE_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_AUTOPROFILE_PACKAGE_DEPENDS "${ORVIN_DEB_NEEDS_LIBRARY}")
set(CPACK_DEBIAN_AUTOPROFILE_PACKAGE_SUGGESTS "${ORVIN_DEB_NEEDS_SIM}, ${ORVIN_DEB_tool}")
set(CPACK_COMPONENT_AUTOPROFILE_DESCRIPTION
  "sets the orvin mouse's profile by the application in front
orvin-autoprofile is a small user service that switches the orvin
mouse's on-board profile (and resolution stage) when a chosen
application gains the focus or starts, and back to a default profile
when none matches. It follows the focus on X11 and on KDE Plasma's
Wayland session, and running programs everywhere. Its rules are edited
with orvinctl rules or orvin-config's Applications page. Enable it with
systemctl --user enable --now orvin-autoprofile.")
set(CPACK_DEBIAN_APP_PACKAGE_SUGGESTS "${ORVIN_DEB_autoprofile}")
