// SPDX-License-Identifier: MIT
// orvin-web.exe: serves the installed web configurator (share\orvin\web) on
// 127.0.0.1 with the cross-origin isolation headers the page's library
// threads need (a file: URL never gets them), then opens a Chromium-based
// browser at it. A console program: its window says where it serves and
// closing it stops the server.
//
// Only the files found in the page's folder when the server starts are
// served, looked up by name in that list: a path naming "." or "..", a
// backslash, a colon or a NUL is refused before any lookup, and links and
// junctions inside the folder are never followed. Only loopback is bound,
// and a request naming another host (a page elsewhere reaching this one
// through a rebound DNS name) is refused.
#define WIN32_LEAN_AND_MEAN
// winsock2.h first, then windows.h, then what needs both.
#include <winsock2.h>

#include <windows.h>

#include <shellapi.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef ORVIN_WEB_VERSION
#define ORVIN_WEB_VERSION "0.50"
#endif

namespace {

// Fixed, so that the page keeps one origin across runs: the browser keeps
// the mouse's permission, the simulated mouse and the installed page per
// origin.
constexpr unsigned kDefaultPort = 47311;
constexpr size_t kMaxRequestHead = 8192;
constexpr int kMaxConnections = 32;
constexpr DWORD kSocketTimeoutMs = 15000;

constexpr const char* kHelp =
    "Usage: orvin-web [--port N] [--root FOLDER] [--no-browser]\n"
    "Serves the orvin web configurator on http://127.0.0.1:47311/ and opens it in a\n"
    "Chromium-based browser. Close the window (or press Ctrl+C) to stop it.\n"
    "\n"
    "  --port N       the port (default 47311; 0: any free port)\n"
    "  --root FOLDER  the page's folder (default: share\\orvin\\web beside bin\\)\n"
    "  --no-browser   serve only; open no browser\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n";

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
  }
  return out;
}

// Messages in UTF-8, written whole to the console or a redirected handle.
void Say(FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
}

struct Site {
  std::wstring root;
  // URL path ("/js/app.js") to the file's full path.
  std::map<std::string, std::wstring> files;
};

// Every regular file under folder, by its URL path below prefix; hidden
// names (a leading dot) and reparse points (links, junctions) are left out.
void Collect(const std::wstring& folder, const std::string& prefix, Site* site, int depth) {
  if (depth > 16) return;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name.empty() || name[0] == L'.') continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const std::wstring path = folder + L"\\" + name;
    const std::string url = prefix + "/" + Narrow(name);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Collect(path, url, site, depth + 1);
    } else {
      site->files[url] = path;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

const char* ContentType(const std::string& path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  };
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) {
    const std::string ext = path.substr(dot);
    for (const auto& [suffix, type] : kTypes) {
      if (_stricmp(ext.c_str(), suffix) == 0) return type;
    }
  }
  return "application/octet-stream";
}

