"""Measures the program against its fair floors and bare windows and prints
one table.

Run through bench/run.sh, which builds first. The subjects on Linux: the bare
Qt window, the Qt text floor (started as the program starts, its texts in its
font drawn by one widget), the program, and the same window in Tkinter and in
GTK 3; on Windows: the bare Win32 window, the Win32 control floor (the same
controls, font and texts, no logic) and the program. Every figure is the
median of several runs, with the minimum and maximum beside it and its ratio
to the fair floor's and to the bare window's; the subjects take turns in the
same run (A B C, then C B A, ...), on the same Xvfb display at 96 dpi with
openbox, so that a slow moment of the machine falls on all. See
docs/performance.md for what each figure means.

Run with Debian's /usr/bin/python3 (the end-to-end harness needs its PIL).
"""

import argparse
import glob
import os
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import Desktop, Wine, wait_until  # noqa: E402


# ---- reading a process ------------------------------------------------------

def thread_counters(pid):
    """{thread id: (CPU ns, context switches)} for every live thread of `pid`."""
    counters = {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(f"{task}/schedstat") as f:
                cpu = int(f.read().split()[0])
            switches = 0
            with open(f"{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            continue  # the thread ended just now
        counters[os.path.basename(task)] = (cpu, switches)
    return counters


class Meter:
    """CPU time and context switches (each one a wake-up of the CPU for the
    process) of a set of processes over a stretch of time. Sampled often, so
    that a thread which ends in the middle still counts up to its end."""

    def __init__(self, pids):
        self.pids = pids
        self.first = {}
        self.last = {}
        self.sample()

    def sample(self):
        for pid in self.pids:
            for tid, values in thread_counters(pid).items():
                self.first.setdefault((pid, tid), values)
                self.last[(pid, tid)] = values

    def run(self, seconds, interval=0.5):
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            time.sleep(min(interval, left))
            self.sample()

    def cpu_ms(self, pids=None):
        return sum(self.last[k][0] - self.first[k][0] for k in self.last
                   if pids is None or k[0] in pids) / 1e6

    def switches(self, pids=None):
        return sum(self.last[k][1] - self.first[k][1] for k in self.last
                   if pids is None or k[0] in pids)


def memory_kib(pid):
    """(resident, private, written) in KiB: all its pages in RAM; those of
    them that no other process maps at the moment (Private_Clean +
    Private_Dirty), which counts the pages of libraries and fonts that no
    other running program happens to map; and of these the ones it has
    written (Private_Dirty: heap, stacks, data), which it alone can hold
    whatever else runs."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":"):
                fields[parts[0][:-1]] = int(parts[1])
    return (fields["Rss"], fields["Private_Clean"] + fields["Private_Dirty"],
            fields["Private_Dirty"])


# ---- one program on the desktop ---------------------------------------------

class Program:
    """A program to measure: how it is started on the desktop (its command
    line, or a starter such as the harness's Wine), and the helper processes
    (a wineserver) whose CPU time is part of its cost."""

    def __init__(self, label, argv=None, starter=None, helper_pids=lambda: [], stamps=None):
        self.label = label
        self.argv = argv
        self.starter = starter
        self.helper_pids = helper_pids
        # Where the stamps of start-up come from: "probe", the Qt probe preloaded;
        # "own", the program itself (the peers); None, nowhere.
        self.stamps = stamps

    def start(self, desktop, extra_env):
        if self.starter is not None:
            return self.starter()
        return desktop.start(self.argv, env=extra_env)


def start_mapped(desktop, mapwatch, program, extra_env=None, cpu_at_map=None):
    """Starts `program`; returns (process, exec time, mapped time, window's pid).
    With a list as `cpu_at_map`, appends to it the CPU time in ms that the
    window's process and the program's helpers (a wineserver) used from the
    start to the moment the map was seen."""
    watch = subprocess.Popen([mapwatch], env=desktop.env, stdout=subprocess.PIPE, text=True)
    try:
        if watch.stdout.readline().strip() != "ready":
            raise RuntimeError("mapwatch did not start")
        helpers = Meter(list(program.helper_pids()))
        started = time.monotonic_ns()
        process = program.start(desktop, extra_env or {})
        line = wait_line(watch, timeout=30)
        _, mapped, _, pid = line.split()
        pid = int(pid) or process.pid
        if cpu_at_map is not None:
            helpers.sample()
            own = sum(cpu for cpu, _ in thread_counters(pid).values()) / 1e6
            cpu_at_map.append(own + helpers.cpu_ms())
    finally:
        if watch.poll() is None:
            watch.kill()
        watch.wait()
    return process, started, int(mapped), pid


def wait_line(process, timeout):
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    if not ready:
        raise RuntimeError("no window was mapped in time")
    line = process.stdout.readline()
    if not line.startswith("mapped "):
        raise RuntimeError(f"mapwatch: {line!r}")
    return line


def stop(desktop, process, pid):
    desktop.stop(process)
    # Under Wine the window's process is not the one that was started.
    if pid != process.pid:
        wait_until(lambda: not os.path.exists(f"/proc/{pid}"), timeout=10, what="the exit")


# ---- statistics and the table ----------------------------------------------

SIDES = ("base", "floor", "prog", "tk", "gtk")
COLUMNS = ("bare window", "fair floor", "program", "Tkinter peer", "GTK 3 peer")


class Figure:
    """One row of the table: the runs' values of each subject. `against`
    names the subject that the others are divided by in their cells."""

    def __init__(self, name, unit, digits=1, against="floor", also="base"):
        self.name = name
        self.unit = unit
        self.digits = digits
        self.against = against
        # The second distance shown in the program's cell: to the bare window.
        self.also = also
        self.values = {}  # side -> list of numbers
        self.note = ""

    def add(self, side, value):
        self.values.setdefault(side, []).append(value)

    def median(self, side):
        values = self.values.get(side)
        return statistics.median(values) if values else None

    def ratio(self, side, against=None):
        value, reference = self.median(side), self.median(against or self.against)
        if value is None or not reference:
            return None
        return value / reference

    def spread(self, side, against=None):
        """The ratio of the smallest and of the largest value to the
        reference's median: how far the runs scatter around the ratio."""
        values, reference = self.values.get(side), self.median(against or self.against)
        if not values or not reference:
            return None
        return min(values) / reference, max(values) / reference

    def cell(self, side):
        values = self.values.get(side)
        if not values:
            return "—"
        d = self.digits
        text = f"{statistics.median(values):.{d}f}"
        if len(values) > 1 and min(values) != max(values):
            text += f" ({min(values):.{d}f}–{max(values):.{d}f})"
        ratio = self.ratio(side)
        if ratio is not None and side != self.against:
            text += f" ×{ratio:.3f}" if side == "prog" else f" ×{ratio:.2f}"
        bare = self.ratio(side, self.also) if self.also else None
        if side == "prog" and bare is not None and self.also != self.against:
            text += f" (bare ×{bare:.2f})"
        return text


def print_table(sections, notes):
    header = ("figure", *COLUMNS, "target")
    rows = []
    for title, figures in sections:
        rows.append((f"**{title}**", *([""] * len(SIDES)), ""))
        for figure, target in figures:
            rows.append((f"{figure.name} [{figure.unit}]", *(figure.cell(s) for s in SIDES),
                         target))
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"

    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for row in rows:
        print(line(row))
    print()
    print("Each cell: median (min–max) over the runs, then ×, its ratio to the fair floor's "
          "median (to the bare window's where a figure has no floor), and for the program "
          "its ratio to the bare window's as well.")
    for title, figures in sections:
        for figure, _ in figures:
            if figure.note:
                print(f"{figure.name}: {figure.note}")
    for note in notes:
        print(note)


# ---- the measurements ------------------------------------------------------

def alternate(programs, round_number):
    """The programs in turn, the order reversed every other round."""
    items = list(programs.items())
    return items if round_number % 2 == 0 else list(reversed(items))


def measure_startup(desktop, tools, programs, rounds, probe, log, against="floor"):
    """exec -> mapped; exec -> first frame and first tick, from the Qt probe
    preloaded into a Qt program or from a peer's own stamps; the paint events
    per tick while nothing changes (Qt only); memory a little after show."""
    def figure(name, unit, digits=1):
        return Figure(name, unit, digits, against)
    mapped = figure("exec → window mapped", "ms")
    mapped_cpu = figure("  CPU time up to the map (process + helpers)", "ms")
    first_tick = figure("exec → first tick handled", "ms")
    steps = {  # the stamps, in the order they come
        "title_ns": figure("  exec → title set: application up, window being built", "ms"),
        "shown_ns": figure("  exec → window built and shown", "ms"),
        "painted_ns": figure("exec → first frame painted", "ms"),
        "painted_cpu_ns": figure("  CPU time the process used up to then", "ms"),
    }
    paints = figure("repaints per tick, nothing changing", "paints/tick", digits=2)
    rss = figure("resident memory after show", "MiB")
    private = figure("  of which private to the process", "MiB", digits=2)
    written = figure("    of which written by it", "MiB", digits=2)
    painters = {}
    out = os.path.join(tempfile.gettempdir(), f"memory-types-probe-{os.getpid()}.txt")
    for r in range(rounds + 1):
        for side, program in alternate(programs, r):
            if os.path.exists(out):
                os.remove(out)
            extra = {}
            if program.stamps == "probe":
                extra = {"LD_PRELOAD": probe, "MEMORY_TYPES_PROBE_OUT": out,
                         "MEMORY_TYPES_PROBE_SETTLE_TICKS": "5",
                         "MEMORY_TYPES_PROBE_COUNTED_TICKS": "20"}
            elif program.stamps == "own":
                extra = {"MEMORY_TYPES_PROBE_OUT": out}
            cpu = []
            process, started, at, pid = start_mapped(desktop, tools["mapwatch"], program, extra,
                                                     cpu_at_map=cpu)
            report = []
            if program.stamps:
                wait_until(lambda: os.path.exists(out) and open(out).read().endswith("end\n"),
                           timeout=20, what=f"the stamps of {program.label}")
                with open(out) as f:
                    report = f.read().splitlines()
                os.remove(out)
            # Memory as it stands once the probe's count is over (2.5 s after the first tick).
            settled = time.monotonic() + (2.5 if program.stamps != "probe" else 0.0)
            while time.monotonic() < settled:
                time.sleep(0.1)
            resident, own, dirty = memory_kib(pid)
            stop(desktop, process, pid)
            if r == 0:
                continue  # the first round only warms the caches
            mapped.add(side, (at - started) / 1e6)
            mapped_cpu.add(side, cpu[0])
            rss.add(side, resident / 1024)
            private.add(side, own / 1024)
            written.add(side, dirty / 1024)
            stamps = dict(row.split() for row in report if len(row.split()) == 2)
            for key, step in steps.items():
                if key in stamps:
                    base = 0 if key.endswith("cpu_ns") else started
                    step.add(side, (int(stamps[key]) - base) / 1e6)
            if "first_tick_ns" in stamps:
                first_tick.add(side, (int(stamps["first_tick_ns"]) - started) / 1e6)
            if "counted_ticks" in stamps:
                total = 0
                for row in report:
                    if row.startswith("paints "):
                        _, widget, count = row.split()
                        total += int(count)
                        painters.setdefault(side, {}).setdefault(widget, 0)
                        painters[side][widget] += int(count)
                paints.add(side, total / int(stamps["counted_ticks"]))
            log(f"  start-up {program.label}: mapped {(at - started) / 1e6:.1f} ms, "
                f"{resident / 1024:.1f} MiB")
    if any(painters.values()):
        paints.note = "; ".join(f"{side}: " + ", ".join(f"{w} {n}" for w, n in widgets.items())
                                for side, widgets in painters.items() if widgets)
    elif paints.values:
        paints.note = "no paint event at all in the counted ticks, in any run"
    return {"mapped": mapped, "mapped_cpu": mapped_cpu, "first_tick": first_tick, "rss": rss,
            "private": private,
            "written": written, "paints": paints, **steps}


def instructions_to_frame(desktop, programs, runs, probe, log):
    """Instructions from exec to the first frame, counted by callgrind on the
    desktop: the program ends itself at its first frame. Exact, so it repeats
    on a noisy machine."""
    counted = Figure("instructions from exec to the first frame (callgrind)", "M")
    for r in range(runs):
        for side, program in alternate(programs, r):
            handle, out = tempfile.mkstemp(prefix="memory-types-callgrind-")
            os.close(handle)
            extra = {"MEMORY_TYPES_PROBE_EXIT_AT_FRAME": "1"}
            if program.stamps == "probe":
                extra["LD_PRELOAD"] = probe
            process = desktop.start(["valgrind", "--tool=callgrind",
                                     f"--callgrind-out-file={out}", *program.argv], env=extra)
            try:
                process.wait(timeout=300)
                total = callgrind_total(out, program.label)
            finally:
                desktop.stop(process)
                os.remove(out)
            counted.add(side, total / 1e6)
            log(f"  callgrind {program.label}: {total / 1e6:.1f} M to the first frame")
    return counted


def measure_idle(desktop, tools, programs, rounds, seconds, log, xserver_pid, against="base"):
    """CPU time and wake-ups while the window sits there, its ticks running."""
    cpu = Figure(f"idle CPU over {seconds:g} s", "ms", against=against)
    server = Figure(f"X server CPU in the same {seconds:g} s", "ms", digits=2, against=against)
    wake = Figure("wake-ups of the process while idle", "per s", against=against)
    for r in range(rounds):
        for side, program in alternate(programs, r):
            process, _, _, pid = start_mapped(desktop, tools["mapwatch"], program)
            time.sleep(1.0)  # the first paints settle
            helpers = list(program.helper_pids())
            meter = Meter([pid] + helpers + [xserver_pid])
            meter.run(seconds)
            stop(desktop, process, pid)
            used = meter.cpu_ms([pid] + helpers)
            cpu.add(side, used)
            server.add(side, meter.cpu_ms([xserver_pid]))
            wake.add(side, meter.switches([pid]) / seconds)
            log(f"  idle {program.label}: {used:.1f} ms CPU")
    return cpu, server, wake


def callgrind_total(path, what):
    """The instructions that callgrind counted, from its output file; an
    error, rather than a figure, where it counted none."""
    with open(path) as f:
        totals = re.search(r"^totals:\s+(\d+)", f.read(), re.MULTILINE)
    if totals is None:
        raise RuntimeError(f"callgrind counted nothing for {what}")
    return int(totals.group(1))


def callgrind_per_tick(tick_program, function, ticks, mode, log):
    """Instructions that `function` and what it calls execute per tick."""
    handle, out = tempfile.mkstemp(prefix="memory-types-callgrind-")
    os.close(handle)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                    f"--toggle-collect={function}", tick_program, str(ticks), mode],
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        total = callgrind_total(out, f"{function} {mode}")
    finally:
        os.remove(out)
    value = total / ticks
    log(f"  callgrind {function} {mode}: {value:.1f} instructions per tick")
    return value


def measure_instructions(tools, rounds, log):
    ticks = 1000
    timer = Figure("Timer1_Timer, slider unchanged", "instructions/tick")
    whole = Figure("whole timer event (signal, boundary, Timer1_Timer)", "instructions/tick")
    moved = Figure("Timer1_Timer putting a moved slider back", "instructions/tick")
    for _ in range(rounds):
        timer.add("prog", callgrind_per_tick(tools["tick"], "MainFormLogic::Timer1_Timer()",
                                             ticks, "unchanged", log))
    whole.add("prog", callgrind_per_tick(tools["tick"], "QTimer::timerEvent(QTimerEvent*)",
                                         ticks, "unchanged", log))
    moved.add("prog", callgrind_per_tick(tools["tick"], "MainFormLogic::Timer1_Timer()", ticks,
                                         "moved", log))
    return timer, whole, moved, ticks


# ---- Windows ---------------------------------------------------------------

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll",
               "advapi32.dll", "shell32.dll", "ole32.dll", "uxtheme.dll"}


def pe_imports(exe):
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], capture_output=True,
                          text=True, check=True).stdout
    return sorted({m.lower() for m in re.findall(r"DLL Name:\s*(\S+)", dump)})


