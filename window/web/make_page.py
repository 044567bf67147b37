"""Writes a page's HTML file from the shell and the script that the build
made: either beside the script, which it loads by name (with the WebAssembly
file it fetches, preloaded), or with the script inside it, pinned in the
content security policy by its hash in place of 'self', which no script of a
page opened from a file would match.

The WebAssembly is compiled and instantiated at once from its bytes rather
than in the background: the module is small, and waiting for the
background's answer cost more than compiling it. Beside the page, this also
takes a server that sends the .wasm file with another type than
application/wasm, which the browser's streaming compiler would refuse. The
single file decodes its WebAssembly with the browser's own base64 decoder
where there is one.

make_page.py SHELL SCRIPT OUTPUT [--inline]
"""

import argparse
import base64
import hashlib
import os
import sys

PLACEHOLDER = "{{{ SCRIPT }}}"
# How emscripten's small runtime loads its WebAssembly when it fetches it
# itself, and the same with the way round.
STREAMING = ('(WebAssembly.instantiateStreaming?WebAssembly.instantiateStreaming(fetch("{wasm}"),'
             'imports):WebAssembly.instantiate(Module["wasm"],imports))')
# Compiles and instantiates `bytes` now, handing the result on as a
# promise's answer would; where a browser refuses to compile on its main
# thread, it waits for the background after all.
AT_ONCE = ('(function(bytes){{try{{var output={{instance:new WebAssembly.Instance('
           'new WebAssembly.Module(bytes),imports)}};'
           'return{{then:function(go){{return go(output)}}}}}}'
           'catch(error){{return WebAssembly.instantiate(bytes,imports)}}}})({bytes})')
FROM_FETCH = ('fetch("{wasm}").then(function(response){{return response.arrayBuffer()}})'
              '.then(function(bytes){{return {at_once}}})')
INLINE_LOADER = 'WebAssembly.instantiate(Module["wasm"],imports)'
DECODE = 'Module["wasm"]=base64Decode('
NATIVE_DECODE = ('Module["wasm"]=(Uint8Array.fromBase64?function(text){return '
                 'Uint8Array.fromBase64(text)}:base64Decode)(')
SELF = "script-src 'self'"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shell", help="the page's HTML shell")
    parser.add_argument("script", help="the script that the build made")
    parser.add_argument("output", help="the HTML file to write")
    parser.add_argument("--inline", action="store_true", help="the script inside the page")
    arguments = parser.parse_args()
    shell_path, script_path, output_path = arguments.shell, arguments.script, arguments.output
    inline = arguments.inline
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
        if code.count(INLINE_LOADER) != 1 or code.count(DECODE) != 1:
            print(f"{script_path}: the WebAssembly loader is not the expected one", file=sys.stderr)
            return 1
        code = code.replace(DECODE, NATIVE_DECODE).replace(
            INLINE_LOADER, AT_ONCE.format(bytes='Module["wasm"]'))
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
            script.write(code.replace(loader, FROM_FETCH.format(wasm=wasm, at_once=AT_ONCE.format(bytes="bytes"))))
        html = html.replace(PLACEHOLDER, f'<script async src="{name}"></script>')
    with open(output_path, "w", encoding="utf-8") as output:
        output.write(html)
    return 0


if __name__ == "__main__":
    sys.exit(main())
