#!/usr/bin/env python3
# The shipped bundle in a real DAW: Debian's Ardour 7 plays a signal through it headless; the rendered file is checked.
#
# usage: ArdourRenderTest.py BUNDLE.vst3
# Exits 0 when the render is right, 1 when it is not, 77 (a skip) where Ardour is not installed.
import ctypes
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LIBRARY = "/usr/lib/ardour7"
SCANNER = os.path.join(ARDOUR_LIBRARY, "ardour-vst3-scanner")
SKIP = 77

PLUGIN_NAME = "Quellmoor-delay"
PRESET_ID = "6f6f1a0c-4a8b-4e1a-9a55-0d0f1f3e2b11"  # FloatWav.preset
SAMPLE_RATE = 48000
SIGNAL = [0.5]  # an impulse: its echo peaks on a known frame
SIGNAL_AT = 12000  # session frame the signal starts at
EXPORT_FRAMES = 72000
# At the defaults (Sync on, Note 1/4) the echo comes a quarter note after the signal: at Ardour's
# default tempo of 120 bpm half a second, and later where the session sets a slower tempo.
CASES = [
    ("Ardour's default tempo", None, 0.5),
    ("a session tempo of 90 bpm", 90, 60.0 / 90),
]
# The tape's wow bends the read position by a fraction of a frame (half a frame at 90 bpm), so the
# echo's loudest frame may sit one frame off.
PEAK_TOLERANCE_FRAMES = 1
TITLES = ["Bypass", "Time L", "Time R", "Note L", "Note R", "Sync", "Link", "Feedback", "Ping Pong", "Drive",
          "Low Cut", "High Cut", "Wobble", "Width", "Tap", "Duck", "Duck Release", "Mix", "Output",
          "Bypass"]  # the last is the host's bypass
SCAN_TIMEOUT_SECONDS = 30
SESSION_TIMEOUT_SECONDS = 90  # both runs together stay within the CTest timeout


def run(command, env, timeout, log_path):
    """Runs a command in its own process group, output to a log; kills the group when time runs out."""
    with open(log_path, "w") as log:
        process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            return None


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def read_audio(path):
    """(sample rate, channels as lists of floats) through libsndfile."""
    sndfile = ctypes.CDLL("libsndfile.so.1")
    sndfile.sf_open.restype = ctypes.c_void_p
    sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sndfile.sf_readf_double.restype = ctypes.c_int64
    sndfile.sf_readf_double.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double), ctypes.c_int64]
    sndfile.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo()
    handle = sndfile.sf_open(path.encode(), 0x10, ctypes.byref(info))  # SFM_READ
    if not handle:
        raise RuntimeError("libsndfile cannot read " + path)
    buffer = (ctypes.c_double * (info.frames * info.channels))()
    frames = sndfile.sf_readf_double(handle, buffer, info.frames)
    sndfile.sf_close(handle)
    channels = [list(buffer[c:frames * info.channels:info.channels]) for c in range(info.channels)]
    return info.samplerate, channels


def loudest_frame(samples, start, stop):
    return max(range(start, stop), key=lambda i: abs(samples[i]))


def check_render(path, echo_seconds, failures):
    rate, channels = read_audio(path)
    if rate != SAMPLE_RATE or len(channels) != 2 or len(channels[0]) != EXPORT_FRAMES:
        failures.append(f"the export is {len(channels)} channel(s) of {len(channels[0]) if channels else 0} frames at "
                        f"{rate} Hz, not 2 of {EXPORT_FRAMES} at {SAMPLE_RATE} Hz")
        return
    for c, samples in enumerate(channels):
        bad = [i for i, s in enumerate(samples) if not math.isfinite(s)]
        if bad:
            failures.append(f"channel {c}: {len(bad)} non-finite samples, the first at frame {bad[0]}")
            continue
        # The first echo is the loudest frame between the end of the signal and the second echo.
        expected = SIGNAL_AT + round(echo_seconds * SAMPLE_RATE)
        frame = loudest_frame(samples, SIGNAL_AT + len(SIGNAL), expected + round(echo_seconds * SAMPLE_RATE / 2))
        if abs(frame - expected) > PEAK_TOLERANCE_FRAMES:
            failures.append(f"channel {c}: the echo peaks at frame {frame}, not at {expected} "
                            f"({echo_seconds:.3f} s after the signal)")
        if abs(samples[frame]) < 0.01:
            failures.append(f"channel {c}: the echo peaks at {abs(samples[frame])}, too quiet to be one")
        print(f"  channel {c}: echo peaks at frame {frame} (expected {expected}) with {abs(samples[frame]):.4f}")

