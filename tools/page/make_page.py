"""Writes a page's HTML file from the shell and the script that the build
made: either beside the script (the served page), or with the script inside
it (the single file), pinned in the content security policy by its hash in
place of 'self', which no script of a page opened from a file would match.

The head carries the window's caption as its title, what the program is
about as its description (both from the layout) and the program's icon, so
that a browser that asks for an icon finds one and fetches no other (the
policy would refuse /favicon.ico).

The served page is made to run under the strictest policy that a school's
server may add, one of the page's own origin alone: its style sheet and icon
are files beside it, and the one word beyond 'self' that it needs is
'wasm-unsafe-eval', for its WebAssembly. It is also made to run only files of
its own build, on a first visit too, when no worker checks them yet: a
starter (snippets/start.js) loads the program pinned by its digest, the
program fetches its WebAssembly pinned by its own, and each asks once more
past the browser's cache before the starter puts the reason why the page
cannot start in the window's place, in Bulgarian (page_texts.json).

The WebAssembly is compiled and instantiated at once from its bytes rather
than in the background: the module is small, and waiting for the
background's answer cost more than compiling it. Beside the page, this also
takes a server that sends the .wasm file with another type than
application/wasm, which the browser's streaming compiler would refuse. The
single file decodes its WebAssembly with the browser's own base64 decoder
where there is one.

With --app (beside the script only), the page is also an app that installs
and opens offline: its web app manifest (what the layout gives, from
export_layout, with its icons beside it), and a service worker that keeps
all the page's files under a cache named from what they hold. The policy
then lets in the manifest and that worker, from the page's own origin only.

With --prerender, the window that the script builds is also written into
the page as markup with its style sheet (prerender.mjs runs the script under
node to get them), so that the browser paints the window as it parses the
page, without waiting for the script to come and run; the script's window
takes its place when it is shown, with whatever the pupil chose on the
picture meanwhile. In the single file the style sheet is pinned in the
policy by its hash, as its script is, and the program is kept in a data
block (a script element of type text/plain), which the browser only reads
past while it parses the page; a small starter turns the block into a
script of its own once the window has been painted, and the policy pins
both, the starter and the program, by their hashes.

make_page.py SHELL SCRIPT OUTPUT LAYOUT_JSON ICON_PNG [--inline] [--prerender NODE PRERENDER]
             [--app NODE EXPORT_LAYOUT SERVICE_WORKER ICON...]
"""

import argparse
import base64
import hashlib
import html as markup
import json
import os
import shutil
import struct
import subprocess
import sys

PLACEHOLDER = "{{{ SCRIPT }}}"
# How emscripten's small runtime loads its WebAssembly when it fetches it
# itself, and the same with the way round.
STREAMING = ('(WebAssembly.instantiateStreaming?WebAssembly.instantiateStreaming(fetch("{wasm}"),'
             'imports):WebAssembly.instantiate(Module["wasm"],imports))')
# Our own scripts that go into the page are in snippets/*.js, filled in by
# snippet().
SNIPPETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "snippets")
INLINE_LOADER = 'WebAssembly.instantiate(Module["wasm"],imports)'
DECODE = 'Module["wasm"]=base64Decode('
NATIVE_DECODE = ('Module["wasm"]=(Uint8Array.fromBase64?function(text){return '
                 'Uint8Array.fromBase64(text)}:base64Decode)(')