bool SendAll(SOCKET socket, const char* data, size_t size) {
  while (size > 0) {
    const int chunk = size > 65536 ? 65536 : static_cast<int>(size);
    const int sent = send(socket, data, chunk, 0);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

std::string Head(int status, const char* reason, const char* type, unsigned long long length) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  head +=
      "Server: orvin-web\r\n"
      "Cross-Origin-Opener-Policy: same-origin\r\n"
      "Cross-Origin-Embedder-Policy: require-corp\r\n"
      "Cross-Origin-Resource-Policy: same-origin\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Cache-Control: no-cache\r\n"
      "Connection: close\r\n";
  if (status == 405) head += "Allow: GET, HEAD\r\n";
  head += std::string("Content-Type: ") + type + "\r\n";
  head += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  return head;
}

void SendError(SOCKET socket, int status, const char* reason, bool body) {
  const std::string text = std::to_string(status) + " " + reason + "\n";
  std::string reply = Head(status, reason, "text/plain; charset=utf-8", text.size());
  if (body) reply += text;
  SendAll(socket, reply.data(), reply.size());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The request target's path, percent-decoded, checked segment by segment.
// 0 with the path, else the status to answer with.
int DecodePath(const std::string& target, std::string* path) {
  if (target.empty() || target[0] != '/') return 400;
  const std::string raw = target.substr(0, target.find_first_of("?#"));
  std::string decoded;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      decoded += raw[i];
      continue;
    }
    if (i + 2 >= raw.size()) return 400;
    const int high = HexDigit(raw[i + 1]);
    const int low = HexDigit(raw[i + 2]);
    if (high < 0 || low < 0) return 400;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Nothing that could name a place outside the folder: another drive or
  // stream (":"), the other separator, a NUL, or a step up or in place.
  if (decoded.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return 403;
  size_t start = 1;
  while (start <= decoded.size()) {
    size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string segment = decoded.substr(start, end - start);
    if (segment == "." || segment == "..") return 403;
    start = end + 1;
  }
  if (decoded.back() == '/') decoded += "index.html";
  *path = decoded;
  return 0;
}

bool HostAllowed(const std::string& host, unsigned port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost"}) {
    if (_stricmp(host.c_str(), (name + suffix).c_str()) == 0) return true;
  }
  return false;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

void Serve(SOCKET client, const Site& site, unsigned port) {
  std::string request;
  char buffer[2048];
  size_t head_end;
  while ((head_end = request.find("\r\n\r\n")) == std::string::npos &&
         request.size() <= kMaxRequestHead) {
    const int got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<size_t>(got));
  }
  if (head_end == std::string::npos || head_end > kMaxRequestHead) {
    SendError(client, 431, "Request Header Fields Too Large", true);
    return;
  }
  const size_t line_end = request.find("\r\n");
  const std::string line = request.substr(0, line_end);
  const size_t first = line.find(' ');
  const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  if (second == std::string::npos || line.compare(second + 1, 5, "HTTP/") != 0) {
    SendError(client, 400, "Bad Request", true);
    return;
  }
  const std::string method = line.substr(0, first);
  const std::string target = line.substr(first + 1, second - first - 1);
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    SendError(client, 405, "Method Not Allowed", true);
    return;
  }
  std::string host;
  size_t at = line_end + 2;
  while (at < request.size()) {
    const size_t end = request.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    const std::string field = request.substr(at, end - at);
    const size_t colon = field.find(':');
    if (colon != std::string::npos && _stricmp(field.substr(0, colon).c_str(), "host") == 0) {
      host = Trim(field.substr(colon + 1));
    }
    at = end + 2;
  }
  if (!HostAllowed(host, port)) {
    SendError(client, 403, "Forbidden", !head);
    return;
  }
  std::string path;
  const int refused = DecodePath(target, &path);
  if (refused != 0) {
    SendError(client, refused, refused == 400 ? "Bad Request" : "Forbidden", !head);
    return;
  }
  const auto found = site.files.find(path);
  if (found == site.files.end()) {
    SendError(client, 404, "Not Found", !head);
    return;
  }
  HANDLE file = CreateFileW(found->second.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size;
  if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    SendError(client, 404, "Not Found", !head);
    return;
  }
  const std::string reply =
      Head(200, "OK", ContentType(path), static_cast<unsigned long long>(size.QuadPart));
  if (SendAll(client, reply.data(), reply.size()) && !head) {
    std::vector<char> chunk(65536);
    DWORD read = 0;
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) &&
           read > 0) {
      if (!SendAll(client, chunk.data(), read)) break;
    }
  }
  CloseHandle(file);
}