def serve_prefix(wine):
    """Boots the prefix of `wine` if it is new and starts its wineserver, kept
    running, so that each start measures the program and not the server's
    start. Returns the server's process."""
    os.makedirs(wine.prefix, exist_ok=True)
    registry = os.path.join(wine.prefix, "system.reg")
    for _ in range(3):  # a first boot of a prefix now and then fails; again it does not
        if os.path.exists(registry):
            break
        subprocess.run(["wineboot", "-i"], env=wine.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        wine.wait_server_ended(timeout=120)  # the registry reaches the disk as the server ends
    if not os.path.exists(registry):
        raise RuntimeError(f"wineboot could not make the prefix {wine.prefix}")
    return subprocess.Popen(["wineserver", "-f", "-p"], env=wine.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def end_server(wine, server):
    subprocess.run(["wineserver", "-k"], env=wine.env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


# ---- main ------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--windows-build", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--startup-runs", type=int, default=11)
    parser.add_argument("--idle-runs", type=int, default=3)
    parser.add_argument("--idle-seconds", type=float, default=30)
    parser.add_argument("--callgrind-runs", type=int, default=3)
    parser.add_argument("--only", choices=("linux", "windows"),
                        help="measure one build only")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()

    def log(message):
        if not args.quiet:
            print(message, file=sys.stderr, flush=True)

    build = os.path.abspath(args.build)
    tools = {
        "mapwatch": os.path.join(build, "bench", "bench_mapwatch"),
        "tick": os.path.join(build, "bench", "bench_tick_qt"),
    }
    probe = os.path.join(build, "bench", "libbench_probe_qt.so")
    subjects = {
        "base": Program("bare Qt window", [os.path.join(build, "bench", "bench_bare_qt")],
                        stamps="probe"),
        "prog": Program("memory-types", [os.path.join(build, "memory-types")], stamps="probe"),
    }
    subjects["floor"] = Program("Qt text floor",
                                [os.path.join(build, "bench", "bench_text_floor_qt")],
                                stamps="probe")
    subjects["tk"] = Program("Tkinter peer", ["/usr/bin/python3", os.path.join(HERE, "peer_tk.py"),
                                              os.path.join(build, "bench", "layout.json")],
                             stamps="own")
    gtk = os.path.join(build, "bench", "bench_peer_gtk")
    if os.path.exists(gtk):
        subjects["gtk"] = Program("GTK 3 peer", [gtk], stamps="own")
    qt_programs = {side: subjects[side] for side in SIDES if side in subjects}
    qt_floors = {side: subjects[side] for side in ("base", "floor", "prog")}
    sections = []
    notes = []
    begun = time.monotonic()
    load_before = os.getloadavg()

    with Desktop() as desktop:
        if args.only != "windows":
            measure_linux(desktop, tools, qt_programs, qt_floors, probe, args, sections, notes,
                          log)
        if args.only != "linux":
            try:
                measure_windows(desktop, tools, args, sections, notes, log)
            except (RuntimeError, OSError, subprocess.SubprocessError) as failure:
                notes.append(f"Windows figures: not measured, {failure}")
    notes.insert(0, f"Runs: start-up and memory {args.startup_runs} of each after one warm-up "
                    f"round, idle {args.idle_runs} of each, callgrind {args.callgrind_runs}; "
                    f"the programs taking turns. Took {time.monotonic() - begun:.0f} s on "
                    f"{os.cpu_count()} CPUs; load average (1, 5, 15 min) "
                    f"{'/'.join(f'{v:.1f}' for v in load_before)} at the start, "
                    f"{'/'.join(f'{v:.1f}' for v in os.getloadavg())} at the end.")
    print_table(sections, notes)


def guard(notes, what, figure, limit, against="floor"):
    """A line that says whether the program's `figure` is within `limit` times
    the reference's, with the ratio and the spread of the runs."""
    ratio = figure.ratio("prog", against)
    if ratio is None:
        notes.append(f"{what}: not measured.")
        return
    low, high = figure.spread("prog", against)
    verdict = "within" if ratio <= limit else "NOT within"
    notes.append(f"{what}: ×{ratio:.3f} (runs ×{low:.2f}–×{high:.2f}), {verdict} ≤ {limit:g}.")


def measure_linux(desktop, tools, qt_programs, qt_floors, probe, args, sections, notes, log):
    xserver = desktop.server_pid
    log("Linux: start-up instructions under callgrind")
    counted = instructions_to_frame(desktop, qt_programs, args.callgrind_runs, probe, log)
    log("Linux: start-up and memory")
    s = measure_startup(desktop, tools, qt_programs, args.startup_runs, probe, log)
    log("Linux: idle")
    cpu, server, wake = measure_idle(desktop, tools, qt_floors, args.idle_runs,
                                     args.idle_seconds, log, xserver, against="floor")
    timer, whole, moved, ticks = measure_instructions(tools, args.callgrind_runs, log)
    fastest_peer = min((s["painted_ns"].median(p) for p in ("tk", "gtk")
                        if s["painted_ns"].median(p) is not None), default=None)
    if fastest_peer is not None and s["painted_ns"].median("prog") is not None:
        ahead = s["painted_ns"].median("prog") < fastest_peer
        notes.append(f"First frame: the program {'ahead of' if ahead else 'NOT ahead of'} "
                     "both peers in this run.")
    if "gtk" not in qt_programs:
        notes.append("The GTK 3 peer was not built (no gtk+-3.0 at configure time).")
    guard(notes, "Linux, instructions to the first frame against the text floor", counted, 1.05)
    guard(notes, "Linux, CPU to the first frame against the text floor", s["painted_cpu_ns"], 1.05)
    guard(notes, "Linux, resident memory against the text floor", s["rss"], 1.077)
    sections.append(("Linux: start-up, Xvfb with openbox, Release; fair floor: the Qt text floor",
                     [(counted, "≤ 1.05"), (s["painted_ns"], "ahead of both peers"),
                      (s["painted_cpu_ns"], "≤ 1.05"), (s["title_ns"], ""), (s["shown_ns"], ""),
                      (s["mapped"], ""), (s["mapped_cpu"], ""), (s["first_tick"], "")]))
    sections.append(("Linux: memory a little after show", [
        (s["rss"], "≤ 1.077"), (s["private"], ""), (s["written"], ""),
    ]))
    sections.append(("Linux: idle", [
        (cpu, "≤ 1.10"), (server, ""), (wake, "10"), (s["paints"], "0"),
    ]))
    sections.append((f"Linux, instructions per tick (callgrind, {ticks} ticks, offscreen)",
                     [(timer, ""), (whole, ""), (moved, "")]))


def measure_windows(desktop, tools, args, sections, notes, log):
    xserver = desktop.server_pid
    windows = os.path.abspath(args.windows_build)
    exe = os.path.join(windows, "memory-types.exe")
    bare_exe = os.path.join(windows, "bench", "bench_bare_win32.exe")
    floor_exe = os.path.join(windows, "bench", "bench_control_floor_win32.exe")
    if all(os.path.exists(each) for each in (exe, bare_exe, floor_exe)):
        log("Windows (Win32) under Wine")
        size = Figure("executable size", "KiB")
        size.add("base", os.path.getsize(bare_exe) / 1024)
        size.add("floor", os.path.getsize(floor_exe) / 1024)
        size.add("prog", os.path.getsize(exe) / 1024)
        imports = pe_imports(exe)
        foreign = [dll for dll in imports if dll not in SYSTEM_DLLS]
        size.note = ("imports: " + ", ".join(imports) +
                     (f" — NOT system DLLs: {', '.join(foreign)}" if foreign else ""))
        wine = Wine(desktop, os.path.join(windows, "bench-prefix"), inspector=None)
        server = serve_prefix(wine)

        def server_pid():
            return [server.pid] if server.poll() is None else []
        try:
            win_pair = {
                "base": Program("bare Win32 window", starter=lambda: wine.start(bare_exe),
                                helper_pids=server_pid),
                "floor": Program("Win32 control floor", starter=lambda: wine.start(floor_exe),
                                 helper_pids=server_pid),
                "prog": Program("memory-types.exe", starter=lambda: wine.start(exe),
                                helper_pids=server_pid),
            }
            w = measure_startup(desktop, tools, win_pair, args.startup_runs, None, log)
            wcpu, wserver, wwake = measure_idle(desktop, tools, win_pair, args.idle_runs,
                                                args.idle_seconds, log, xserver,
                                                against="floor")
        finally:
            end_server(wine, server)
        wcpu.name = f"idle CPU over {args.idle_seconds:g} s (process + wineserver)"
        guard(notes, "Windows, CPU to the map against the control floor", w["mapped_cpu"], 1.05)
        guard(notes, "Windows, idle CPU against the control floor", wcpu, 1.10)
        floor_wake, prog_wake = wwake.median("floor"), wwake.median("prog")
        if floor_wake is not None and prog_wake is not None:
            # Equal as the timer makes them: a wake-up in a hundred either way
            # is the sampling's edge, not one more source.
            same = abs(prog_wake / floor_wake - 1) <= 0.01
            notes.append(f"Windows, wake-ups while idle: {prog_wake:.1f} per s against the "
                         f"control floor's {floor_wake:.1f}, "
                         f"{'equal' if same else 'NOT equal'}.")
        sections.append(("Windows, Win32 under Wine on Xvfb; fair floor: the Win32 control floor", [
            (size, "< 150 KiB, system DLLs only"), (w["mapped"], ""), (w["mapped_cpu"], "≤ 1.05"),
            (w["rss"], ""), (w["private"], ""), (w["written"], ""), (wcpu, "≤ 1.10"),
            (wserver, ""), (wwake, "the floor's"),
        ]))
    else:
        notes.append(f"Windows figures: no Release cross build with both floors at {windows} "
                     "(bench/run.sh makes one where the windows preset exists).")


if __name__ == "__main__":
    main()
