/* SPDX-License-Identifier: MIT */
/* A stand-in for hidapi's hidraw build, with its soname, for the tests
 * that run with this directory first on LD_LIBRARY_PATH. It lists the
 * interfaces a test adds, opens them by path, answers every feature report
 * with an accepted acknowledgement, fails feature reports with a chosen
 * errno on request, hands out queued input reports (a timed read waits its
 * time when none is queued), and counts every call by name. An interface
 * added with fake_hidapi_add_pollable gets a named pipe at its path in
 * place of the hidraw node: the library may open it, poll it and read it,
 * and every queued report is also written to it, as the kernel queues each
 * report for every open descriptor of a node. A pipe keeps no report
 * boundaries, so each goes in as one record of the mouse's event report
 * size (9 bytes: cut or zero-filled), the length the library's capture
 * reads; hidapi's own reads still see the report as pushed. Like hidapi,
 * it keeps one process-wide error string that hid_init, hid_exit,
 * hid_enumerate and hid_open_path free and replace with no lock of their
 * own, so ThreadSanitizer reports any two of them that run at once. */
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <wchar.h>

#include <hidapi/hidapi.h>

#define FAKE_EXPORT __attribute__((visibility("default")))

struct hid_device_ {
  char path[256];
};

enum { kMaxEntries = 32, kMaxNames = 32 };

struct Entry {
  char path[256];
  unsigned short vendor_id, product_id, usage_page, usage;
  int interface_number;
  wchar_t serial[64];
  int has_serial;
};

static struct Entry g_entries[kMaxEntries];
static int g_entry_count;
static struct {
  const char *name;
  int count;
} g_calls[kMaxNames];
static int g_fail_features;
static int g_fail_errno;
static int g_open_devices;      /* atomic: hid_close runs on any thread */
static wchar_t *g_global_error; /* unguarded, as hidapi's is */

/* What hidapi does with its global error on every call that touches it. */
static void SetGlobalError(const wchar_t *text) {
  free(g_global_error);
  g_global_error = text != NULL ? wcsdup(text) : NULL;
}
static char g_last_opened[256];

/* Queued input reports, for any open device; guarded by g_input_mutex, as
 * reads run on the library's reader thread. */
enum { kMaxInput = 64, kInputSize = 64 };
static pthread_mutex_t g_input_mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_input_cv = PTHREAD_COND_INITIALIZER;
static unsigned char g_input[kMaxInput][kInputSize];
static size_t g_input_len[kMaxInput];
static int g_input_head, g_input_count;
static pthread_mutex_t g_count_mutex = PTHREAD_MUTEX_INITIALIZER;

/* The named pipes of the pollable interfaces: the path made and the
 * stand-in's own end, opened for reading and writing so that it never
 * blocks and the library's end never sees the writer leave. Guarded by
 * g_input_mutex. */
enum { kMaxNodes = 4 };
static char g_node_path[kMaxNodes][256];
static int g_node_fd[kMaxNodes];
static int g_node_count;

enum { kNodeRecordSize = 9 };
static void WriteToNodes(const unsigned char *data, size_t length) {
  unsigned char record[kNodeRecordSize] = {0};
  memcpy(record, data, length < sizeof record ? length : sizeof record);
  for (int i = 0; i < g_node_count; ++i) {
    if (write(g_node_fd[i], record, sizeof record) != (ssize_t)sizeof record) {
      /* a full pipe: the report is lost for this descriptor, as a node's
       * full queue loses one */
    }
  }
}

static void RemoveNodes(void) {
  for (int i = 0; i < g_node_count; ++i) {
    close(g_node_fd[i]);
    unlink(g_node_path[i]);
  }
  g_node_count = 0;
}

static void Count(const char *name) {
  pthread_mutex_lock(&g_count_mutex);
  for (int i = 0; i < kMaxNames; ++i) {
    if (g_calls[i].name == NULL) g_calls[i].name = name;
    if (strcmp(g_calls[i].name, name) == 0) {
      ++g_calls[i].count;
      break;
    }
  }
  pthread_mutex_unlock(&g_count_mutex);
}

/* ---- control ---------------------------------------------------------- */

FAKE_EXPORT void fake_hidapi_reset(void) {
  memset(g_entries, 0, sizeof g_entries);
  pthread_mutex_lock(&g_count_mutex);
  memset(g_calls, 0, sizeof g_calls);
  pthread_mutex_unlock(&g_count_mutex);
  g_entry_count = 0;
  g_fail_features = 0;
  g_fail_errno = 0;
  g_last_opened[0] = 0;
  pthread_mutex_lock(&g_input_mutex);
  g_input_head = g_input_count = 0;
  RemoveNodes();
  pthread_mutex_unlock(&g_input_mutex);
}

