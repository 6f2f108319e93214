#!/usr/bin/env python3
"""Whole-process figures of the game, each beside its floor measured in the same run, for a person to
run on a build folder. The floor programs are written and built here (bench/floors.py):

  headless frame    wall time per frame on the headless host (no frame record), at the title, in the
                    field (walking, an input script with a png line) and in the gallery: the time of a
                    run of B frames less that of a run of A frames, over B - A; floor: one 640 x 480
                    copy
  headless start    start to exit with VELUNOR_MAX_FRAMES=1, with no input script and with an empty one;
                    floor: /bin/true
  window first      start to the first frame shown in the window (Xvfb), with SDL's dummy audio
                    device, with none and with the driver SDL picks on this machine; floor: a program
                    loading SDL the same way, presenting one 640 x 480 picture as the game draws it.
                    The game's first frame is its display's clear, black: the screen's background is
                    white, so a black frame shows. The first frame that is not black (the logo, after
                    the clear's flips, each at its own 60 Hz deadline) is given beside it
  window idle       CPU share of one core while the game idles at the title; floor: two threads waking
                    at 60 Hz (idle_floor.cpp)
  pacing            the game thread's flips, off a whole 60 Hz tick, p90 and p99, at the title while the
                    pointer moves (every frame changes); floor: one thread sleeping to absolute 60 Hz
                    deadlines, moving on to the next deadline ahead when it wakes past one, as the flips do
  walking           the same while the walker walks to and fro in the field: a headless run makes a save
                    on the demo (a new game, the day's text, a place, slot 2), and each window run loads
                    it from the title's load screen by clicks through xdotool, then walks by right
                    clicks; same floor

The floors of the window rows run beside the game over the same seconds, on the same cores, each in a
session (and so a scheduling group) of its own: other programs on a shared machine load the cores
unevenly from one second to the next, and a floor measured before or after the game would meet other
conditions than the game did.

Two rows have a goal of their own rather than a floor, and run only when asked for by name in --only
(--fuzz-build alone adds fuzz to the default rows):

  fuzz              executions per second of each of the script, opening, save, map and picture fuzz
                    targets of an AddressSanitizer + UBSan fuzz build (--fuzz-build; the test command
                    makes one at build-test/asan, the default), run as the test command runs them (a
                    folder of its own, a corpus from fresh seeds, leak checks on) for --seconds
                    (default 20), one at a time on the first core of --cpus, in a scratch folder in
                    /dev/shm where there is one; the last coverage figure beside it. Goal: 1,000 or more
  testcmd           the test command (./test.sh) from a fresh clone of this repository's HEAD, with
                    VELUNOR_JOBS=2 on the first two cores of --cpus and an empty compile cache of its
                    own (the packages already installed): wall minutes, user + system CPU seconds,
                    whether it passed and each stage's time (from its "== " lines). Goal: 20 minutes
                    or less. It takes that long; its output goes to a log in its temporary folder
                    while it runs, and its last 40 lines are printed if it fails

Each figure is the median of --runs runs (testcmd runs once); the game is pinned to --cpus (two cores
by default). The machine's load average is printed at the start and the end, as wall times on a busy
machine are noisy.

  bench/measure.py [--build BUILD] [--exe EXE] [--runs 5] [--cpus 0,1] [--seconds 10]
                   [--only frame,start,first,idle,pacing,walking,fuzz,testcmd] [--fuzz-build DIR]
"""

import argparse
import mmap
import os
import resource
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import floors  # noqa: E402

FRAME_MICROS = 1e6 / 60


def pinned(cpus, argv):
    return ["taskset", "-c", cpus] + argv if cpus else argv


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def median(xs):
    return statistics.median(xs)


