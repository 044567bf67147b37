"""Fails the build of a single-file page whose content security policy does
not let its own script run: the policy pins the script by its hash, and a
page whose hash is not the script's would open to an empty window.

check_page.py PAGE
"""

import argparse
import base64
import hashlib
import re
import sys

SCRIPT = re.compile(r"<script>(.*?)</script>", re.S)
PINNED = re.compile(r"script-src 'sha256-([A-Za-z0-9+/=]+)'")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("page", help="the single file's HTML")
    page = parser.parse_args().page
    with open(page, encoding="utf-8") as file:
        html = file.read()
    scripts = SCRIPT.findall(html)
    pinned = PINNED.findall(html)
    if len(scripts) != 1 or len(pinned) != 1:
        print(f"{page}: {len(scripts)} inline scripts and {len(pinned)} hashes in the policy, "
              "not one of each", file=sys.stderr)
        return 1
    digest = base64.b64encode(hashlib.sha256(scripts[0].encode("utf-8")).digest()).decode()
    if digest != pinned[0]:
        print(f"{page}: the policy pins sha256-{pinned[0]}, but the script's hash is "
              f"sha256-{digest}: a browser would refuse to run it", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
