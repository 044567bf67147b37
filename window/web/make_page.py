"""Writes a page's HTML file from the shell and the script that the build
made: either beside the script, which it loads by name (with the WebAssembly
file it fetches, preloaded), or with the script inside it, pinned in the
content security policy by its hash in place of 'self', which no script of a
page opened from a file would match.

Beside the page, the script is given a way round a server that sends the
.wasm file with another type than application/wasm, which the browser's
streaming compiler refuses: the bytes are then compiled as they are.

make_page.py SHELL SCRIPT OUTPUT [--inline]
"""

import base64
import hashlib
import os
import sys

PLACEHOLDER = "{{{ SCRIPT }}}"
# How emscripten's small runtime loads its WebAssembly when it fetches it
# itself, and the same with the way round.
STREAMING = ('(WebAssembly.instantiateStreaming?WebAssembly.instantiateStreaming(fetch("{wasm}"),'
             'imports):WebAssembly.instantiate(Module["wasm"],imports))')
STREAMING_OR_BYTES = ('fetch("{wasm}").then(function(response){{'
                      'return WebAssembly.instantiateStreaming(response.clone(),imports)'
                      '.catch(function(){{return response.arrayBuffer().then(function(bytes){{'
                      'return WebAssembly.instantiate(bytes,imports)}})}})}})')
SELF = "script-src 'self'"


def main(argv: list[str]) -> int:
    shell_path, script_path, output_path = argv[1:4]
    inline = "--inline" in argv[4:]
    with open(shell_path, encoding="utf-8") as shell:
        html = shell.read()
    if html.count(PLACEHOLDER) != 1 or html.count(SELF) != 1:
        print(f"{shell_path}: needs one {PLACEHOLDER} and one {SELF}", file=sys.stderr)
        return 1
    if inline:
        with open(script_path, encoding="utf-8") as script:
            # The small runtime takes its WebAssembly from the page's Module
            # object, which the page itself is to create.
            code = "var Module={};" + script.read()
        if "</script" in code:
            print(f"{script_path}: cannot go inside a script element", file=sys.stderr)
            return 1
        digest = base64.b64encode(hashlib.sha256(code.encode("utf-8")).digest()).decode()
        html = html.replace(SELF, f"script-src 'sha256-{digest}'")
        html = html.replace(PLACEHOLDER, f"<script>{code}</script>")
    else:
        name = os.path.basename(script_path)
        wasm = os.path.splitext(name)[0] + ".wasm"
        # The script fetches its WebAssembly only once it runs: ask for both at once.
        preload = (f'<link rel="preload" href="{wasm}" as="fetch" type="application/wasm" '
                   "crossorigin>\n</head>")
        html = html.replace("</head>", preload, 1)
        with open(script_path, encoding="utf-8") as script:
            code = script.read()
        loader = STREAMING.format(wasm=wasm)
        if code.count(loader) != 1:
            print(f"{script_path}: the WebAssembly loader is not the expected one", file=sys.stderr)
            return 1
        with open(script_path, "w", encoding="utf-8") as script:
            script.write(code.replace(loader, STREAMING_OR_BYTES.format(wasm=wasm)))
        html = html.replace(PLACEHOLDER, f'<script async src="{name}"></script>')
    with open(output_path, "w", encoding="utf-8") as output:
        output.write(html)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