SELF = "script-src 'self'"
# The single file's program, kept as a data block that no browser compiles
# while it reads the page: compiling 45 KB of script held back the first
# paint in WebKit and Chromium. After that paint the block becomes the
# script it holds, pinned in the policy by its own hash.
PROGRAM_BLOCK = "program"
CONNECT = "connect-src 'self'"
# The end of the policy's list, where a style source goes.
SELF_POLICY_END = "; base-uri 'none'"
APP_SOURCES = "; manifest-src 'self'; worker-src 'self'"
IMAGES_AS_DATA = "img-src data:"
IMAGES_OF_PAGE = "img-src 'self'"
# The served page's own files beside it: its style sheet, its icon and the
# starter that loads its program.
STYLE = "index.css"
ICON = "icon.png"
STARTER = "start.js"
# The page's own words around the window (page_texts.json).
TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_texts.json")
# The picture of the window says that it is starting: the cursor over it,
# and, should the program not have taken its place after a while, a line
# at the foot of the view (at once where no style sheet reached the page).
# Where the page is plain http, another line says what it cannot do there.
EARLY_STYLE = ("#early-window{cursor:progress}"
               "#early-note,#insecure-note{position:fixed;left:0;right:0;bottom:0;margin:0;"
               "padding:4px 8px;text-align:center;font:1rem serif;background:Canvas;"
               "color:CanvasText;border-top:1px solid CanvasText}"
               "#early-note{animation:early-note 0s 10s both}"
               "@keyframes early-note{from{visibility:hidden}to{visibility:visible}}")
MANIFEST = "manifest.webmanifest"
WORKER = "sw.js"
# Registered once the page has loaded and its WebAssembly has come, so that
# filling the cache waits for the window and finds every file of the visit
# in the browser's cache; a browser that has no workers here (a page from a
# plain http server elsewhere than this machine) runs the page as before.
# Each time the tab is shown again, the browser looks for a new build, so
# that a tab left open for days (a Chromebook's) has it in the cache for its
# next load; the page itself goes on as it is until then.
REGISTER = ('if("serviceWorker"in navigator){var register=function(){'
            'navigator.serviceWorker.register("' + WORKER + '").then(function(registration){'
            'document.addEventListener("visibilitychange",function(){'
            'if(document.visibilityState==="visible")registration.update().catch(function(){})})'
            '}).catch(function(){})};'
            'if(document.readyState==="complete")register();else addEventListener("load",register)}')


def snippet(name: str, **values: str) -> str:
    """The script in snippets/NAME.js on one line, with each {{{ KEY }}} given
    as KEY=value filled in. Its lines are trimmed and joined as they are, so
    each breaks where no space is needed; the // lines are notes for whoever
    reads the file and stay out of the page."""
    with open(os.path.join(SNIPPETS, name + ".js"), encoding="utf-8") as source:
        lines = [line.strip() for line in source]
    code = "".join(line for line in lines if not line.startswith("//"))
    for key, value in values.items():
        placeholder = "{{{ " + key + " }}}"
        if code.count(placeholder) != 1:
            raise ValueError(f"{name}.js: needs one {placeholder}")
        code = code.replace(placeholder, value)
    return code


def after_first_paint(start: str) -> str:
    """`start`, a function's code, run once the window has been painted."""
    return snippet("wait_for_first_paint") + "(" + start + ");"


def prerendered(node: str, prerender: str, script_path: str) -> tuple[str, str]:
    """The window's style sheet and markup, as the script builds them."""
    output = subprocess.run([node, prerender, script_path], check=True, stdout=subprocess.PIPE,
                            text=True).stdout
    window = json.loads(output)
    if "</style" in window["style"]:
        raise ValueError(f"{script_path}: the window's style cannot go inside a style element")
    return window["style"], window["markup"]


def early_markup(window: str, texts: dict, served: bool) -> str:
    """The picture of the window with the lines around it; the served page
    also carries the messages of a page that cannot start, for its starter."""
    parts = [window, f'<p id="early-note" role="status">{markup.escape(texts["starting"])}</p>']
    if served:
        reasons = "".join(f'<p data-reason="{reason}">{markup.escape(text)}</p>'
                          for reason, text in texts["cannotStart"].items())
        parts.append(f'<template id="start-messages">{reasons}</template>')
        parts.append(f'<p id="insecure-note" role="note" hidden>{markup.escape(texts["insecure"])}</p>')
    return "\n".join(parts)


