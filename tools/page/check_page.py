"""Fails the build of a page whose content security policy does not let its
own inline script and style sheet in: the policy pins each by its hash, and
a page whose hash is not its script's would open to an empty window. A
program kept in a data block (<script type="text/plain">), which the page
runs as a script of its own once it has been painted, is pinned the same way.

check_page.py PAGE
"""

import argparse
import base64
import hashlib
import re
import sys

POLICY = re.compile(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">')


def pinned(policy: str, directive: str) -> set[str]:
    for part in policy.split(";"):
        name, *sources = part.split()
        if name == directive:
            return {source.strip("'")[len("sha256-"):] for source in sources
                    if source.startswith("'sha256-")}
    return set()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("page", help="the page's HTML")
    page = parser.parse_args().page
    with open(page, encoding="utf-8") as file:
        html = file.read()
    policies = POLICY.findall(html)
    if len(policies) != 1:
        print(f"{page}: {len(policies)} content security policies, not one", file=sys.stderr)
        return 1
    failed = False
    for element, directive in (("script", "script-src"), ("style", "style-src")):
        hashes = pinned(policies[0], directive)
        texts = re.findall(rf"<{element}>(.*?)</{element}>", html, re.S)
        if element == "script":
            texts += re.findall(r'<script type="text/plain" id="[^"]*">(.*?)</script>', html, re.S)
        for text in texts:
            digest = base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()
            if digest not in hashes:
                print(f"{page}: the inline {element}'s hash is sha256-{digest}, which {directive} "
                      f"does not pin (it pins {sorted(hashes) or 'none'}): a browser would "
                      "refuse it", file=sys.stderr)
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
