/* A host built with find_package(orvin_dll CONFIG) against the simulated
 * library: it unplugs the simulated mouse and expects to hear of it. */
#include <stdio.h>

#include <orvin_sim.h>

static int removals;

static void ORVIN_CALL on_change(uint8_t *code) {
  if (*code == DEVICE_REMOVED) ++removals;
}

int main(void) {
  uint16_t status = 0, firmware = 0;
  if (Get_device_status(&status) != RESULT_OK || Get_fw_version(&firmware) != RESULT_OK) {
    fprintf(stderr, "cmake_host: the simulated mouse did not answer\n");
    return 1;
  }
  /* The listener closes the link when the mouse goes away. */
  Device_change_message(on_change);
  Start_device_listener();
  Sim_unplug();
  const uint8_t gone = Get_device_status(&status);
  Close_device();
  if (gone != RESULT_FAILED || status != RESULT_NO_DEVICE || removals != 1) {
    fprintf(stderr, "cmake_host: unplugging went unnoticed (%u, %u, %d)\n", gone, status, removals);
    return 1;
  }
  printf("cmake_host: simulated mouse firmware %u; unplugged: status %u\n", firmware, status);
  return 0;
}