def add_prerendered(html: str, style: str, window: str, texts: dict) -> str:
    style += "\n" + EARLY_STYLE
    html = html.replace(SELF_POLICY_END, f"; style-src 'sha256-{sha256(style)}'" + SELF_POLICY_END, 1)
    html = html.replace("</head>", f"<style>{style}</style>\n</head>", 1)
    return html.replace(PLACEHOLDER, early_markup(window, texts, served=False) + "\n" + PLACEHOLDER,
                        1)


def own_file_link(folder: str, name: str, source: str | None, attributes: str,
                  pinned: bool = True) -> str:
    """A link to the page's own file NAME in FOLDER (copied there from
    SOURCE first, if given), by its content's version, and pinned by its
    digest where the link is one that a browser checks (a style sheet's)."""
    path = os.path.join(folder, name)
    if source is not None:
        shutil.copyfile(source, path)
    integrity = f' integrity="{file_digest(path)}"' if pinned else ""
    return f'<link {attributes} href="{named_by_content(name, path)}"{integrity}>'


def sha256(text: str) -> str:
    """The hash of `text` as a policy or the worker's list writes it, after "sha256-"."""
    return base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()


def file_digest(path: str) -> str:
    with open(path, "rb") as data:
        return "sha256-" + base64.b64encode(hashlib.sha256(data.read()).digest()).decode()


def named_by_content(name: str, path: str) -> str:
    """NAME as the page asks for it: with its content's version after "?v=",
    so that a page only ever asks for the script and WebAssembly of its own
    build, and no cache (the browser's, a proxy's, the worker's) answers
    with another build's file under that address."""
    with open(path, "rb") as data:
        return f"{name}?v={hashlib.sha256(data.read()).hexdigest()[:16]}"


def png_side(path: str) -> int:
    with open(path, "rb") as data:
        header = data.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise ValueError(f"{path}: not a PNG")
    width, height = struct.unpack(">II", header[16:24])
    if width != height:
        raise ValueError(f"{path}: not square")
    return width


