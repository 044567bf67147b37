"""What the window must look like, in client-area pixels at 96 dpi.

Read from the reference that every suite checking the window shares
(tests/reference/window-at-96-dpi.json), rather than from the program, so
that the end-to-end tests check the running window against the reference
and not against itself.
"""

import json
import os

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "reference",
                       "window-at-96-dpi.json"), encoding="utf-8") as _file:
    REFERENCE = json.load(_file)
_CONTROLS = {control["id"]: control for control in REFERENCE["controls"]}

CLIENT_SIZE = (REFERENCE["client"]["width"], REFERENCE["client"]["height"])
TITLE_END = REFERENCE["titleAfterAddress"]
# The whole title: the web-site address that the build sets, then the words.
TITLE = f"{os.environ.get('MEMORY_TYPES_CAPTION_ADDRESS', 'www.example.org')} {TITLE_END}"
CAPTIONS = [
    "Бавно запомня, бързо забравя",
    "Бавно запомня, бавно забравя",
    "Бързо запомня, бавно забравя",
    "Бързо запомня, бързо забравя",
]
SHARES = REFERENCE["shares"]
SLIDER_MOVES = REFERENCE["sliderMoves"]


def _rect(control_id):
    return tuple(_CONTROLS[control_id]["rect"])


def _rgb(control_id):
    return tuple(_CONTROLS[control_id]["background"])


WINDOW_RGB = tuple(REFERENCE["client"]["background"])
FRAME = _rect("Frame1")
# Option buttons inside the frame, by index.
OPTIONS = {index: _rect(f"Option1_{index}") for index in range(4)}
OPTION_RGB = {index: _rgb(f"Option1_{index}") for index in range(4)}
LABEL = _rect("Label1_0")
LABEL_RGB = _rgb("Label1_0")
SLIDER = _rect("Slider1_0")
TEXT = _rect("Text1_0")
HIDDEN_TEXT = _rect("Text1_1")


def slider_target(move, share):
    """Where the reference's `move` takes the slider from `share`."""
    return move["to"] if "to" in move else share + move["by"]


def thumb_for(value, thumb_width):
    """Where the slider's thumb centre stands for `value` in 0..100."""
    x0, _, w, _ = SLIDER
    return x0 + thumb_width / 2.0 + value * (w - thumb_width) / 100.0


def option_rect(index):
    x, y, w, h = OPTIONS[index]
    return (FRAME[0] + x, FRAME[1] + y, w, h)


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


# The platform's own colours for the controls that have none in the layout:
# the text boxes' background and what shows around the slider's channel.
# These are the toolkit's defaults on Linux, where the slider draws no
# background of its own; the Windows suite reads the system colours instead.
TEXT_BACKGROUND_RGB = (255, 255, 255)
SLIDER_BACKGROUND_RGB = WINDOW_RGB


# Points where only a control's background shows (no text, no border), with
# the colour expected there.
def colour_probes(text_background=TEXT_BACKGROUND_RGB, slider_background=SLIDER_BACKGROUND_RGB):
    probes = [("window, top left", (4, 4), WINDOW_RGB),
              ("window, bottom left", (3, 340), WINDOW_RGB),
              ("window, right of the frame", (400, 100), WINDOW_RGB),
              ("window, between the frame and the slider", (230, 160), WINDOW_RGB),
              ("frame, inside below the options", (FRAME[0] + 130, FRAME[1] + 106), WINDOW_RGB),
              ("frame, inside at the left", (FRAME[0] + 8, FRAME[1] + 106), WINDOW_RGB),
              ("label, left end", (LABEL[0] + 3, LABEL[1] + 3), LABEL_RGB),
              ("label, right end", (LABEL[0] + LABEL[2] - 3, LABEL[1] + LABEL[3] - 3), LABEL_RGB),
              ("slider, left end", (SLIDER[0] + 1, SLIDER[1] + 1), slider_background),
              ("text box, left margin", (TEXT[0] + 3, TEXT[1] + 60), text_background),
              # Left of the scroll bar, above the bottom border.
              ("text box, right margin", (436, TEXT[1] + TEXT[3] - 3), text_background),
              # Where only the hidden box would be: below the visible one.
              ("below the text box", (HIDDEN_TEXT[0] + 200, TEXT[1] + TEXT[3] + 12), WINDOW_RGB),
              ("below the text box, right", (455, TEXT[1] + TEXT[3] + 20), WINDOW_RGB)]
    for index in range(4):
        x, y, w, h = option_rect(index)
        probes.append((f"option {index}, right end", (x + w - 3, y + h // 2), OPTION_RGB[index]))
        probes.append((f"option {index}, top edge", (x + w - 40, y + 1), OPTION_RGB[index]))
    return probes


LABEL_CAPTION = "Психология - скорост на запомняне и време на забравяне"
FRAME_CAPTION = "Скорост на запомняне и забравяне"
# Text1 item 0: ten lines of 1,105 characters with their CR LF pairs; lines 4
# to 7 are the option captions and line 9 names the project's topic.
TEXT_LINES = 10
TEXT_CHARACTERS = 1105
TEXT_LINE_9 = "Тема на проекта: " + LABEL_CAPTION + "."
HIDDEN_TEXT_START = "Неприятното в това да си първият"
