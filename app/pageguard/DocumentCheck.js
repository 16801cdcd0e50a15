(function () {
  var limit = %1, token = '%2', markText = '%3';
  if (!window.Node || !window.HTMLCollection || !window.Document) return;
  // A window kept for the frame's next page keeps its first check, which
  // follows the window's document.
  if (Object.getOwnPropertyDescriptor(window, token)) return;
  var call = Function.prototype.call.bind(Function.prototype.call);
  function getter(proto, name) {
    var described = Object.getOwnPropertyDescriptor(proto, name);
    if (described && described.get) {
      var get = described.get;
      return function (node) { return call(get, node); };
    }
    return function (node) { return node[name]; };
  }
  var parentOf = getter(Node.prototype, 'parentNode');
  var firstChildOf = getter(Node.prototype, 'firstChild');
  var nextSiblingOf = getter(Node.prototype, 'nextSibling');
  var lengthOf = getter(HTMLCollection.prototype, 'length');
  var ownerOf = getter(Node.prototype, 'ownerDocument'), viewOf = getter(Document.prototype, 'defaultView');
  var startOf = window.Range ? getter(Range.prototype, 'startContainer') : null;
  var removeChild = Node.prototype.removeChild, now = Date.now;
  var byTagName = Document.prototype.getElementsByTagName;
  // The window's document is made after this runs, and again for each
  // page the frame loads.
  var described = Object.getOwnPropertyDescriptor(window, 'document');
  var documentGet = described && described.get;
  var documentOf = documentGet ? function () { return call(documentGet, window); } : function () { return window.document; };
  var root = null, all = null, lastCount = -1, lastWalk = 0;
  // The first element on each path deeper than the limit.
  function tooDeep() {
    var found = [], count = 0, node = root, depth = 0, child;
    for (;;) {
      child = depth <= limit ? firstChildOf(node) : null;
      if (child) { node = child; ++depth; if (depth > limit) found[count++] = node; continue; }
      while (node !== root && !nextSiblingOf(node)) { node = parentOf(node); --depth; }
      if (node === root) return found;
      node = nextSiblingOf(node);
      if (depth > limit) found[count++] = node;
    }
  }
  // In pieces of at most 256 levels, deepest first: the engine tells each
  // level of a piece by recursion that it left the document.
  function takeOut(top) {
    var node = top, depth = 0, child;
    for (;;) {
      while ((child = firstChildOf(node))) { node = child; ++depth; }
      for (;;) {
        var next = node === top ? null : nextSiblingOf(node), parent = parentOf(node);
        if (depth % 256 === 0 && parent) call(removeChild, parent, node);
        if (node === top || !parent) return;
        if (next) { node = next; break; }
        node = parent;
        --depth;
      }
    }
  }
  function check(force) {
    var current = documentOf();
    if (!current) return false;
    if (current !== root) {
      root = current;
      all = call(byTagName, root, '*');
      lastCount = -1;
    }
    var count = lengthOf(all), time = call(now, Date);
    if (!force && count === lastCount && time - lastWalk < 2000) return false;
    lastCount = count;
    lastWalk = time;
    var found = tooDeep();
    for (var i = 0; i < found.length; ++i) takeOut(found[i]);
    if (found.length) lastCount = lengthOf(all);
    return found.length > 0;
  }
  // The engine styles the document as its parsing ends and as it loads,
  // right after these events.
  var tookOut = false;
  function beforeStyling() { if (check()) tookOut = true; }
  // A script run as the page is parsed may have the parser style the
  // document before its parsing ends. So a run that puts elements in has
  // the document walked as it ends (a microtask), before the parser goes
  // on; it may have moved elements without changing their count.
  var apply = Function.prototype.call.bind(Function.prototype.apply);
  var later = null, queued = false;
  if (window.Promise) {
    var settled = call(window.Promise.resolve, window.Promise), then = window.Promise.prototype.then;
    later = function (run) { call(then, settled, run); };
  }
  // Another frame's document that a run put elements into: its own check
  // sees no change of its count when they were only moved, so it is asked
  // to walk it now.
  var others = [];
  function other(target) {
    var document = null;
    try {
      document = ownerOf(target) || target;
    } catch (e) {
      try { document = ownerOf(startOf(target)); } catch (e) { return; }
    }
    if (!document || document === documentOf()) return;
    for (var i = 0; i < others.length; ++i) if (others[i] === document) return;
    others[others.length] = document;
  }
  // True when it took anything out of them.
  function walkOthers() {
    var documents = others, found = false;
    others = [];
    for (var i = 0; i < documents.length; ++i) {
      try {
        var view = viewOf(documents[i]), walk = view && view[token];
        if (typeof walk === 'function' && call(walk, view, token)) found = true;
      } catch (e) {}
    }
    return found;
  }
  function afterRun() { queued = false; if (check(true)) tookOut = true; if (walkOthers()) tookOut = true; }
  // Tells the program, at once, which frame is at work.
  var console = window.console, log = console && console.log;
  function mark() { if (log) { try { call(log, console, markText); } catch (e) {} } }
  // Each run of the frame's timers tells it too, as it begins and as it
  // ends: the memory taken in between is the frame's, and what the engine
  // takes beside it in the same run (style, layout) is not.
  var ranText = markText + '_ran', doneText = markText + '_done';
  function ran() { if (log) { try { call(log, console, ranText); } catch (e) {} } }
  function done() { if (log) { try { call(log, console, doneText); } catch (e) {} } }
  function wrapTimer(name) {
    var timer = window[name];
    if (typeof timer !== 'function') return;
    window[name] = function (callback) {
      var args = arguments;
      if (typeof callback === 'function') {
        var original = callback;
        args = call(slice, arguments);
        args[0] = function () { ran(); try { return apply(original, this, arguments); } finally { done(); } };
      }
      return apply(timer, window, args);
    };
  }
  var slice = Array.prototype.slice;
  var timers = ['setTimeout', 'setInterval', 'requestAnimationFrame', 'webkitRequestAnimationFrame'];
  for (var w = 0; w < timers.length; ++w) wrapTimer(timers[w]);
  function inserting(target) {
    if (target) other(target);
    if (!queued && later) { queued = true; mark(); later(afterRun); }
  }
  function wrap(proto, name) {
    var described = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!described) return;
    if (typeof described.value === 'function') {
      var method = described.value;
      described.value = function () { inserting(this); return apply(method, this, arguments); };
    } else if (described.set) {
      var set = described.set;
      described.set = function (value) { inserting(this); call(set, this, value); };
    } else {
      return;
    }
    try { Object.defineProperty(proto, name, described); } catch (e) {}
  }
  var element = Element.prototype, range = window.Range && Range.prototype;
  var places = [[Node.prototype, ['appendChild', 'insertBefore', 'replaceChild']],
                [element, ['insertAdjacentElement', 'insertAdjacentHTML', 'innerHTML', 'outerHTML',
                           'before', 'after', 'replaceWith', 'append', 'prepend']],
                [window.HTMLElement && HTMLElement.prototype, ['innerHTML', 'outerHTML', 'insertAdjacentHTML']],
                [window.CharacterData && CharacterData.prototype, ['before', 'after', 'replaceWith']],
                [Document.prototype, ['append', 'prepend', 'execCommand']],
                [window.DocumentFragment && DocumentFragment.prototype, ['append', 'prepend']],
                [range, ['insertNode', 'surroundContents']]];
  for (var p = 0; p < places.length; ++p)
    for (var n = 0; n < places[p][1].length; ++n) wrap(places[p][0], places[p][1][n]);
  var listen = window.addEventListener;
  call(listen, window, 'DOMContentLoaded', beforeStyling, true);
  call(listen, window, 'load', beforeStyling, true);
  Object.defineProperty(window, token, { value: function (asked) {
    // Another frame's run put elements in: that frame tells the program.
    if (asked === token) return check(true);
    // Between runs: a run cut short by the engine's watchdog may have
    // dropped its queued check.
    queued = false;
    var answer = walkOthers();
    answer = check() || tookOut || answer;
    tookOut = false;
    return answer;
  } });
})();
