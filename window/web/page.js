// The page's side of the browser window: it makes and changes elements with
// the values that the C++ side passes (Page.h), and holds no position,
// colour or text of its own. A control is addressed by its position in the
// layout table.

mergeInto(LibraryManager.library, {
  $Page: {
    holder: null,   // keeps the scaled window's place on the page
    root: null,     // the window's client area
    controls: [],   // by position in the layout table: the element a user meets
    boxes: [],      // the element that is placed and coloured (an option's label)
    texts: [],      // where a control's text goes
    descriptions: [],  // by position: the element that holds a control's description
    heading: null,  // the caption, for a screen reader

    // The C++ side passes every string with its length: decoded at once, with
    // no search for an end in the heap.
    decoder: null,
    string: function(pointer, length) {
      if (!Page.decoder) Page.decoder = new TextDecoder();
      return Page.decoder.decode(HEAPU8.subarray(pointer, pointer + length));
    },

    container: function(position) {
      return position < 0 ? Page.root : Page.boxes[position];
    },

    add: function(position, container, box, control, text) {
      box.style.position = 'absolute';
      box.style.margin = '0';
      box.style.boxSizing = 'border-box';
      Page.container(container).appendChild(box);
      Page.boxes[position] = box;
      Page.controls[position] = control;
      Page.texts[position] = text;
    },

    // The stop that last had the focus: a click on the window's background
    // takes the focus from it, but the next Tab goes on from there, as in
    // the desktop window.
    lastFocused: null,

    // Where Tab, Shift+Tab and the arrow keys go: the program says
    // (page_watch_focus_keys), given the control with the focus and the key:
    // 0 Tab, 1 Shift+Tab, 2 the next option, 3 the previous one.
    onFocusKey: null,

    // Tab and Shift+Tab go round the window's stops, as in a dialog, rather
    // than out of the page; they are heard on the document, so that they do
    // so wherever the focus is. This is the window's one tab order: the
    // elements have no tab index of their own and stand in reading order. The arrow keys go round a group of option
    // buttons, checking each, the same in every browser.
    onKeyDown: function(event) {
      if (!Page.root || !Page.root.isConnected || Page.root.inert || !Page.onFocusKey) return;
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      var focused = document.activeElement;
      // WebKitGTK names Shift+Tab's key "Unidentified"; its code is still Tab's.
      if (event.key === 'Tab' || event.keyCode === 9) {
        var from = Page.root.contains(focused) ? focused : Page.lastFocused;
        var target = Page.onFocusKey(Page.controls.indexOf(from), event.shiftKey ? 1 : 0);
        if (target < 0) return;
        event.preventDefault();
        // Moved by a key: with the ring, as the browser's own Tab would.
        Page.controls[target].focus({focusVisible: true});
        return;
      }
      var keys = {ArrowDown: 2, ArrowRight: 2, ArrowUp: 3, ArrowLeft: 3};
      if (!(event.key in keys) || event.shiftKey || !focused || !Page.root.contains(focused)) {
        return;
      }
      var to = Page.onFocusKey(Page.controls.indexOf(focused), keys[event.key]);
      if (to < 0) return;
      var option = Page.controls[to];
      event.preventDefault();
      option.focus({focusVisible: true});
      // A click checks it and tells the program, as the browser's own move does.
      if (!option.checked) option.click();
    },

    show: function() {
      if (Page.holder.isConnected) return;
      // The picture of the window that the page's markup gave the browser
      // to paint before this script ran: the window itself takes its place.
      var early = document.getElementById('early-window');
      if (early) early.remove();
      var body = document.body;
      body.style.margin = '0';
      body.style.minHeight = '100vh';
      body.style.display = 'flex';
      body.style.alignItems = 'center';
      body.style.justifyContent = 'center';
      body.style.overflow = 'hidden';
      // Fitted while the page is still empty: the viewport's size is then
      // had without laying out the window.
      Page.fit();
      body.appendChild(Page.holder);
      window.addEventListener('resize', Page.fit);
      // A zoom set on the document changes its size in its own pixels.
      if (typeof ResizeObserver === 'function') {
        new ResizeObserver(function() { Page.fit(); }).observe(document.documentElement);
      }
    },

    // On a viewport smaller than the window the whole window shrinks to fit;
    // otherwise it keeps its size.
    //
    // A CSS zoom on the document (as a reader's style tool may set) makes
    // every pixel of the page larger: the viewport then holds fewer of them,
    // and the body is made as high as the viewport in those pixels, so that
    // the window stays centred in view rather than below it.
    fit: function() {
      var width = parseFloat(Page.root.style.width);
      var height = parseFloat(Page.root.style.height);
      var viewport = document.documentElement;
      var zoom = Page.zoom();
      var across = viewport.clientWidth / zoom;
      var down = viewport.clientHeight / zoom;
      var scale = Math.min(1, across / width, down / height);
      Page.root.style.transform = scale < 1 ? 'scale(' + scale + ')' : '';
      Page.holder.style.width = width * scale + 'px';
      Page.holder.style.height = height * scale + 'px';
      document.body.style.minHeight = zoom === 1 ? '100vh' : down + 'px';
    },

    // How many of the screen's CSS pixels one of the body's is.
    zoom: function() {
      var body = document.body;
      if (body.currentCSSZoom) return body.currentCSSZoom;
      if (typeof getComputedStyle !== 'function') return 1;
      var of = function(element) { return parseFloat(getComputedStyle(element).zoom) || 1; };
      return of(document.documentElement) * of(body);
    },
  },

  page_create_window__deps: ['$Page'],
  page_create_window: function(name, nameLength, width, height, red, green, blue, face,
                               faceLength, pointSize, weight, italic) {
    // The page's main part is the window.
    var holder = document.createElement('main');
    holder.style.flex = 'none';
    holder.style.overflow = 'hidden';
    var root = document.createElement('div');
    root.id = Page.string(name, nameLength);
    root.style.position = 'relative';
    root.style.width = width + 'px';
    root.style.height = height + 'px';
    root.style.overflow = 'hidden';
    root.style.transformOrigin = '0 0';
    root.style.backgroundColor = 'rgb(' + red + ',' + green + ',' + blue + ')';
    root.style.fontFamily = '"' + Page.string(face, faceLength) + '", serif';
    root.style.fontSize = pointSize + 'pt';
    root.style.fontWeight = String(weight);
    root.style.fontStyle = italic ? 'italic' : 'normal';
    root.addEventListener('focusin', function(event) { Page.lastFocused = event.target; });
    document.addEventListener('keydown', Page.onKeyDown);
    // The caption, which a desktop window has in its title bar, as the page's
    // heading: for a screen reader, not drawn.
    var heading = document.createElement('h1');
    heading.style.position = 'absolute';
    heading.style.width = '1px';
    heading.style.height = '1px';
    heading.style.margin = '0';
    heading.style.overflow = 'hidden';
    heading.style.clipPath = 'inset(50%)';
    heading.style.whiteSpace = 'nowrap';
    root.appendChild(heading);
    Page.heading = heading;
    holder.appendChild(root);
    Page.holder = holder;
    Page.root = root;
  },

  // The window is built out of the document, so that no change to it costs
  // the page anything until it goes in whole.
  page_show_window__deps: ['$Page'],
  page_show_window: function() {
    Page.show();
  },

  page_set_title__deps: ['$Page'],
  page_set_title: function(title, length) {
    document.title = Page.string(title, length);
    Page.heading.textContent = document.title;
  },

  // The shipped page has the icon in its head already: the program's takes
  // its place, so that the document has one icon.
  page_set_icon: function(png, size) {
    var bytes = HEAPU8.subarray(png, png + size);
    var binary = '';
    for (var i = 0; i < bytes.length; ++i) binary += String.fromCharCode(bytes[i]);
    var link = document.head.querySelector('link[rel="icon"]');
    if (!link) {
      link = document.createElement('link');
      link.rel = 'icon';
      document.head.appendChild(link);
    }
    link.type = 'image/png';
    link.href = 'data:image/png;base64,' + btoa(binary);
  },

  // The frame's title cuts its etched edge, as a window's group box does: the
  // legend sits on the edge in the frame's colour.
  page_create_frame__deps: ['$Page'],
  page_create_frame: function(position, container, captionLeft, captionPadding) {
    var frame = document.createElement('fieldset');
    frame.style.padding = '0';
    frame.style.border = 'none';
    frame.style.minInlineSize = '0';
    var edge = document.createElement('div');
    edge.style.position = 'absolute';
    edge.style.inset = '0.6em 0 0 0';
    edge.style.border = '2px groove ThreeDFace';
    var legend = document.createElement('legend');
    legend.style.position = 'absolute';
    legend.style.top = '0';
    legend.style.left = captionLeft + 'px';
    legend.style.margin = '0';
    legend.style.padding = '0 ' + captionPadding + 'px';
    legend.style.lineHeight = '1.2';
    legend.style.whiteSpace = 'nowrap';
    legend.style.backgroundColor = 'inherit';
    // A fieldset's legend is its first child; it is drawn above the edge.
    legend.style.zIndex = '1';
    frame.appendChild(legend);
    frame.appendChild(edge);
    Page.add(position, container, frame, frame, legend);
  },

  page_create_option__deps: ['$Page'],
  page_create_option: function(position, container) {
    var label = document.createElement('label');
    label.style.display = 'flex';
    label.style.alignItems = 'center';
    label.style.whiteSpace = 'nowrap';
    label.style.overflow = 'hidden';
    var input = document.createElement('input');
    input.type = 'radio';
    // One group per container, as the option buttons of a frame are.
    input.name = 'group' + container;
    input.style.margin = '0 4px 0 3px';
    input.style.flex = 'none';
    var caption = document.createElement('span');
    label.appendChild(input);
    label.appendChild(caption);
    Page.add(position, container, label, input, caption);
  },

  page_create_text_box__deps: ['$Page'],
  page_create_text_box: function(position, container) {
    var box = document.createElement('textarea');
    box.style.font = 'inherit';
    box.style.resize = 'none';
    box.style.padding = '1px 2px';
    box.style.overflowX = 'hidden';
    box.style.overflowY = 'scroll';
    box.wrap = 'soft';
    box.spellcheck = false;
    Page.add(position, container, box, box, box);
  },

  page_create_slider__deps: ['$Page'],
  page_create_slider: function(position, container) {
    var slider = document.createElement('input');
    slider.type = 'range';
    slider.style.padding = '0';
    Page.add(position, container, slider, slider, null);
  },

  page_create_label__deps: ['$Page'],
  page_create_label: function(position, container) {
    var label = document.createElement('div');
    label.style.overflow = 'hidden';
    Page.add(position, container, label, label, label);
  },

  page_place__deps: ['$Page'],
  page_place: function(position, left, top, width, height) {
    var box = Page.boxes[position];
    box.style.left = left + 'px';
    box.style.top = top + 'px';
    box.style.width = width + 'px';
    box.style.height = height + 'px';
    // The elements of a container stand in reading order, top to bottom and
    // then left to right, whatever the order in which they were made: that is
    // the order in which a screen reader reads them and the arrow keys go
    // through a group of option buttons.
    box.placedAt = [top, left];
    var before = null;
    for (var i = 0; i < box.parentNode.children.length && !before; ++i) {
      var sibling = box.parentNode.children[i];
      var at = sibling.placedAt;
      if (sibling !== box && at && (at[0] > top || (at[0] === top && at[1] > left))) {
        before = sibling;
      }
    }
    box.parentNode.insertBefore(box, before);
  },

  page_set_background__deps: ['$Page'],
  page_set_background: function(position, red, green, blue) {
    Page.boxes[position].style.backgroundColor = 'rgb(' + red + ',' + green + ',' + blue + ')';
  },

  page_set_text__deps: ['$Page'],
  page_set_text: function(position, text, length) {
    var target = Page.texts[position];
    var value = Page.string(text, length);
    if (target instanceof HTMLTextAreaElement) {
      target.value = value.replace(/\r\n/g, '\n');
    } else {
      target.textContent = value;
    }
  },

  page_set_name__deps: ['$Page'],
  page_set_name: function(position, name, length) {
    Page.controls[position].id = Page.string(name, length);
  },

  page_set_accessible_name__deps: ['$Page'],
  page_set_accessible_name: function(position, name, length) {
    Page.controls[position].setAttribute('aria-label', Page.string(name, length));
  },

  // The description is the text of an element of its own, never shown, that
  // the control names; every engine reads a description so given.
  page_set_description__deps: ['$Page'],
  page_set_description: function(position, text, length) {
    var control = Page.controls[position];
    var value = Page.string(text, length);
    var description = Page.descriptions[position];
    if (!description) {
      description = document.createElement('span');
      description.id = control.id + '-description';
      description.hidden = true;
      Page.root.appendChild(description);
      Page.descriptions[position] = description;
    }
    description.textContent = value;
    if (value) {
      control.setAttribute('aria-describedby', description.id);
    } else {
      control.removeAttribute('aria-describedby');
    }
  },

  page_set_range__deps: ['$Page'],
  page_set_range: function(position, minimum, maximum) {
    Page.controls[position].min = String(minimum);
    Page.controls[position].max = String(maximum);
  },

  page_set_centred__deps: ['$Page'],
  page_set_centred: function(position) {
    Page.boxes[position].style.textAlign = 'center';
  },

  page_set_read_only__deps: ['$Page'],
  page_set_read_only: function(position) {
    Page.controls[position].readOnly = true;
  },

  page_hide__deps: ['$Page'],
  // Neither shown nor in the accessibility tree nor focusable; the inline
  // display wins over an element's own (an option's label is a flex box).
  page_hide: function(position) {
    Page.boxes[position].hidden = true;
    Page.boxes[position].style.display = 'none';
  },

  // 'change' comes once for each newly checked button, from the mouse, the
  // keyboard and assistive tools alike, and never for checked = true.
  page_watch_option__deps: ['$Page', '$getWasmTableEntry'],
  page_watch_option: function(position, changed, context) {
    Page.controls[position].addEventListener('change', function() {
      {{{ makeDynCall('vii', 'changed') }}}(context, position);
    });
  },

  page_watch_focus_keys__deps: ['$Page', '$getWasmTableEntry'],
  page_watch_focus_keys: function(pressed, context) {
    Page.onFocusKey = function(from, key) {
      return {{{ makeDynCall('iiii', 'pressed') }}}(context, from, key);
    };
  },

  page_is_checked__deps: ['$Page'],
  page_is_checked: function(position) {
    return Page.controls[position].checked ? 1 : 0;
  },

  page_check__deps: ['$Page'],
  page_check: function(position) {
    Page.controls[position].checked = true;
  },

  page_set_value__deps: ['$Page'],
  page_set_value: function(position, value) {
    Page.controls[position].value = String(value);
  },

  page_focus_at_start__deps: ['$Page'],
  page_focus_at_start: function(position) {
    // The caret first: setting a text box's value left it after the last
    // character. The box stands in view, so the focus need not scroll to it.
    var box = Page.controls[position];
    if (!box) return;
    if (box instanceof HTMLTextAreaElement) box.setSelectionRange(0, 0);
    // With its ring: a read-only box shows no caret, and WebKit draws the
    // ring of a focus from a script only when asked to.
    box.focus({preventScroll: true, focusVisible: true});
  },

  page_show_report__deps: ['$Page'],
  page_show_report: function(title, titleLength, text, textLength, button, buttonLength) {
    var dialog = document.createElement('dialog');
    var heading = document.createElement('h1');
    heading.id = 'report-title';
    heading.textContent = Page.string(title, titleLength);
    heading.style.fontSize = '1em';
    heading.style.margin = '0 0 1em 0';
    var message = document.createElement('p');
    message.textContent = Page.string(text, textLength);
    message.style.whiteSpace = 'pre-line';
    var ok = document.createElement('button');
    ok.textContent = Page.string(button, buttonLength);
    ok.addEventListener('click', function() { dialog.close(); });
    dialog.setAttribute('aria-labelledby', heading.id);
    dialog.appendChild(heading);
    dialog.appendChild(message);
    dialog.appendChild(ok);
    // The program has ended: when its report goes, its window goes with it.
    dialog.addEventListener('close', function() {
      Page.holder.remove();
      dialog.remove();
    });
    // A report of Form_Load comes before the window is shown: it is shown
    // with it.
    Page.show();
    Page.root.inert = true;
    document.body.appendChild(dialog);
    dialog.showModal();
    ok.focus();
  },
});