/* Queues one input report for the next read of any open device. */
FAKE_EXPORT void fake_hidapi_push_input(const unsigned char *data, size_t length) {
  pthread_mutex_lock(&g_input_mutex);
  WriteToNodes(data, length);
  /* hidapi's own queue keeps the latest kMaxInput reports: a reader that
   * reads the node leaves it unread. */
  if (g_input_count == kMaxInput) {
    g_input_head = (g_input_head + 1) % kMaxInput;
    --g_input_count;
  }
  const int slot = (g_input_head + g_input_count) % kMaxInput;
  if (length > kInputSize) length = kInputSize;
  memcpy(g_input[slot], data, length);
  g_input_len[slot] = length;
  ++g_input_count;
  pthread_cond_broadcast(&g_input_cv);
  pthread_mutex_unlock(&g_input_mutex);
}

/* Guarded: a test may count while the library's reader reads. */
FAKE_EXPORT int fake_hidapi_calls(const char *name) {
  int count = 0;
  pthread_mutex_lock(&g_count_mutex);
  for (int i = 0; i < kMaxNames && g_calls[i].name != NULL; ++i) {
    if (strcmp(g_calls[i].name, name) == 0) count = g_calls[i].count;
  }
  pthread_mutex_unlock(&g_count_mutex);
  return count;
}

FAKE_EXPORT void fake_hidapi_add(const char *path, unsigned short vendor_id,
                                 unsigned short product_id, unsigned short usage_page,
                                 unsigned short usage, int interface_number,
                                 const wchar_t *serial) {
  if (g_entry_count == kMaxEntries) return;
  struct Entry *e = &g_entries[g_entry_count++];
  strncpy(e->path, path, sizeof e->path - 1);
  e->vendor_id = vendor_id;
  e->product_id = product_id;
  e->usage_page = usage_page;
  e->usage = usage;
  e->interface_number = interface_number;
  e->has_serial = serial != NULL;
  if (serial != NULL) wcsncpy(e->serial, serial, sizeof e->serial / sizeof e->serial[0] - 1);
}

/* As fake_hidapi_add, and makes a named pipe at path (which must not
 * exist; a temporary directory's) that stands for the node. 0 on success. */
FAKE_EXPORT int fake_hidapi_add_pollable(const char *path, unsigned short vendor_id,
                                         unsigned short product_id, unsigned short usage_page,
                                         unsigned short usage, int interface_number,
                                         const wchar_t *serial) {
  pthread_mutex_lock(&g_input_mutex);
  int fd = -1;
  if (g_node_count < kMaxNodes && mkfifo(path, 0600) == 0) {
    fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      unlink(path);
    } else {
      strncpy(g_node_path[g_node_count], path, sizeof g_node_path[0] - 1);
      g_node_fd[g_node_count++] = fd;
    }
  }
  pthread_mutex_unlock(&g_input_mutex);
  if (fd < 0) return -1;
  fake_hidapi_add(path, vendor_id, product_id, usage_page, usage, interface_number, serial);
  return 0;
}

/* The next n feature-report calls fail, leaving err in errno. */
FAKE_EXPORT void fake_hidapi_fail_features(int n, int err) {
  g_fail_features = n;
  g_fail_errno = err;
}

FAKE_EXPORT int fake_hidapi_open_devices(void) {
  return __atomic_load_n(&g_open_devices, __ATOMIC_SEQ_CST);
}
FAKE_EXPORT const char *fake_hidapi_last_opened(void) { return g_last_opened; }

/* ---- hidapi ----------------------------------------------------------- */

int hid_init(void) {
  Count("hid_init");
  SetGlobalError(NULL);
  return 0;
}

int hid_exit(void) {
  Count("hid_exit");
  SetGlobalError(NULL);
  return 0;
}

struct hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
  Count("hid_enumerate");
  /* As hidapi does: by name, so that a copy of hid_init earlier in the
   * process's global scope (the library's export) is the one called. */
  hid_init();
  SetGlobalError(L"no device");
  struct hid_device_info *head = NULL, **tail = &head;
  for (int i = 0; i < g_entry_count; ++i) {
    const struct Entry *e = &g_entries[i];
    if ((vendor_id != 0 && e->vendor_id != vendor_id) ||
        (product_id != 0 && e->product_id != product_id)) {
      continue;
    }
    struct hid_device_info *d = calloc(1, sizeof *d);
    d->path = strdup(e->path);
    d->vendor_id = e->vendor_id;
    d->product_id = e->product_id;
    d->usage_page = e->usage_page;
    d->usage = e->usage;
    d->interface_number = e->interface_number;
    d->serial_number = e->has_serial ? wcsdup(e->serial) : NULL;
    *tail = d;
    tail = &d->next;
  }
  return head;
}

