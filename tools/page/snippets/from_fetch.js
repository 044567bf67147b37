// The served page's WebAssembly, fetched as bytes and compiled at once.
fetch("{{{ WASM }}}").then(function(response){return response.arrayBuffer()})
.then(function(bytes){return {{{ AT_ONCE }}}})
