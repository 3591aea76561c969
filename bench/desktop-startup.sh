#!/usr/bin/env bash
# Start-up of the desktop: the program (the build for the loopback address,
# BUILD_DIR/e2e/lumora-ai) and the smoke program (window system on the GTK
# desktop, WebKitGTK engine) against bare-webkit-startup, the least a
# WebKitGTK program does, on a private Xvfb, in alternating runs, each in a
# fresh profile. For each run, from the moment the process is spawned
# (CLOCK_MONOTONIC):
#
# - first frame: the smoke and the bare program print when they painted it;
#   the program's first opaque frame is seen on the screen by
#   startup-pixel-probe (its title bar's colour where its maximised window
#   puts the bar), late by at most a millisecond;
# - page ready: the smoke and the bare program print when the engine's load
#   finished; for the program against the bare one, the page itself tells
#   the server when its load event has run (a request for /ready), the same
#   for both;
# - memory: the proportional set size (PSS, /proc/PID/smaps_rollup) of the
#   program's and of the bare program's whole process tree (the engine's
#   helper processes included), a second and a half after the page was
#   ready.
#
# Prints every run, the medians and the ratios, and the load of the machine.
#
# The X server keeps its root window's properties between clients
# (-noreset), as a desktop session does. GTK caches the visuals it picked by
# probing OpenGL there (GDK_VISUALS), so only the first, unmeasured start
# pays for loading the GL driver, as only the first GTK program of a
# session does.
#
#   bench/desktop-startup.sh [BUILD_DIR] [RUNS]
#
# Goals: the program's first opaque frame within 150 ms; its page ready and
# its memory each within 1.1 x the bare program's; the smoke program's first
# frame within 150 ms and page ready within 1.1 x the bare program's.
# Build first: cmake --build BUILD_DIR --target lumora-ai-e2e desktop-smoke \
#   bare_webkit_startup startup_pixel_probe
set -euo pipefail

build=${1:-build}
runs=${2:-9}
smoke=$build/bin/desktop-smoke
bare=$build/bin/bare-webkit-startup
probe=$build/bin/startup-pixel-probe
program=$build/e2e/lumora-ai
for file in "$smoke" "$bare" "$probe" "$program"; do
    [[ -x $file ]] || { echo "missing $file (build it first)" >&2; exit 1; }
done
# The program's start address is fixed at build time on this port.
port=$(sed -n 's/^LUMORA_E2E_PORT:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -n $port ]] || { echo "no LUMORA_E2E_PORT in $build/CMakeCache.txt" >&2; exit 1; }

# The port is the build's: the end-to-end tests of the same build take turns
# with this run for it.
exec 9>"/tmp/lumora-e2e-$port.lock"
flock 9

work=$(mktemp -d /tmp/lumora-startup-XXXXXX)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$smoke" "$bare" "$probe" "$program" "$runs" "$work" "$port" <<'PY'
import http.server, os, statistics, subprocess, sys, threading, time

smoke, bare, probe, program, runs, work, port = sys.argv[1:8]
runs, port = int(runs), int(port)
PAGE = (b"<!DOCTYPE html><html><head><meta charset='utf-8'><title>Lumora</title>"
        b"<script>addEventListener('load', function () { fetch('/ready'); });</script></head>"
        b"<body style='margin:0;background:#2060c0;font-family:sans-serif'><h1>Lumora AI</h1></body></html>")

def now_us():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000

ready_lock = threading.Condition()
ready_times = []

class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/ready"):
            with ready_lock:
                ready_times.append(now_us())
                ready_lock.notify_all()
            self.send_response(204)
            self.end_headers()
            return
        body = PAGE if self.path == "/" else b""
        self.send_response(200 if body else 404)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

http.server.ThreadingHTTPServer.allow_reuse_address = True
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Page)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/" % port

def t_us(line):
    for field in line.split():
        if field.startswith("t_us="):
            return int(field[5:])
    return None

