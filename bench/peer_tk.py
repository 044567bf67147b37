#!/usr/bin/python3
"""The program's window in Python's Tkinter, as a school would first write it:
the same controls at the same places, the same texts, colours and font, the
same 100 ms timer putting the selected share back on the slider. All of it
comes from the program's layout, exported by the build (export_layout table).

    peer_tk.py <layout.json>

For the benchmarks it notes its own first frame (the first idle moment after
the last expose of its windows) and first tick, and writes them to
$MEMORY_TYPES_PROBE_OUT as the Qt probe does; with
MEMORY_TYPES_PROBE_EXIT_AT_FRAME set it ends right at its first frame.
"""

import json
import os
import sys
import time
import tkinter as tk

layout = json.load(open(sys.argv[1], encoding="utf-8"))


def colour(rgb, default=None):
    return default if rgb is None else "#{:02x}{:02x}{:02x}".format(*rgb)


root = tk.Tk()
root.title(layout["caption"])
root.geometry(f"{layout['width']}x{layout['height']}")
root.resizable(False, False)
back = colour(layout["background"])
root.configure(bg=back)
font = (layout["fontFace"], layout["fontPoints"])
shares = layout["shares"]
selected = tk.IntVar(value=layout["selected"])
slider = None
frame = None


def show_share():
    slider.set(shares[selected.get()])


for c in layout["controls"]:
    x, y, w, h = c["containerRect"]
    bg = colour(c["background"], back)
    widget = None
    if c["kind"] == "frame":
        widget = frame = tk.LabelFrame(root, text=c["text"], font=font, bg=bg)
    elif c["kind"] == "option":
        widget = tk.Radiobutton(frame, text=c["text"], font=font, bg=bg, anchor="w",
                                variable=selected, value=c["index"], command=show_share)
    elif c["kind"] == "label":
        widget = tk.Label(root, text=c["text"], font=font, bg=bg, anchor="n")
    elif c["kind"] == "slider":
        widget = slider = tk.Scale(root, from_=c["minimum"], to=c["maximum"], orient="horizontal",
                                   showvalue=False, bg=bg)
    elif c["kind"] == "textBox":
        widget = tk.Frame(root)
        text = tk.Text(widget, font=font, wrap="word")
        bar = tk.Scrollbar(widget, command=text.yview)
        text.configure(yscrollcommand=bar.set)
        bar.pack(side="right", fill="y")
        text.pack(side="left", fill="both", expand=True)
        text.insert("1.0", c["text"].replace("\r\n", "\n"))
        text.configure(state="disabled")
    elif c["kind"] == "timer":
        interval = c["interval"]
    if widget is not None and c["visible"]:
        widget.place(x=x, y=y, width=w, height=h)
show_share()

stamps = {}


def painted():
    root.update_idletasks()
    if "painted_ns" not in stamps:
        stamps["painted_ns"] = time.monotonic_ns()
        stamps["painted_cpu_ns"] = time.process_time_ns()
        if os.environ.get("MEMORY_TYPES_PROBE_EXIT_AT_FRAME"):
            os._exit(0)


pending = []


def exposed(event):
    if "painted_ns" not in stamps:
        if pending:
            root.after_cancel(pending.pop())
        pending.append(root.after_idle(painted))


root.bind_all("<Expose>", exposed)


def tick():
    show_share()
    out = os.environ.get("MEMORY_TYPES_PROBE_OUT")
    if out and "painted_ns" in stamps and "first_tick_ns" not in stamps:
        stamps["first_tick_ns"] = time.monotonic_ns()
        with open(out, "w") as f:
            f.writelines(f"{key} {value}\n" for key, value in stamps.items())
            f.write("end\n")
    root.after(interval, tick)


root.after(interval, tick)
root.mainloop()
