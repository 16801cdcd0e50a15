// Shared by the look-up pages. Texts that come back from outside services
// are put into the page as text: only the bold and line-break tags of a
// translation are kept as elements, so an answer can never add script.
function lookupClear(element) {
    while (element.firstChild)
        element.removeChild(element.firstChild);
}

function lookupDecodeEntities(text) {
    // A text area's content is never parsed as elements.
    var area = document.createElement('textarea');
    area.innerHTML = text.split('<').join('&lt;');
    return area.value;
}

// Appends `text` to `element`; <b>, </b> and <br> (any case, <br/> too)
// become elements, everything else stays text.
function lookupAppendText(element, text) {
    var parts = String(text).split(/(<\/?b>|<br\s*\/?>)/i);
    var target = element;
    for (var i = 0; i < parts.length; ++i) {
        var part = parts[i];
        var lower = part.toLowerCase();
        if (lower == '<b>') {
            var bold = document.createElement('b');
            target.appendChild(bold);
            target = bold;
        } else if (lower == '</b>') {
            target = element;
        } else if (/^<br\s*\/?>$/.test(lower)) {
            target.appendChild(document.createElement('br'));
        } else if (part.length > 0) {
            target.appendChild(document.createTextNode(lookupDecodeEntities(part)));
        }
    }
}

// Shows one message centred in the element, as text.
function lookupShowCentered(element, text) {
    lookupClear(element);
    var center = document.createElement('center');
    center.appendChild(document.createTextNode(text));
    element.appendChild(center);
}

// Adds a script element that loads `src`, replacing the one with that id.
function lookupAddScript(id, src) {
    var old = document.getElementById(id);
    if (old)
        old.parentNode.removeChild(old);
    var script = document.createElement('script');
    script.id = id;
    script.type = 'text/javascript';
    script.src = src;
    document.getElementsByTagName('head')[0].appendChild(script);
}