def render(bundle, lua_session, tempo_bpm, echo_seconds):
    """One fresh Ardour run: the failures it shows."""
    with tempfile.TemporaryDirectory(prefix="qm-ardour-") as root:
        # A fresh private home for each run: Ardour reads VST3_PATH only on its first start, and
        # nothing may touch the user's own folders.
        home = os.path.join(root, "home")
        config = os.path.join(home, ".config")
        plugins = os.path.join(root, "vst3")
        exports = os.path.join(root, "export")
        for folder in (plugins, exports, os.path.join(config, "ardour7", "scripts"),
                       os.path.join(config, "ardour7", "export")):
            os.makedirs(folder)
        copied_bundle = os.path.join(plugins, os.path.basename(bundle))
        shutil.copytree(bundle, copied_bundle)
        shutil.copy(os.path.join(HERE, "SignalPlayer.lua"), os.path.join(config, "ardour7", "scripts"))
        shutil.copy(os.path.join(HERE, "FloatWav.preset"), os.path.join(config, "ardour7", "export"))
        parameters_file = os.path.join(root, "parameters.txt")
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "TMPDIR": root,
            "LANG": "C.UTF-8",
            "HOME": home,
            "XDG_CONFIG_HOME": config,
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "VST3_PATH": plugins,
            "QM_SESSION_DIR": os.path.join(root, "session"),
            "QM_EXPORT_DIR": exports,
            "QM_PARAMETERS_FILE": parameters_file,
            "QM_PLUGIN_NAME": PLUGIN_NAME,
            "QM_SAMPLE_RATE": str(SAMPLE_RATE),
            "QM_SIGNAL": ",".join(repr(s) for s in SIGNAL),
            "QM_SIGNAL_AT": str(SIGNAL_AT),
            "QM_EXPORT_FRAMES": str(EXPORT_FRAMES),
            "QM_EXPORT_PRESET": PRESET_ID,
        }
        if tempo_bpm is not None:
            env["QM_TEMPO_BPM"] = str(tempo_bpm)

        # Ardour lists only the plug-ins its scanner has put in its cache.
        scan_log = os.path.join(root, "scan.log")
        scan_env = dict(env, LD_LIBRARY_PATH=ARDOUR_LIBRARY)
        status = run([SCANNER, "-f", copied_bundle], scan_env, SCAN_TIMEOUT_SECONDS, scan_log)
        if status != 0:
            print(open(scan_log).read())
            return [f"Ardour's VST3 scanner {'timed out' if status is None else f'exited with {status}'}"]

        session_log = os.path.join(root, "session.log")
        status = run([lua_session, os.path.join(HERE, "RenderSession.lua")], env, SESSION_TIMEOUT_SECONDS, session_log)
        # ardour7-lua may abort while quitting after a good export: the files are what count.
        failures = []
        exported = os.path.join(exports, "render.wav")
        if not os.path.exists(exported):
            failures.append(f"Ardour exported nothing ({'timed out' if status is None else f'exit status {status}'})")
        else:
            try:
                check_render(exported, echo_seconds, failures)
            except RuntimeError as reason:
                failures.append(str(reason))
        titles = open(parameters_file).read().splitlines() if os.path.exists(parameters_file) else []
        if titles != TITLES:
            failures.append(f"Ardour lists the parameters {titles}, not {TITLES}")
        if failures:
            print(open(session_log).read())
        return failures


def main():
    if len(sys.argv) != 2:
        print("usage: ArdourRenderTest.py BUNDLE.vst3", file=sys.stderr)
        return 2
    bundle = os.path.abspath(sys.argv[1])
    lua_session = shutil.which("ardour7-lua")
    if not lua_session or not os.access(SCANNER, os.X_OK):
        print("SKIPPED: Ardour 7 is not installed (scripts/install-deps.sh installs it where Debian offers it)")
        return SKIP

    all_failures = []
    for name, tempo_bpm, echo_seconds in CASES:
        started = time.monotonic()
        print(f"{name}:")
        failures = render(bundle, lua_session, tempo_bpm, echo_seconds)
        print(f"  Ardour render took {time.monotonic() - started:.1f} s")
        all_failures += [f"{name}: {failure}" for failure in failures]
    for failure in all_failures:
        print("FAILED: " + failure)
    return 1 if all_failures else 0


if __name__ == "__main__":
    sys.exit(main())