class Table:
    def __init__(self):
        self.rows = []

    def add(self, name, value, floor, unit, note=""):
        ratio = value / floor if floor else float("nan")
        self.rows.append((name, value, floor, unit, ratio, note))
        print("  %-58s %10.3f %-4s floor %10.3f  %6.2fx %s" % (name, value, unit, floor, ratio, note), flush=True)

    def add_goal(self, name, value, unit, op, goal, note="", failed=False):
        """A row whose goal is a fixed figure: `op` is ">=" or "<="; a run that `failed` meets no goal."""
        met = not failed and (value >= goal if op == ">=" else value <= goal)
        self.rows.append((name, value, goal, unit, met, note))
        verdict = "FAILED" if failed else "met" if met else "MISSED"
        print("  %-58s %10.3f %-4s goal %2s%9.3f  %7s %s" % (name, value, unit, op, goal, verdict, note), flush=True)

    def add_plain(self, name, value, unit, note=""):
        """A figure that stands beside a row, with neither a floor nor a goal."""
        self.rows.append((name, value, None, unit, None, note))
        print(("  %-58s %10.3f %-4s %s" % (name, value, unit, note)).rstrip(), flush=True)


# ---- input scripts -----------------------------------------------------------------------------------


def click(f, x, y, button="left"):
    return f"at {f - 4} move {x} {y}\nat {f} down {button}\nat {f + 2} up {button}\n"


def title_item(i, f):
    return click(f, 430, 130 + 48 * i)


def click_after(n, x, y, button="left"):
    return f"after {n - 4} move {x} {y}\nafter {n} down {button}\nafter {n + 2} up {button}\n"


def field_script(end):
    """Title item 0, the prologue clicked through; from the day's messages being loaded (a wait for
    their log line, as the prologue's length varies with the data), day 2's greeting clicked through,
    "go out", then walks to and fro by right clicks until `end`; a png line at the end, as the
    playthroughs have. The field is reached by frame 6,000."""
    s = title_item(0, 80)
    for f in range(200, 6000, 40):
        s += click(f, 630, 470)
    s += 'when log "P_MAIN.MSG"\n'
    for k in range(8):
        s += click_after(177 + 100 * k, 300, 345)
    s += click_after(1000, 80, 362)
    f = 1300
    left = True
    while f < end:
        s += click_after(f, 72 if left else 560, 188, "right")
        left = not left
        f += 240
    return s + f"at {end} png last\n"


def gallery_script(end):
    return "at 70 move 300 60\n" + title_item(2, 80) + f"at {end} png last\n"


# ---- headless ----------------------------------------------------------------------------------------


def game_folder(demo, tmp, music=True):
    folder = os.path.join(tmp, "game")
    os.mkdir(folder)
    shutil.copy(os.path.join(demo, "qor1.quv"), folder)
    if music and os.path.isdir(os.path.join(demo, "Music")):
        os.symlink(os.path.join(demo, "Music"), os.path.join(folder, "Music"))
    return folder


