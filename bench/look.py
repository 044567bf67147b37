"""What a build of the program looks like, to check that a change to its
start-up leaves the window and the icon as they were.

    look.py <program> <folder> [--dpi 96 192] [--env NAME=VALUE ...]

For each dpi (Xft.dpi on an Xvfb desktop with openbox) it saves the window's
client area as the program opens, and again with the text box scrolled to its
end; every distinct picture seen over a second and a half (the caret blinks)
is kept. It also saves the window's _NET_WM_ICON. `summary.txt` lists a hash
of each; two builds look the same when their summaries are the same.

Run with Debian's /usr/bin/python3 (the end-to-end harness needs its PIL).
"""

import argparse
import hashlib
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

from harness import Desktop  # noqa: E402


def states(desktop, wid, seconds=1.5):
    """The distinct pictures of the client area over `seconds`, by hash."""
    seen = {}
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        shot = desktop.client_shot(wid)
        seen.setdefault(hashlib.sha256(shot.tobytes()).hexdigest()[:16], shot)
        time.sleep(0.1)
    return seen


def look(program, folder, dpi, env):
    lines = []
    with Desktop() as desktop:
        # As xrdb would set it; Qt reads the resource from the root window.
        desktop.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                     "RESOURCE_MANAGER", f"Xft.dpi:\t{dpi}\n"])
        process = desktop.start([program], env=env)
        try:
            wid = desktop.wait_window(pid=process.pid)
            time.sleep(1.0)
            x, y, w, h = desktop.geometry(wid)
            lines.append(f"dpi {dpi} client {w}x{h}")
            for phase in ("start", "end"):
                if phase == "end":
                    # Into the text box (two thirds down the window, left of its
                    # scroll bar), then to the end of its text.
                    desktop.click(x + w // 2, y + h * 3 // 4)
                    desktop.key("ctrl+End")
                    time.sleep(0.5)
                for digest, shot in sorted(states(desktop, wid).items()):
                    shot.save(os.path.join(folder, f"dpi{dpi}-{phase}-{digest}.png"))
                    lines.append(f"dpi {dpi} {phase} {digest}")
            # Every number of the property, in hex (plain xprop draws the icon as text art).
            icon = desktop.run(["xprop", "-id", str(wid), "-f", "_NET_WM_ICON", "32x",
                                " = $0+\n", "_NET_WM_ICON"])
            with open(os.path.join(folder, f"dpi{dpi}-icon.txt"), "w") as f:
                f.write(icon)
            lines.append(f"dpi {dpi} icon {hashlib.sha256(icon.encode()).hexdigest()[:16]} "
                         f"({len(icon.split(','))} numbers)")
        finally:
            desktop.stop(process)
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program")
    parser.add_argument("folder")
    parser.add_argument("--dpi", type=int, nargs="+", default=[96, 192])
    parser.add_argument("--env", nargs="+", default=[], metavar="NAME=VALUE",
                        help="for the program, such as a FONTCONFIG_FILE it cannot read")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    lines = []
    for dpi in args.dpi:
        lines += look(os.path.abspath(args.program), args.folder, dpi,
                      dict(item.split("=", 1) for item in args.env))
    with open(os.path.join(args.folder, "summary.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
