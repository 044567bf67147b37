// The served page's starter, the first of its scripts: it loads the
// program, pinned by its digest (the script element's data-program and
// data-integrity), and, where the page cannot start, puts the reason in the
// window's place, from the messages in the page's markup. A file that fails
// its digest or its load is asked for once more past the browser's cache
// (a server caught halfway through an update); a WebAssembly that passed its
// digest and does not compile was refused by the server's policy.
// Where the page is not a secure context (plain http on a school's network),
// no worker keeps it: a note at the foot of the page says so.
(function(){
var starter=document.currentScript,failed=false;
function show(reason){
if(failed)return;
failed=true;
var messages=document.getElementById("start-messages"),early=document.getElementById("early-window"),
note=document.getElementById("early-note"),text=messages&&messages.content.querySelector('[data-reason="'+reason+'"]');
if(note)note.remove();
var box=document.createElement("main"),heading=document.createElement("h1"),message=document.createElement("p");
box.setAttribute("role","alert");
box.id="start-failure";
heading.textContent=document.title;
message.textContent=text?text.textContent:reason;
box.appendChild(heading);
box.appendChild(message);
var style=box.style,width=early?early.offsetWidth:0;
style.boxSizing="border-box";
style.maxWidth=width?width+"px":"none";
style.margin="0 auto";
style.padding="8px";
style.fontSize="1rem";
style.backgroundColor="Canvas";
style.color="CanvasText";
style.border="2px solid CanvasText";
heading.style.fontSize="1.25rem";
if(early)early.replaceWith(box);
else document.body.appendChild(box)
}
window.memoryTypesCannotStart=function(reason){
if(reason!=="policy"&&navigator.onLine===false)reason="network";
show(reason)
};
function load(address,again){
var script=document.createElement("script");
script.src=address;
script.integrity=starter.dataset.integrity;
script.async=true;
script.onerror=function(){
script.remove();
if(again)load(address+"&again",false);
else window.memoryTypesCannotStart("files")
};
document.head.appendChild(script)
}
// Any error of the page's scripts while the picture still stands is one
// that keeps the program from taking its place.
function stopped(){
if(document.getElementById("early-window"))window.memoryTypesCannotStart("files")
}
addEventListener("error",stopped);
addEventListener("unhandledrejection",stopped);
{{{ AFTER_FIRST_PAINT }}}(function(){load(starter.dataset.program,true)});
if(window.isSecureContext===false){
var insecure=document.getElementById("insecure-note");
if(insecure){
insecure.hidden=false;
document.body.style.boxSizing="border-box";
document.body.style.paddingBottom=insecure.offsetHeight+"px"
}
}
})();