def headless_run(exe, demo, cpus, frames, script):
    """Wall seconds of one headless run of `frames` frames in a fresh game folder."""
    with tempfile.TemporaryDirectory() as tmp:
        folder = game_folder(demo, tmp)
        env = dict(os.environ, VELUNOR_HOST="headless", VELUNOR_MAX_FRAMES=str(frames))
        for k in ("VELUNOR_FRAMES", "VELUNOR_PNG", "VELUNOR_INPUT"):
            env.pop(k, None)
        env["VELUNOR_LOG"] = os.path.join(tmp, "log.txt")
        if script is not None:
            path = os.path.join(tmp, "input.txt")
            with open(path, "w") as f:
                f.write(script)
            env["VELUNOR_INPUT"] = path
            env["VELUNOR_PNG"] = tmp
        t0 = time.monotonic()
        subprocess.run(pinned(cpus, [exe]), cwd=folder, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return time.monotonic() - t0


def measure_frames(table, exe, demo, cpus, runs, fl):
    n = 100000
    copy = median(
        float(subprocess.run(pinned(cpus, [fl["copy"], "20000"]), capture_output=True, text=True,
                             check=True).stdout) for _ in range(runs))
    for name, start, script in (
        ("title", 600, lambda end: None),
        ("field", 8000, field_script),
        ("gallery", 300, gallery_script),
    ):
        a = [headless_run(exe, demo, cpus, start, script(start + n)) for _ in range(runs)]
        b = [headless_run(exe, demo, cpus, start + n, script(start + n)) for _ in range(runs)]
        per = (median(b) - median(a)) / n
        table.add(f"headless cost per frame, {name} (us)", per * 1e6, copy * 1e6, "us",
                  "(%.0fx real time)" % (FRAME_MICROS / 1e6 / per) if per > 0 else "")


def measure_start(table, exe, demo, cpus, runs):
    def true_once():
        t0 = time.monotonic()
        subprocess.run(pinned(cpus, ["/bin/true"]), check=True)
        return time.monotonic() - t0

    floor = median(true_once() for _ in range(runs)) * 1000
    none = median(headless_run(exe, demo, cpus, 1, None) for _ in range(runs)) * 1000
    empty = median(headless_run(exe, demo, cpus, 1, "") for _ in range(runs)) * 1000
    table.add("headless start to exit, 1 frame, no input script (ms)", none, floor, "ms")
    table.add("headless start to exit, 1 frame, an empty input script (ms)", empty, floor, "ms")


# ---- the window --------------------------------------------------------------------------------------


class Xvfb:
    """An X server whose screen is a file, so a picture in the window is seen as soon as it is drawn."""

    W, H = 1024, 768

    def __init__(self):
        self.dir = tempfile.mkdtemp()
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-noreset", "-wr", "-fbdir", self.dir, "-screen", "0",
             f"{self.W}x{self.H}x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            display = f.readline().strip()
        if not display:
            self.proc.kill()
            sys.exit("measure: Xvfb did not start")
        self.display = ":" + display
        # The pointer out of the window's way, so its picture is never taken for the game's.
        subprocess.run(["xdotool", "mousemove", "0", "0"], env=dict(os.environ, DISPLAY=self.display))
        f = open(os.path.join(self.dir, "Xvfb_screen0"), "rb")
        self.fb = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        header, = struct.unpack(">I", self.fb[0:4])
        self.stride, = struct.unpack(">I", self.fb[48:52])
        ncolors, = struct.unpack(">I", self.fb[76:80])
        self.pixels = header + 12 * ncolors

        # The window's place as the bare (white) screen shows it: what differs is a frame shown.
        self.bare = self.rows()

    def rows(self):
        x0, y0 = (self.W - 640) // 2, (self.H - 480) // 2
        return [self.fb[self.pixels + y * self.stride + x0 * 4 : self.pixels + y * self.stride + (x0 + 640) * 4]
                for y in range(y0, y0 + 480, 3)]

    def window_shown(self):
        """True once the centred 640 x 480 window shows a frame, a black one too."""
        return self.rows() != self.bare

    def window_drawn(self):
        """True once the window shows a picture: a pixel neither black nor white."""
        return any(row.translate(None, b"\x00\xff") for row in self.rows())

    def close(self):
        self.fb.close()
        self.proc.terminate()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def window_env(x, tmp, audio):
    """`audio`: SDL's audio driver, or None for the one SDL picks on this machine."""
    env = dict(os.environ, DISPLAY=x.display, VELUNOR_WINDOW="1", VELUNOR_BOXES="log",
               VELUNOR_LOG=os.path.join(tmp, "log.txt"))
    env.pop("VELUNOR_HOST", None)
    env.pop("SDL_AUDIODRIVER", None)
    if audio is not None:
        env["SDL_AUDIODRIVER"] = audio
    return env


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def first_frame_ms(x, argv, cwd, env):
    """Milliseconds from the start to the first frame shown and to the first picture not black."""
    while x.window_shown():
        time.sleep(0.05)  # the last run's window still going away
    t0 = time.monotonic()
    shown = None
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while True:
            now = time.monotonic()
            if shown is None and x.window_shown():
                shown = now
            if shown is not None and x.window_drawn():
                return (shown - t0) * 1000, (now - t0) * 1000
            if proc.poll() is not None or now - t0 > 20:
                sys.exit("measure: no picture in the window: " + " ".join(argv))
            time.sleep(0.0005)
    finally:
        stop(proc)


def measure_first(table, exe, demo, cpus, runs, fl, x):
    with tempfile.TemporaryDirectory() as tmp:
        folder = game_folder(demo, tmp)
        floor = median(first_frame_ms(x, pinned(cpus, [fl["sdl"]]), tmp, window_env(x, tmp, "dummy"))[0]
                       for _ in range(runs))
        # The machine's own driver: where it comes up but finds no sound card (ALSA without one), SDL's
        # failed open is slower than a driver that does not exist.
        for audio, name in (("dummy", "with an audio device"), ("none-velunor", "without an audio device"),
                            (None, "the machine's own audio driver")):
            runs_ = [first_frame_ms(x, pinned(cpus, [exe]), folder, window_env(x, tmp, audio)) for _ in range(runs)]
            table.add(f"window start to first frame, {name} (ms)", median(r[0] for r in runs_), floor, "ms",
                      "(first picture not black: %.1f ms)" % median(r[1] for r in runs_))


def floor_beside(cpus, argv):
    """A floor program started now, beside the game, in a session of its own; communicate() for its output."""
    return subprocess.Popen(pinned(cpus, argv), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            start_new_session=True)


def threads_ns(pid, only=""):
    """CPU nanoseconds so far of the process's threads (those whose name starts with `only`), from the
    scheduler's own count: the process's tick counts go in 10 ms steps, a sixth of an idle run's."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                if not f.read().startswith(only):
                    continue
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that has just ended
    return total


def measure_idle(table, exe, demo, cpus, runs, seconds, fl, x):
    shares, floors_, audio = [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        folder = game_folder(demo, tmp)
        for _ in range(runs):
            game = subprocess.Popen(pinned(cpus, [exe]), cwd=folder, env=window_env(x, tmp, "dummy"),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(3)  # start-up, the logo, then the title
                floor = floor_beside(cpus, [fl["idle"], str(seconds)])
                t0, c0, a0 = time.monotonic(), threads_ns(game.pid), threads_ns(game.pid, "SDLAudio")
                time.sleep(seconds)
                wall = time.monotonic() - t0
                shares.append(100.0 * (threads_ns(game.pid) - c0) / 1e9 / wall)
                audio.append(100.0 * (threads_ns(game.pid, "SDLAudio") - a0) / 1e9 / wall)
                floors_.append(float(floor.communicate()[0].strip()))
            finally:
                stop(game)
    # The title plays its track (a silent one): SDL's audio thread wakes for every buffer the mixer
    # fills, which the floor's two threads do not stand for.
    table.add("window CPU idle at the title (% of a core)", median(shares), median(floors_), "%",
              "(SDL's audio thread %.3f %%)" % median(audio))


def off_tick(times_us):
    """Each interval's distance from a whole number (at least one) of 60 Hz ticks, in ms."""
    out = []
    for a, b in zip(times_us, times_us[1:]):
        d = b - a
        k = max(1, round(d / FRAME_MICROS))
        out.append(abs(d - k * FRAME_MICROS) / 1000)
    return out


def pct(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(p / 100 * len(xs)))]


