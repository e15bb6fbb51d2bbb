/* SPDX-License-Identifier: MIT */
/* A C host of the public headers: built as C89 and as C99 (and C11), with
 * every warning an error, so that a header change a C host cannot compile
 * fails the build. */
#include "orvin_diag.h"
#include "orvin_dll.h"
#include "orvin_sim.h"

static void ORVIN_CALL OnChange(uint8_t *code) { (void)code; }

int orvin_c_host_uses_the_header(void) {
  ProfileData profile;
  profile.profileId = 1;
  Device_change_message(OnChange);
  return (int)sizeof profile + (int)offsetof(ButtonSetting, events) + RESULT_OK;
}
