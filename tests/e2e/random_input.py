"""Random input for the hostile-input suites: clicks, drags, wheel turns and
keys as xdotool commands, anywhere in the window's client area."""

import window_facts as facts

# No Alt or Super: the window manager binds those (Alt+F4 closes, Alt+Space
# opens its window menu, Alt+drag moves). Closing is not part of the bursts.
LINUX_KEYS = ([chr(c) for c in range(ord("a"), ord("z") + 1)] + [str(d) for d in range(10)] + [
    "space", "Return", "KP_Enter", "Tab", "shift+Tab", "ctrl+Tab", "Up", "Down", "Left", "Right",
    "shift+Up", "shift+Down", "ctrl+Left", "ctrl+Right", "Home", "End", "ctrl+Home", "ctrl+End",
    "Prior", "Next", "shift+End", "BackSpace", "Delete", "Insert", "Escape", "Menu", "ctrl+a",
    "ctrl+c", "ctrl+x", "ctrl+v", "ctrl+z", "ctrl+y", "ctrl+shift+z", "shift+Insert", "F1", "F2",
    "F3", "F5", "F10", "F12", "Cyrillic_be", "Cyrillic_ZHE", "minus", "plus", "KP_Add",
    "KP_Subtract", "period", "comma"
])


# Windows enters its menu mode on F10, from which letters reach the window
# menu and its Close; as closing is not part of the bursts, F10 is left out.
WINDOWS_KEYS = [key for key in LINUX_KEYS if key not in ("F10",)]


def burst(rng, origin, count, keys):
    """`count` random input events as xdotool commands, in client coordinates
    offset by `origin`."""
    ox, oy = origin
    width, height = facts.CLIENT_SIZE

    def point():
        # Half of the points on a control, so that the option buttons and the
        # slider get their share of the hits; the rest anywhere.
        if rng.random() < 0.5:
            x, y, w, h = rng.choice([facts.option_rect(i) for i in range(4)] +
                                    [facts.SLIDER, facts.TEXT, facts.LABEL, facts.FRAME])
            return ox + x + rng.randrange(w), oy + y + rng.randrange(h)
        return ox + rng.randrange(width), oy + rng.randrange(height)

    commands = []
    for _ in range(count):
        kind = rng.choices(["click", "double", "drag", "wheel", "key"], [30, 5, 15, 15, 35])[0]
        # Presses and releases rather than xdotool's click, which waits a
        # tenth of a second after each one.
        if kind == "click":
            button = rng.choice([1, 1, 1, 2, 3])
            commands += [["mousemove", *point()], ["mousedown", button], ["mouseup", button]]
        elif kind == "double":
            commands += [["mousemove", *point()]] + [["mousedown", 1], ["mouseup", 1]] * 2
        elif kind == "drag":
            commands += [["mousemove", *point()], ["mousedown", 1]]
            commands += [["mousemove", *point()] for _ in range(rng.randrange(1, 5))]
            commands += [["mouseup", 1]]
        elif kind == "wheel":
            wheel = rng.choice([4, 5, 6, 7])
            commands += [["mousemove", *point()], ["mousedown", wheel], ["mouseup", wheel]]
        else:
            commands += [["key", "--delay", 1, rng.choice(keys)]]
    return commands
