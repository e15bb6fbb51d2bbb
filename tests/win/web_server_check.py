#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks orvin-web over loopback from this side: the page and its files
with both isolation headers, and every request that could reach outside
the page's folder, name another host or change something refused.

    web_server_check.py [--default-root] SITE COMMAND...

SITE is a built page (index.html, js/, ...); COMMAND runs orvin-web
(e.g. wine .../orvin-web.exe). The server gets --root with a copy of SITE,
beside which is the file an escape would read, --port 0 and --no-browser.
With --default-root it gets no --root: SITE is the installed page that
the program finds by itself.
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading


def fail(text):
    print(f"web server check: {text}", file=sys.stderr)
    sys.exit(1)


def ask(port, request):
    """The raw answer to one raw request: (status, headers, body)."""
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        s.sendall(request.encode("latin-1"))
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    match = re.match(r"HTTP/1\.[01] (\d{3}) ", lines[0] + " ")
    if not match:
        fail(f"not an HTTP answer to {request.splitlines()[0]!r}: {lines[0]!r}")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(match.group(1)), headers, body


def get(port, target, method="GET", host=None):
    """One request; host "" sends none."""
    host = f"127.0.0.1:{port}" if host is None else host
    field = f"Host: {host}\r\n" if host else ""
    return ask(port, f"{method} {target} HTTP/1.1\r\n{field}Connection: close\r\n\r\n")


def isolated(headers, what):
    if headers.get("cross-origin-opener-policy") != "same-origin":
        fail(f"{what}: Cross-Origin-Opener-Policy is {headers.get('cross-origin-opener-policy')!r}")
    if headers.get("cross-origin-embedder-policy") != "require-corp":
        fail(f"{what}: Cross-Origin-Embedder-Policy is {headers.get('cross-origin-embedder-policy')!r}")


def main():
    if len(sys.argv) < 3:
        fail(__doc__)
    args = sys.argv[1:]
    default_root = args[0] == "--default-root"
    if default_root:
        args = args[1:]
    site_in, command = args[0], args[1:]
    work = tempfile.mkdtemp(prefix="orvin-web-check.")
    try:
        if default_root:
            site, root = site_in, []
        else:
            site = os.path.join(work, "site")
            shutil.copytree(site_in, site)
            with open(os.path.join(work, "secret.txt"), "w") as f:
                f.write("outside the page\n")
            folder = site
            if os.path.basename(command[0]).startswith("wine") or command[0].endswith("wine-run.sh"):
                folder = subprocess.run(["winepath", "-w", site], capture_output=True,
                                        text=True).stdout.strip()
            root = ["--root", folder]
        server = subprocess.Popen(command + root + ["--port", "0", "--no-browser"],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        try:
            lines = []
            found = threading.Event()

            def read():
                for line in server.stdout:
                    lines.append(line)
                    if "http://127.0.0.1:" in line:
                        found.set()

            threading.Thread(target=read, daemon=True).start()
            if not found.wait(60):
                fail(f"the server said no address: {''.join(lines)!r} (exit {server.poll()})")
            port = int(re.search(r"http://127\.0\.0\.1:(\d+)/", "".join(lines)).group(1))
            check(port, site, command, root)
        finally:
            server.kill()
            server.wait()
    finally:
        shutil.rmtree(work)


def check(port, site, command, root):
    with open(os.path.join(site, "index.html"), "rb") as f:
        page = f.read()
    status, headers, body = get(port, "/")
    if status != 200 or body != page:
        fail(f"GET / answered {status} with {len(body)} bytes, not the page's {len(page)}")
    isolated(headers, "GET /")
    if not headers.get("content-type", "").startswith("text/html"):
        fail(f"GET /: Content-Type {headers.get('content-type')!r}")
    served = 1
    for folder, _, files in os.walk(site):
        for name in files:
            path = os.path.join(folder, name)
            target = "/" + os.path.relpath(path, site).replace(os.sep, "/")
            with open(path, "rb") as f:
                want = f.read()
            status, headers, body = get(port, target + "?simulate")
            if status != 200 or body != want:
                fail(f"GET {target}: {status}, {len(body)} bytes of {len(want)}")
            isolated(headers, f"GET {target}")
            served += 1
    status, headers, body = get(port, "/index.html", method="HEAD")
    if status != 200 or body or headers.get("content-length") != str(len(page)):
        fail(f"HEAD /index.html: {status}, {len(body)} bytes, length {headers.get('content-length')}")
    refused = [
        ("/../secret.txt", 403),
        ("/js/../../secret.txt", 403),
        ("/%2e%2e/secret.txt", 403),
        ("/js/%2E%2E%2F%2E%2E%2Fsecret.txt", 403),
        ("/..%5csecret.txt", 403),
        ("/./index.html", 403),
        ("/C:/Windows/win.ini", 403),
        ("/index.html%00.txt", 403),
        ("/index.html::$DATA", 403),
        ("/%zz", 400),
        ("http://127.0.0.1/index.html", 400),
        ("/secret.txt", 404),
        ("/no-such-file.js", 404),
        ("/js", 404),
    ]
    for target, want in refused:
        status, headers, body = get(port, target)
        if status != want or b"outside the page" in body:
            fail(f"GET {target}: {status}, not {want}")
        isolated(headers, f"GET {target}")
    for host in ("evil.example", f"evil.example:{port}", "127.0.0.1:1", ""):
        status, _, _ = get(port, "/", host=host)
        if status != 403:
            fail(f"GET / for host {host!r}: {status}, not 403")
    status, _, _ = get(port, "/", host=f"localhost:{port}")
    if status != 200:
        fail(f"GET / for localhost: {status}")
    for method in ("POST", "PUT", "DELETE", "OPTIONS"):
        status, headers, _ = get(port, "/index.html", method=method)
        if status != 405 or headers.get("allow") != "GET, HEAD":
            fail(f"{method} /index.html: {status}, Allow {headers.get('allow')!r}")
    status, _, _ = ask(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX: %s\r\n\r\n" % (port, "a" * 9000))
    if status != 431:
        fail(f"a request head of 9 KB: {status}, not 431")
    # A second start on the same port finds the first and leaves it serving.
    again = subprocess.run(command + root + ["--port", str(port), "--no-browser"],
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    if again.returncode != 0 or "already serving" not in again.stdout:
        fail(f"a second start on port {port}: exit {again.returncode}: {again.stdout}{again.stderr}")
    status, _, _ = get(port, "/")
    if status != 200:
        fail(f"after a second start GET / answered {status}")
    print(f"web server check: {served} files served with both isolation headers; "
          f"{len(refused)} paths (.., encoded .., backslash, drive, NUL, stream) and 4 other hosts "
          f"refused, 4 methods refused, an oversized request refused, a second start found the first")


if __name__ == "__main__":
    main()
