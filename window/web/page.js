// The page's side of the browser window: it makes and changes elements with
// the values that the C++ side passes (Page.h), which holds every place,
// colour and text of the window's. Of its own it holds only what the desktop
// toolkits draw for their controls (rings, tracks and edges that stand out,
// the focus ring) and the column's sizes for a finger. A control is
// addressed by its position in the layout table.

mergeInto(LibraryManager.library, {
  $Page: {
    holder: null,   // the page's main part, which holds the window
    root: null,     // the window's client area
    size: null,     // the window's width and height in the layout, in pixels
    controls: [],   // by position in the layout table: the element a user meets
    boxes: [],      // the element that is placed and coloured (an option's label)
    texts: [],      // where a control's text goes
    descriptions: [],  // by position: the element that holds a control's description
    heading: null,  // the caption, for a screen reader

    // The window has two layouts. Where it fits at its size and the pointer
    // is not a finger, its own: every control at its place and size, laid
    // out in the flow with the gaps between them, so that a text that a
    // reader's style makes larger than its box (text spacing, a minimum
    // font size) grows that box and moves the controls below it, rather
    // than being cut off. Elsewhere (a phone, a narrow window, a zoom past
    // the point where the window fits, a touch screen) the same controls in
    // one column, in reading order, at full text size, each target at least
    // 44 pixels high. Each element keeps its style in both, under `layouts`;
    // the page's markup (prerender.mjs) gives the browser both as well, the
    // column's under `columnMedia`.
    styled: [],     // every element with a style of each layout
    column: null,   // whether the column is shown (null: not yet decided)
    coarse: null,   // the query that says that the primary pointer is a finger

    // Gives `element` the properties of `fixed` in the window's own layout
    // and those of `column` in the column: the same property names in both.
    layout: function(element, fixed, column) {
      if (!element.layouts) {
        element.layouts = {fixed: {}, column: {}};
        Page.styled.push(element);
      }
      for (var name in fixed) {
        element.layouts.fixed[name] = fixed[name];
        element.layouts.column[name] = column[name];
        element.style.setProperty(name, Page.column ? column[name] : fixed[name]);
      }
    },

    setLayout: function(column) {
      if (Page.column === column) return;
      Page.column = column;
      for (var i = 0; i < Page.styled.length; ++i) {
        var element = Page.styled[i];
        var style = column ? element.layouts.column : element.layouts.fixed;
        for (var name in style) element.style.setProperty(name, style[name]);
      }
    },

    // The parts of the controls that no inline style reaches: the radio
    // buttons' rings, the slider's track and thumb and the text box's edge,
    // drawn by the page in every engine, in colours that stand out at 3:1 or
    // more against what is next to them: fixed ones against the window's
    // and the options' light backgrounds (the browsers' own stand at 1.3 to
    // 2.7:1 there), and with forced colours the system's text colour on its
    // background, as the engines do not all draw their own that clearly.
    // The focus ring is ours in every engine, 3:1 or more against the window
    // (WebKit's own barely shows on the text box). The thumb's size comes
    // from the slider's style, per layout.
    sheet: 'main{--ring:#000;--fill:#fff;--track:#595959;--edge:#595959;--focus:#00007f}' +
      '@media (forced-colors:active){main{--ring:CanvasText;--fill:Canvas;--track:CanvasText;' +
      '--edge:CanvasText;--focus:Highlight}main input{forced-color-adjust:none}}' +
      'main input[type=radio]{appearance:none;box-sizing:border-box;border:2px solid var(--ring);' +
      'border-radius:50%;background:var(--fill)}' +
      'main input[type=radio]:checked{background:radial-gradient(circle closest-side,' +
      'var(--ring) 55%,var(--fill) 65%)}' +
      'main input[type=range]{appearance:none;background:none}' +
      'main input[type=range]::-webkit-slider-runnable-track{height:4px;border-radius:2px;' +
      'background:var(--track)}' +
      'main input[type=range]::-moz-range-track{height:4px;border-radius:2px;' +
      'background:var(--track)}' +
      'main input[type=range]::-webkit-slider-thumb{appearance:none;box-sizing:border-box;' +
      'width:var(--thumb-width);height:var(--thumb-height);' +
      'margin-top:calc(2px - var(--thumb-height) / 2);border:none;' +
      'border-radius:var(--thumb-radius);background:var(--ring)}' +
      'main input[type=range]::-moz-range-thumb{box-sizing:border-box;width:var(--thumb-width);' +
      'height:var(--thumb-height);border:none;border-radius:var(--thumb-radius);' +
      'background:var(--ring)}' +
      // The text box keeps each engine's border width, so nothing inside moves.
      'main textarea{border-style:solid;border-color:var(--edge)}' +
      'main :focus-visible{outline:2px solid var(--focus);outline-offset:0}' +
      // The report's button, outside the window: a target of 24 pixels at
      // least, 44 under a finger.
      'dialog button{min-width:24px;min-height:24px}' +
      '@media (pointer:coarse){dialog button{min-width:44px;min-height:44px}}',

    // The sheet goes in through the style sheets' own interface, which the
    // page's policy lets in as it does inline styles set by the script.
    addSheet: function() {
      if (typeof CSSStyleSheet !== 'function' || !document.adoptedStyleSheets) return;
      var sheet = new CSSStyleSheet();
      sheet.replaceSync(Page.sheet);
      document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
    },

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
      box.style.position = 'relative';
      box.style.boxSizing = 'border-box';
      if (!box.style.display) box.style.display = 'block';
      Page.container(container).appendChild(box);
      Page.boxes[position] = box;
      Page.controls[position] = control;
      Page.texts[position] = text;
    },

    // Each box of `container` follows the one above it in the flow, at the
    // gap between them in the layout, and the container ends as far below
    // the last as the layout has it: with every text in its box, each stands
    // at its place. A frame's caption takes the band above its first box.
    // In the column, the boxes follow one another at one gap.
    flow: function(container, height, caption) {
      var boxes = [];
      for (var i = 0; i < container.children.length; ++i) {
        var child = container.children[i];
        if (child.placedAt && !child.hidden) boxes.push(child);
      }
      if (!boxes.length) return;
      var bottom = caption ? boxes[0].placedAt[0] : 0;
      if (caption) Page.layout(caption, {'min-height': bottom + 'px'}, {'min-height': '0'});
      var inFrame = container !== Page.root;
      var edge = container.edge || 0;
      for (var j = 0; j < boxes.length; ++j) {
        var box = boxes[j];
        var at = box.placedAt;
        Page.layout(box, {'margin': (at[0] - bottom) + 'px 0 0 ' + (at[1] - edge) + 'px'},
                    {'margin': inFrame ? '0 8px' : '8px 0 0'});
        bottom = at[0] + at[2];
      }
      Page.layout(container, {'padding-bottom': (height - bottom - edge) + 'px'},
                  {'padding-bottom': '8px'});
      if (!inFrame) {
        Page.layout(container, {'grid-template-rows': 'none'},
                    {'grid-template-rows': 'repeat(' + (boxes.length - 1) + ', auto) 1fr'});
      }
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

    // What the pupil did on the picture of the window before the program
    // ran: the option checked there, the control with the focus (and
    // whether it showed its ring), and where the text box was scrolled to,
    // by position in the layout table (-1: none).
    early: {checked: -1, focused: -1, ring: false, scrolled: []},

    // The picture's controls stand in the same order as the window's own,
    // for which it was made.
    readEarly: function(early) {
      var theirs = early.querySelectorAll('input, textarea');
      var ours = Page.root.querySelectorAll('input, textarea');
      if (theirs.length !== ours.length) return;
      for (var i = 0; i < theirs.length; ++i) {
        var position = Page.controls.indexOf(ours[i]);
        if (position < 0) continue;
        if (theirs[i].type === 'radio' && theirs[i].checked) Page.early.checked = position;
        if (theirs[i] === document.activeElement) {
          Page.early.focused = position;
          Page.early.ring = theirs[i].matches(':focus-visible');
        }
        if (theirs[i].scrollTop) Page.early.scrolled.push([position, theirs[i].scrollTop]);
      }
    },

    show: function() {
      if (Page.holder.isConnected) return;
      // The picture of the window that the page's markup gave the browser
      // to paint before this script ran: the window itself takes its place.
      var early = document.getElementById('early-window');
      if (early) {
        Page.readEarly(early);
        early.remove();
      }
      var note = document.getElementById('early-note');
      if (note) note.remove();
      var body = document.body;
      body.style.margin = '0';
      body.style.minHeight = '100vh';
      body.style.display = 'flex';
      body.style.justifyContent = 'center';
      // The column fills the view in the window's colour, on a tablet too.
      Page.layout(body, {'align-items': 'center', 'background-color': ''},
                  {'align-items': 'stretch', 'background-color': Page.root.style.backgroundColor});
      for (var i = 0; i < Page.boxes.length; ++i) {
        var box = Page.boxes[i];
        if (box && box.tagName === 'FIELDSET') {
          Page.flow(box, box.placedAt[2], Page.texts[i]);
        }
      }
      Page.flow(Page.root, Page.size[1], null);
      Page.addSheet();
      // Laid out while the page is still empty: the viewport's size is then
      // had without laying out the window.
      if (typeof matchMedia === 'function') {
        Page.coarse = matchMedia('(pointer: coarse)');
        Page.coarse.addEventListener('change', Page.fit);
      }
      Page.fit();
      body.appendChild(Page.holder);
      window.addEventListener('resize', Page.fit);
      // A zoom set on the document changes its size in its own pixels.
      if (typeof ResizeObserver === 'function') {
        new ResizeObserver(function() { Page.fit(); }).observe(document.documentElement);
      }
    },

    // The window's own layout where it fits and the pointer is not a
    // finger, else the column (as `columnMedia` says for the markup's).
    //
    // A CSS zoom on the document (as a reader's style tool may set) makes
    // every pixel of the page larger: the viewport then holds fewer of them,
    // and the body is made as high as the viewport in those pixels, so that
    // the window stays centred in view rather than below it.
    fit: function() {
      var zoom = Page.zoom();
      var coarse = Page.coarse ? Page.coarse.matches : false;
      Page.setLayout(coarse || innerWidth / zoom < Page.size[0] ||
                     innerHeight / zoom < Page.size[1]);
      var high = zoom === 1 ? '100vh' : document.documentElement.clientHeight / zoom + 'px';
      document.body.style.minHeight = high;
      if (Page.column) Page.root.style.minHeight = high;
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
    holder.style.overflow = 'hidden';
    holder.style.minWidth = '0';
    // In the column, as wide as the window or a comfortable line of text
    // at most, whichever is wider, and as high as the page.
    Page.layout(holder, {'flex': 'none', 'align-self': 'auto'},
                {'flex': '0 1 max(' + width + 'px, 34rem)', 'align-self': 'stretch'});
    // Where the markup's picture shows the column: the same conditions as fit().
    holder.columnMedia = '(width < ' + width + 'px), (height < ' + height + 'px), ' +
        '(pointer: coarse)';
    var root = document.createElement('div');
    root.id = Page.string(name, nameLength);
    root.style.position = 'relative';
    root.style.boxSizing = 'border-box';
    root.style.overflow = 'hidden';
    // In the column, as high as the view at least (fit() keeps it so under
    // a zoom); its last row, the text box's, takes what height is left.
    Page.layout(root, {'display': 'flow-root', 'width': width + 'px', 'min-height': '0',
                       'padding-left': '0', 'padding-right': '0'},
                {'display': 'grid', 'width': 'auto', 'min-height': '100vh', 'padding-left': '8px',
                 'padding-right': '8px'});
    Page.size = [width, height];
    // The fixed backgrounds are light: the system's colours of the light
    // scheme are those that read on them.
    root.style.colorScheme = 'light';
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

  // The shipped pages have the program's icon in their head already (the
  // served page's as a file, which its policy lets in where a data address
  // may not be): a page without one gets it here.
  page_set_icon: function(png, size) {
    if (document.head.querySelector('link[rel="icon"]')) return;
    var bytes = HEAPU8.subarray(png, png + size);
    var binary = '';
    for (var i = 0; i < bytes.length; ++i) binary += String.fromCharCode(bytes[i]);
    var link = document.createElement('link');
    link.rel = 'icon';
    link.type = 'image/png';
    link.href = 'data:image/png;base64,' + btoa(binary);
    document.head.appendChild(link);
  },

  // The frame's title cuts its etched edge, as a window's group box does: the
  // legend sits on the edge in the frame's colour.
  page_create_frame__deps: ['$Page'],
  page_create_frame: function(position, container, captionLeft, captionPadding, edge) {
    var frame = document.createElement('fieldset');
    frame.style.padding = '0';
    frame.style.minInlineSize = '0';
    // Etched as the desktop's, dark enough to stand out against the window
    // at 3:1 or more; the boxes inside stand that much nearer.
    frame.edge = edge;
    frame.style.border = frame.edge + 'px groove #595959';
    // The fieldset's own legend, drawn across its top edge, which runs
    // through the middle of its line, and in the flow: a caption that wraps
    // makes the band above the options higher.
    var legend = document.createElement('legend');
    legend.style.position = 'relative';
    legend.style.margin = '0 ' + captionLeft + 'px';
    legend.style.padding = '0 ' + captionPadding + 'px';
    legend.style.lineHeight = '1.2';
    legend.style.backgroundColor = 'inherit';
    frame.appendChild(legend);
    Page.add(position, container, frame, frame, legend);
  },

  page_create_option__deps: ['$Page'],
  page_create_option: function(position, container) {
    var label = document.createElement('label');
    label.style.display = 'flex';
    label.style.alignItems = 'center';
    var input = document.createElement('input');
    input.type = 'radio';
    // One group per container, as the option buttons of a frame are.
    input.name = 'group' + container;
    input.style.margin = '0 4px 0 3px';
    input.style.flex = 'none';
    // The browsers' own size in the window; larger for a finger.
    Page.layout(input, {'width': '13px', 'height': '13px'}, {'width': '24px', 'height': '24px'});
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
    Page.add(position, container, label, label, label);
  },

  page_place__deps: ['$Page'],
  page_place: function(position, left, top, width, height) {
    var box = Page.boxes[position];
    var text = Page.texts[position];
    if (box.tagName === 'FIELDSET') {
      // As high as its caption and its boxes make it (Page.flow).
      Page.layout(box, {'width': width + 'px'}, {'width': 'auto'});
    } else if (text && !(text instanceof HTMLTextAreaElement)) {
      // A box of a caption grows with its text; an option is a target.
      Page.layout(box, {'width': width + 'px', 'min-height': height + 'px'},
                  {'width': 'auto', 'min-height': box.tagName === 'LABEL' ? '44px' : '0'});
    } else {
      // The text box fills the column's last row, half the view at least.
      Page.layout(box, {'width': width + 'px', 'height': height + 'px', 'min-height': '0'},
                  {'width': '100%', 'height': text ? 'auto' : '44px',
                   'min-height': text ? 'max(' + height + 'px, 50vh)' : '0'});
    }
    if (box.type === 'range') {
      // A trackbar's thumb in the window; a round one for a finger.
      Page.layout(box, {'--thumb-width': '11px', '--thumb-height': height + 'px',
                        '--thumb-radius': '2px'},
                  {'--thumb-width': '44px', '--thumb-height': '44px', '--thumb-radius': '50%'});
    }
    box.placedAt = [top, left, height];
  },

  // The elements of a container stand in the order in which they are moved
  // here, the layout's reading order: the order in which a screen reader
  // reads them and the window flows.
  page_stand_last__deps: ['$Page'],
  page_stand_last: function(position) {
    var box = Page.boxes[position];
    box.parentNode.appendChild(box);
  },

  page_set_background__deps: ['$Page'],
  page_set_background: function(position, red, green, blue) {
    var box = Page.boxes[position];
    box.style.backgroundColor = 'rgb(' + red + ',' + green + ',' + blue + ')';
    // The system's colour for a caption's text, which in the light scheme
    // reads on every fixed background of the layout.
    box.style.color = 'ButtonText';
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

  page_set_value_text__deps: ['$Page'],
  page_set_value_text: function(position, text, length) {
    Page.controls[position].setAttribute('aria-valuetext', Page.string(text, length));
  },

  // 'input' comes for each move by the user, and never for a value set.
  page_watch_value__deps: ['$Page', '$getWasmTableEntry'],
  page_watch_value: function(position, moved, context) {
    var slider = Page.controls[position];
    slider.addEventListener('input', function() {
      {{{ makeDynCall('vii', 'moved') }}}(context, slider.valueAsNumber);
    });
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

  // The pupil's doing on the picture, once the window has taken its place
  // and its first focus: the focus where it was, the text where it was
  // scrolled to, and an option checked there clicked, as if it were
  // clicked now.
  page_take_early_input__deps: ['$Page'],
  page_take_early_input: function() {
    var early = Page.early;
    for (var i = 0; i < early.scrolled.length; ++i) {
      Page.controls[early.scrolled[i][0]].scrollTop = early.scrolled[i][1];
    }
    if (early.focused >= 0) {
      Page.controls[early.focused].focus({preventScroll: true, focusVisible: early.ring});
    }
    var option = Page.controls[early.checked];
    if (option && !option.checked) option.click();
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
