#include <cstdio>

#include "orvin_dll.h"

int main() {
  uint16_t v = 0;
  Get_dll_version(&v);
  std::printf("%u\n", v);
  return 0;
}
