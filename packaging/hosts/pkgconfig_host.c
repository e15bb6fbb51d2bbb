/* A host built with `pkg-config --cflags --libs orvin_dll`: it needs no
 * mouse, reports the library's version and that no mouse is there. */
#include <stdio.h>

#include <orvin_dll.h>

int main(void) {
  uint16_t version = 0, status = 0;
  if (Get_dll_version(&version) != RESULT_OK || version != ORVIN_DLL_VERSION) {
    fprintf(stderr, "pkgconfig_host: unexpected library version %u\n", version);
    return 1;
  }
  const uint8_t result = Get_device_status(&status);
  printf("pkgconfig_host: library %u, status %u (result %u)\n", version, status, result);
  Close_device();
  return 0;
}
