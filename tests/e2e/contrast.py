"""How well each text of the window reads, measured on a screenshot.

Contrast is WCAG's: the ratio of the relative luminances of two colours,
each plus 0.05, lighter over darker. A text's colour is taken as the colour
in its area that stands out most from the area's background (its most common
colour), among colours that cover a few pixels at least, so that a stray
pixel of anti-aliasing does not count as the text.
"""

from collections import Counter

import window_facts as facts

# WCAG 1.4.3 for text of this size.
TEXT_MINIMUM = 4.5
# WCAG 1.4.11 for the parts of a control that show what it is.
CONTROL_MINIMUM = 3.0
# Fewer pixels than this of one colour are taken for anti-aliasing, not text.
_TEXT_PIXELS = 6


def luminance(rgb):
    def linear(channel):
        c = channel / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(first, second):
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def area_colours(shot, rect):
    """(background, text) in the area `rect` (x, y, width, height) of `shot`."""
    x0, y0, w, h = rect
    counts = Counter(tuple(shot.getpixel((x, y))[:3])
                     for y in range(y0, y0 + h) for x in range(x0, x0 + w))
    background = counts.most_common(1)[0][0]
    candidates = [colour for colour, count in counts.items() if count >= _TEXT_PIXELS]
    text = max(candidates, key=lambda colour: ratio(colour, background))
    return background, text


# Where each text of the window stands, in client pixels: inside each
# control, clear of its border, of an option's round button and of the text
# box's scroll bar.
def text_areas():
    fx, fy, _, _ = facts.FRAME
    lx, ly, lw, lh = facts.LABEL
    tx, ty, tw, th = facts.TEXT
    areas = [("label", (lx + 2, ly + 2, lw - 4, lh - 4)),
             # The caption interrupts the frame's top edge: only its own strip.
             ("frame's caption", (fx + 10, fy, 200, 16)),
             # Left of the scroll bar, inside the border.
             ("text box", (tx + 4, ty + 4, tw - 28, th - 8))]
    for index in range(4):
        x, y, w, h = facts.option_rect(index)
        areas.append((f"option {index}", (x + 20, y + 1, w - 22, h - 2)))
    return areas


def text_contrasts(shot):
    """[(what, background, text, ratio)] for every text of the window."""
    measured = []
    for what, rect in text_areas():
        background, text = area_colours(shot, rect)
        measured.append((what, background, text, ratio(background, text)))
    return measured


def report(measured):
    return "\n".join(f"  {what}: text {text} on {background}: {value:.2f} : 1"
                     for what, background, text, value in measured)
