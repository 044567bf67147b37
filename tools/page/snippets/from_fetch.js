// The served page's WebAssembly, fetched as bytes, checked against this
// build's digest and compiled at once. A file that fails its digest or its
// load is asked for once more past the browser's cache; then the starter
// says that the page cannot start, as it does when bytes that are this
// build's do not compile (the server's policy), and the program waits for
// nothing more. The app's worker is registered once the bytes have come.
(function(address,digest){
function get(mode){
return fetch(address,{integrity:digest,cache:mode}).then(function(response){
if(!response.ok)throw new Error(address+": "+response.status);
return response.arrayBuffer()
})
}
return get("default").catch(function(){return get("reload")})
})("{{{ WASM }}}","{{{ INTEGRITY }}}").then(function(bytes){
{{{ FETCHED }}}
return {{{ AT_ONCE }}}
},function(){
window.memoryTypesCannotStart("files");
return new Promise(function(){})
}).catch(function(){
window.memoryTypesCannotStart("policy");
return new Promise(function(){})
})
