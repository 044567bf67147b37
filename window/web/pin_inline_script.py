"""Pins the one inline script of a single-file page in its content security
policy by the script's hash, in place of 'self', which no script of a page
opened from a file would match."""

import base64
import hashlib
import re
import sys


def main(path: str) -> int:
    with open(path, encoding="utf-8") as page:
        html = page.read()
    scripts = re.findall(r"<script[^>]*>(.*?)</script>", html, flags=re.DOTALL)
    if len(scripts) != 1:
        print(f"{path}: expected one inline script, found {len(scripts)}", file=sys.stderr)
        return 1
    digest = base64.b64encode(hashlib.sha256(scripts[0].encode("utf-8")).digest()).decode()
    pinned, count = re.subn(r"script-src 'self'", f"script-src 'sha256-{digest}'", html)
    if count != 1:
        print(f"{path}: no script-src 'self' in the policy", file=sys.stderr)
        return 1
    with open(path, "w", encoding="utf-8") as page:
        page.write(pinned)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