def tree(pid):
    """pid and its descendants, from the parents /proc tells."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append(int(entry))
    out, pending = [], [pid]
    while pending:
        p = pending.pop()
        out.append(p)
        pending.extend(children.get(p, []))
    return out

def pss_mib(pid):
    total = 0
    for p in tree(pid):
        with open("/proc/%d/smaps_rollup" % p) as f:
            for line in f:
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
                    break
    return total / 1024.0

def end(process):
    """Kills the process and waits until its helper processes are gone too."""
    helpers = [p for p in tree(process.pid) if p != process.pid]
    process.kill()
    process.wait()
    deadline = time.time() + 10
    while time.time() < deadline and any(os.path.exists("/proc/%d" % p) for p in helpers):
        time.sleep(0.02)

def wait_ready(since, timeout=60):
    with ready_lock:
        ready_lock.wait_for(lambda: any(t >= since for t in ready_times), timeout)
        later = [t for t in ready_times if t >= since]
    if not later:
        sys.exit("no /ready from the page")
    return later[0]

def fresh_folder(name):
    path = os.path.join(work, name)
    os.makedirs(path, mode=0o700)
    return path

def spawn_and_read(argv, ready_key):
    """Spawns argv; the start and the times of its first-frame and ready_key lines."""
    start = now_us()
    process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    times = {}
    for line in process.stdout:
        for key in ("first-frame", ready_key):
            if line.startswith(key) and key not in times:
                times[key] = t_us(line)
        if len(times) == 2:
            break
    if len(times) != 2:
        sys.exit("%s: no first-frame or %s" % (argv[0], ready_key))
    return process, start, times["first-frame"], times[ready_key]

def run_smoke(index):
    argv = [smoke, "--trace-frames", "--at", "0,0", "--user-data", fresh_folder("smoke-%d" % index), url]
    process, start, frame, ready = spawn_and_read(argv, "navigation-completed")
    end(process)
    return {"frame": (frame - start) / 1000.0, "ready": (ready - start) / 1000.0}

def run_bare(index):
    process, start, frame, loaded = spawn_and_read([bare, fresh_folder("bare-%d" % index), url], "load-finished")
    beacon = wait_ready(start)
    time.sleep(1.5)
    pss = pss_mib(process.pid)
    end(process)
    return {"frame": (frame - start) / 1000.0, "ready": (loaded - start) / 1000.0,
            "beacon": (beacon - start) / 1000.0, "pss": pss}

def run_program(index):
    # A session of its own: the single-instance lock, the window directory
    # and the browser profile are fresh, as the bare program's profile is.
    env = dict(os.environ)
    for key in ("XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[key] = fresh_folder("program-%d/%s" % (index, key))
    # Maximised to the screen, the title bar (RGB F2F3F3) crosses (600, 10).
    watcher = subprocess.Popen([probe, "600", "10", "f2f3f3", "20000"], stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        sys.exit("the pixel probe did not start")
    start = now_us()
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    frame = t_us(watcher.stdout.readline())
    watcher.wait()
    if frame is None:
        sys.exit("program: its title bar never showed")
    beacon = wait_ready(start)
    time.sleep(1.5)
    pss = pss_mib(process.pid)
    end(process)
    return {"frame": (frame - start) / 1000.0, "beacon": (beacon - start) / 1000.0, "pss": pss}

RUNNERS = {"smoke": run_smoke, "bare": run_bare, "program": run_program}
ORDER = ("program", "smoke", "bare")

# One unmeasured run each: the first start pays for cold caches.
for name in ORDER:
    RUNNERS[name](0)
results = {name: [] for name in ORDER}
for i in range(1, runs + 1):
    # The order turns each run, so no program always follows the same one.
    order = ORDER[i % 3:] + ORDER[:i % 3]
    for name in order:
        r = RUNNERS[name](i)
        results[name].append(r)
        print("run %2d %-7s %s" % (i, name, "  ".join("%s %7.1f" % (k, v) for k, v in sorted(r.items()))))

def med(name, key):
    return statistics.median(r[key] for r in results[name])

print()
print("median of %d runs (ms, MiB)   first frame  page ready  ready beacon     PSS" % runs)
print("  program                    %9.1f           -  %11.1f  %7.1f" %
      (med("program", "frame"), med("program", "beacon"), med("program", "pss")))
print("  smoke                      %9.1f  %10.1f             -        -" % (med("smoke", "frame"), med("smoke", "ready")))
print("  bare                       %9.1f  %10.1f  %11.1f  %7.1f" %
      (med("bare", "frame"), med("bare", "ready"), med("bare", "beacon"), med("bare", "pss")))
program_ready = med("program", "beacon") / med("bare", "beacon")
program_pss = med("program", "pss") / med("bare", "pss")
smoke_ready = med("smoke", "ready") / med("bare", "ready")
print("  program / bare                             %11.2f x %6.2f x" % (program_ready, program_pss))
print("  smoke / bare                   %10.2f x" % smoke_ready)
print()
verdict = lambda ok: "met" if ok else "MISSED"
print("program: first opaque frame within 150 ms: %s (%.1f ms)" % (verdict(med("program", "frame") <= 150), med("program", "frame")))
print("program: page ready within 1.1 x bare:     %s (%.2f x)" % (verdict(program_ready <= 1.1), program_ready))
print("program: memory within 1.1 x bare:         %s (%.2f x)" % (verdict(program_pss <= 1.1), program_pss))
print("smoke:   first frame within 150 ms:        %s (%.1f ms)" % (verdict(med("smoke", "frame") <= 150), med("smoke", "frame")))
print("smoke:   page ready within 1.1 x bare:     %s (%.2f x)" % (verdict(smoke_ready <= 1.1), smoke_ready))
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
