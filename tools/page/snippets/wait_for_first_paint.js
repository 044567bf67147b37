// Takes the function that starts the program, which would otherwise run
// before the page is first painted (the parser runs the single file's at
// once, and the served page's may come before the first frame): with the
// window already in the markup, it waits until the browser reports that
// paint, and a task more, so that making the window does not hold back the
// frame on its way to the screen. A browser that reports no paints starts it
// a little after its first frame (or a quarter of a second after the script,
// whichever comes first); a page not shown starts it at once, and one whose
// picture is not shown at its first frame. That question waits for the
// frame, where the browser works out the page's style anyway: asked at once,
// it made the browser work out the whole style in the middle of reading the
// page, which held back Firefox's first paint of the single file.
(function(start){
  var early=document.getElementById("early-window"),done=false;
  function go(){if(!done){done=true;setTimeout(start)}}
  if(document.hidden||!early||
    !(window.PerformanceObserver&&(PerformanceObserver.supportedEntryTypes||[]).indexOf("paint")>=0)){
    start();
    return
  }
  new PerformanceObserver(function(list,observer){
    if(list.getEntriesByName("first-contentful-paint").length){observer.disconnect();go()}
  }).observe({type:"paint",buffered:true});
  requestAnimationFrame(function(){
    if(getComputedStyle(early).display==="none")go();
    else setTimeout(go,50)
  });
  setTimeout(go,250)
})
