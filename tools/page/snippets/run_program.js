// Starts the single file's program: its data block made the script it holds.
function(){
  var block=document.getElementById("{{{ BLOCK }}}"),program=document.createElement("script");
  program.text=block.text;
  block.parentNode.replaceChild(program,block)
}
