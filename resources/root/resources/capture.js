// Word capture inside result pages: the selected word and up to
// g_cSelSize characters of its text node on each side, joined by "<w>".
var g_cSelSize = 50;

function isBlank(text) {
    return text === undefined || text === null || String(text).replace(/\s+/g, "") === "";
}

function g_getRangeObject(selection) {
    if (selection.getRangeAt) {
        return selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
    }
    if (document.createRange) {
        var range = document.createRange();
        range.setStart(selection.anchorNode, selection.anchorOffset);
        range.setEnd(selection.focusNode, selection.focusOffset);
        return range;
    }
    return selection;
}

function g_augmentSelection(selection, size, element) {
    if (element && element.type) {
        return null;
    }
    var range = g_getRangeObject(selection);
    if (!range || range.startContainer === undefined) {
        return null;
    }
    var startText = range.startContainer.nodeValue || "";
    var before = startText.substring(0, range.startOffset);
    if (before.length > size) {
        before = before.substring(before.length - size);
    }
    var endText = range.endContainer.nodeValue || "";
    var after = "";
    if (endText.length >= range.endOffset) {
        after = endText.substring(range.endOffset, range.endOffset + size);
    }
    return before + "<w>" + after;
}

function g_getSelect(element) {
    try {
        if (element && element.tagName === "INPUT") {
            return ["", ""];
        }
        var selection = window.getSelection ? window.getSelection() : document.selection;
        var text = selection ? String(selection) : "";
        if (text === "") {
            if (element && element.tagName === "TEXTAREA" &&
                element.selectionStart !== undefined && element.selectionEnd !== undefined) {
                var value = element.value;
                var start = element.selectionStart;
                var end = element.selectionEnd;
                var word = value.substring(start, end);
                var head = value.substring(Math.max(0, start - g_cSelSize), start);
                var tail = value.substring(end, end + g_cSelSize);
                return [word, head + "<w>" + tail];
            }
            return ["", ""];
        }
        var context = g_augmentSelection(selection, g_cSelSize, element);
        return [text, context === null ? "<w>" : context];
    } catch (e) {
        return ["", ""];
    }
}

function g_clearSelection() {
    if (document.selection && document.selection.empty) {
        document.selection.empty();
    }
}

function callUrl(url, ctx) {
    var form = document.createElement("form");
    form.method = "POST";
    form.action = url;
    var field = document.createElement("input");
    field.type = "hidden";
    field.name = "sContext";
    field.value = ctx;
    form.appendChild(field);
    document.body.appendChild(form);
    form.submit();
}

function callTextToSpeech(word, lang) {
    mainWindow.slotJSTTS(word);
}

function callPlaySound(url) {
    mainWindow.slotJSPlaySound(url);
}
