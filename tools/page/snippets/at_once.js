// Compiles and instantiates the WebAssembly's bytes now, handing the result
// on as a promise's answer would; where a browser refuses to compile on its
// main thread, it waits for the background after all.
(function(bytes){
  try{
    var output={instance:new WebAssembly.Instance(new WebAssembly.Module(bytes),imports)};
    return{then:function(go){return go(output)}}
  }catch(error){
    return WebAssembly.instantiate(bytes,imports)
  }
})({{{ BYTES }}})