void hid_free_enumeration(struct hid_device_info *devs) {
  Count("hid_free_enumeration");
  while (devs != NULL) {
    struct hid_device_info *next = devs->next;
    free(devs->path);
    free(devs->serial_number);
    free(devs);
    devs = next;
  }
}

hid_device *hid_open(unsigned short vendor_id, unsigned short product_id,
                     const wchar_t *serial_number) {
  (void)vendor_id;
  (void)product_id;
  (void)serial_number;
  Count("hid_open");
  return NULL;
}

hid_device *hid_open_path(const char *path) {
  Count("hid_open_path");
  hid_init();
  SetGlobalError(L"opening");
  for (int i = 0; i < g_entry_count; ++i) {
    if (strcmp(g_entries[i].path, path) == 0) {
      hid_device *dev = calloc(1, sizeof *dev);
      strncpy(dev->path, path, sizeof dev->path - 1);
      strncpy(g_last_opened, path, sizeof g_last_opened - 1);
      __atomic_add_fetch(&g_open_devices, 1, __ATOMIC_SEQ_CST);
      return dev;
    }
  }
  errno = ENOENT;
  return NULL;
}

void hid_close(hid_device *dev) {
  Count("hid_close");
  if (dev == NULL) return;
  __atomic_sub_fetch(&g_open_devices, 1, __ATOMIC_SEQ_CST);
  free(dev);
}

static int FailFeature(void) {
  if (g_fail_features == 0) return 0;
  --g_fail_features;
  errno = g_fail_errno;
  return 1;
}

int hid_send_feature_report(hid_device *dev, const unsigned char *data, size_t length) {
  (void)dev;
  (void)data;
  Count("hid_send_feature_report");
  return FailFeature() ? -1 : (int)length;
}

int hid_get_feature_report(hid_device *dev, unsigned char *data, size_t length) {
  (void)dev;
  Count("hid_get_feature_report");
  if (FailFeature()) return -1;
  if (length > 1) {
    memset(data + 1, 0, length - 1);
    data[1] = 1; /* accepted */
  }
  return (int)length;
}

int hid_write(hid_device *dev, const unsigned char *data, size_t length) {
  (void)dev;
  (void)data;
  Count("hid_write");
  return (int)length;
}

int hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds) {
  (void)dev;
  Count("hid_read_timeout");
  pthread_mutex_lock(&g_input_mutex);
  if (g_input_count == 0 && milliseconds > 0) {
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += (long)(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      ++until.tv_sec;
      until.tv_nsec -= 1000000000L;
    }
    while (g_input_count == 0) {
      if (pthread_cond_timedwait(&g_input_cv, &g_input_mutex, &until) != 0) break;
    }
  }
  int n = 0;
  if (g_input_count > 0) {
    const size_t got = g_input_len[g_input_head];
    n = (int)(got < length ? got : length);
    memcpy(data, g_input[g_input_head], (size_t)n);
    g_input_head = (g_input_head + 1) % kMaxInput;
    --g_input_count;
  }
  pthread_mutex_unlock(&g_input_mutex);
  return n;
}

int hid_read(hid_device *dev, unsigned char *data, size_t length) {
  (void)dev;
  (void)data;
  (void)length;
  Count("hid_read");
  return 0;
}

int hid_set_nonblocking(hid_device *dev, int nonblock) {
  (void)dev;
  (void)nonblock;
  Count("hid_set_nonblocking");
  return 0;
}

static int FakeString(wchar_t *string, size_t maxlen) {
  if (maxlen > 0) wcsncpy(string, L"fake", maxlen);
  return 0;
}

int hid_get_manufacturer_string(hid_device *dev, wchar_t *string, size_t maxlen) {
  (void)dev;
  Count("hid_get_manufacturer_string");
  return FakeString(string, maxlen);
}

int hid_get_product_string(hid_device *dev, wchar_t *string, size_t maxlen) {
  (void)dev;
  Count("hid_get_product_string");
  return FakeString(string, maxlen);
}

int hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen) {
  (void)dev;
  Count("hid_get_serial_number_string");
  return FakeString(string, maxlen);
}

int hid_get_indexed_string(hid_device *dev, int string_index, wchar_t *string, size_t maxlen) {
  (void)dev;
  (void)string_index;
  Count("hid_get_indexed_string");
  return FakeString(string, maxlen);
}

const wchar_t *hid_error(hid_device *dev) {
  Count("hid_error");
  if (dev == NULL && g_global_error != NULL) return g_global_error;
  return L"fake error";
}