def read_times(path):
    with open(path) as f:
        return [int(v) for v in f.read().split()]


class Pacing:
    """Per-run p90 and p99 of the game's flips and of the floor's wake-ups, off a whole tick."""

    def __init__(self):
        self.game90, self.game99, self.floor90, self.floor99 = [], [], [], []

    def run(self, game, times, seconds, cpus, fl, prepare, during):
        """One run of the game just started: `prepare()` brings it where it is measured, `during(seconds)`
        drives it while the floor runs beside it; then the game is stopped (its times file is complete
        only then) and its flips within those seconds, on the monotonic clock as the file's, are taken."""
        try:
            prepare()
            floor = floor_beside(cpus, [fl["pacing"], str(seconds)])
            start = time.monotonic() * 1e6
            during(seconds)
            end = time.monotonic() * 1e6
            d = off_tick([int(v) for v in floor.communicate()[0].split()])
        finally:
            stop(game)
        self.floor90.append(pct(d, 90))
        self.floor99.append(pct(d, 99))
        d = off_tick([t for t in read_times(times) if start <= t <= end])
        self.game90.append(pct(d, 90))
        self.game99.append(pct(d, 99))

    def add(self, table, what):
        table.add(f"frame pacing off a whole tick, {what}, p90 (ms)", median(self.game90), median(self.floor90),
                  "ms")
        table.add(f"frame pacing off a whole tick, {what}, p99 (ms)", median(self.game99), median(self.floor99),
                  "ms")