// Whether an orvin-web answers on the port (one started before).
bool OursAnswers(unsigned port) {
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (probe == INVALID_SOCKET) return false;
  const DWORD timeout = 3000;
  setsockopt(probe, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
             sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ours = false;
  if (connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string ask = "HEAD / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                            "\r\nConnection: close\r\n\r\n";
    SendAll(probe, ask.data(), ask.size());
    std::string answer;
    char buffer[1024];
    int got;
    while (answer.size() < 4096 && (got = recv(probe, buffer, sizeof buffer, 0)) > 0) {
      answer.append(buffer, static_cast<size_t>(got));
    }
    ours = answer.find("\r\nServer: orvin-web\r\n") != std::string::npos;
  }
  closesocket(probe);
  return ours;
}

bool RegistryKeyExists(HKEY root, const wchar_t* path) {
  HKEY key;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The browser to open: the default one when it is Chromium-based (WebHID),
// else Edge, which every Windows 10 and 11 has, else the default one all
// the same (the page then says what it lacks).
std::wstring BrowserTarget(const std::wstring& url, bool* chromium) {
  wchar_t prog_id[256] = L"";
  DWORD size = sizeof prog_id;
  RegGetValueW(HKEY_CURRENT_USER,
               L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\"
               L"UserChoice",
               L"ProgId", RRF_RT_REG_SZ, nullptr, prog_id, &size);
  for (const wchar_t* known :
       {L"ChromeHTML", L"MSEdgeHTM", L"ChromiumHTM", L"BraveHTML", L"VivaldiHTM", L"Opera"}) {
    if (_wcsnicmp(prog_id, known, wcslen(known)) == 0) {
      *chromium = true;
      return url;
    }
  }
  if (RegistryKeyExists(HKEY_CLASSES_ROOT, L"microsoft-edge")) {
    *chromium = true;
    return L"microsoft-edge:" + url;
  }
  *chromium = false;
  return url;
}

void OpenBrowser(const std::wstring& url) {
  bool chromium = false;
  const std::wstring target = BrowserTarget(url, &chromium);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    Say(stderr, "orvin-web: no browser could be opened; open " + Narrow(url) +
                    " in Edge or Chrome yourself\n");
  } else if (!chromium) {
    Say(stderr,
        "orvin-web: the page needs a Chromium-based browser (Edge, Chrome) for the "
        "mouse; if yours is another, open " +
            Narrow(url) + " in one of those\n");
  }
}

std::wstring DefaultRoot() {
  std::wstring exe(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  exe.resize(length);
  std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
  folder = folder.substr(0, folder.find_last_of(L'\\'));
  return folder + L"\\share\\orvin\\web";
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  SetConsoleOutputCP(CP_UTF8);
  unsigned port = kDefaultPort;
  bool browser = true;
  Site site;
  site.root = DefaultRoot();
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"-h" || arg == L"--help") {
      Say(stdout, kHelp);
      return 0;
    } else if (arg == L"--version") {
      Say(stdout, "orvin-web " ORVIN_WEB_VERSION "\n");
      return 0;
    } else if (arg == L"--no-browser") {
      browser = false;
    } else if (arg == L"--port" && i + 1 < argc) {
      wchar_t* end = nullptr;
      const unsigned long value = wcstoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != L'\0' || value > 65535) {
        Say(stderr, "orvin-web: --port takes a number from 0 to 65535\n");
        return 2;
      }
      port = static_cast<unsigned>(value);
    } else if (arg == L"--root" && i + 1 < argc) {
      site.root = argv[++i];
      while (site.root.size() > 3 && (site.root.back() == L'\\' || site.root.back() == L'/')) {
        site.root.pop_back();
      }
    } else {
      Say(stderr, "orvin-web: unknown option " + Narrow(arg) + "\n" + kHelp);
      return 2;
    }
  }
  LocalFree(argv);

  Collect(site.root, "", &site, 0);
  if (site.files.find("/index.html") == site.files.end()) {
    Say(stderr, "orvin-web: no page in " + Narrow(site.root) + " (index.html is missing)\n");
    return 1;
  }
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
    Say(stderr, "orvin-web: the network functions did not start\n");
    return 1;
  }
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) {
    Say(stderr,
        "orvin-web: cannot make a socket (error " + std::to_string(WSAGetLastError()) + ")\n");
    return 1;
  }
  // No other program may bind the same port beside this one.
  const BOOL exclusive = TRUE;
  setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = WSAGetLastError();
    closesocket(listener);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    if ((error == WSAEADDRINUSE || error == WSAEACCES) && port != 0 && OursAnswers(port)) {
      Say(stdout, "orvin-web: already serving the configurator on " + url + "\n");
      if (browser) OpenBrowser(std::wstring(url.begin(), url.end()));
      return 0;
    }
    Say(stderr, "orvin-web: cannot listen on 127.0.0.1:" + std::to_string(port) + " (error " +
                    std::to_string(error) +
                    "); another program uses the port: start orvin-web --port N with another\n");
    return 1;
  }
  int length = sizeof address;
  if (listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Say(stderr, "orvin-web: cannot listen (error " + std::to_string(WSAGetLastError()) + ")\n");
    return 1;
  }
  port = ntohs(address.sin_port);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  Say(stdout, "orvin-web: serving " + Narrow(site.root) + " on " + url +
                  "\nClose this window to stop it.\n");
  if (browser) OpenBrowser(std::wstring(url.begin(), url.end()));

  static std::atomic<int> open_connections{0};
  for (;;) {
    SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) {
      // Out of resources for the moment: wait a little rather than spin.
      Sleep(100);
      continue;
    }
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&kSocketTimeoutMs),
               sizeof kSocketTimeoutMs);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&kSocketTimeoutMs),
               sizeof kSocketTimeoutMs);
    if (open_connections.fetch_add(1) >= kMaxConnections) {
      SendError(client, 503, "Service Unavailable", true);
      closesocket(client);
      open_connections.fetch_sub(1);
      continue;
    }
    std::thread([client, &site, port] {
      Serve(client, site, port);
      shutdown(client, SD_SEND);
      closesocket(client);
      open_connections.fetch_sub(1);
    }).detach();
  }
}