def write_app(folder: str, node: str, tool: str, worker: str, icons: list[str],
              page_files: list[str]) -> None:
    """The manifest, the icons and the service worker beside the page."""
    manifest = json.loads(subprocess.run([node, "--no-experimental-fetch", tool, "manifest"], check=True,
                                         capture_output=True, text=True).stdout)
    # The icons are files beside the manifest, which a policy of the page's
    # origin alone lets in.
    manifest["icons"] = []
    for icon in icons:
        side = png_side(icon)
        shutil.copyfile(icon, os.path.join(folder, os.path.basename(icon)))
        manifest["icons"].append({"src": os.path.basename(icon), "sizes": f"{side}x{side}",
                                  "type": "image/png",
                                  "purpose": "maskable" if "maskable" in icon else "any"})
    with open(os.path.join(folder, MANIFEST), "w", encoding="utf-8") as out:
        json.dump(manifest, out, ensure_ascii=False, indent=1)
        out.write("\n")
    names = page_files + [MANIFEST]
    files = {name: file_digest(os.path.join(folder, name.split("?")[0])) for name in sorted(names)}
    listed = "".join(f"{name}\n{files[name]}\n" for name in sorted(files))
    with open(worker, encoding="utf-8") as template:
        code = template.read()
    # The app's caches are named after its id, so that the worker clears
    # only its own, and after the worker's code as well as the files: a
    # changed worker is a new build, whose failed install deletes its own
    # cache and never the one in use.
    prefix = manifest["id"] + "-"
    cache = prefix + hashlib.sha256((listed + code).encode("utf-8")).hexdigest()[:16]
    for placeholder, value in (("'{{{ CACHE }}}'", json.dumps(cache)),
                               ("'{{{ PREFIX }}}'", json.dumps(prefix)),
                               ("{{{ FILES }}}", json.dumps(files, indent=1))):
        if code.count(placeholder) != 1:
            raise ValueError(f"{worker}: needs one {placeholder}")
        code = code.replace(placeholder, value)
    with open(os.path.join(folder, WORKER), "w", encoding="utf-8") as out:
        out.write(code)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shell", help="the page's HTML shell")
    parser.add_argument("script", help="the script that the build made")
    parser.add_argument("output", help="the HTML file to write")
    parser.add_argument("layout", help="the layout as JSON, for the page's title")
    parser.add_argument("icon", help="the page's icon, a PNG")
    parser.add_argument("--inline", action="store_true", help="the script inside the page")
    parser.add_argument("--prerender", nargs=2, metavar=("NODE", "PRERENDER"),
                        help="the window written into the page as markup")
    parser.add_argument("--app", nargs="+", metavar="NODE EXPORT_LAYOUT SERVICE_WORKER ICON",
                        help="the page also an app (beside its script only)")
    arguments = parser.parse_args()
    shell_path, script_path, output_path = arguments.shell, arguments.script, arguments.output
    layout_path, icon_path = arguments.layout, arguments.icon
    inline, prerender, app = arguments.inline, arguments.prerender, arguments.app
    if app is not None and (inline or len(app) < 4):
        parser.error("--app goes with a page beside its script, and names node, export_layout, "
                     "the service worker and the icons")
    with open(shell_path, encoding="utf-8") as shell:
        html = shell.read()
    if (html.count(PLACEHOLDER) != 1 or html.count(SELF) != 1 or html.count(SELF_POLICY_END) != 1
            or html.count("</head>") != 1):
        print(f"{shell_path}: needs one {PLACEHOLDER}, one {SELF}, one {SELF_POLICY_END} "
              "and one </head>", file=sys.stderr)
        return 1
    with open(layout_path, encoding="utf-8") as layout:
        table = json.load(layout)
    caption, description = table["caption"], table["description"]
    with open(TEXTS, encoding="utf-8") as words:
        texts = json.load(words)
    with open(icon_path, "rb") as icon:
        icon_data = base64.b64encode(icon.read()).decode()
    icon_link = f'<link rel="icon" type="image/png" href="data:image/png;base64,{icon_data}">'
    html = html.replace("</head>", f"<title>{markup.escape(caption, quote=False)}</title>\n"
                        f'<meta name="description" content="{markup.escape(description)}">\n'
                        f"{icon_link}\n</head>")
    if prerender is not None and inline:
        # The script as the build wrote it, which takes its WebAssembly from
        # inside itself.
        html = add_prerendered(html, *prerendered(prerender[0], prerender[1], script_path), texts)
    if inline:
        with open(script_path, encoding="utf-8") as script:
            # The small runtime takes its WebAssembly from the page's Module
            # object, which the page itself is to create.
            code = "var Module={};" + script.read()
        if code.count(INLINE_LOADER) != 1 or code.count(DECODE) != 1:
            print(f"{script_path}: the WebAssembly loader is not the expected one", file=sys.stderr)
            return 1
        code = code.replace(DECODE, NATIVE_DECODE).replace(
            INLINE_LOADER, snippet("at_once", BYTES='Module["wasm"]'))
        if "</script" in code or "<!--" in code:
            print(f"{script_path}: cannot go inside a script element", file=sys.stderr)
            return 1
        if prerender is not None:
            program = "(function(){" + code + "})();"
            starter = after_first_paint(snippet("run_program", BLOCK=PROGRAM_BLOCK))
            html = html.replace(SELF, f"script-src 'sha256-{sha256(starter)}' "
                                f"'sha256-{sha256(program)}'")
            html = html.replace(PLACEHOLDER,
                                f'<script type="text/plain" id="{PROGRAM_BLOCK}">{program}</script>\n'
                                f"<script>{starter}</script>")
        else:
            html = html.replace(SELF, f"script-src 'sha256-{sha256(code)}'")
            html = html.replace(PLACEHOLDER, f"<script>{code}</script>")
    else:
        folder = os.path.dirname(os.path.abspath(output_path))
        name = os.path.basename(script_path)
        wasm = os.path.splitext(name)[0] + ".wasm"
        wasm_path = os.path.join(os.path.dirname(script_path), wasm)
        with open(script_path, encoding="utf-8") as script:
            code = script.read()
        loader = STREAMING.format(wasm=wasm)
        if code.count(loader) != 1:
            print(f"{script_path}: the WebAssembly loader is not the expected one", file=sys.stderr)
            return 1
        wasm_address = named_by_content(wasm, wasm_path)
        code = code.replace(loader, snippet("from_fetch", WASM=wasm_address,
                                            INTEGRITY=file_digest(wasm_path),
                                            FETCHED=REGISTER if app is not None else "",
                                            AT_ONCE=snippet("at_once", BYTES="bytes")))
        if app is not None:
            if html.count(CONNECT) != 1:
                print(f"{shell_path}: needs one {CONNECT}", file=sys.stderr)
                return 1
            html = html.replace(CONNECT, CONNECT + APP_SOURCES)
            html = html.replace("</head>", f'<link rel="manifest" href="{MANIFEST}">\n</head>', 1)
        with open(script_path, "w", encoding="utf-8") as script:
            script.write(code)
        # Under a server's own policy of the page's origin alone, the style
        # and the icon come as files of the page, never from its markup.
        html = html.replace(IMAGES_AS_DATA, IMAGES_OF_PAGE, 1)
        html = html.replace(icon_link, own_file_link(folder, ICON, icon_path,
                                                     'rel="icon" type="image/png"', pinned=False), 1)
        if prerender is not None:
            # The script as it now is, which fetches its WebAssembly.
            style, window = prerendered(prerender[0], prerender[1], script_path)
            with open(os.path.join(folder, STYLE), "w", encoding="utf-8") as sheet:
                sheet.write(style + "\n" + EARLY_STYLE)
            html = html.replace(SELF_POLICY_END, "; style-src 'self'" + SELF_POLICY_END, 1)
            html = html.replace("</head>", own_file_link(folder, STYLE, None, 'rel="stylesheet"')
                                + "\n</head>", 1)
            html = html.replace(PLACEHOLDER, early_markup(window, texts, served=True) + "\n" +
                                PLACEHOLDER, 1)
        # The starter adds the program once the window's picture has been
        # painted, so that running it holds back no paint; the program is
        # asked for from the head meanwhile.
        starter_path = os.path.join(folder, STARTER)
        with open(starter_path, "w", encoding="utf-8") as starter:
            starter.write(snippet("start", AFTER_FIRST_PAINT=snippet("wait_for_first_paint")) + "\n")
        starter_address = named_by_content(STARTER, starter_path)
        script_address = named_by_content(name, script_path)
        script_digest = file_digest(script_path)
        # The program is asked for from the head, beside the starter rather
        # than after it: the starter's script element takes that answer. (Not
        # the WebAssembly: Firefox and WebKit do not give a preloaded answer
        # to the program's fetch, and would download it twice.)
        html = html.replace("</head>", f'<link rel="preload" as="script" href="{script_address}" '
                            f'integrity="{script_digest}">\n</head>', 1)
        # Deferred rather than async: it comes after the markup has been
        # read either way, and deferred it runs as the parse ends. As an
        # async script it ran in a task of its own after that, which
        # Firefox's load event, and so its first paint, waited for.
        html = html.replace(PLACEHOLDER, f'<script defer src="{starter_address}" '
                            f'integrity="{file_digest(starter_path)}" '
                            f'data-program="{script_address}" data-integrity="{script_digest}">'
                            '</script>')
    with open(output_path, "w", encoding="utf-8") as output:
        output.write(html)
    if app is not None:
        # The icon is left to the browser, which keeps it on its own (and
        # fetches it past the page's cache).
        page_files = [os.path.basename(output_path), script_address, wasm_address,
                      starter_address]
        if prerender is not None:
            page_files.append(named_by_content(STYLE, os.path.join(folder, STYLE)))
        write_app(folder, app[0], app[1], app[2], app[3:], page_files)
    return 0


if __name__ == "__main__":
    sys.exit(main())
