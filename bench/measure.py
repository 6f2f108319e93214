#!/usr/bin/env python3
"""Whole-process figures of the game, for a person to run on a build folder:

  idle window   CPU share of one core and peak RSS while the game idles in its window (SDL host under
                Xvfb), with its thread count and what wakes it, thread by thread; beside it the floor of this machine: what two threads
                waking 60 times a second cost (idle_floor, built with the benchmarks), as the game's
                60 Hz frame loop and its 16 ms tick must
  headless      virtual time / wall time over 3,000 frames, with and without a frame record
  start-up      wall time from the start of the process to its first presented frame (headless), with
                the demo folder's Music tracks and without them

Each figure is the median of --runs runs; the game is pinned to --cpus (two cores by default). The
machine's load average is printed beside the figures, because wall times on a busy machine are noisy.

  bench/measure.py [--build BUILD] [--runs 5] [--cpus 0,1] [--idle-seconds 10] [--only idle,headless,startup]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HEADLESS_FRAMES = 3000


def pinned(cpus, argv):
    return ["taskset", "-c", cpus] + argv if cpus else argv


def read_proc(pid, name):
    with open(f"/proc/{pid}/{name}") as f:
        return f.read()


def cpu_ticks(pid):
    # utime and stime are fields 14 and 15; the command name (field 2) may hold spaces.
    stat = read_proc(pid, "stat")
    fields = stat[stat.rindex(")") + 2 :].split()
    return int(fields[11]) + int(fields[12])


def status_field(pid, key):
    for line in read_proc(pid, "status").splitlines():
        if line.startswith(key + ":"):
            return line.split()[1]
    return None


def thread_samples(pid):
    """Each thread's name, wake-ups (context switches) and CPU ticks so far, by thread id."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            base = f"/proc/{pid}/task/{tid}"
            with open(base + "/comm") as f:
                name = f.read().strip()
            switches = 0
            with open(base + "/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            with open(base + "/stat") as f:
                stat = f.read()
            fields = stat[stat.rindex(")") + 2 :].split()
            out[tid] = (name, switches, int(fields[11]) + int(fields[12]))
        except (FileNotFoundError, ProcessLookupError):
            pass  # the thread ended
    return out


def wakes_by_thread(before, after, seconds, hz):
    """'name wake-ups/s cpu%' for each thread that lived through the measure, busiest first."""
    rows = []
    for tid, (name, s1, c1) in after.items():
        if tid in before:
            _, s0, c0 = before[tid]
            rows.append((name, (s1 - s0) / seconds, 100.0 * (c1 - c0) / hz / seconds))
    rows.sort(key=lambda r: (-r[1], r[0]))
    return ", ".join("%s %.0f/s %.2f%%" % r for r in rows if r[1] >= 0.5)


def start_xvfb():
    r, w = os.pipe()
    # -noreset: a server that resets as its last client leaves can turn away the next one.
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(w,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(w)
    with os.fdopen(r) as f:
        display = f.readline().strip()
    if not display:
        xvfb.kill()
        sys.exit("measure: Xvfb did not start")
    return xvfb, ":" + display


def idle_window_once(exe, folder, cpus, seconds, display):
    env = dict(os.environ, DISPLAY=display, VELUNOR_WINDOW="1", VELUNOR_BOXES="log")
    env.pop("VELUNOR_HOST", None)
    with tempfile.TemporaryDirectory() as tmp:
        env["VELUNOR_LOG"] = os.path.join(tmp, "log.txt")
        game = subprocess.Popen(pinned(cpus, [exe]), cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)  # start-up, then the idle screen
            if game.poll() is not None:
                sys.exit(f"measure: the game ended early with status {game.returncode}")
            hz = os.sysconf("SC_CLK_TCK")
            t0, c0 = time.monotonic(), cpu_ticks(game.pid)
            before = thread_samples(game.pid)
            time.sleep(seconds)
            t1, c1 = time.monotonic(), cpu_ticks(game.pid)
            wakes = wakes_by_thread(before, thread_samples(game.pid), t1 - t0, hz)
            threads = int(status_field(game.pid, "Threads"))
            peak_kb = int(status_field(game.pid, "VmHWM"))
            renderer = ""
            with open(env["VELUNOR_LOG"], errors="replace") as f:
                for line in f:
                    if line.startswith("window: renderer"):
                        renderer = line.strip()
        finally:
            game.send_signal(signal.SIGTERM)
            try:
                game.wait(10)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
    share = 100.0 * (c1 - c0) / hz / (t1 - t0)
    return share, peak_kb / 1024.0, threads, renderer, wakes


def headless_env(tmp, frames, record):
    env = dict(os.environ, VELUNOR_HOST="headless", VELUNOR_MAX_FRAMES=str(frames))
    for k in ("VELUNOR_FRAMES", "VELUNOR_PNG", "VELUNOR_INPUT"):
        env.pop(k, None)
    env["VELUNOR_LOG"] = os.path.join(tmp, "log.txt")
    if record:
        env["VELUNOR_FRAMES"] = os.path.join(tmp, "frames.txt")
    return env


def last_frame_micros(path):
    with open(path) as f:
        lines = f.read().split("\n")
    lines = [l for l in lines if l]
    return int(lines[-1].split()[1])


def headless_once(exe, folder, cpus, record, frames=HEADLESS_FRAMES):
    with tempfile.TemporaryDirectory() as tmp:
        env = headless_env(tmp, frames, record)
        t0 = time.monotonic()
        subprocess.run(pinned(cpus, [exe]), cwd=folder, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        wall = time.monotonic() - t0
        virtual = last_frame_micros(env["VELUNOR_FRAMES"]) / 1e6 if record else None
    return wall, virtual


def startup_once(exe, folder, cpus):
    with tempfile.TemporaryDirectory() as tmp:
        env = headless_env(tmp, 1, True)
        frames = env["VELUNOR_FRAMES"]
        t0 = time.monotonic()
        game = subprocess.Popen(pinned(cpus, [exe]), cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        first = None
        while first is None:
            try:
                if os.path.getsize(frames) > 0:
                    first = time.monotonic() - t0
            except FileNotFoundError:
                pass
            if first is None and game.poll() is not None:
                sys.exit("measure: the game ended before its first frame")
            time.sleep(0.0002)
        game.wait()
    return first


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def median(xs):
    return statistics.median(xs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(here), "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--cpus", default="0,1", help="cores to pin the game to ('' for none)")
    ap.add_argument("--idle-seconds", type=float, default=10)
    ap.add_argument("--only", default="idle,headless,startup")
    args = ap.parse_args()
    exe = os.path.join(os.path.abspath(args.build), "velunor")
    demo = os.path.join(os.path.abspath(args.build), "demo")
    if not os.path.exists(exe) or not os.path.exists(os.path.join(demo, "qor1.quv")):
        sys.exit(f"measure: no game or demo folder in {args.build} (build the velunor and demo_data targets)")
    only = set(args.only.split(","))
    print(f"{args.runs} runs each, game on cores {args.cpus or 'any'}; {load()}")

    if "idle" in only:
        xvfb, display = start_xvfb()
        floor_exe = os.path.join(os.path.abspath(args.build), "idle_floor")
        runs, floors = [], []
        try:
            for _ in range(args.runs):
                runs.append(idle_window_once(exe, demo, args.cpus, args.idle_seconds, display))
                if os.path.exists(floor_exe):
                    out = subprocess.run(pinned(args.cpus, [floor_exe, str(args.idle_seconds)]),
                                         capture_output=True, text=True, check=True)
                    floors.append(float(out.stdout.strip()))
        finally:
            xvfb.terminate()
            xvfb.wait()
        print(
            "idle window: CPU %.2f%% of a core (runs %s), peak RSS %.1f MB, %d threads%s"
            % (
                median(r[0] for r in runs),
                " ".join("%.2f" % r[0] for r in runs),
                median(r[1] for r in runs),
                median(r[2] for r in runs),
                ("; " + runs[-1][3]) if runs[-1][3] else "",
            )
        )
        # What still wakes: the run of the median CPU share, thread by thread.
        middle = sorted(runs, key=lambda r: r[0])[len(runs) // 2]
        print("idle window, wake-ups by thread (median run): " + (middle[4] or "none"))
        if floors:
            print(
                "idle floor (two threads waking 60 times a second): CPU %.2f%% of a core (runs %s)"
                % (median(floors), " ".join("%.2f" % f for f in floors))
            )

    if "headless" in only:
        # The virtual time of a run is fixed by its frame count; one recorded run gives it.
        virtual = headless_once(exe, demo, args.cpus, True)[1]
        # A run of one frame: the process's start and end, which every run pays once.
        short = [headless_once(exe, demo, args.cpus, False, 1)[0] for _ in range(args.runs)]
        for record in (False, True):
            walls = [headless_once(exe, demo, args.cpus, record)[0] for _ in range(args.runs)]
            w = median(walls)
            print(
                "headless, %d frames %s: %.3f s wall for %.2f s virtual: %.1fx (runs %s)"
                % (
                    HEADLESS_FRAMES,
                    "with a frame record" if record else "without a frame record",
                    w,
                    virtual,
                    virtual / w,
                    " ".join("%.1f" % (virtual / x) for x in walls),
                )
            )
            if not record and w > median(short):
                print(
                    "headless, the frames alone (less a one-frame run of %.3f s): %.1fx"
                    % (median(short), virtual / (w - median(short)))
                )

    if "startup" in only:
        with tempfile.TemporaryDirectory() as silent:
            shutil.copy(os.path.join(demo, "qor1.quv"), silent)
            for name, folder in (("with the Music tracks", demo), ("without a Music folder", silent)):
                runs = [startup_once(exe, folder, args.cpus) * 1000 for _ in range(args.runs)]
                print(
                    "start-up to the first frame, %s: %.1f ms (runs %s)"
                    % (name, median(runs), " ".join("%.1f" % x for x in runs))
                )
    print(f"done; {load()}")


if __name__ == "__main__":
    main()