def xdotool(x, *args):
    subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=x.display), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def click_window(x, gx, gy, button=1):
    """A click at (gx, gy) of the game's picture: the window is centred on the screen, unscaled."""
    xdotool(x, "mousemove", (x.W - 640) // 2 + gx, (x.H - 480) // 2 + gy, "click", button)


def measure_pacing(table, exe, demo, cpus, runs, seconds, fl, x):
    pacing = Pacing()
    with tempfile.TemporaryDirectory() as tmp:
        folder = game_folder(demo, tmp)
        env = window_env(x, tmp, "dummy")
        times = os.path.join(tmp, "times.txt")
        env["VELUNOR_PRESENT_TIMES"] = times

        def circle(seconds):
            # The pointer circles over the title, so every frame draws its sprite elsewhere.
            mover = subprocess.Popen(
                ["sh", "-c", "while :; do for p in '300 200' '340 220' '380 260' '340 300' '300 260'; do "
                             "xdotool mousemove $p; sleep 0.02; done; done"],
                env=dict(os.environ, DISPLAY=x.display), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            time.sleep(seconds)
            os.killpg(mover.pid, signal.SIGTERM)
            mover.wait()

        for _ in range(runs):
            game = subprocess.Popen(pinned(cpus, [exe]), cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            pacing.run(game, times, seconds, cpus, fl, lambda: time.sleep(3), circle)
    pacing.add(table, "the title, the pointer moving")


def save_script():
    """A headless run that saves into slot 2, as a player would: the title's load item, the load screen
    cancelled (a new game), the day's text and "go out", the town map and a place, the Load/Save icon
    while the place's text waits, "save", slot 2; then Esc."""
    s = title_item(1, 80) + click(500, 300, 200, "right") + 'when log "P_MAIN.MSG"\n'
    for f, (px, py) in ((177, (300, 345)), (277, (300, 345)), (377, (80, 362)), (477, (620, 340)),
                        (537, (295, 110)), (877, (16, 342)), (927, (80, 337)), (997, (272, 335))):
        s += click_after(f, px, py)
    return s + "after 1127 key 1\n"


def saved_game(exe, demo, tmp):
    """A game folder holding the unlock file (so the title offers the load item) and a save in slot 2."""
    folder = game_folder(demo, tmp)
    with open(os.path.join(folder, "FLAG0"), "wb") as f:
        f.write(b"\0")
    script = os.path.join(tmp, "save.txt")
    with open(script, "w") as f:
        f.write(save_script())
    env = dict(os.environ, VELUNOR_HOST="headless", VELUNOR_INPUT=script, VELUNOR_MAX_FRAMES="6000",
               VELUNOR_LOG=os.path.join(tmp, "save-log.txt"))
    for k in ("VELUNOR_FRAMES", "VELUNOR_PNG"):
        env.pop(k, None)
    subprocess.run([exe], cwd=folder, env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(folder, "FLAG2")):
        sys.exit("measure: the headless run made no save in slot 2")
    return folder


def measure_walking(table, exe, demo, cpus, runs, seconds, fl, x):
    """From the title, the load item and slot 2 (clicked again until the day's text is loaded, as the load
    screen takes clicks only once it is drawn), then right clicks to one side of the town and the other,
    four seconds apart, as the headless field row walks."""
    pacing = Pacing()

    def walk(seconds):
        end = time.monotonic() + seconds
        left = True
        while time.monotonic() < end:
            click_window(x, 72 if left else 560, 188, 3)
            left = not left
            time.sleep(min(4, max(0, end - time.monotonic())))

    with tempfile.TemporaryDirectory() as tmp:
        saved = saved_game(exe, demo, tmp)
        for run in range(runs):
            folder = os.path.join(tmp, f"run{run}")
            shutil.copytree(saved, folder, symlinks=True)
            env = window_env(x, tmp, "dummy")
            log = env["VELUNOR_LOG"] = os.path.join(tmp, f"log{run}.txt")
            times = env["VELUNOR_PRESENT_TIMES"] = os.path.join(tmp, f"times{run}.txt")
            # The pointer out of the window's way (the screen's pixels hold it), then the last run's
            # window gone.
            xdotool(x, "mousemove", 0, 0)
            t0 = time.monotonic()
            while x.window_shown() and time.monotonic() - t0 < 10:
                time.sleep(0.05)
            game = subprocess.Popen(pinned(cpus, [exe]), cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

            def load(game=game, log=log):
                t0 = time.monotonic()
                while not x.window_drawn() and time.monotonic() - t0 < 20:
                    time.sleep(0.05)
                time.sleep(3)  # the logo, then the title taking clicks
                click_window(x, 430, 178)
                t0 = time.monotonic()
                while True:
                    if game.poll() is not None or time.monotonic() - t0 > 40:
                        sys.exit("measure: the window did not load the save")
                    click_window(x, 272, 335)
                    time.sleep(1.5)
                    with open(log, "rb") as f:
                        if b"P_MAIN.MSG" in f.read():
                            break
                time.sleep(7.5)  # the resumed day's text and the field drawn

            pacing.run(game, times, seconds, cpus, fl, load, walk)
    pacing.add(table, "walking in the field")


# ---- fuzzing ------------------------------------------------------------------------------------------

FUZZ_TARGETS = ("script", "opening", "save", "map", "picture")
FUZZ_GOAL = 1000


def cpu_list(cpus):
    """The cores of a taskset list ("0,1", "4-7,9"), in its order."""
    out = []
    for part in filter(None, cpus.split(",")):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def scratch_root():
    # In memory where the machine has it: several targets write a file for every input they run.
    return "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None


def fuzz_once(binary, seeds, work, seconds, cpus):
    """One run of a fuzz target as tests/fuzz/run_all.sh makes it: a folder of its own, a corpus copied
    from its seeds. Returns (executions, last coverage figure or None) or exits with the run's log tail."""
    os.makedirs(work)
    corpus = os.path.join(work, "corpus")
    shutil.copytree(seeds, corpus)
    log = os.path.join(work, "log")
    # Leak checks on, as the test command's runs have them (its ctest step turns them off, not these).
    env = dict(os.environ)
    for k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        env.pop(k, None)
    argv = [binary, f"-max_total_time={seconds}", "-timeout=10", "-rss_limit_mb=2048", "-print_final_stats=1",
            "-detect_leaks=1", "-artifact_prefix=" + work + "/", corpus]
    with open(log, "wb") as f:
        rc = subprocess.run(pinned(cpus, argv), cwd=work, env=env, stdout=f, stderr=subprocess.STDOUT).returncode
    with open(log, errors="replace") as f:
        lines = f.read().splitlines()
    execs = next((int(line.split()[1]) for line in lines if line.startswith("stat::number_of_executed_units")),
                 None)
    if rc != 0 or execs is None:
        tail = "\n".join(lines[-40:])
        sys.exit(f"measure: {os.path.basename(binary)} failed (status {rc}); the end of its log:\n{tail}\n"
                 "(tests/fuzz/run_all.sh keeps the input that made it fail)")
    cov = None
    for line in lines:
        if line.startswith("#") and " cov: " in line:
            cov = int(line.split(" cov: ")[1].split()[0])
    return execs, cov


def measure_fuzz(table, fuzz_build, cpus, runs, seconds):
    listed = os.path.join(fuzz_build, "fuzz_targets.txt")
    if not os.path.isfile(listed):
        sys.exit(f"measure: no fuzz_targets.txt in {fuzz_build} (configure it with -DVELUNOR_FUZZ=ON and build "
                 "the fuzz_all target)")
    with open(listed) as f:
        built = set(f.read().split())
    for t in FUZZ_TARGETS:
        if t not in built or not os.access(os.path.join(fuzz_build, f"fuzz_{t}"), os.X_OK):
            sys.exit(f"measure: fuzz_{t} is not built in {fuzz_build}")
    try:
        with open(os.path.join(fuzz_build, "CMakeCache.txt")) as f:
            sanitized = "VELUNOR_SANITIZE:STRING=address" in f.read()
    except OSError:
        sanitized = False
    if not sanitized:
        print("  (the fuzz build is not an AddressSanitizer one: its figures are not the goal's)", flush=True)
    # One core, as the goal is per core.
    core = cpu_list(cpus)[:1]
    one = ",".join(map(str, core))
    seconds = max(1, round(seconds))
    work = tempfile.mkdtemp(prefix="velunor-measure-fuzz-", dir=scratch_root())
    try:
        seeds = os.path.join(work, "seeds")
        subprocess.run([os.path.join(fuzz_build, "fuzz_seeds"), seeds], check=True, stdout=subprocess.DEVNULL)
        for t in FUZZ_TARGETS:
            got = [fuzz_once(os.path.join(fuzz_build, f"fuzz_{t}"), os.path.join(seeds, t),
                             os.path.join(work, f"run_{t}_{k}"), seconds, one) for k in range(runs)]
            rate = median(e / seconds for e, _ in got)
            covs = [c for _, c in got if c is not None]
            table.add_goal(f"fuzz executions per second on one core, {t} (/s)", rate, "/s", ">=", FUZZ_GOAL,
                           "(cov: %s, %d s runs)" % (median(covs) if covs else "?", seconds))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- the test command --------------------------------------------------------------------------------

TESTCMD_GOAL_MINUTES = 20


def run_stages(argv, cwd, env, log):
    """Runs `argv`, its output into the file `log`, each line that begins "== " (a stage of the test
    command) timed as it arrives. Returns (status, wall seconds, user + system CPU seconds of it and
    every process it waited for, [(stage, seconds from the start)])."""
    stages = []
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    # A session of its own, so that an interrupted measure takes all of it down.
    proc = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, start_new_session=True)
    try:
        with open(log, "wb") as f:
            for line in proc.stdout:
                f.write(line)
                f.flush()
                if line.startswith(b"== "):
                    at = time.monotonic() - t0
                    text = line[3:].decode(errors="replace").strip()
                    stages.append((text, at))
                    print("    %7.1f s  == %s" % (at, text), flush=True)
        rc = proc.wait()
    except BaseException:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        proc.wait()
        raise
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return rc, wall, cpu, stages


def report_testcmd(table, rc, wall, cpu, stages, log):
    passed = rc == 0
    table.add_goal("test command from a fresh clone, 2 cores (min)", wall / 60, "min", "<=", TESTCMD_GOAL_MINUTES,
                   "(passed)" if passed else f"(status {rc})", failed=not passed)
    table.add_plain("test command's user + system CPU (s)", cpu, "s", "(%.2f cores busy on average)" % (cpu / wall)
                    if wall > 0 else "")
    # Each stage lasts from its line to the next one's; what came before the first is the set-up (the
    # package check).
    marks = [("set-up, before the first stage", 0.0)] + stages
    for (name, at), nxt in zip(marks, [at for _, at in stages] + [wall]):
        table.add_plain("  " + (name if len(name) <= 56 else name[:53] + "..."), nxt - at, "s")
    if not passed:
        with open(log, errors="replace") as f:
            tail = f.read().splitlines()[-40:]
        print("  the end of its output:\n" + "\n".join("    " + line for line in tail), flush=True)
    return passed


def measure_testcmd(table, repo, cpus, command=("./test.sh",)):
    """The test command from a fresh clone of the repository's HEAD (what is committed: local changes are
    not in it), on two cores, with an empty compile cache of its own. `command` is run in the clone; a
    stand-in serves to check the stages' reading without twenty minutes of tests."""
    cores = cpu_list(cpus)[:2]
    if cpus and len(cores) < 2:
        sys.exit("measure: the testcmd row needs two cores in --cpus")
    head = subprocess.run(["git", "-C", repo, "rev-parse", "HEAD"], capture_output=True, text=True,
                          check=True).stdout.strip()
    if subprocess.run(["git", "-C", repo, "status", "--porcelain", "--untracked-files=no"], capture_output=True,
                      text=True, check=True).stdout.strip():
        print("  (the working tree has changes that are not committed: the clone has only HEAD)", flush=True)
    tmp = tempfile.mkdtemp(prefix="velunor-measure-testcmd-")
    try:
        clone = os.path.join(tmp, "clone")
        subprocess.run(["git", "clone", "--quiet", "--no-checkout", repo, clone], check=True)
        subprocess.run(["git", "-C", clone, "checkout", "--quiet", "--detach", head], check=True)
        cache = os.path.join(tmp, "ccache")
        os.mkdir(cache)
        # None of the caller's settings of the game, the tests or the cache: a fresh clone's run.
        env = {k: v for k, v in os.environ.items() if not k.startswith(("VELUNOR_", "CCACHE_"))}
        env.update(VELUNOR_JOBS="2", CCACHE_DIR=cache)
        log = os.path.join(tmp, "test.log")
        print(f"  test command of {head[:12]} on cores {','.join(map(str, cores)) or 'any'}; its output goes to "
              f"{log} while it runs", flush=True)
        rc, wall, cpu, stages = run_stages(pinned(",".join(map(str, cores)), list(command)), clone, env, log)
        return report_testcmd(table, rc, wall, cpu, stages, log)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


GAME_ROWS = ("frame", "start", "first", "idle", "pacing", "walking")
GOAL_ROWS = ("fuzz", "testcmd")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(repo, "build"))
    ap.add_argument("--exe", help="the game to measure (default: the build folder's)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cpus", default="0,1", help="cores to pin the game to ('' for none)")
    ap.add_argument("--seconds", type=float,
                    help="length of the idle and pacing measures (default 10) and of each fuzz run (default 20)")
    ap.add_argument("--only", help="the rows, of " + ",".join(GAME_ROWS + GOAL_ROWS) + " (default: "
                    + ",".join(GAME_ROWS) + ", and fuzz when --fuzz-build is given)")
    ap.add_argument("--fuzz-build", help="the AddressSanitizer fuzz build of the fuzz row (default: build-test/asan)")
    args = ap.parse_args()
    if args.only:
        only = set(args.only.split(","))
    else:
        only = set(GAME_ROWS) | ({"fuzz"} if args.fuzz_build else set())
    unknown = only - set(GAME_ROWS + GOAL_ROWS)
    if unknown:
        ap.error("no such row: " + ", ".join(sorted(unknown)))
    print(f"{args.runs} runs each, on cores {args.cpus or 'any'}; {load()}", flush=True)
    table = Table()
    if only & set(GAME_ROWS):
        build = os.path.abspath(args.build)
        exe = os.path.abspath(args.exe) if args.exe else os.path.join(build, "velunor")
        demo = os.path.join(build, "demo")
        if not os.path.exists(exe) or not os.path.exists(os.path.join(demo, "qor1.quv")):
            sys.exit(f"measure: no game or demo folder in {args.build} (build the velunor and demo_data targets)")
        seconds = args.seconds if args.seconds is not None else 10
        with tempfile.TemporaryDirectory() as tmp:
            fl = floors.build_all(tmp, here)
            if "frame" in only:
                measure_frames(table, exe, demo, args.cpus, args.runs, fl)
            if "start" in only:
                measure_start(table, exe, demo, args.cpus, args.runs)
            if only & {"first", "idle", "pacing", "walking"}:
                x = Xvfb()
                try:
                    if "first" in only:
                        measure_first(table, exe, demo, args.cpus, args.runs, fl, x)
                    if "idle" in only:
                        measure_idle(table, exe, demo, args.cpus, args.runs, seconds, fl, x)
                    if "pacing" in only:
                        measure_pacing(table, exe, demo, args.cpus, args.runs, seconds, fl, x)
                    if "walking" in only:
                        measure_walking(table, exe, demo, args.cpus, args.runs, seconds, fl, x)
                finally:
                    x.close()
    if "fuzz" in only:
        fuzz_build = os.path.abspath(args.fuzz_build or os.path.join(repo, "build-test", "asan"))
        measure_fuzz(table, fuzz_build, args.cpus, args.runs, args.seconds if args.seconds is not None else 20)
    passed = True
    if "testcmd" in only:
        passed = measure_testcmd(table, repo, args.cpus)
    print(f"done; {load()}")
    if not passed:
        sys.exit(1)


if __name__ == "__main__":
    main()
